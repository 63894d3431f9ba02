// The rewriting of one object key from camelCase to snake_case that
// JSONValue::snakeCasingKeys applies at every depth, for readers that rewrite keys one at a
// time (and meet colliding keys themselves).
#ifndef VELTO_CLIENT_CORE_SNAKE_CASED_KEY_H_
#define VELTO_CLIENT_CORE_SNAKE_CASED_KEY_H_

#include <string>
#include <string_view>

namespace velto {

// `key` with each upper-case character (a whole character, Unicode-aware) replaced by "_"
// and its lower-case form; everything else kept: "dontKnowThem" -> "dont_know_them",
// "Other" -> "_other", "not_urgent" unchanged. Pure; never throws.
[[nodiscard]] std::string snakeCasedKey(std::string_view key);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_SNAKE_CASED_KEY_H_
