#include "client/account/session_keychain.h"

#include <exception>
#include <utility>

#include "contract/check.h"

namespace velto {
namespace {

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
  if (read.data.size() > maximumBytes) return Kept::damaged();
  try {
    KeptSession session = StoredForm::decodeJSON<KeptSession>(read.data);
    if (!fits(session)) return Kept::damaged();
    return Kept::of(std::move(session));
  } catch (const std::exception&) {
    return Kept::damaged();
  }
}

std::optional<KeptSession> SessionKeychain::load() const { return read().session; }

bool SessionKeychain::save(const KeptSession& session) const {
  if (!VELTO_PRE(fits(session), "a whole session")) return false;
  const auto data = encoded(session);
  if (!data) return false;
  SecretStatus status = store_->update(item_, *data);
  if (status == SecretStatus::notFound) status = store_->add(item_, *data);
  return status == SecretStatus::success;
}

std::optional<KeptSession> SessionKeychain::replace(const KeptSession& kept,
                                                    const KeptSession& renewed) const {
  if (!VELTO_PRE(fits(renewed) && renewed.sameHolder(kept), "the same agent's whole session")) {
    return std::nullopt;
  }
  const Kept stored = read();
  if (stored.kind != Kept::Kind::session) return std::nullopt;
  if (*stored.session == kept) {
    const auto data = encoded(renewed);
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

}  // namespace velto
