// CostLimitedCache: a memory cache of values by text key whose entries each cost something
// (bytes, usually) and whose total cost stays within a limit: adding past the limit drops
// the entries used longest ago.
//
// Not persistent and not a map to rely on: an entry may be gone at any time.
#ifndef VELTO_CLIENT_PEOPLE_COST_LIMITED_CACHE_H_
#define VELTO_CLIENT_PEOPLE_COST_LIMITED_CACHE_H_

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace velto {

// Thread safety: every member may be called from any thread; the entries sit behind the
// cache's own lock, never held while anything outside the cache runs. Not copyable.
template <typename V>
class CostLimitedCache {
 public:
  // A cache whose entries together cost at most `totalCostLimit`; no count limit.
  explicit CostLimitedCache(std::size_t totalCostLimit) : limit_(totalCostLimit) {}
  CostLimitedCache(const CostLimitedCache&) = delete;
  CostLimitedCache& operator=(const CostLimitedCache&) = delete;

  // A copy of the value under `key` (now the entry used most recently), or none.
  [[nodiscard]] std::optional<V> object(std::string_view key) {
    const std::lock_guard guard(lock_);
    const auto found = index_.find(std::string(key));
    if (found == index_.end()) return std::nullopt;
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->value;
  }

  // Keeps `value` under `key` at `cost`, replacing what was there, then drops the entries
  // used longest ago until the total is within the limit (the new one too, when it alone
  // costs more than the limit).
  void set(std::string key, V value, std::size_t cost) {
    const std::lock_guard guard(lock_);
    eraseLocked(key);
    entries_.push_front(Entry{key, std::move(value), cost});
    index_.emplace(std::move(key), entries_.begin());
    total_ += cost;
    while (total_ > limit_ && !entries_.empty()) eraseLocked(entries_.back().key);
  }

  // Drops the entry under `key`, if any.
  void remove(std::string_view key) {
    const std::lock_guard guard(lock_);
    eraseLocked(std::string(key));
  }

  // Drops every entry.
  void removeAll() {
    const std::lock_guard guard(lock_);
    entries_.clear();
    index_.clear();
    total_ = 0;
  }

  // What the entries cost together.
  [[nodiscard]] std::size_t totalCost() const {
    const std::lock_guard guard(lock_);
    return total_;
  }

 private:
  struct Entry {
    std::string key;
    V value;
    std::size_t cost;
  };

  void eraseLocked(const std::string& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return;
    total_ -= found->second->cost;
    entries_.erase(found->second);
    index_.erase(found);
  }

  const std::size_t limit_;
  mutable std::mutex lock_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, typename std::list<Entry>::iterator> index_;
  std::size_t total_ = 0;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_COST_LIMITED_CACHE_H_
