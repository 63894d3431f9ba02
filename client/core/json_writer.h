// JSONWriter: the client's JSON text writer. Deterministic output: object keys sorted by their
// bytes, no white space, the same bytes for equal input every time.
//
// Not a reader (JSONValue::parse) and not for stored forms of records (stored_form.h builds a
// JSONValue and writes it here).
#ifndef VELTO_CLIENT_CORE_JSON_WRITER_H_
#define VELTO_CLIENT_CORE_JSON_WRITER_H_

#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// Writes JSON text.
//
// Numbers: a whole number below 2^63 in magnitude as its integer digits ("3", never "3.0";
// negative zero as "-0"); any other number in the shortest form that reads back as the same
// double ("0.1", "1e+300"). NaN and infinities have no JSON form: writing one throws
// EncodingError and nothing is produced.
//
// Strings: '"' and '\' escaped; control characters below U+0020 as \b \f \n \r \t or
// \u00XX; "/" and all other characters as they are, in UTF-8. Ill-formed UTF-8 in a string
// or key is written as U+FFFD for each maximal ill-formed subsequence, so the output is
// always valid JSON.
//
// Thread safety: stateless; call from any thread.
class JSONWriter {
 public:
  // The JSON text of `value`. Throws EncodingError for a NaN or infinite number.
  [[nodiscard]] static std::string write(const JSONValue& value);
  // Appends the JSON text of `value` to `out`. Throws EncodingError as write(); `out` may
  // then hold part of the text.
  static void append(std::string& out, const JSONValue& value);
  // Appends `text` as a JSON string literal, quotes included.
  static void appendString(std::string& out, std::string_view text);
  // Appends `text` as a string literal that is also safe inside a script: tab, line feed and
  // carriage return as \t \n \r, every other control below U+0020 as \u00xx (lower-case hex),
  // '"' and '\' escaped, U+2028 and U+2029 as \u2028 and \u2029 (they end a line in a
  // script), everything else (DEL and "/" included) as it is. Ill-formed UTF-8 as in write().
  static void appendScriptString(std::string& out, std::string_view text);
  // Appends `number` as write() does. Throws EncodingError when it is not finite.
  static void appendNumber(std::string& out, double number);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_JSON_WRITER_H_
