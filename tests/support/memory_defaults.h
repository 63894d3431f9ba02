// Defaults kept in memory, for tests of code that takes a DefaultsStore but needs no files:
//
//   auto defaults = std::make_shared<MemoryDefaults>();
//   auto scope = std::make_shared<ActiveOrg>(server, defaults);
#ifndef VELTO_TESTS_SUPPORT_MEMORY_DEFAULTS_H_
#define VELTO_TESTS_SUPPORT_MEMORY_DEFAULTS_H_

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/defaults_store.h"
#include "client/core/json_value.h"

namespace velto {

// A DefaultsStore over a map. Thread-safe; every change is kept.
class MemoryDefaults final : public DefaultsStore {
 public:
  std::optional<JSONValue> get(std::string_view key) const override {
    const std::lock_guard lock(mutex_);
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
  }
  bool set(std::string_view key, const JSONValue& value) override {
    const std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), value);
    return true;
  }
  bool remove(std::string_view key) override {
    const std::lock_guard lock(mutex_);
    if (const auto found = values_.find(key); found != values_.end()) values_.erase(found);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, JSONValue, std::less<>> values_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_MEMORY_DEFAULTS_H_
