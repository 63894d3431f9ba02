// StatusWords: a status said in a few words with a tone, as the agents page, the computer
// page and the line sources of memory show it, with its lenient reader.
//
// Not the status of a key or computer in the keys listing (ConnectionStatus), whose tones
// differ. The reader never throws and never fails.
#ifndef VELTO_CLIENT_AGENTS_STATUS_WORDS_H_
#define VELTO_CLIENT_AGENTS_STATUS_WORDS_H_

#include <array>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// A status in 1 to 80 characters with a tone. A value; equality field by field; safe to
// share between threads.
struct StatusWords {
  enum class Tone { ok, warn, quiet };

  std::string words;
  Tone tone = Tone::quiet;

  // The words of a status the server did not say.
  static constexpr std::string_view unknownWords = "Unknown";

  // Stores the arguments unchanged; precondition "a status is said in words" (the words are
  // not empty) is reported when broken.
  StatusWords(std::string words, Tone tone);

  // The status of a JSON object: "words" trimmed, 1 to 80 characters, else "Unknown"; tone
  // `ok` for exactly the string "ok", `warn` for exactly "warn", `quiet` for anything else.
  // An absent value or one that is not an object gives "Unknown" with tone `quiet`.
  [[nodiscard]] static StatusWords read(JSONValueRef json);

  friend bool operator==(const StatusWords&, const StatusWords&) = default;
};

template <>
struct RawValues<StatusWords::Tone> {
  using T = StatusWords::Tone;
  static constexpr std::array values{RawCase{T::ok, "ok"}, RawCase{T::warn, "warn"},
                                     RawCase{T::quiet, "quiet"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_STATUS_WORDS_H_
