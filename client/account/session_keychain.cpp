/*
 * Keeps one session as JSON in a single named item of a secret store and turns the store's
 * statuses into outcomes a caller can act on. Plain reading is the base: current() filters it
 * through a process-wide list of refused sessions, and replace() compares against it before
 * writing. An item enters that list when forget() cannot delete it, and leaves when forget() or
 * current() later manages to. The same fitness test guards a session before it is written and
 * after it is read.
 */
#include "client/account/session_keychain.h"

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/core/internal/logger.h"
#include "contract/check.h"

namespace velto {
namespace {

// The sessions forget() could not delete, at most one per item: whose refresh token the
// server refused, so that no session holding it is handed out again in this process.
class ForgottenSessions {
 public:
  void remember(const SecretItemName& item, const KeptSession& session) {
    const std::lock_guard guard(lock_);
    // A newer refused session takes the place of the item's older entry, so the list grows with
    // the number of items and not with the number of failures.
    if (Forgotten* found = find(item)) {
      *found = {item, session.origin, session.refreshToken};
    } else {
      sessions_.push_back({item, session.origin, session.refreshToken});
    }
  }

  [[nodiscard]] bool holds(const SecretItemName& item, const KeptSession& session) {
    const std::lock_guard guard(lock_);
    const Forgotten* found = find(item);
    return found && found->refuses(session);
  }

  // Forgets the entry of `item` when it is `session`'s.
  void drop(const SecretItemName& item, const KeptSession& session) {
    const std::lock_guard guard(lock_);
    // Matching the session too keeps an entry that another thread has since recorded for a
    // different session of this item.
    std::erase_if(sessions_, [&](const Forgotten& forgotten) {
      return forgotten.item == item && forgotten.refuses(session);
    });
  }

 private:
  struct Forgotten {
    SecretItemName item;
    std::string origin;
    std::string refreshToken;

    [[nodiscard]] bool refuses(const KeptSession& session) const {
      // Only the origin and the refresh token count, so a session with the same two is refused
      // whatever its other fields hold.
      return session.origin == origin && session.refreshToken == refreshToken;
    }
  };

  // Call with lock_ held, and use the pointer only while holding it: adding or erasing an entry
  // can move the others.
  Forgotten* find(const SecretItemName& item) {
    for (Forgotten& forgotten : sessions_) {
      if (forgotten.item == item) return &forgotten;
    }
    return nullptr;
  }

  std::mutex lock_;
  std::vector<Forgotten> sessions_;
};

// Never destroyed: a renewal's thread may still forget a session while the process exits.
ForgottenSessions& forgotten() {
  static ForgottenSessions* const sessions = new ForgottenSessions();
  return *sessions;
}

// The JSON form of a session; none when it cannot be written.
std::optional<std::string> encoded(const KeptSession& session) {
  try {
    return StoredForm::encodeJSON(session);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

SessionKeychain::SessionKeychain(SessionKeychainOptions options)
    : item_(std::move(options.item)),
      store_(options.store ? std::move(options.store) : SecretStore::none()),
      rule_(std::move(options.rule)) {}

bool SessionKeychain::fits(const KeptSession& session) const {
  // An empty rule must not be called, as std::function would throw; a session that is not whole
  // never reaches the rule.
  return session.isWhole() && (!rule_ || rule_(session));
}

SessionKeychain::Kept SessionKeychain::read() const {
  const SecretRead read = store_->copy(item_);
  switch (read.status) {
    case SecretStatus::notFound:
    case SecretStatus::noStore:
      return Kept::missing();
    case SecretStatus::failed:
      return Kept::unreadable();
    case SecretStatus::success:
      break;
  }
  // Checked before decoding, so an oversized item is never parsed: 16384 bytes are still decoded,
  // 16385 are damaged.
  if (read.data.size() > maximumBytes) return Kept::damaged();
  try {
    KeptSession session = StoredForm::decodeJSON<KeptSession>(read.data);
    if (!fits(session)) return Kept::damaged();
    return Kept::of(std::move(session));
  } catch (const std::exception&) {
    return Kept::damaged();
  }
}

SessionKeychain::Kept SessionKeychain::current() const {
  Kept kept = read();
  // Only Kind::session carries a session, so the kind is tested before the optional is
  // dereferenced.
  if (kept.kind != Kept::Kind::session || !forgotten().holds(item_, *kept.session)) return kept;
  // When the delete fails again the entry stays, so the next call retries. The caller sees missing
  // in both cases.
  if (remove()) forgotten().drop(item_, *kept.session);
  return Kept::missing();
}

std::optional<KeptSession> SessionKeychain::load() const { return read().session; }

bool SessionKeychain::save(const KeptSession& session) const {
  if (!VELTO_PRE(fits(session), "a whole session")) return false;
  const auto data = encoded(session);
  if (!data) return false;
  SecretStatus status = store_->update(item_, *data);
  // Adding follows only notFound. After a failed update the item may well exist, so the failure is
  // returned instead.
  if (status == SecretStatus::notFound) status = store_->add(item_, *data);
  return status == SecretStatus::success;
}

std::optional<KeptSession> SessionKeychain::replace(const KeptSession& kept,
                                                    const KeptSession& renewed) const {
  if (!VELTO_PRE(fits(renewed) && renewed.sameHolder(kept), "the same agent's whole session")) {
    return std::nullopt;
  }
  // Three outcomes follow. If the item still holds `kept`, `renewed` is written; if another
  // renewal has already stored a different session of the same holder, the caller gets that one to
  // continue with; any other content gives none.
  const Kept stored = read();
  if (stored.kind != Kept::Kind::session) return std::nullopt;
  if (*stored.session == kept) {
    const auto data = encoded(renewed);
    // notFound is not followed by an add here, unlike in save(): an item deleted since the read is
    // not brought back by a late renewal.
    if (!data || store_->update(item_, *data) != SecretStatus::success) return std::nullopt;
    return renewed;
  }
  if (stored.session->sameHolder(kept)) return stored.session;
  return std::nullopt;
}

bool SessionKeychain::remove() const {
  const SecretStatus status = store_->remove(item_);
  return status == SecretStatus::success || status == SecretStatus::notFound ||
         status == SecretStatus::noStore;
}

void SessionKeychain::forget(const KeptSession& refused) const {
  // A successful delete also clears an entry left by an earlier failed attempt for the same
  // session.
  if (remove()) {
    forgotten().drop(item_, refused);
    return;
  }
  forgotten().remember(item_, refused);
  logger("keychain")->warn("signed-out session not deleted from the secret store");
}

}  // namespace velto
