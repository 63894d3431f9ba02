// An in-memory secret store for the tests of what keeps secret items: items by name,
// statuses that a test can force per operation, and a count of writes.
#ifndef VELTO_TESTS_SUPPORT_FAKE_SECRET_STORE_H_
#define VELTO_TESTS_SUPPORT_FAKE_SECRET_STORE_H_

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

#include "client/account/secret_store.h"

namespace velto::testing {

class FakeSecretStore final : public SecretStore {
 public:
  SecretRead copy(const SecretItemName& item) override {
    const std::lock_guard guard(lock_);
    if (copyStatus) return {*copyStatus, {}};
    const auto found = items_.find(key(item));
    if (found == items_.end()) return {SecretStatus::notFound, {}};
    return {SecretStatus::success, found->second};
  }
  SecretStatus update(const SecretItemName& item, std::string_view data) override {
    const std::lock_guard guard(lock_);
    if (updateStatus) return *updateStatus;
    const auto found = items_.find(key(item));
    if (found == items_.end()) return SecretStatus::notFound;
    found->second = std::string(data);
    ++writes;
    return SecretStatus::success;
  }
  SecretStatus add(const SecretItemName& item, std::string_view data) override {
    const std::lock_guard guard(lock_);
    if (addStatus) return *addStatus;
    items_[key(item)] = std::string(data);
    ++writes;
    return SecretStatus::success;
  }
  SecretStatus remove(const SecretItemName& item) override {
    const std::lock_guard guard(lock_);
    if (removeStatus) return *removeStatus;
    return items_.erase(key(item)) ? SecretStatus::success : SecretStatus::notFound;
  }

  // The bytes kept for `item`, or none.
  std::optional<std::string> held(const SecretItemName& item) const {
    const std::lock_guard guard(lock_);
    const auto found = items_.find(key(item));
    if (found == items_.end()) return std::nullopt;
    return found->second;
  }
  // Puts `data` in place of `item`, as another process would.
  void put(const SecretItemName& item, std::string data) {
    const std::lock_guard guard(lock_);
    items_[key(item)] = std::move(data);
  }

  // When set, the operation answers this status and changes nothing.
  std::optional<SecretStatus> copyStatus, updateStatus, addStatus, removeStatus;
  int writes = 0;

 private:
  using Key = std::tuple<std::string, std::string, std::optional<std::string>>;
  static Key key(const SecretItemName& item) { return {item.service, item.account, item.group}; }

  mutable std::mutex lock_;
  std::map<Key, std::string> items_;
};

}  // namespace velto::testing

#endif  // VELTO_TESTS_SUPPORT_FAKE_SECRET_STORE_H_
