// PrivateWorkResult: the result of delegated work that was kept private, and the words on
// how it may be shared, with its lenient reader.
//
// Not for results that were shared; those arrive as messages.
#ifndef VELTO_CLIENT_CONVERSATIONS_PRIVATE_WORK_RESULT_H_
#define VELTO_CLIENT_CONVERSATIONS_PRIVATE_WORK_RESULT_H_

#include <cstddef>
#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// A private result; compared field by field. A plain value, safe to share between threads
// when not modified.
struct PrivateWorkResult {
  std::string text;     // the result, 1 to 60,000 Unicode scalars, not trimmed
  std::string sharing;  // how it may be shared, 1 to 300 characters, not trimmed

  // Bounds of the two texts: the result in Unicode scalars, the sharing words in characters.
  static constexpr std::size_t maximumTextScalars = 60'000;
  static constexpr std::size_t maximumSharing = 300;

  // The private result of a JSON object whose "text" and "sharing" are JSON strings, not
  // empty and within their bounds, taken as sent (never trimmed; numbers are refused); none
  // for anything else. Never throws.
  [[nodiscard]] static std::optional<PrivateWorkResult> read(JSONValueRef json);

  friend bool operator==(const PrivateWorkResult&, const PrivateWorkResult&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_PRIVATE_WORK_RESULT_H_
