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
    ids_.reserve(most);
  }

  // Adds `id`, whose bytes must stay where they are while the set is used; false when an
  // equal id is there already (and nothing is added). Holds any number of ids, slower past
  // `most`.
  bool insert(std::string_view id) {
    if (ids_.size() + 1 > slots_.size() / 4 * 3) grow();
    const std::size_t hash = std::hash<std::string_view>{}(id);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      Slot& slot = slots_[at];
      if (slot.place == 0) {
        ids_.push_back(id);
        slot = Slot{tagOf(hash), static_cast<std::uint32_t>(ids_.size())};
        return true;
      }
      if (slot.tag == tagOf(hash) && ids_[slot.place - 1] == id) return false;
    }
  }

  // Whether an equal id is there.
  [[nodiscard]] bool contains(std::string_view id) const {
    const std::size_t hash = std::hash<std::string_view>{}(id);
    for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
      const Slot& slot = slots_[at];
      if (slot.place == 0) return false;
      if (slot.tag == tagOf(hash) && ids_[slot.place - 1] == id) return true;
    }
  }

  [[nodiscard]] std::size_t size() const noexcept { return ids_.size(); }

 private:
  // Eight bytes a slot, so that the table a page's ids are probed in stays small: the high
  // half of the id's hash, and the id's place in ids_ plus one (0: an empty slot).
  struct Slot {
    std::uint32_t tag = 0;
    std::uint32_t place = 0;
  };

  [[nodiscard]] static std::uint32_t tagOf(std::size_t hash) noexcept {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
  }

  void grow() {
    std::vector<Slot> larger(slots_.size() * 2);
    const std::size_t mask = larger.size() - 1;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      const std::size_t hash = std::hash<std::string_view>{}(ids_[i]);
      std::size_t at = hash & mask;
      while (larger[at].place != 0) at = (at + 1) & mask;
      larger[at] = Slot{tagOf(hash), static_cast<std::uint32_t>(i + 1)};
    }
    slots_ = std::move(larger);
    mask_ = mask;
  }

  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::vector<std::string_view> ids_;
};

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_ID_SET_H_
