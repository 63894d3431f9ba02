/*
 * Reads one roster entry into a value and words the lines a picker shows for it. read() settles
 * whether the entry is the Velto or another agent, and the constructor then reports values that
 * break the naming rules without refusing them. The display methods hold little policy of their
 * own: they hand kind, wake and related fields to AgentIdentityPresentation, and line() falls back
 * to its own wording when no own line comes back.
 */
#include "client/conversations/chat_bringable.h"

#include <utility>

#include "client/conversations/agent_identity_presentation.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kSeparator = " \u00B7 ";

// The result points into text, so the optional passed in must outlive every use of the view. The
// callers here pass members.
std::optional<std::string_view> view(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return std::string_view(*text);
}

}  // namespace

// The parameters share the members' names and have been moved from by the time the body runs, so
// the checks read this->name and this->kind, where the values now are.
ChatBringable::ChatBringable(ChatAgentRef ref, std::string name, std::string kind,
                             std::optional<std::string> handle, bool acceptsMessages,
                             std::optional<std::string> wake,
                             std::optional<std::string> computer,
                             std::optional<std::string> system, std::optional<std::string> host,
                             std::vector<std::string> warnings)
    : ref(std::move(ref)),
      name(std::move(name)),
      kind(std::move(kind)),
      handle(std::move(handle)),
      acceptsMessages(acceptsMessages),
      wake(std::move(wake)),
      computer(std::move(computer)),
      system(std::move(system)),
      host(std::move(host)),
      warnings(std::move(warnings)) {
  (void)VELTO_INVARIANT(!text::trimmed(this->name).empty(), "an agent is named");
  (void)VELTO_INVARIANT(!isVelto() || this->kind == "assistant",
                        "the Velto is the person's assistant");
}

std::optional<ChatBringable> ChatBringable::read(JSONValueRef json) {
  const auto kind = JSONValue::readText(json["kind"]);
  const auto agent = JSONValue::readText(json["agent"]);
  auto agentID = JSONValue::readText(json["agentId"]);
  if (!agentID) agentID = agent;

  // Tested before the UUID check, because "velto" is not a UUID and would be refused there. An
  // absent kind or agent simply compares unequal. The kind is written as "assistant" whatever the
  // entry said, which keeps the constructor's rule, and handle, wake, computer, system, host and
  // warnings are dropped.
  if (agent == "velto" || kind == "assistant") {
    auto name = JSONValue::readText(json["name"]);
    return ChatBringable(ChatAgentRef::velto(), name ? std::move(*name) : "Your Velto", "assistant",
                         std::nullopt, reading::flag(json["acceptsMessages"], true), std::nullopt,
                         std::nullopt, std::nullopt, std::nullopt, {});
  }
  // "agent" stands in only when "agentId" gave no text. An "agentId" that is present but not a
  // UUID refuses the entry, even if "agent" holds a valid one.
  if (!agentID || !isUUIDString(*agentID)) return std::nullopt;
  auto handle = JSONValue::readText(json["handle"]);
  auto name = JSONValue::readText(json["name"]);
  // A copy, so an entry with only a handle keeps it both as its name and as its handle.
  if (!name) name = handle;
  if (!name) return std::nullopt;
  return ChatBringable(
      ChatAgentRef(*agentID, std::nullopt), std::move(*name), kind ? *kind : "harness",
      std::move(handle), reading::flag(json["acceptsMessages"]),
      reading::displayText(json["wake"], maximumWake),
      reading::displayText(json["computer"], maximumComputer),
      reading::displayText(json["system"], maximumSystem),
      reading::displayText(json["host"], maximumHost), readWarnings(json["warnings"]));
}

std::vector<std::string> ChatBringable::readWarnings(JSONValueRef json) {
  std::vector<std::string> warnings = reading::records(
      json, static_cast<std::int64_t>(maximumWarnings),
      [](const JSONValue& item) { return reading::displayText(item, maximumWarning); });
  (void)VELTO_POST(warnings.size() <= maximumWarnings, "at most ten warnings");
  return warnings;
}

bool ChatBringable::isAdvancedConnection() const {
  return AgentIdentityPresentation::isConnection(kind, view(wake));
}

std::optional<std::string> ChatBringable::answersOnlyFrom() const {
  return AgentIdentityPresentation::answersOnlyFrom(kind, view(wake), view(computer), name);
}

std::optional<std::string> ChatBringable::ownLine() const {
  return AgentIdentityPresentation::ownLine({.kind = kind,
                                             .wake = wake,
                                             .computer = computer,
                                             .name = name,
                                             .system = system,
                                             .host = host});
}

std::optional<std::string> ChatBringable::warningLine() const {
  // Both conditions are needed: warnings may be read for an agent of any kind but are shown only
  // for a system agent, and an empty list gives none instead of an empty line.
  if (!AgentIdentityPresentation::isSystemAgent(kind, view(wake)) || warnings.empty()) {
    return std::nullopt;
  }
  std::string line;
  for (const std::string& warning : warnings) {
    if (!line.empty()) line += ' ';
    line += warning;
  }
  return line;
}

// The first case that fits wins, so the order matters: a standing agent that has an own line shows
// that, and its handle wording is reached only without one.
std::string ChatBringable::line() const {
  std::string line;
  if (isVelto()) {
    line = "Bring your Velto";
  } else if (auto own = ownLine()) {
    // The separator is made a string first, because a std::string and a string_view do not join
    // with +.
    line = name + std::string(kSeparator) + *own;
  } else if (kind == "standing") {
    if (handle) {
      // Handles arrive with or without the sign: "@ada" and "ada" both give "@ada".
      line = handle->starts_with('@') ? *handle : "@" + *handle;
    } else {
      line = name;
    }
    line += acceptsMessages ? " \u00B7 Answers when mentioned" : " \u00B7 Updates only";
  } else {
    line = name + " \u00B7 Reads and posts here; finds mentions when it checks";
  }
  (void)VELTO_POST(!line.empty(), "words");
  return line;
}

}  // namespace velto
