/*
 * Turns a byte count into short words in decimal units, and sets them in the sentence for a file
 * over the limit.
 */
#include "client/conversations/chat_file_words.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/conversations/chat_stored_file.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

std::string ChatFileWords::size(std::int64_t bytes) {
  VELTO_PRE(bytes >= 0, "a count of bytes");
  if (bytes < 1'000) return fmt::format("{} bytes", bytes);
  if (bytes < 1'000'000) {
    // The unit is chosen before rounding, so 999'999 bytes give "1000 KB".
    const auto thousands =
        std::max<long long>(1, std::llround(static_cast<double>(bytes) / 1'000.0));
    return fmt::format("{} KB", thousands);
  }
  const double millions = static_cast<double>(bytes) / 1'000'000.0;
  // fmt formats with a point whatever the locale, as en_US_POSIX does.
  if (millions < 10) return fmt::format("{:.1f} MB", millions);
  return fmt::format("{} MB", std::llround(millions));
}

std::string ChatFileWords::tooLarge(std::string_view name, std::int64_t bytes) {
  VELTO_PRE(bytes > ChatStoredFile::maximumBytes, "a file over the limit");
  const std::string_view shown = name.empty() ? std::string_view("This file") : name;
  // The limit is 25 times 1'048'576 bytes while size() counts in millions, so a file one byte over
  // reads "26 MB".
  return std::string(text::prefixCharacters(shown, 80)) + " is " + size(bytes) +
         "; files can be up to 25 MB";
}

}  // namespace velto
