// BuilderRunsAPI: the operations on author runs, the background work on the Core server in
// which the person's assistant writes a new cap, changes one, goes on after the person's
// answer, or connects a key: starting them, following one by its lines, listing recent ones,
// and dismissing, stopping or picking one up.
//
// Not the records of a run (builder_run.h) nor how a finished or waiting run is told to the
// person.
#ifndef VELTO_CLIENT_AGENTS_BUILDER_RUNS_API_H_
#define VELTO_CLIENT_AGENTS_BUILDER_RUNS_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/agents/builder_run.h"
#include "client/agents/builder_runs_start_author_request.h"
#include "client/core/tool_client.h"

namespace velto {

// The area of background author runs that build caps: made from a tool client
// (`BuilderRunsAPI{tools}`), or handed out by VeltoAPI::runs(). A value, cheap to copy (copies
// share the token provider, the HTTP client and the org scope); safe to share between threads.
//
// Every operation is one tool call, 30 seconds (45 for show()). A broken precondition is
// reported and throws `UnexpectedFailure` before anything is sent. Failures of the call
// itself pass through as ToolClient::call throws them; an answer of the wrong shape throws
// VeltoError unreadable naming the operation's tool. Lengths count characters.
struct BuilderRunsAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The poll wait in milliseconds, the longest wait show() accepts.
  static constexpr std::int64_t pollMs = 15'000;
  // The most lines the app may say it has; show() sends a larger count as this one.
  static constexpr std::int64_t maxAfter = 60;
  // The most rows list() gives.
  static constexpr std::size_t maxListed = 20;

  // Asks the assistant to write a new cap (velto_cap_author) from `request`, sent trimmed,
  // with "run": true; the label trimmed and left out when blank; "ttlSeconds" when given,
  // else "forever": true; "spaceId" unchanged. Preconditions: "the person's words, at most
  // 4,000 characters" (1 to 4,000 once trimmed), "a lifetime in seconds" (above 0), "a space
  // is named by its id" (1 to 40). A "running" answer gives the run's "runId" (unreadable
  // without one); any other answer is given whole.
  [[nodiscard]] BuilderStarted startAuthor(const std::string& request,
                                           const std::optional<std::string>& label,
                                           std::optional<std::int64_t> ttlSeconds,
                                           const std::optional<std::string>& spaceID) const;

  // As above, from a template: "template" carries the template always, and the trimmed label
  // is cut to its first 200 characters.
  [[nodiscard]] BuilderStarted startAuthor(const BuilderRunsStartAuthorRequest& request) const;

  // Asks for a change to the cap `capID` (velto_cap_change): "capId", "request" trimmed,
  // "versionId" and "suggestionId" when given, "run": true. Preconditions "a cap and the
  // person's words" (cap 1 to 40, request 1 to 4,000 once trimmed) and "a change named by
  // its version" (1 to 40).
  [[nodiscard]] BuilderStarted startImprove(const std::string& capID, const std::string& request,
                                            const std::optional<std::string>& versionID,
                                            const std::optional<std::string>& suggestionID) const;

  // Gives the person's answer to the writer's question (velto_cap_answer): "sessionId",
  // "answer" trimmed, "run": true. Precondition "a session and an answer" (session 1 to 40,
  // answer 1 to 1,000 once trimmed).
  [[nodiscard]] BuilderStarted startAnswer(const std::string& sessionID,
                                           const std::string& answer) const;

  // Runs one turn of the key assistant (velto_key_assistant), texts untrimmed, "run": true:
  // start ("action" "start", "message"; "the person's words, at most 1,000 characters"),
  // fix ("connector", "keyId"; "a key is named by its id", 1 to 40), reply ("reply",
  // "message", "assistantId"; "a conversation, and the person's answer") and goOn
  // ("continue", "assistantId"; "a conversation").
  [[nodiscard]] BuilderStarted startAssistant(const AssistantTurn& turn) const;

  // One run (velto_author_run_show, 45 s): "runId", and with `after` (how many lines the app
  // has) also "waitMs", how long the server may hold the answer for news. An `after` above
  // maxAfter is sent as maxAfter, so a follower of a long run keeps polling (the server then
  // answers from that line on, and the caller meets lines it already has). Preconditions "a
  // run, by its id" (1 to 40), "the lines the app has" (after not negative) and "a wait of at
  // most 15 s" (0 to 15,000 ms). Unreadable when "run" does not read or names another run.
  [[nodiscard]] BuilderRun show(const std::string& runID, std::optional<std::int64_t> after,
                                std::int64_t waitMs) const;

  // The person's recent author runs of caps (velto_author_run_list, {"kind": "cap"}): the
  // first 20 rows of "runs" that read. Unreadable without a "runs" array or when two of those
  // rows share an id.
  [[nodiscard]] std::vector<BuilderRunSummary> list() const;

  // Dismisses a run (velto_author_run_dismiss, {"runId"}); unreadable unless the answer holds
  // "dismissed": true. Precondition "a run, by its id".
  void dismiss(const std::string& runID) const;

  // Asks the server to stop a run (velto_author_run_stop, {"runId"}); gives the answer's
  // "stopped". Unreadable unless "stopped" is a boolean and "runId" is `runID`.
  [[nodiscard]] bool stop(const std::string& runID) const;

  // Picks an interrupted run up as a new run (velto_author_run_pick_up, {"runId"}); gives the
  // new run's id, the answer's "runId". Unreadable when that is missing or is `runID`.
  [[nodiscard]] std::string pickUp(const std::string& runID) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_BUILDER_RUNS_API_H_
