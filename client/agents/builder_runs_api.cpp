// The operations of BuilderRunsAPI on author runs.
#include "client/agents/builder_runs_api.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
// Longer than kTimeout because the server may hold a show answer for up to pollMs, 15 s; that
// leaves the usual 30 s for the call itself.
constexpr double kShowTimeout = 45;

// ---- The input of each operation.

struct AuthorInput {
  std::string request;
  std::optional<std::string> label;
  std::optional<std::int64_t> ttlSeconds;
  std::optional<bool> forever;
  std::optional<std::string> spaceId;
  // The callers' initialisers stop before this member, so its default is what gets sent. A member
  // added after it would keep its default in the same way.
  bool run = true;
};
// The member names are the keys sent to the tool, so renaming a member changes the request.
VELTO_STORED_FIELDS(AuthorInput, request, label, ttlSeconds, forever, spaceId, run)

struct TemplateAuthorInput {
  std::string request;
  std::optional<std::string> label;
  std::optional<std::int64_t> ttlSeconds;
  std::optional<bool> forever;
  AuthorTemplate templateID;
  std::optional<std::string> spaceId;
  bool run = true;
};
// Written out by hand because the key "template" cannot be a member name. A new member needs its
// own entry here, or it is not sent.
constexpr auto veltoStoredFields(std::type_identity<TemplateAuthorInput>) {
  using I = TemplateAuthorInput;
  return std::make_tuple(storedField("request", &I::request), storedField("label", &I::label),
                         storedField("ttlSeconds", &I::ttlSeconds),
                         storedField("forever", &I::forever),
                         storedField("template", &I::templateID),
                         storedField("spaceId", &I::spaceId), storedField("run", &I::run));
}

struct ImproveInput {
  std::string capId;
  std::string request;
  std::optional<std::string> versionId;
  std::optional<std::string> suggestionId;
  bool run = true;
};
VELTO_STORED_FIELDS(ImproveInput, capId, request, versionId, suggestionId, run)

struct AnswerInput {
  std::string sessionId;
  std::string answer;
  bool run = true;
};
VELTO_STORED_FIELDS(AnswerInput, sessionId, answer, run)

struct AssistantInput {
  // One record serves all four kinds of turn; startAssistant fills only the members its action
  // uses.
  std::string action;
  std::optional<std::string> message;
  std::optional<std::string> keyId;
  std::optional<std::string> assistantId;
  bool run = true;
};
VELTO_STORED_FIELDS(AssistantInput, action, message, keyId, assistantId, run)

struct ShowInput {
  std::string runId;
  // Set together with waitMs or not at all; show() keeps the two in step.
  std::optional<std::int64_t> after;
  std::optional<std::int64_t> waitMs;
};
VELTO_STORED_FIELDS(ShowInput, runId, after, waitMs)

struct ListInput {
  std::string kind;
};
VELTO_STORED_FIELDS(ListInput, kind)

struct RunInput {
  std::string runId;
};
VELTO_STORED_FIELDS(RunInput, runId)

// ---- Rules of the inputs.

using reading::hasCharacters;

// Checks length only, in characters, and also serves for cap and session ids. It is looser than
// the function of the same name in builder_run.cpp, which takes only ASCII letters and digits.
bool isRunID(std::string_view id) { return hasCharacters(id, 1, 40); }

// No id passes, but an id that is given and empty fails.
bool isOptionalID(const std::optional<std::string>& id) {
  return !id || hasCharacters(*id, 1, 40);
}

// The trimmed label, none when blank, cut to `max` characters when given.
std::optional<std::string> labelOf(const std::optional<std::string>& label,
                                   std::optional<std::size_t> max) {
  // Trimming comes before cutting, so outer spaces do not use up the limit: two spaces and 201
  // letters with a max of 200 give the first 200 letters. The views point into the caller's label
  // until the final copy.
  if (!label) return std::nullopt;
  std::string_view kept = text::trimmed(*label);
  if (kept.empty()) return std::nullopt;
  if (max) kept = text::prefixCharacters(kept, *max);
  return std::string(kept);
}

// Shared by both startAuthor overloads. It measures the trimmed request but changes nothing, so
// each caller trims again when it fills the input.
void requireAuthorRules(const std::string& request, std::optional<std::int64_t> ttlSeconds,
                        const std::optional<std::string>& spaceID) {
  VELTO_REQUIRE(hasCharacters(text::trimmed(request), 1, 4000),
                     "the person's words, at most 4,000 characters");
  VELTO_REQUIRE(!ttlSeconds || *ttlSeconds > 0, "a lifetime in seconds");
  VELTO_REQUIRE(isOptionalID(spaceID), "a space is named by its id");
}

// ---- Reading the answers.

