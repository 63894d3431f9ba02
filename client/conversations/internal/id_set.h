// A set of message ids for telling repeats apart while a page is read or checked: open
// addressing in one block sized up front, instead of a node per id. Internal to
// client/conversations.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_ID_SET_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_ID_SET_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::conversations_internal {

class IDSet {
 public:
  // A set for up to `most` ids.
  explicit IDSet(std::size_t most) {
    std::size_t size = 16;
    while (size < most + most / 2) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
  }

  // Adds `id`, whose bytes must stay where they are while the set is used; false when an
  // equal id is there already (and nothing is added). Holds any number of ids, slower past
  // `most`.
  bool insert(std::string_view id) {
    if (count_ + 1 > slots_.size() / 4 * 3) grow();
    const std::size_t hash = std::hash<std::string_view>{}(id);
    if (!place(slots_, mask_, id, hash)) return false;
    ++count_;
    return true;
  }

  // Whether an equal id is there.
  [[nodiscard]] bool contains(std::string_view id) const {
    const std::size_t hash = std::hash<std::string_view>{}(id);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (!slot.used) return false;
      if (slot.hash == hash && slot.id == id) return true;
    }
  }

  [[nodiscard]] std::size_t size() const noexcept { return count_; }

 private:
  struct Slot {
    std::string_view id;
    std::size_t hash = 0;
    bool used = false;
  };

  // Puts `id` into `slots` unless an equal one is there.
  static bool place(std::vector<Slot>& slots, std::size_t mask, std::string_view id,
                    std::size_t hash) {
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots[at];
      if (!slot.used) {
        slot = Slot{id, hash, true};
        return true;
      }
      if (slot.hash == hash && slot.id == id) return false;
    }
  }

  void grow() {
    std::vector<Slot> larger(slots_.size() * 2);
    const std::size_t mask = larger.size() - 1;
    for (const Slot& slot : slots_) {
      if (slot.used) place(larger, mask, slot.id, slot.hash);
    }
    slots_ = std::move(larger);
    mask_ = mask;
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::size_t count_ = 0;
};

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_ID_SET_H_
