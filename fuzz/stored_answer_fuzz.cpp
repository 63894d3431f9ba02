// Decodes arbitrary bytes as a tool's answer straight from the text (StoredForm::decodeAnswerJSON),
// straight from a body with the room after it to be read in place (decodeAnswerBody), and
// through a parsed JSONValue (StoredForm::decodeAnswer), as records of every kind of field and
// lists of them: every road must give the same value, or fail with the same kind, path and
// description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/answer_body.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "fuzz/fuzz_support.h"

namespace velto {
namespace fuzz_answer {

enum class Tone { calm, loud };

}  // namespace fuzz_answer

template <>
struct RawValues<fuzz_answer::Tone> {
  static constexpr std::array values{RawCase{fuzz_answer::Tone::calm, "calm"},
                                     RawCase{fuzz_answer::Tone::loud, "loud"}};
};

namespace fuzz_answer {

struct Leaf {
  std::string id;
  std::optional<std::int32_t> n;
  std::optional<bool> on;
};
VELTO_STORED_FIELDS(Leaf, id, n, on)

struct Said {
  std::string text;
};
VELTO_STORED_FIELDS(Said, text)
struct Quiet {};
VELTO_STORED_FIELDS(Quiet)
using Turn = std::variant<Said, Quiet>;
VELTO_STORED_CASES(Turn, "said", "quiet")

struct Row {
  std::string id;
  double score = 0;
  std::uint8_t small = 0;
  std::optional<Date> at;
  std::optional<Tone> tone;
  std::vector<Leaf> leaves;
  std::optional<std::vector<std::string>> tags;
  std::optional<std::map<std::string, std::int64_t>> counts;
  std::optional<Turn> turn;
  std::optional<JSONValue> extra;
  std::optional<Leaf> leaf;
};
VELTO_STORED_FIELDS(Row, id, score, small, at, tone, leaves, tags, counts, turn, extra, leaf)

// Scalars of every kind, all optional: read an object at a time.
struct Mark {
  std::optional<std::string> text;
  std::optional<double> score;
  std::optional<std::uint8_t> small;
  std::optional<Date> at;
  std::optional<Tone> tone;
  std::optional<bool> on;
};
VELTO_STORED_FIELDS(Mark, text, score, small, at, tone, on)

struct Page {
  std::vector<Row> rows;
  std::optional<std::string> next;
};
VELTO_STORED_FIELDS(Page, rows, next)

}  // namespace fuzz_answer
}  // namespace velto

namespace {

// The stored form of the value, or what the failure says.
template <typename Decode>
std::string outcome(const Decode& decode) {
  try {
    return "value " + velto::StoredForm::encodeJSON(decode());
  } catch (const velto::DecodingError& error) {
    return "failure " + std::to_string(static_cast<int>(error.kind())) + " " + error.what();
  }
}

template <typename T>
void everyRoad(std::string_view input, const velto::AnswerBody& body) {
  const std::string straight = outcome([&] { return velto::StoredForm::decodeAnswerJSON<T>(input); });
  const std::string inPlace = outcome([&] { return velto::StoredForm::decodeAnswerBody<T>(body); });
  const std::string parsed = outcome([&] {
    return velto::StoredForm::decodeAnswer<T>(velto::JSONValue::parse(input));
  });
  if (straight != parsed || inPlace != parsed) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const velto::AnswerBody body(input);
  everyRoad<velto::fuzz_answer::Page>(input, body);
  everyRoad<velto::fuzz_answer::Row>(input, body);
  everyRoad<std::vector<velto::fuzz_answer::Leaf>>(input, body);
  everyRoad<std::vector<velto::fuzz_answer::Mark>>(input, body);
  return 0;
}
