#include "client/directory/directory_row_key.h"

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

bool isIDByte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Whether `id` holds 1 to `max` characters, each an ASCII letter, digit or "-". Every such
// character is one byte, so bytes are characters here, and any other byte (a non-ASCII
// scalar or a mark joined to a letter included) fails the character that holds it.
bool isRowID(std::string_view id, std::size_t max) {
  if (id.empty() || id.size() > max) return false;
  for (const char c : id) {
    if (!isIDByte(c)) return false;
  }
  return true;
}

}  // namespace

bool DirectoryRowKey::isPlaceable(std::string_view key) {
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return false;
  if (!fromRawValue<Kind>(key.substr(0, colon))) return false;
  return isRowID(key.substr(colon + 1), maxPlaceableID);
}

bool DirectoryRowKey::isArchivable(std::string_view key) {
  if (isPlaceable(key)) return true;
  return key.starts_with(guestPrefix) && isRowID(key.substr(guestPrefix.size()), maxGuestID);
}

bool DirectoryRowKey::isReadable(std::string_view key) {
  if (key == velto || isPlaceable(key)) return true;
  return key.starts_with(guestPrefix) &&
         reading::hasCharacters(key, guestPrefix.size() + 1, maxKey);
}

std::optional<DirectoryRowKey::Kind> DirectoryRowKey::kind(std::string_view key) {
  const std::size_t colon = key.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return fromRawValue<Kind>(key.substr(0, colon));
}

std::string DirectoryRowKey::guest(std::string_view id) {
  VELTO_PRE(reading::hasCharacters(id, 1, maxGuestID), "a guest's space");
  std::string key(guestPrefix);
  key.append(id);
  return key;
}

std::optional<std::string> DirectoryRowKey::guestKey(const std::optional<std::string>& id) {
  if (!id || !reading::hasCharacters(*id, 1, maxGuestID)) return std::nullopt;
  std::optional<std::string> key = guest(*id);
  if (!isArchivable(*key)) key.reset();
  VELTO_POST(!key || isArchivable(*key), "a guest's archive key, or none");
  return key;
}

}  // namespace velto
