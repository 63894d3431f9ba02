// AgentRunOpen: how to open one run of an agent: in the Codex app at the run's thread, or in
// this app at the conversation message where the run shows live. Read leniently from a run
// object ("openInApp", "liveEntry") or from a run detail's "open".
//
// Not the run itself (AgentRun) nor where an agent's runs go (AgentWhere).
#ifndef VELTO_CLIENT_AGENTS_AGENT_RUN_OPEN_H_
#define VELTO_CLIENT_AGENTS_AGENT_RUN_OPEN_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The way to open a run. A value; equality member by member; safe to share between threads.
// Either `url` is present (the run opens in the Codex app) or both ids are; `machine` and
// `deviceID` come only with `url`.
struct AgentRunOpen {
  // "Open in ChatGPT" with a `url`, else "Open".
  std::string words;
  // The Codex app's link to the run's thread: threadLinkPrefix and a UUID, nothing else.
  std::optional<std::string> url;
  // The computer the thread is on: trimmed, 1 to 80 characters.
  std::optional<std::string> machine;
  // That computer's device id, a lower-cased UUID.
  std::optional<std::string> deviceID;
  // The conversation where the run shows, a lower-cased UUID; with `messageID` only.
  std::optional<std::string> conversationID;
  // The message in that conversation, a lower-cased UUID; with `conversationID` only.
  std::optional<std::string> messageID;

  // The prefix of the Codex app's link to one thread, followed directly by its UUID.
  static constexpr std::string_view threadLinkPrefix = "codex://threads/";
  // The words offered for each way.
  static constexpr std::string_view codexWords = "Open in ChatGPT";
  static constexpr std::string_view appWords = "Open";

  // Reads an object with "url", "machine", "deviceId", "conversationId" and "messageId";
  // none when it gives neither a thread link nor both ids. The link is a string that,
  // trimmed, has at most 120 characters and is threadLinkPrefix and a UUID; an id is a string
  // that, trimmed, has 1 to 200 characters, no white space and is a UUID (any case; kept in
  // lower case). With a link, a lone id is dropped; without one, "machine" and "deviceId" are.
  [[nodiscard]] static std::optional<AgentRunOpen> read(JSONValueRef value);

  // read() of the object made from a run object's "openInApp" ("url", "machine",
  // "deviceId") and "liveEntry" ("conversationId", "messageId"); none for no value.
  [[nodiscard]] static std::optional<AgentRunOpen> readRun(JSONValueRef run);

  // Whether the run opens in the Codex app, not in this one: `url` is present.
  [[nodiscard]] bool inApp() const { return url.has_value(); }

  friend bool operator==(const AgentRunOpen&, const AgentRunOpen&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_RUN_OPEN_H_
