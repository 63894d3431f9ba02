// DirectoryRowKey: the grammar of the keys that name the sidebar directory's rows ("velto",
// "space:<id>", "person:<id>", "agent:<id>", "guest:<id>"), as every reader, write and local
// overlay of the directory, the chat area's archive and the waiting list's places test them.
//
// Not a reader of rows: readers bound a key to 80 characters first, then ask these tests.
#ifndef VELTO_CLIENT_DIRECTORY_DIRECTORY_ROW_KEY_H_
#define VELTO_CLIENT_DIRECTORY_DIRECTORY_ROW_KEY_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "contract/raw_value.h"

namespace velto {

// A namespace of pure static tests and builders; it has no instances. Comparisons are exact
// and case-sensitive; lengths count characters as a person sees them. Thread-safe.
struct DirectoryRowKey {
  DirectoryRowKey() = delete;

  // The kind word before the ":" of a placeable key.
  enum class Kind { space, person, agent };

  // The key of the product's own conversation row.
  static constexpr std::string_view velto = "velto";
  // What every guest key begins with.
  static constexpr std::string_view guestPrefix = "guest:";
  // The longest id of a placeable key, and of a guest key.
  static constexpr std::size_t maxPlaceableID = 64;
  static constexpr std::size_t maxGuestID = 74;
  // The longest key in all (a guest key at its longest).
  static constexpr std::size_t maxKey = 80;

  // Whether `key` is a kind word, ":" and an id of 1 to 64 ASCII letters, digits or "-".
  [[nodiscard]] static bool isPlaceable(std::string_view key);
  // Whether `key` is placeable, or "guest:" and an id of 1 to 74 of the same characters.
  [[nodiscard]] static bool isArchivable(std::string_view key);
  // Whether `key` can be marked read: "velto", a placeable key, or any key of 7 to 80
  // characters that begins with "guest:" (its id is not tested character by character).
  [[nodiscard]] static bool isReadable(std::string_view key);
  // The kind word before the first ":", when it is one; the id after it is not tested
  // (kind("agent:") is agent). None without a ":".
  [[nodiscard]] static std::optional<Kind> kind(std::string_view key);
  // "guest:" followed by `id`. Precondition "a guest's space" (1 to 74 characters) is
  // reported when broken; the key is built all the same.
  [[nodiscard]] static std::string guest(std::string_view id);
  // The archivable guest key of `id`; none without an id, for an empty id or one of more
  // than 74 characters, and for an id with a character outside letters, digits and "-".
  [[nodiscard]] static std::optional<std::string> guestKey(const std::optional<std::string>& id);
};

template <>
struct RawValues<DirectoryRowKey::Kind> {
  using T = DirectoryRowKey::Kind;
  static constexpr std::array values{RawCase{T::space, "space"}, RawCase{T::person, "person"},
                                     RawCase{T::agent, "agent"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_DIRECTORY_DIRECTORY_ROW_KEY_H_
