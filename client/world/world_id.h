// Ids of the person's world map: the ULID test that world scenes, editions and memory
// scopes use for their ids.
//
// Not for making ULIDs or reading the time in one.
#ifndef VELTO_CLIENT_WORLD_WORLD_ID_H_
#define VELTO_CLIENT_WORLD_WORLD_ID_H_

#include <string_view>

namespace velto {

// The rules of world ids. Pure and thread-safe.
struct WorldID {
  // Whether `text` (a whole text or a slice of one) is a ULID: exactly 26 characters, each
  // a digit 0-9 or an upper-case letter A-Z other than I, L, O and U. Lower case fails;
  // the first character is not limited further.
  [[nodiscard]] static constexpr bool ulid(std::string_view text) {
    if (text.size() != 26) return false;
    for (const char c : text) {
      const bool digit = c >= '0' && c <= '9';
      const bool letter = c >= 'A' && c <= 'Z' && c != 'I' && c != 'L' && c != 'O' && c != 'U';
      if (!digit && !letter) return false;
    }
    return true;
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_ID_H_
