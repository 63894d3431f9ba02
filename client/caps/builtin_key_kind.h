// BuiltinKeyKind: the two kinds of built-in key, with their raw values.
//
// Not the request for a key (builtin_key_request.h).
#ifndef VELTO_CLIENT_CAPS_BUILTIN_KEY_KIND_H_
#define VELTO_CLIENT_CAPS_BUILTIN_KEY_KIND_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// What a built-in key hands out on the person's machine: `folder`, access to the folders it
// names; `shell`, a shell on the machine, so whoever uses it runs commands there. Raw values
// "folder" and "shell"; the identity is the raw value.
enum class BuiltinKeyKind { folder, shell };

template <>
struct RawValues<BuiltinKeyKind> {
  using K = BuiltinKeyKind;
  static constexpr std::array values{RawCase{K::folder, "folder"}, RawCase{K::shell, "shell"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_BUILTIN_KEY_KIND_H_
