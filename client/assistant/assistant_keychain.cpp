/*
 * Stores the voice assistant's session by translating it to and from the general KeptSession form
 * and leaving all access to the secret store to a SessionKeychain. Writes pass through kept() and
 * reads come back through assistant(). Wholeness is guarded on both sides: save() and replace()
 * check a session before it is written, and the rule given to the SessionKeychain judges what is
 * read. The operations keep no session in memory between calls.
 */
#include "client/assistant/assistant_keychain.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/people/bundle.h"
#include "contract/check.h"

namespace velto {
namespace {

// Service and account are fixed, so the access group alone tells one keychain's item from
// another's.
SecretItemName itemOf(const std::optional<std::string>& accessGroup) {
  return {std::string(AssistantKeychain::service), std::string(AssistantKeychain::account),
          accessGroup};
}

// Whether a kept session is a whole session of the voice assistant's agent.
bool wholeAssistant(const KeptSession& kept) {
  const auto session = AssistantKeychain::assistant(kept);
  return session && session->isWhole();
}

}  // namespace

AssistantKeychain::AssistantKeychain(std::optional<std::string> accessGroup,
                                     std::shared_ptr<SecretStore> store)
    : accessGroup_(std::move(accessGroup)),
      sessions_({.item = itemOf(accessGroup_), .store = std::move(store), .rule = wholeAssistant}) {
  VELTO_PRE(!accessGroup_ || (!accessGroup_->empty() && !accessGroup_->starts_with("$(")),
            "a resolved Keychain group, or none");
}

std::shared_ptr<AssistantKeychain> AssistantKeychain::forThisApp(
    const Bundle& bundle, std::shared_ptr<SecretStore> store) {
  std::optional<std::string> group;
  // A value still beginning with "$(" is a build setting that was never filled in. It is dropped
  // here, as is one such as ".shared", so the program's default group is used instead of a name
  // that is not complete.
  if (auto value = reading::trimmedText(bundle.infoValue(groupKey));
      value && !value->starts_with("$(") && !value->starts_with(".")) {
    group = std::move(value);
  }
  return std::make_shared<AssistantKeychain>(std::move(group), std::move(store));
}

KeptSession AssistantKeychain::kept(const AssistantSession& session) {
  return {.origin = session.origin,
          .accessToken = session.accessToken,
          .refreshToken = session.refreshToken,
          .deviceID = session.deviceID,
          .installID = session.installID,
          .account = std::nullopt,
          .agentID = session.agentID,
          .name = session.name};
}

std::optional<AssistantSession> AssistantKeychain::assistant(const KeptSession& kept) {
  // Both fields are optional in the kept form but plain values in AssistantSession, so each must
  // be present before it is dereferenced.
  if (!kept.agentID || !kept.name) return std::nullopt;
  return AssistantSession{kept.origin,     kept.accessToken, kept.refreshToken, kept.deviceID,
                          kept.installID,  *kept.agentID,    *kept.name};
}

AssistantKeychain::Kept AssistantKeychain::read() const {
  SessionKeychain::Kept read = sessions_.read();
  // Damaged and unreadable items become one kind, while missing stays apart, so a caller can tell
  // "no session" from "a session that can't be read".
  switch (read.kind) {
    case SessionKeychain::Kept::Kind::missing:
      return Kept::missing();
    case SessionKeychain::Kept::Kind::unreadable:
    case SessionKeychain::Kept::Kind::damaged:
      return Kept::unreadable();
    case SessionKeychain::Kept::Kind::session:
      break;
  }
  auto session = assistant(*read.session);
  if (!session) return Kept::unreadable();  // never: the keychain's rule asks for both
  return Kept::of(std::move(*session));
}

// Missing and unreadable both become none here; a caller that must tell them apart needs read().
std::optional<AssistantSession> AssistantKeychain::load() const { return read().session; }

bool AssistantKeychain::save(const AssistantSession& session) const {
  // A session that is not whole would be refused by the rule when read back, so it must not
  // overwrite a good item.
  if (!VELTO_PRE(session.isWhole(), "a whole session")) return false;
  return sessions_.save(kept(session));
}

std::optional<AssistantSession> AssistantKeychain::replace(const AssistantSession& kept,
                                                           const AssistantSession& renewed) const {
  if (!VELTO_PRE(renewed.isWhole() && renewed.sameAgent(kept),
                 "the same agent's whole session")) {
    return std::nullopt;
  }
  // The parameter `kept` hides the static method of that name, hence the qualified calls.
  const auto stored = sessions_.replace(AssistantKeychain::kept(kept),
                                        AssistantKeychain::kept(renewed));
  if (!stored) return std::nullopt;
  // This may be a session renewed elsewhere rather than `renewed`, so the caller must go on with
  // the returned one.
  return assistant(*stored);
}

bool AssistantKeychain::remove() const { return sessions_.remove(); }

}  // namespace velto