// A start answer: a running run's id, or the answer whole.
BuilderStarted startedOf(JSONValue answer, std::string_view tool) {
  // The status is tested first because only a running answer must carry a run id; any other answer
  // may lack one and is still handed back.
  if (!conversations_internal::isString(answer["status"], "running")) {
    return BuilderStarted::answered(std::move(answer));
  }
  auto id = JSONValue::readText(answer["runId"]);
  // A run reported as running without an id could not be followed or stopped, so this is an error
  // and not an Answered value.
  if (!id) throw VeltoError::unreadable(tool);
  return BuilderStarted::run(std::move(*id));
}

template <typename Input>
BuilderStarted start(const ToolClient& tools, std::string_view tool, const Input& input) {
  // Asks for plain JSON and not a fixed record, so that startedOf can pass an unexpected answer on
  // whole.
  return startedOf(tools.call<JSONValue>(Tool(std::string(tool)), input, kTimeout), tool);
}

}  // namespace

BuilderStarted BuilderRunsAPI::startAuthor(const std::string& request,
                                           const std::optional<std::string>& label,
                                           std::optional<std::int64_t> ttlSeconds,
                                           const std::optional<std::string>& spaceID) const {
  requireAuthorRules(request, ttlSeconds, spaceID);
  // Exactly one of ttlSeconds and forever is set: 3600 sends ttlSeconds 3600 and no forever, while
  // no lifetime sends forever true.
  const AuthorInput input{std::string(text::trimmed(request)), labelOf(label, std::nullopt),
                          ttlSeconds, ttlSeconds ? std::nullopt : std::optional<bool>(true),
                          spaceID};
  return start(tools, "velto_cap_author", input);
}

BuilderStarted BuilderRunsAPI::startAuthor(const BuilderRunsStartAuthorRequest& request) const {
  const auto& words = request.request;
  const auto& label = request.label;
  const auto& ttlSeconds = request.ttlSeconds;
  const auto& from = request.from;
  const auto& spaceID = request.spaceID;
  requireAuthorRules(words, ttlSeconds, spaceID);
  // Filled by position: the template stands between forever and the space, as TemplateAuthorInput
  // declares them.
  const TemplateAuthorInput input{std::string(text::trimmed(words)),
                                  labelOf(label, 200),
                                  ttlSeconds,
                                  ttlSeconds ? std::nullopt : std::optional<bool>(true),
                                  from,
                                  spaceID};
  return start(tools, "velto_cap_author", input);
}

BuilderStarted BuilderRunsAPI::startImprove(const std::string& capID, const std::string& request,
                                            const std::optional<std::string>& versionID,
                                            const std::optional<std::string>& suggestionID) const {
  VELTO_REQUIRE(isRunID(capID) && hasCharacters(text::trimmed(request), 1, 4000),
                     "a cap and the person's words");
  VELTO_REQUIRE(isOptionalID(versionID), "a change named by its version");
  return start(tools, "velto_cap_change",
               ImproveInput{capID, std::string(text::trimmed(request)), versionID, suggestionID});
}

BuilderStarted BuilderRunsAPI::startAnswer(const std::string& sessionID,
                                           const std::string& answer) const {
  // The limit applies to the trimmed answer, the same text that is sent below.
  VELTO_REQUIRE(isRunID(sessionID) && hasCharacters(text::trimmed(answer), 1, 1000),
                     "a session and an answer");
  return start(tools, "velto_cap_answer",
               AnswerInput{sessionID, std::string(text::trimmed(answer))});
}

BuilderStarted BuilderRunsAPI::startAssistant(const AssistantTurn& turn) const {
  // The action starts empty, and each branch below must set it before the shared call at the end.
  AssistantInput input;
  if (const auto* begin = std::get_if<AssistantTurn::Start>(&turn.value)) {
    // Measured as it stands because it is sent as it stands, so outer spaces count towards the
    // limit, unlike in startAuthor.
    VELTO_REQUIRE(hasCharacters(begin->message, 1, 1000),
                       "the person's words, at most 1,000 characters");
    input.action = "start";
    input.message = begin->message;
  } else if (const auto* fix = std::get_if<AssistantTurn::Fix>(&turn.value)) {
    VELTO_REQUIRE(hasCharacters(fix->keyID, 1, 40), "a key is named by its id");
    input.action = "connector";
    input.keyId = fix->keyID;
  } else if (const auto* reply = std::get_if<AssistantTurn::Reply>(&turn.value)) {
    // The conversation has no length limit here, only the need not to be empty.
    VELTO_REQUIRE(!reply->conversation.empty() && hasCharacters(reply->message, 1, 1000),
                       "a conversation, and the person's answer");
    input.action = "reply";
    input.message = reply->message;
    input.assistantId = reply->conversation;
  } else {
    // The last alternative is taken with std::get, so a fifth kind of turn added without its own
    // branch would throw std::bad_variant_access here.
    const auto& goOn = std::get<AssistantTurn::GoOn>(turn.value);
    VELTO_REQUIRE(!goOn.conversation.empty(), "a conversation");
    input.action = "continue";
    input.assistantId = goOn.conversation;
  }
  return start(tools, "velto_key_assistant", input);
}

