/*
 * Builds, checks and encodes what the person sends to connect or allow an agent, and picks the
 * request id out of a pasted link. Each make trims its text, reports a broken bound through
 * VELTO_PRE and still returns the value, so isValid runs the tests again on whatever is held.
 * encoded tests no bounds. The link reader and the decision share isID, so an id taken from a link
 * passes the decision's own test.
 */
#include "client/agents/agent_connect.h"

#include <algorithm>
#include <ostream>
#include <utility>

#include "client/agents/agent_time.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kMaxName = 80;
constexpr std::size_t kMaxCode = 40;
constexpr std::size_t kMaxLink = 2000;

bool keysWithinBounds(const std::optional<AgentKeysChoice>& keys) { return !keys || keys->isWithinBounds(); }

}  // namespace

// The pointer leads into this choice and lasts only until the choice is changed or destroyed.
const std::vector<std::string>* AgentKeysChoice::ids() const& {
  const Only* only = std::get_if<Only>(&value);
  return only == nullptr ? nullptr : &only->ids;
}

bool AgentKeysChoice::isWithinBounds() const {
  const std::vector<std::string>* list = ids();
  return list == nullptr ||
         (list->size() <= maxKeys && std::all_of(list->begin(), list->end(), [](const std::string& id) {
            return reading::hasCharacters(id, 1, maxKeyID);
          }));
}

AgentConnectRequest AgentConnectRequest::make(std::string_view name, AgentKeysChoice keys, bool mayConnect) {
  AgentConnectRequest request{std::string(text::trimmed(name)), std::move(keys), mayConnect};
  // The bound is tested on the trimmed name, so "  Bo  " counts as 2 characters and a name of
  // spaces alone fails.
  VELTO_PRE(reading::hasCharacters(request.name, 1, kMaxName), "a name of 1 to 80 characters");
  if (request.keys.ids() != nullptr) VELTO_PRE(request.keys.isWithinBounds(), "at most 50 keys, by their ids");
  return request;
}

bool AgentConnectRequest::isValid() const {
  return reading::hasCharacters(name, 1, kMaxName) && keys.isWithinBounds();
}

JSONValue AgentConnectRequest::encoded() const {
  // "all" stays unless ids() gives a list, so an only choice without ids is sent as [] and never
  // widens to "all".
  JSONValue grantKeys = "all";
  if (const auto* ids = keys.ids()) {
    JSONValue::Array list;
    for (const std::string& id : *ids) list.push_back(JSONValue::Object{{"keyId", id}});
    grantKeys = std::move(list);
  }
  return JSONValue::Object{
      {"name", name},
      {"grant", JSONValue::Object{{"keys", std::move(grantKeys)},
                                  {"connect", mayConnect},
                                  {"maxCapTtlSeconds", maxCapTtlSeconds},
                                  {"maxActiveCaps", maxActiveCaps},
                                  {"limitCeilings", JSONValue::Object{{"runsPerHour", runsPerHour},
                                                                      {"maxRecipients", maxRecipients}}}}},
  };
}

std::optional<Date> AgentConnection::expires() const {
  return expiresAt ? AgentTime::date(*expiresAt) : std::nullopt;
}

std::ostream& operator<<(std::ostream& out, const AgentConnection& connection) {
  return out << "AgentConnection(agent: " << connection.agent.id << ", name: " << connection.agent.name << ")";
}

