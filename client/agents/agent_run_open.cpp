/*
 * Decides how a run can be opened, preferring a thread link over a pair of conversation and
 * message ids, and gives nothing when neither is complete. readRun gathers the members from two
 * places of a run object into one flat object and passes it to read, so both sources obey the same
 * rules.
 */
#include "client/agents/agent_run_open.h"

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "contract/check.h"

namespace velto {
namespace {

// The thread link of "url": trimmed, at most 120 characters, the thread prefix and a UUID.
std::optional<std::string> threadLink(JSONValueRef value) {
  const auto link = reading::trimmedText(value, 120);
  // The prefix test must come first: substr throws when its start lies beyond the end of a shorter
  // link.
  if (!link || !link->starts_with(AgentRunOpen::threadLinkPrefix) ||
      !isUUIDString(std::string_view(*link).substr(AgentRunOpen::threadLinkPrefix.size())) ||
      !agents_internal::parsesAsURL(*link)) {
    return std::nullopt;
  }
  return link;
}

}  // namespace

std::optional<AgentRunOpen> AgentRunOpen::read(JSONValueRef value) {
  if (!value) return std::nullopt;
  auto url = threadLink(value["url"]);
  auto conversation = reading::uuid(value["conversationId"]);
  auto message = reading::uuid(value["messageId"]);
  // One id alone opens nothing, so the ids count only as a pair.
  const bool bothIDs = conversation && message;
  if (!url && !bothIDs) return std::nullopt;

  AgentRunOpen open;
  open.words = std::string(url ? codexWords : appWords);
  if (url) {
    open.machine = reading::trimmedText(value["machine"], 80);
    open.deviceID = reading::uuid(value["deviceId"]);
  }
  open.url = std::move(url);
  if (bothIDs) {
    open.conversationID = std::move(conversation);
    open.messageID = std::move(message);
  }
  VELTO_POST(open.url || open.conversationID, "a way to open it");
  return open;
}

std::optional<AgentRunOpen> AgentRunOpen::readRun(JSONValueRef run) {
  if (!run) return std::nullopt;
  const JSONValueRef inApp = run["openInApp"];
  const JSONValueRef live = run["liveEntry"];
  const auto copied = [](JSONValueRef member) {
    // An absent member becomes null, so a run without "liveEntry" still gives a full object and
    // can be opened by its link.
    return member ? *member.copy() : JSONValue(nullptr);
  };
  const JSONValue object(JSONValue::Object{
      {"url", copied(inApp["url"])},
      {"machine", copied(inApp["machine"])},
      {"deviceId", copied(inApp["deviceId"])},
      {"conversationId", copied(live["conversationId"])},
      {"messageId", copied(live["messageId"])},
  });
  return read(object);
}

}  // namespace velto
