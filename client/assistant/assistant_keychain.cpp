#include "client/assistant/assistant_keychain.h"

#include <exception>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/people/bundle.h"
#include "contract/check.h"

namespace velto {
namespace {

// The JSON form of a session; none when it cannot be written.
std::optional<std::string> encoded(const AssistantSession& session) {
  try {
    return StoredForm::encodeJSON(session);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

AssistantKeychain::AssistantKeychain(std::optional<std::string> accessGroup,
                                     std::shared_ptr<SecretStore> store)
    : accessGroup_(std::move(accessGroup)),
      store_(store ? std::move(store) : SecretStore::none()) {
  VELTO_PRE(!accessGroup_ || (!accessGroup_->empty() && !accessGroup_->starts_with("$(")),
            "a resolved Keychain group, or none");
}

std::shared_ptr<AssistantKeychain> AssistantKeychain::forThisApp(
    const Bundle& bundle, std::shared_ptr<SecretStore> store) {
  std::optional<std::string> group;
  if (auto value = reading::trimmedText(bundle.infoValue(groupKey));
      value && !value->starts_with("$(") && !value->starts_with(".")) {
    group = std::move(value);
  }
  return std::make_shared<AssistantKeychain>(std::move(group), std::move(store));
}

SecretItemName AssistantKeychain::item() const {
  return {std::string(service), std::string(account), accessGroup_};
}

AssistantKeychain::Kept AssistantKeychain::read() const {
  const SecretRead read = store_->copy(item());
  switch (read.status) {
    case SecretStatus::notFound:
    case SecretStatus::noStore:
      return Kept::missing();
    case SecretStatus::failed:
      return Kept::unreadable();
    case SecretStatus::success:
      break;
  }
  if (read.data.size() > maximumBytes) return Kept::unreadable();
  try {
    AssistantSession session = StoredForm::decodeJSON<AssistantSession>(read.data);
    if (!session.isWhole()) return Kept::unreadable();
    return Kept::of(std::move(session));
  } catch (const std::exception&) {
    return Kept::unreadable();
  }
}

std::optional<AssistantSession> AssistantKeychain::load() const { return read().session; }

bool AssistantKeychain::save(const AssistantSession& session) const {
  if (!VELTO_PRE(session.isWhole(), "a whole session")) return false;
  const auto data = encoded(session);
  if (!data) return false;
  SecretStatus status = store_->update(item(), *data);
  if (status == SecretStatus::notFound) status = store_->add(item(), *data);
  return status == SecretStatus::success;
}

std::optional<AssistantSession> AssistantKeychain::replace(const AssistantSession& kept,
                                                           const AssistantSession& renewed) const {
  if (!VELTO_PRE(renewed.isWhole() && renewed.sameAgent(kept),
                 "the same agent's whole session")) {
    return std::nullopt;
  }
  const Kept stored = read();
  if (stored.kind != Kept::Kind::session) return std::nullopt;
  if (*stored.session == kept) {
    const auto data = encoded(renewed);
    if (!data || store_->update(item(), *data) != SecretStatus::success) return std::nullopt;
    return renewed;
  }
  if (stored.session->sameAgent(kept)) return stored.session;
  return std::nullopt;
}

bool AssistantKeychain::remove() const {
  const SecretStatus status = store_->remove(item());
  return status == SecretStatus::success || status == SecretStatus::notFound ||
         status == SecretStatus::noStore;
}

}  // namespace velto