AgentAllowDecision AgentAllowDecision::make(std::string registrationID, bool allow,
                                            const std::optional<std::string>& code,
                                            std::optional<AgentKeysChoice> keys, bool mayConnect,
                                            bool asksFirst) {
  VELTO_PRE(AgentRegistrationLink::isID(registrationID), "a request to connect, by its id");
  std::optional<std::string> trimmedCode;
  if (code) trimmedCode = std::string(text::trimmed(*code));
  // A denial needs no code; for an allow, a missing code and one of spaces alone both fail. The
  // test comes before the move below, which takes the text out of trimmedCode.
  VELTO_PRE(!allow || (trimmedCode && reading::hasCharacters(*trimmedCode, 1, kMaxCode)),
            "allowing carries the code the agent showed");
  if (keys && keys->ids() != nullptr) VELTO_PRE(keys->isWithinBounds(), "at most 50 keys, by their ids");
  // The decision starts without code, keys or mayConnect and gains them only for an allow.
  // asksFirst is kept either way, so two denials that differ in it are not equal.
  AgentAllowDecision decision{std::move(registrationID), allow, std::nullopt, std::nullopt, false, asksFirst};
  if (allow) {
    decision.code = std::move(trimmedCode);
    decision.keys = std::move(keys);
    decision.mayConnect = mayConnect;
  }
  return decision;
}

bool AgentAllowDecision::isValid() const {
  // The fields are public and can be set without make, so the keys are tested for a denial as
  // well.
  return AgentRegistrationLink::isID(registrationID) &&
         (!allow || (code && reading::hasCharacters(*code, 1, kMaxCode))) && keysWithinBounds(keys);
}

JSONValue AgentAllowDecision::encoded() const {
  JSONValue::Object input{{"registrationId", registrationID}, {"decision", allow ? "allow" : "deny"}};
  if (!allow) return input;
  if (code) input.insertOrAssign("code", *code);
  // A decision without keys and an only choice without ids both go out as [].
  JSONValue sentKeys = JSONValue::Array{};
  if (keys) {
    if (const auto* ids = keys->ids()) {
      JSONValue::Array list;
      for (const std::string& id : *ids) list.push_back(id);
      sentKeys = std::move(list);
    } else {
      sentKeys = "all";
    }
  }
  input.insertOrAssign("keys", std::move(sentKeys));
  input.insertOrAssign("connect", mayConnect);
  input.insertOrAssign("approvalMode", asksFirst ? "confirm" : "auto");
  return input;
}

std::ostream& operator<<(std::ostream& out, const AgentAllowDecision& decision) {
  return out << "AgentAllowDecision(registration: " << decision.registrationID
             << ", allow: " << (decision.allow ? "true" : "false") << ")";
}

bool AgentRegistrationLink::isID(std::string_view text) {
  // Counting bytes is enough for the limit, since every character let through is a single ASCII
  // byte.
  return !text.empty() && text.size() <= 40 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::optional<std::string> AgentRegistrationLink::registrationID(std::string_view text) {
  const std::string_view trimmed = text::trimmed(text);
  if (trimmed.empty() || !reading::hasCharacters(trimmed, 1, kMaxLink)) return std::nullopt;
  const auto parts = URLParts::split(trimmed);
  if (!parts) return std::nullopt;
  // Split at "/" first, then decode each component: an encoded "/" stays inside its
  // component instead of making a new one.
  std::vector<std::string> components;
  std::string_view path = parts->path;
  // Empty pieces are dropped, so "/agents//allow/r_1/" gives "agents", "allow" and "r_1".
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view piece = path.substr(0, slash);
    if (!piece.empty()) components.push_back(percentDecoded(piece).value_or(std::string(piece)));
    // The npos case needs its own branch: npos + 1 wraps to 0, which would leave the path
    // unchanged and the loop without an end.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  const auto allow = std::find_if(components.begin(), components.end(),
                                  [](const std::string& c) { return text::lowercased(c) == "allow"; });
  // Only the first "allow" counts, so "/allow/agents/allow/r_1" gives none. The test against
  // begin() has to come before allow - 1 is read.
  if (allow == components.end() || allow == components.begin()) return std::nullopt;
  if (text::lowercased(*(allow - 1)) != "agents" || allow + 1 == components.end()) return std::nullopt;
  const std::string& id = *(allow + 1);
  // The test runs on the decoded text, so "r%5F1" is accepted as "r_1".
  if (!isID(id)) return std::nullopt;
  return id;
}

}  // namespace velto
