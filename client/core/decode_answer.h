// decodeAnswer: the one place where a 2xx answer that does not decode becomes the
// unreadable VeltoError naming what was asked.
//
// Not a JSON reader: each caller brings its own decode step (JSONValue readers, a stored
// form); this only maps its failure.
#ifndef VELTO_CLIENT_CORE_DECODE_ANSWER_H_
#define VELTO_CLIENT_CORE_DECODE_ANSWER_H_

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"

namespace velto {

// Runs `decode(data)` and returns its value. A `DecodingError` thrown by it, or a none
// when `decode` answers a std::optional, becomes `VeltoError::unreadable(answerTo)`
// (thrown); any other failure passes through unchanged.
//
//   auto spaces = decodeAnswer(answer.data, readSpaces, "velto_spaces_list");
template <typename Decode>
[[nodiscard]] auto decodeAnswer(std::string_view data, Decode&& decode, std::string_view answerTo) {
  using Result = std::invoke_result_t<Decode&&, std::string_view>;
  try {
    if constexpr (requires(Result r) {
                    r.has_value();
                    *r;
                    requires std::is_same_v<Result, std::optional<std::remove_cvref_t<decltype(*r)>>>;
                  }) {
      auto value = std::invoke(std::forward<Decode>(decode), data);
      if (!value) throw VeltoError::unreadable(answerTo);
      return std::move(*value);
    } else {
      return std::invoke(std::forward<Decode>(decode), data);
    }
  } catch (const DecodingError&) {
    throw VeltoError::unreadable(answerTo);
  }
}

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_DECODE_ANSWER_H_
