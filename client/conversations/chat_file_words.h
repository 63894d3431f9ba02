// ChatFileWords: the words the interface shows for the size of a chat file and for a file
// that is too large to attach.
//
// Not for the limits themselves: ChatStoredFile holds them.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_FILE_WORDS_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_FILE_WORDS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace velto {

// Word builders; never instantiated. Pure and safe on any thread.
struct ChatFileWords {
  ChatFileWords() = delete;

  // The size of `bytes`: up to 999 "<n> bytes"; below a million the thousands rounded
  // half away from zero, at least 1, and " KB"; from a million the millions with one
  // decimal (a point) below 10, else rounded, and " MB":
  //   size(1'500) == "2 KB", size(9'999'999) == "10.0 MB", size(10'000'000) == "10 MB".
  // Precondition "a count of bytes" (not negative) is reported; the words are built anyway.
  [[nodiscard]] static std::string size(std::int64_t bytes);

  // "<name> is <size>; files can be up to 25 MB", the name cut to its first 80 characters
  // and "This file" for an empty name. Precondition "a file over the limit" (more than
  // 26,214,400 bytes) is reported; the words are built anyway.
  [[nodiscard]] static std::string tooLarge(std::string_view name, std::int64_t bytes);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_FILE_WORDS_H_
