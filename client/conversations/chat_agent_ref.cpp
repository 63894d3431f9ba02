/*
 * Converts agent references to and from text and hashes them, along with places. parse tests an id
 * before a factory builds the value, while direct callers of the factories get only the
 * constructor's reports. Ids are lowered on construction, so equality and hashing can work on
 * plain text.
 */
#include "client/conversations/chat_agent_ref.h"

#include <functional>

#include "client/core/id_checks.h"
#include "contract/check.h"

namespace velto {
namespace {

std::optional<std::string> lowered(std::optional<std::string_view> id) {
  if (!id) return std::nullopt;
  std::string text(*id);
  for (char& c : text) {
    // Only ASCII letters change, whatever the locale, which covers the hex digits of a UUID.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

void mix(std::size_t& seed, std::size_t value) noexcept {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

void mixOptional(std::size_t& seed, const std::optional<std::string>& text) noexcept {
  // The flag keeps the fields apart: agent X mixes 1, hash(X), 0, while session X mixes 0, 1,
  // hash(X).
  mix(seed, text.has_value() ? 1 : 0);
  if (text) mix(seed, std::hash<std::string>{}(*text));
}

}  // namespace

ChatAgentRef::ChatAgentRef(std::optional<std::string_view> agentID,
                           std::optional<std::string_view> sessionID)
    : agentID(lowered(agentID)), sessionID(lowered(sessionID)) {
  (void)VELTO_INVARIANT(!agentID || isUUIDString(*agentID), "an agent by Core's id");
  (void)VELTO_INVARIANT(!sessionID || isUUIDString(*sessionID), "a session by its context's id");
  (void)VELTO_INVARIANT(!(agentID && sessionID), "an agent or a session, not both");
}

const ChatAgentRef& ChatAgentRef::velto() {
  // Built once on first use; the returned reference stays valid until the program's static objects
  // are destroyed.
  static const ChatAgentRef kVelto;
  return kVelto;
}

ChatAgentRef ChatAgentRef::agent(std::string_view id) { return {id, std::nullopt}; }

ChatAgentRef ChatAgentRef::session(std::string_view id) { return {std::nullopt, id}; }

bool ChatAgentRef::isValid(std::optional<std::string_view> agentID,
                           std::optional<std::string_view> sessionID) {
  if (agentID && sessionID) return false;
  if (agentID) return isUUIDString(*agentID);
  if (sessionID) return isUUIDString(*sessionID);
  return true;
}

std::optional<ChatAgentRef> ChatAgentRef::parse(std::string_view text) {
  if (text == "velto") return velto();
  if (isUUIDString(text)) return agent(text);
  constexpr std::string_view kSession = "session:";
  if (text.starts_with(kSession)) {
    const std::string_view id = text.substr(kSession.size());
    if (isUUIDString(id)) return session(id);
  }
  return std::nullopt;
}

std::string ChatAgentRef::wire() const {
  // The session wins if a reference was made with both ids. For a valid reference, parse(wire())
  // gives an equal one.
  if (sessionID) return "session:" + *sessionID;
  if (agentID) return *agentID;
  return "velto";
}

}  // namespace velto

std::size_t std::hash<velto::ChatAgentRef>::operator()(
    const velto::ChatAgentRef& ref) const noexcept {
  std::size_t seed = 0;
  velto::mixOptional(seed, ref.agentID);
  velto::mixOptional(seed, ref.sessionID);
  return seed;
}

std::size_t std::hash<velto::ChatAgentPlace>::operator()(
    const velto::ChatAgentPlace& place) const noexcept {
  // The kind seeds the hash, so a space and a conversation sharing an id start from different
  // values.
  std::size_t seed = place.kind == velto::ChatAgentPlace::Kind::space ? 1 : 0;
  velto::mix(seed, std::hash<std::string>{}(place.id));
  return seed;
}
