// SessionKeychain: reads, writes, replaces and deletes the one secret item that holds a
// KeptSession on this device (the desktop's Secret Service, else a private 0600 file: see
// secret_store.h), and turns the store's statuses into what callers act on.
//
// Not a cache: every operation goes to the store (the one thing a process remembers is a
// signed-out session the store would not delete: see forget()). Not a lock: replace() is a
// compare and replace that protects against a session renewed elsewhere before its read, not
// during it.
#ifndef VELTO_CLIENT_ACCOUNT_SESSION_KEYCHAIN_H_
#define VELTO_CLIENT_ACCOUNT_SESSION_KEYCHAIN_H_

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "client/account/kept_session.h"
#include "client/account/secret_store.h"
#include "client/account/session_keychain_options.h"

namespace velto {

// The keychain of one item. Shared by reference (token holders keep one); its fields never
// change after construction.
// Thread safety: every operation may run on many threads at once. Never throws.
class SessionKeychain {
 public:
  // The item a host program keeps its person's session in.
  static constexpr std::string_view hostService = SessionKeychainOptions::hostService;
  static constexpr std::string_view hostAccount = SessionKeychainOptions::hostAccount;
  // The largest item decoded, in bytes.
  static constexpr std::size_t maximumBytes = 16'384;

  // What reading the item gave: a session, nothing, a store that could not be read (a
  // locked keyring: unlocking it may help), or an item that holds no whole session (only a
  // new session replaces it).
  struct Kept {
    enum class Kind { session, missing, unreadable, damaged };

    Kind kind = Kind::missing;
    // The whole session read; set exactly for Kind::session.
    std::optional<KeptSession> session{};

    [[nodiscard]] static Kept of(KeptSession session) {
      return {Kind::session, std::move(session)};
    }
    [[nodiscard]] static Kept missing() { return {Kind::missing, std::nullopt}; }
    [[nodiscard]] static Kept unreadable() { return {Kind::unreadable, std::nullopt}; }
    [[nodiscard]] static Kept damaged() { return {Kind::damaged, std::nullopt}; }

    friend bool operator==(const Kept&, const Kept&) = default;
  };

  // A rule of its own a keeper asks of every session besides KeptSession::isWhole().
  using Rule = std::function<bool(const KeptSession&)>;

  // The keychain of `item` in `store` (null: a store that has none). Sessions that break
  // `rule` (when given) count as not whole.
  explicit SessionKeychain(SessionKeychainOptions options = {});

  // The item's name.
  [[nodiscard]] const SecretItemName& item() const& noexcept { return item_; }
  const SecretItemName& item() const&& = delete;  // would dangle

  // Whether `session` is whole and keeps this keychain's rule.
  [[nodiscard]] bool fits(const KeptSession& session) const;

  // The item as the store holds it: missing when there is none or no store; unreadable when
  // the store failed; damaged when the item is over maximumBytes, is not the JSON form, or
  // holds a session that does not fit; else the session. Neither repairs nor deletes the item.
  [[nodiscard]] Kept read() const;
  // read() as a token holder takes it: a session that forget() could not delete reads as
  // missing, and its delete is tried again.
  [[nodiscard]] Kept current() const;
  // read() reduced to its session.
  [[nodiscard]] std::optional<KeptSession> load() const;
  // Writes `session` (updating the item, or adding it when there is none). Precondition "a
  // whole session" (fits): when broken, false and the store is not touched. True exactly
  // when the store reported success.
  [[nodiscard]] bool save(const KeptSession& session) const;
  // The compare-and-replace write of a renewal that started from `kept`. Precondition "the
  // same agent's whole session" (`renewed` fits and is of kept's holder, sameHolder):
  // broken, none. When the item holds `kept`, it is updated to `renewed`, which is returned
  // (none when the update fails); when it holds another session of the same holder, that
  // session is returned and nothing is written; otherwise none.
  [[nodiscard]] std::optional<KeptSession> replace(const KeptSession& kept,
                                                   const KeptSession& renewed) const;
  // Deletes the item; true when it is gone (deleted, never there, or no store).
  [[nodiscard]] bool remove() const;
  // Deletes the item, which holds `refused`, a session whose refresh token the server
  // refused. When the store keeps it, logs so (never a token) and remembers it in this
  // process, one session per item, so that current() reads it as missing until a delete
  // succeeds. A new process reads it again; the server then refuses it again.
  void forget(const KeptSession& refused) const;

 private:
  SecretItemName item_;
  std::shared_ptr<SecretStore> store_;
  Rule rule_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_SESSION_KEYCHAIN_H_