BuilderRun BuilderRunsAPI::show(const std::string& runID, std::optional<std::int64_t> after,
                                std::int64_t waitMs) const {
  constexpr std::string_view tool = "velto_author_run_show";
  VELTO_REQUIRE(isRunID(runID), "a run, by its id");
  // Zero is allowed and differs from none: zero sends both "after" and "waitMs", none sends
  // neither.
  VELTO_REQUIRE(!after || *after >= 0, "the lines the app has");
  VELTO_REQUIRE(waitMs >= 0 && waitMs <= pollMs, "a wait of at most 15 s");
  ShowInput input{runID, std::nullopt, std::nullopt};
  if (after) {
    // A count of 75 is sent as 60, a count of 12 as it is. Without a count, waitMs is still
    // checked above but not sent.
    input.after = std::min(*after, maxAfter);
    input.waitMs = waitMs;
  }
  const auto answer = tools.call<JSONValue>(Tool(std::string(tool)), input, kShowTimeout);
  auto run = BuilderRun::read(answer["run"]);
  // The id is compared so that another run's lines are never returned as those of the run asked
  // for.
  if (!run || run->id != runID) throw VeltoError::unreadable(tool);
  // The move is needed because the function returns the run and not the optional; a plain
  // dereference would copy every line.
  return std::move(*run);
}

std::vector<BuilderRunSummary> BuilderRunsAPI::list() const {
  constexpr std::string_view tool = "velto_author_run_list";
  const auto answer =
      tools.call<JSONValue>(Tool(std::string(tool)), ListInput{"cap"}, kTimeout);
  // A missing array is an error, while an empty one gives an empty list.
  if (answer["runs"].array() == nullptr) throw VeltoError::unreadable(tool);
  std::vector<BuilderRunSummary> runs;
  for (const JSONValue& row : reading::items(answer["runs"])) {
    // Counts kept rows, so rows that do not read take no place. Rows after the twentieth kept one
    // are not looked at, not even for a repeated id.
    if (runs.size() == maxListed) break;
    auto summary = BuilderRunSummary::read(row);
    if (!summary) continue;
    // Compares with the rows kept so far, at most 19, so a plain scan is enough. It must run
    // before the row is moved into the list.
    const bool repeated = std::any_of(runs.begin(), runs.end(), [&](const BuilderRunSummary& kept) {
      return kept.id == summary->id;
    });
    // A repeat fails the whole list, unlike an unreadable row, because callers identify rows by
    // id.
    if (repeated) throw VeltoError::unreadable(tool);
    runs.push_back(std::move(*summary));
  }
  VELTO_POST(runs.size() <= maxListed, "at most 20 runs, each once");
  return runs;
}

void BuilderRunsAPI::dismiss(const std::string& runID) const {
  constexpr std::string_view tool = "velto_author_run_dismiss";
  VELTO_REQUIRE(isRunID(runID), "a run, by its id");
  const auto answer = tools.call<JSONValue>(Tool(std::string(tool)), RunInput{runID}, kTimeout);
  // The comparison is with an optional, so a missing or non-boolean member throws just as false
  // does.
  if (answer["dismissed"].boolValue() != true) throw VeltoError::unreadable(tool);
}

bool BuilderRunsAPI::stop(const std::string& runID) const {
  constexpr std::string_view tool = "velto_author_run_stop";
  VELTO_REQUIRE(isRunID(runID), "a run, by its id");
  const auto answer = tools.call<JSONValue>(Tool(std::string(tool)), RunInput{runID}, kTimeout);
  const auto stopped = answer["stopped"].boolValue();
  // The first test asks whether the member is there, not whether it is true: false is a valid
  // result and is returned. A missing "runId" compares unequal to runID and throws too.
  if (!stopped || JSONValue::readText(answer["runId"]) != runID) {
    throw VeltoError::unreadable(tool);
  }
  return *stopped;
}

std::string BuilderRunsAPI::pickUp(const std::string& runID) const {
  constexpr std::string_view tool = "velto_author_run_pick_up";
  VELTO_REQUIRE(isRunID(runID), "a run, by its id");
  const auto answer = tools.call<JSONValue>(Tool(std::string(tool)), RunInput{runID}, kTimeout);
  auto picked = JSONValue::readText(answer["runId"]);
  // The same id would mean that no new run exists, and the caller would go on following the
  // interrupted one.
  if (!picked || *picked == runID) throw VeltoError::unreadable(tool);
  return std::move(*picked);
}

// The API root's getter of this area, defined here so that the root includes no area.
BuilderRunsAPI VeltoAPI::runs() const { return {tools}; }

}  // namespace velto
