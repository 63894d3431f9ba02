// AssistantKeychain: reads, writes, replaces and deletes the one secret item that holds the
// voice assistant's session (AssistantSession), in the access group the host app and the
// widget share: the session keychain (client/account/session_keychain.h) of that item, whose
// sessions must also be whole assistant sessions.
//
// Not a cache: every operation goes to the store. Not a lock: replace() is a compare and
// replace that protects against a session renewed elsewhere before its read, not during it.
#ifndef VELTO_CLIENT_ASSISTANT_ASSISTANT_KEYCHAIN_H_
#define VELTO_CLIENT_ASSISTANT_ASSISTANT_KEYCHAIN_H_

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/account/kept_session.h"
#include "client/account/secret_store.h"
#include "client/account/session_keychain.h"
#include "client/assistant/assistant_session.h"

namespace velto {

class Bundle;

// The keychain of one access group. Shared by reference (the token holder keeps one); its
// fields never change after construction.
// Thread safety: every operation may run on many threads at once. Never throws.
class AssistantKeychain {
 public:
  // The item's service and account, and the information key naming the access group.
  static constexpr std::string_view service = "com.velto.assistant";
  static constexpr std::string_view account = "siri";
  static constexpr std::string_view groupKey = "VeltoAssistantKeychainGroup";
  // The largest item decoded, in bytes.
  static constexpr std::size_t maximumBytes = SessionKeychain::maximumBytes;

  // What reading the item gave.
  struct Kept {
    enum class Kind { session, missing, unreadable };

    Kind kind = Kind::missing;
    // The whole session read; set exactly for Kind::session.
    std::optional<AssistantSession> session{};

    [[nodiscard]] static Kept of(AssistantSession session) {
      return {Kind::session, std::move(session)};
    }
    [[nodiscard]] static Kept missing() { return {Kind::missing, std::nullopt}; }
    [[nodiscard]] static Kept unreadable() { return {Kind::unreadable, std::nullopt}; }

    friend bool operator==(const Kept&, const Kept&) = default;
  };

  // The keychain of `accessGroup` (none: the program's default group) in `store`.
  // Precondition, reported only: "a resolved Keychain group, or none" (none, or a text that
  // is not empty and does not begin with "$(").
  explicit AssistantKeychain(std::optional<std::string> accessGroup,
                             std::shared_ptr<SecretStore> store = SecretStore::system());

  // The keychain of a program: its information value under groupKey, trimmed of white space
  // and newlines, names the group; an absent value, one that is not a text, or a trimmed
  // text that is empty or begins with "$(" or "." gives no group.
  [[nodiscard]] static std::shared_ptr<AssistantKeychain> forThisApp(
      const Bundle& bundle, std::shared_ptr<SecretStore> store = SecretStore::system());

  // The access group, or none.
  [[nodiscard]] const std::optional<std::string>& accessGroup() const& noexcept {
    return accessGroup_;
  }
  const std::optional<std::string>& accessGroup() const&& = delete;  // would dangle

  // The session keychain of the item, whose sessions are those of the agent (account none,
  // agentID and name set): what the token holder reads and renews.
  [[nodiscard]] const SessionKeychain& sessions() const& noexcept { return sessions_; }
  const SessionKeychain& sessions() const&& = delete;  // would dangle

  // The session as the session keychain keeps it, and back: none when `kept` names no agent
  // and its name (an account it names is dropped).
  [[nodiscard]] static KeptSession kept(const AssistantSession& session);
  [[nodiscard]] static std::optional<AssistantSession> assistant(const KeptSession& kept);

  // The item as the store holds it: missing when there is none or no store; unreadable when
  // the store failed, the item is over maximumBytes, is not the JSON form, or holds a
  // session that is not whole; else the session. Neither repairs nor deletes the item.
  [[nodiscard]] Kept read() const;
  // read() reduced to its session.
  [[nodiscard]] std::optional<AssistantSession> load() const;
  // Writes `session` (updating the item, or adding it when there is none). Precondition "a
  // whole session": when broken, false and the store is not touched. True exactly when the
  // store reported success.
  [[nodiscard]] bool save(const AssistantSession& session) const;
  // The compare-and-replace write of a renewal that started from `kept`. Precondition "the
  // same agent's whole session" (`renewed` whole, of kept's server, agent, device and
  // installation): broken, none. When the item holds `kept`, it is updated to `renewed`,
  // which is returned (none when the update fails); when it holds another session of the
  // same agent, that session is returned and nothing is written; otherwise none.
  [[nodiscard]] std::optional<AssistantSession> replace(const AssistantSession& kept,
                                                        const AssistantSession& renewed) const;
  // Deletes the item; true when it is gone (deleted, never there, or no store).
  [[nodiscard]] bool remove() const;

 private:
  std::optional<std::string> accessGroup_;
  SessionKeychain sessions_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ASSISTANT_ASSISTANT_KEYCHAIN_H_
