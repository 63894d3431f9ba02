/*
 * Holds the JSON stored form to exact text, values and failures. Small records declare their keys,
 * and the typed tests put the same JSON through three readers, which must give the same results.
 * Reading an answer cuts lists and maps at 10,000 elements, while reading a stored form goes on to
 * the end. Where the read straight from the text gives up, the JSONValue path decides the outcome.
 * Two running counts in AnswerCursor tell which of the two happened, so a test takes them just
 * before and just after the decode it watches.
 */
#include "client/core/stored_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/core/answer_body.h"
#include "client/core/answer_cursor.h"
#include "client/core/answer_reader.h"
#include "client/core/boxed.h"
#include "client/core/no_input.h"

namespace velto {
namespace sample {

enum class Role { person, assistant };

}  // namespace sample

// Ties each Role to the text it is stored as, so assistant is written as "assistant". A text
// outside this table, such as "user" or "cat", fails as dataCorrupted at the field that holds it.
template <>
struct RawValues<sample::Role> {
  static constexpr std::array values{RawCase{sample::Role::person, "person"},
                                     RawCase{sample::Role::assistant, "assistant"}};
};

namespace sample {

// The smallest record with one required and one optional member. {"one", nullopt} is written
// {"name":"one"}, and {"two", 2} is written {"count":2,"name":"two"}, since keys are sorted.
struct Inner {
  std::string name;
  std::optional<std::int64_t> count;
  friend bool operator==(const Inner&, const Inner&) = default;
};
VELTO_STORED_FIELDS(Inner, name, count)

struct Rows {
  // Puts the list one level down, so the cut at the bound and the room taken are checked under a
  // key as well as at the root.
  std::vector<Inner> rows;
};
VELTO_STORED_FIELDS(Rows, rows)

// A record of scalar members only, of every kind: one read of a whole object from the text.
struct Card {
  std::string id;
  bool on = false;
  // The narrow type gives a range to overstep: 255 is read straight from the text, while 256
  // leaves the decision to the JSONValue path.
  std::uint8_t small = 0;
  double ratio = 0;
  std::optional<Date> at;
  std::optional<Role> role;
  std::optional<bool> seen;
  // Acts as an optional member here: the cases leave its key out or give null, and the read still
  // goes straight through.
  Boxed<std::string> note;
};
// Card has no equality operator, so the tests compare two decoded cards by the text that outcome
// makes of them.
VELTO_STORED_FIELDS(Card, id, on, small, ratio, at, role, seen, note)

struct Cards {
  std::vector<Card> cards;
};
VELTO_STORED_FIELDS(Cards, cards)

// An enumeration with payloads: {"words": {"_0": text}} or {"skipped": {}}.
struct Words {
  std::string text;
  friend bool operator==(const Words&, const Words&) = default;
};
// VELTO_STORED_FIELDS names each key after its member, so a key that differs from the member, "_0"
// for text, is declared by writing the function out.
constexpr auto veltoStoredFields(std::type_identity<Words>) {
  return std::make_tuple(storedField("_0", &Words::text));
}
struct Skipped {
  friend bool operator==(const Skipped&, const Skipped&) = default;
};
VELTO_STORED_FIELDS(Skipped)
using Transcript = std::variant<Words, Skipped>;
// The names pair with the alternatives by position: Words is "words" and Skipped is "skipped".
// Changing the order on one side alone would store a payload under the other case's name.
VELTO_STORED_CASES(Transcript, "words", "skipped")

// A record that only wraps the variant is stored as the variant.
struct WrappedTranscript {
  Transcript value;
  friend bool operator==(const WrappedTranscript&, const WrappedTranscript&) = default;
};
// No "value" key shows up in the text: a wrapped Skipped is written {"skipped":{}}. Failures
// follow suit, with the path "wrapped" and not "wrapped.value".
VELTO_STORED_AS(WrappedTranscript, value)

struct Sample {
  std::string text;
  std::int64_t integer = 0;
  double ratio = 0;
  bool flag = false;
  Date at;
  std::optional<std::string> present;
  // Left unset by fullSample, so its key is missing from the expected text. The member before it
  // holds an empty string, which is a value and is written as "present":"".
  std::optional<std::string> absent;
  std::vector<std::string> tags;
  std::map<std::string, std::int64_t> counts;
  Inner inner;
  std::vector<Inner> inners;
  Role role = Role::person;
  Transcript transcript;
  std::optional<WrappedTranscript> wrapped;
  JSONValue extra;
  std::optional<std::vector<Date>> seen;
  friend bool operator==(const Sample&, const Sample&) = default;
};
// The order here does not show in the text, where keys are sorted: "at" comes first although text
// is declared first.
VELTO_STORED_FIELDS(Sample, text, integer, ratio, flag, at, present, absent, tags, counts, inner,
                    inners, role, transcript, wrapped, extra, seen)

// Fields of the kinds written straight to text, declared out of key order: upper case sorts
// before lower case, and a key after its own prefix.
struct Plain {
  std::string b;
  std::int64_t Z = 0;
  std::optional<double> a;
  std::vector<Inner> ab;
  bool flag = false;
  // Has three states: an outer none leaves the key out, an inner none is written as null, and a
  // string is written as itself.
  std::optional<std::optional<std::string>> maybe;
  JSONValue raw;
  std::vector<std::vector<int>> grid;
};
VELTO_STORED_FIELDS(Plain, b, Z, a, ab, flag, maybe, raw, grid)

// Keys that are not written as they stand: one to escape, and two spellings of one key.
struct OddKeys {
  std::string quoted;
  std::string decomposed;
  std::string composed;
};
constexpr auto veltoStoredFields(std::type_identity<OddKeys>) {
  return std::make_tuple(storedField("q\"k", &OddKeys::quoted),
                         storedField("e\u0301", &OddKeys::decomposed),
                         storedField("\u00e9", &OddKeys::composed));
}

// Two fields declared under one key.
struct SameKey {
  std::string first;
  std::string second;
};
// The declaration does not say which field wins. The test asks only that writing text directly and
// writing the encoded value settle it the same way.
constexpr auto veltoStoredFields(std::type_identity<SameKey>) {
  return std::make_tuple(storedField("k", &SameKey::first), storedField("k", &SameKey::second));
}

}  // namespace sample

namespace {

using ::testing::ElementsAre;
using sample::Sample;

// The two readers of JSON text: through a parsed JSONValue, and straight from the text
// wherever the stored form allows it (the JSONValue path deciding where that read gives up).
struct ThroughJSONValue {
  template <typename T>
  static T decode(std::string_view json) {
    // The template keyword at the call sites is needed because the reader is a template parameter
    // there; without it the compiler would take the < after decode as less-than.
    return StoredForm::decodeJSON<T>(json);
  }
  template <typename T>
  static T decodeAnswer(std::string_view json) {
    return StoredForm::decodeAnswer<T>(JSONValue::parse(json));
  }
};
struct StraightFromText {
  template <typename T>
  static T decode(std::string_view json) {
    // With the largest size_t as the limit no list is cut, so a bad element after the first 10,000
    // still makes decode throw, while decodeAnswer below passes over it.
    return stored_form_internal::decodeText<T>(json, std::numeric_limits<std::size_t>::max());
  }
  template <typename T>
  static T decodeAnswer(std::string_view json) {
    return StoredForm::decodeAnswerJSON<T>(json);
  }
};

// Straight from the text where it lies: an answer body, which owns the room after its
// text, so nothing is copied first.
struct StraightFromBody {
  template <typename T>
  static T decode(std::string_view json) {
    return stored_form_internal::decodeText<T>(AnswerBody(json),
                                               std::numeric_limits<std::size_t>::max());
  }
  template <typename T>
  static T decodeAnswer(std::string_view json) {
    return StoredForm::decodeAnswerBody<T>(AnswerBody(json));
  }
};

// Holds no state. It only carries the reader type, which each TYPED_TEST sees as TypeParam, so a
// test written once runs once for each of the three readers.
template <typename Reader>
class StoredFormText : public ::testing::Test {};
using TextReaders = ::testing::Types<ThroughJSONValue, StraightFromText, StraightFromBody>;
TYPED_TEST_SUITE(StoredFormText, TextReaders);

// The cast cuts toward zero if Date's duration is coarser than a nanosecond. The tests need it to
// be exact: at(-1) must print as 23:59:59.999999999, and a cut would turn it into the epoch
// itself.
Date at(std::int64_t nanosSinceEpoch) {
  return Date(std::chrono::duration_cast<Date::duration>(std::chrono::nanoseconds(nanosSinceEpoch)));
}

// Sets each member but absent, with values that sit at an edge where there is one. Several tests
// start from this record and change one key, so a new required member must be set here and added
// to the expected text below.
Sample fullSample() {
  Sample s;
  s.text = "h\u00e9llo \"/\"";
  // This is -(2^53 - 1), the last step before whole numbers stop being told apart by a double, so
  // it must come back digit for digit even through a JSON number.
  s.integer = -9007199254740991;
  s.ratio = 0.1;
  s.flag = true;
  s.at = at(1714558830123456789);
  s.present = "";
  s.tags = {"a", "b"};
  s.counts = {{"x", 1}, {"y", 2}};
  s.inner = {"in", 3};
  s.inners = {{"one", std::nullopt}, {"two", 2}};
  s.role = sample::Role::assistant;
  s.transcript = sample::Words{"hi"};
  s.wrapped = sample::WrappedTranscript{sample::Skipped{}};
  s.extra = JSONValue::parse(R"({"k":[1,null,"v"]})");
  // The second date lies one nanosecond before the epoch, which checks that a negative count is
  // split into seconds and fraction correctly.
  s.seen = std::vector<Date>{at(0), at(-1)};
  return s;
}

// Hands the error back so that the caller can look at its kind, path and description, which
// EXPECT_THROW would not allow. If decoding succeeds, it records a test failure and returns a
// filler error, so the caller's later checks still have something to read. Exceptions of other
// types pass through.
template <typename Reader>
DecodingError decodeFailure(std::string_view json) {
  try {
    (void)Reader::template decode<Sample>(json);
  } catch (const DecodingError& error) {
    return error;
  }
  ADD_FAILURE() << "decoded";
  return DecodingError(DecodingError::Kind::dataCorrupted, {}, "");
}

TYPED_TEST(StoredFormText, SampleRecordRoundTripsWithEveryKindOfField) {
  const Sample original = fullSample();
  const std::string json = StoredForm::encodeJSON(original);
  // Spelled out in full so that a change in the stored text shows up here: keys are sorted at each
  // level, the accented letter stays as it is, the slash is not escaped, and whole seconds carry
  // no fraction.
  EXPECT_EQ(json,
            "{\"at\":\"2024-05-01T10:20:30.123456789Z\",\"counts\":{\"x\":1,\"y\":2},"
            "\"extra\":{\"k\":[1,null,\"v\"]},\"flag\":true,"
            "\"inner\":{\"count\":3,\"name\":\"in\"},"
            "\"inners\":[{\"name\":\"one\"},{\"count\":2,\"name\":\"two\"}],"
            "\"integer\":-9007199254740991,\"present\":\"\",\"ratio\":0.1,\"role\":\"assistant\","
            "\"seen\":[\"1970-01-01T00:00:00Z\",\"1969-12-31T23:59:59.999999999Z\"],"
            "\"tags\":[\"a\",\"b\"],\"text\":\"h\u00e9llo \\\"/\\\"\","
            "\"transcript\":{\"words\":{\"_0\":\"hi\"}},\"wrapped\":{\"skipped\":{}}}");
  EXPECT_EQ(TypeParam::template decode<Sample>(json), original);

  // None fields leave their keys out and come back as none.
  Sample sparse = original;
  // Three optionals are cleared and absent is none already, so four keys must be gone from the
  // encoded object.
  sparse.present.reset();
  sparse.wrapped.reset();
  sparse.seen.reset();
  const JSONValue encoded = StoredForm::encode(sparse);
  for (const char* key : {"present", "absent", "wrapped", "seen"}) {
    EXPECT_FALSE(encoded[key].has_value()) << key;
  }
  EXPECT_EQ(StoredForm::decode<Sample>(encoded), sparse);
}

// Writing text directly must give the same bytes as encoding to a JSONValue and writing that. The
// first check fixes the text by hand; the table then compares the two ways on further shapes.
TEST(StoredForm, JSONTextIsTheWrittenValueOfTheStoredForm) {
  sample::Plain plain;
  plain.b = "q\"\\\n\x01 \xff \u2028";
  // -(2^53 + 1) lies midway between two doubles and rounds to the even one, so the text shows
  // -9007199254740992.
  plain.Z = -9007199254740993;  // past 2^53: written as the double it becomes
  // The sign of a negative zero is kept: the text has -0, not 0.
  plain.a = -0.0;
  plain.ab = {{"one", std::nullopt}, {"two", 2}};
  plain.flag = true;
  // Assigning an empty inner optional sets the outer one, so the key is written with null and not
  // left out.
  plain.maybe = std::optional<std::string>();
  plain.raw = JSONValue::parse(R"({"z":1,"a":[true]})");
  plain.grid = {{1, 2}, {}};
  EXPECT_EQ(StoredForm::encodeJSON(plain),
            "{\"Z\":-9007199254740992,\"a\":-0,"
            "\"ab\":[{\"name\":\"one\"},{\"count\":2,\"name\":\"two\"}],"
            "\"b\":\"q\\\"\\\\\\n\\u0001 \xEF\xBF\xBD \u2028\",\"flag\":true,"
            "\"grid\":[[1,2],[]],\"maybe\":null,\"raw\":{\"a\":[true],\"z\":1}}");

  struct Case {
    std::string name;
    std::string text;
    std::string written;
  };
  // The text column comes from the direct writer and the written column from the JSONValue path.
  // No expected text is given, so a mistake that both share would show only in the spelled-out
  // check above.
  const Case cases[] = {
      {"plain fields", StoredForm::encodeJSON(plain), StoredForm::encode(plain).encoded()},
      {"plain fields left none", StoredForm::encodeJSON(sample::Plain{}),
       StoredForm::encode(sample::Plain{}).encoded()},
      {"a list of records", StoredForm::encodeJSON(std::vector<sample::Plain>{plain, {}}),
       StoredForm::encode(std::vector<sample::Plain>{plain, {}}).encoded()},
      {"a record that may be none", StoredForm::encodeJSON(std::optional<sample::Plain>(plain)),
       StoredForm::encode(std::optional<sample::Plain>(plain)).encoded()},
      {"keys not written as they stand",
       StoredForm::encodeJSON(sample::OddKeys{"x", "y", "z"}),
       StoredForm::encode(sample::OddKeys{"x", "y", "z"}).encoded()},
      {"two fields under one key", StoredForm::encodeJSON(sample::SameKey{"x", "y"}),
       StoredForm::encode(sample::SameKey{"x", "y"}).encoded()},
      {"every kind of field", StoredForm::encodeJSON(fullSample()),
       StoredForm::encode(fullSample()).encoded()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.written);
  }

  // A number with no JSON form fails as writing the value fails.
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    plain.a = bad;
    // Takes the message from the JSONValue path first, so that the direct writer is held to the
    // same EncodingError text for NaN and both infinities. It stays empty if that path does not
    // throw.
    std::string failure;
    try {
      static_cast<void>(StoredForm::encode(plain).encoded());
    } catch (const EncodingError& error) {
      failure = error.what();
    }
    EXPECT_THAT([&] { static_cast<void>(StoredForm::encodeJSON(plain)); },
                ::testing::ThrowsMessage<EncodingError>(failure));
  }
}

TEST(StoredForm, OptionalKeysMayBeMissingOrNullAndUnknownKeysAreIgnored) {
  JSONValue encoded = StoredForm::encode(fullSample());
  // A reference into encoded, not a copy: the edits below change the value that is decoded, both
  // here and again at the end of the test.
  auto& members = *encoded.object();
  members.erase("present");
  members["wrapped"] = nullptr;
  members["unknown"] = "ignored";
  const Sample decoded = StoredForm::decode<Sample>(encoded);
  EXPECT_EQ(decoded.present, std::nullopt);
  EXPECT_EQ(decoded.wrapped, std::nullopt);
  // A JSONValue field takes null as a value.
  members["extra"] = nullptr;
  // For a required JSONValue, null is a value and is kept as such. Leaving the key out is still a
  // failure, as the "missing extra" case of the next test shows.
  EXPECT_TRUE(StoredForm::decode<Sample>(encoded).extra.isNull());
}

// Changes one key of a good record at a time, so the one failure can only come from that key, and
// checks that all three readers report it alike.
TYPED_TEST(StoredFormText, DecodingFailuresNameTheKindAndThePath) {
  struct Case {
    const char* name;
    const char* key;
    JSONValue replacement;  // a null JSONValue with `remove` set removes the key
    bool remove;
    DecodingError::Kind kind;
    // A missing key is reported at the object that lacks it, so a missing text has the empty path
    // and a missing "_0" has "transcript.words". A value that is present but wrong is reported at
    // the value itself, as in "inner.count".
    const char* path;
    // A null pointer here means that the wording is not checked for that case.
    const char* description;
  };
  using K = DecodingError::Kind;
  // Among the numbers, 1.5 has no whole form and 1e19 lies past the Int64 top of about 9.22e18.
  // Both have the right JSON kind, so they count as dataCorrupted and not as typeMismatch.
  const std::vector<Case> cases = {
      {"missing text", "text", nullptr, true, K::keyNotFound, "",
       "No value associated with key \"text\"."},
      {"missing extra", "extra", nullptr, true, K::keyNotFound, "", nullptr},
      {"null text", "text", nullptr, false, K::valueNotFound, "text", nullptr},
      {"number for text", "text", 1, false, K::typeMismatch, "text",
       "Expected to decode a string but found a number instead."},
      {"fraction for integer", "integer", 1.5, false, K::dataCorrupted, "integer",
       "Parsed JSON number <1.5> does not fit in Int64."},
      {"integer too large", "integer", 1e19, false, K::dataCorrupted, "integer", nullptr},
      {"string for bool", "flag", "true", false, K::typeMismatch, "flag", nullptr},
      {"unknown role", "role", "user", false, K::dataCorrupted, "role", nullptr},
      {"date not ISO", "at", "yesterday", false, K::dataCorrupted, "at",
       "Expected date string to be ISO8601-formatted."},
      {"nested missing name", "inners", JSONValue::parse(R"([{"name":"a"},{"count":1}])"), false,
       K::keyNotFound, "inners[1]", nullptr},
      {"nested wrong kind", "inner", JSONValue::parse(R"({"name":"a","count":"1"})"), false,
       K::typeMismatch, "inner.count", nullptr},
      {"map value wrong kind", "counts", JSONValue::parse(R"({"x":"1"})"), false,
       K::typeMismatch, "counts.x", nullptr},
      {"no case key", "transcript", JSONValue::parse(R"({})"), false, K::typeMismatch,
       "transcript", "Invalid number of keys found, expected one."},
      {"only unknown keys", "transcript", JSONValue::parse(R"({"other":{}})"), false,
       K::typeMismatch, "transcript", "Invalid number of keys found, expected one."},
      {"two case keys", "transcript", JSONValue::parse(R"({"words":{"_0":"a"},"skipped":{}})"),
       false, K::typeMismatch, "transcript", "Invalid number of keys found, expected one."},
      {"case payload missing key", "transcript", JSONValue::parse(R"({"words":{}})"), false,
       K::keyNotFound, "transcript.words", nullptr},
      {"wrapped variant checks too", "wrapped", JSONValue::Object{}, false, K::typeMismatch,
       "wrapped", "Invalid number of keys found, expected one."},
      {"array for object", "inner", JSONValue::Array{}, false, K::typeMismatch, "inner",
       "Expected to decode an object but found an array instead."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JSONValue encoded = StoredForm::encode(fullSample());
    if (c.remove) {
      encoded.object()->erase(c.key);
    } else {
      encoded.object()->insertOrAssign(c.key, c.replacement);
    }
    // The readers take text, so the altered value is written out again before it is read.
    const DecodingError error = decodeFailure<TypeParam>(encoded.encoded());
    EXPECT_EQ(error.kind(), c.kind);
    EXPECT_EQ(codingPathText(error.codingPath()), c.path);
    if (c.description != nullptr) {
      EXPECT_EQ(error.debugDescription(), c.description);
    }
  }
}

// Only known case keys are counted: "skipped" beside "note" makes one and decodes, while
// {"other":{}} in the test above makes none and fails.
TYPED_TEST(StoredFormText, EnumerationCaseKeyBesideUnknownKeysDecodes) {
  const auto transcript =
      TypeParam::template decode<sample::Transcript>(R"({"skipped":{},"note":1})");
  EXPECT_TRUE(std::holds_alternative<sample::Skipped>(transcript));
  const auto words = TypeParam::template decode<sample::Transcript>(R"({"words":{"_0":" a "}})");
  EXPECT_EQ(std::get<sample::Words>(words).text, " a ");
}

TEST(StoredForm, DatesRoundTripExactly) {
  struct Case {
    std::int64_t nanos;
    const char* text;
  };
  // The fraction takes no digits, three, six or nine, whichever is the shortest that loses
  // nothing: 120 ms is .120 and one nanosecond is .000000001. For -1 the seconds must round down
  // to the one before the epoch. The last case is a leap day in a century year that divides by
  // 400.
  const std::vector<Case> cases = {
      {0, "1970-01-01T00:00:00Z"},
      {1714558830000000000, "2024-05-01T10:20:30Z"},
      {1714558830120000000, "2024-05-01T10:20:30.120Z"},
      {1714558830123456000, "2024-05-01T10:20:30.123456Z"},
      {1714558830000000001, "2024-05-01T10:20:30.000000001Z"},
      {-1, "1969-12-31T23:59:59.999999999Z"},
      {951782400000000000, "2000-02-29T00:00:00Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(storedDateText(at(c.nanos)), c.text);
    EXPECT_EQ(storedDateFromText(c.text), at(c.nanos));
  }
}

TEST(StoredForm, DateTextsWithOtherFractionsAndOffsetsRead) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> nanos;
  };
  // An offset is taken off to reach UTC: 12:20:30+02:00 is 10:20:30Z, and 05:50:30.5-04:30 is
  // 10:20:30.5Z. A fraction may have one to nine digits, but not none or ten. The year 3000 is
  // refused: a signed 64-bit count of nanoseconds from 1970 ends in 2262.
  const std::vector<Case> cases = {
      {"2024-05-01T10:20:30.1Z", 1714558830100000000},
      {"2024-05-01T12:20:30+02:00", 1714558830000000000},
      {"2024-05-01T05:50:30.5-04:30", 1714558830500000000},
      {"2024-05-01T10:20:30", std::nullopt},
      {"2024-05-01T10:20:30.Z", std::nullopt},
      {"2024-05-01T10:20:30.1234567891Z", std::nullopt},
      {"2024-05-01t10:20:30Z", std::nullopt},
      {"2024-05-01 10:20:30Z", std::nullopt},
      {"2024-02-30T10:20:30Z", std::nullopt},
      {"2023-02-29T10:20:30Z", std::nullopt},
      {"2024-05-01T24:00:00Z", std::nullopt},
      {"2024-05-01T10:60:00Z", std::nullopt},
      {"2024-05-01T10:20:60Z", std::nullopt},
      {"2024-05-01T10:20:30+0200", std::nullopt},
      {"2024-05-01T10:20:30Zjunk", std::nullopt},
      {"3000-01-01T00:00:00Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto date = storedDateFromText(c.text);
    if (c.nanos) {
      // An empty optional differs from any date, so a text that is wrongly refused fails this
      // check without being dereferenced.
      EXPECT_EQ(date, at(*c.nanos));
    } else {
      EXPECT_EQ(date, std::nullopt);
    }
  }
}

// Unknown keys are ignored as in any record, but the value must still be an object, so null
// throws.
TYPED_TEST(StoredFormText, NoInputEncodesAsAnEmptyObject) {
  EXPECT_EQ(StoredForm::encodeJSON(NoInput{}), "{}");
  EXPECT_EQ(TypeParam::template decode<NoInput>(R"({"ignored":1})"), NoInput{});
  EXPECT_THROW((void)TypeParam::template decode<NoInput>("null"), DecodingError);
}

TEST(StoredForm, DecodeToolsAnswersNoneInsteadOfFailing) {
  const JSONValue inner = JSONValue::parse(R"({"name":"n","count":2})");
  // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(inner.decodeTools<sample::Inner>(), (sample::Inner{"n", 2}));
  EXPECT_EQ(JSONValue::parse(R"({"count":2})").decodeTools<sample::Inner>(), std::nullopt);
  EXPECT_EQ(JSONValue::parse("[1]").decodeTools<sample::Inner>(), std::nullopt);
  // A value that cannot be written decodes to none, even where the shape fits.
  const JSONValue withNaN = JSONValue::Array{std::nan("")};
  EXPECT_EQ(withNaN.decodeTools<std::vector<double>>(), std::nullopt);
  const JSONValue numbers = JSONValue::Array{1.5};
  EXPECT_THAT(*numbers.decodeTools<std::vector<double>>(), ElementsAre(1.5));
}

// An answer's lists and maps are cut at the house bound before their elements are decoded,
// so a bad element past it fails nothing; the client's own stored forms are read entire.
TEST(StoredForm, AnswersAreCutAtTheHouseBoundAndOwnFilesReadEntire) {
  std::string inners = "[";
  std::string counts = "{";
  // Makes 10,001 entries whose last one, at index 10,000, is bad: the number 7 in the list and the
  // text "x" in the map. An answer cut at 10,000 stops just before it.
  for (int i = 0; i < 10'001; ++i) {
    const char* comma = i == 0 ? "" : ",";
    inners += comma + std::string(i == 10'000 ? "7" : R"({"name":"n"})");
    // Starting at 100,000 gives all keys the same number of digits, so sorting them keeps the
    // order of i and the bad entry stays last. With plain numbers "k10000" would sort ahead of
    // "k9999" and fall within the bound.
    counts += comma + ("\"k" + std::to_string(100'000 + i) + "\":" + (i == 10'000 ? "\"x\"" : "1"));
  }
  inners += "]";
  counts += "}";
  const JSONValue list = JSONValue::parse(inners);
  EXPECT_EQ(StoredForm::decodeAnswer<std::vector<sample::Inner>>(list).size(), 10'000u);
  EXPECT_EQ(list.decodeTools<std::vector<sample::Inner>>()->size(), 10'000u);
  // A stored form has no bound, so this read reaches the 7 and throws.
  EXPECT_THROW((void)StoredForm::decode<std::vector<sample::Inner>>(list), DecodingError);

  const JSONValue map = JSONValue::parse(counts);
  using Counts = std::map<std::string, std::int64_t>;
  EXPECT_EQ(StoredForm::decodeAnswer<Counts>(map).size(), 10'000u);
  EXPECT_THROW((void)StoredForm::decode<Counts>(map), DecodingError);

  const JSONValue wrapped = JSONValue::parse(R"({"rows":)" + inners + "}");
  StoredPath path;
  const AnswerReader in(wrapped, path);
  // A list read by key through AnswerReader is cut at the same bound as one decoded whole.
  EXPECT_EQ(in.required<std::vector<sample::Inner>>("rows").size(), 10'000u);
}

// Answer text is cut at the house bound as a parsed answer is: a bad element past it fails
// nothing, though the text must still be JSON.
TYPED_TEST(StoredFormText, AnswerTextIsCutAtTheHouseBound) {
  std::string inners = "[";
  for (int i = 0; i < 10'000; ++i) inners += R"({"name":"n"},)";
  // The 10,000 good elements are followed by one with no name and a text for its count, and by a
  // bare number. Both are valid JSON and neither is an Inner.
  const std::string past = inners + R"({"count":"x"},7])";
  EXPECT_EQ(TypeParam::template decodeAnswer<std::vector<sample::Inner>>(past).size(), 10'000u);
  EXPECT_EQ(TypeParam::template decodeAnswer<sample::Rows>(R"({"rows":)" + past + "}").rows.size(),
            10'000u);
  // 01 is not a JSON number, so this text fails although the bad part lies past the bound:
  // elements there are not decoded, but their syntax is still checked.
  EXPECT_THROW((void)TypeParam::template decodeAnswer<std::vector<sample::Inner>>(inners + "01]"),
               DecodingError);
  EXPECT_THROW((void)TypeParam::template decode<std::vector<sample::Inner>>(past), DecodingError);
}

// A list read straight from an answer's text takes room for the elements it reads, made
// once: as many as the list holds, or the bound when it holds more.
TEST(StoredForm, ListsReadFromTheTextTakeRoomForWhatTheyRead) {
  // Covers the empty list, short lists, a list of exactly the bound and one that goes past it. For
  // 10,003 elements, 10,000 are read and room is made for 10,000.
  for (const int count : {0, 1, 3, 10'000, 10'003}) {
    SCOPED_TRACE(count);
    std::string rows = "[";
    for (int i = 0; i < count; ++i) rows += i == 0 ? R"({"name":"n"})" : R"(,{"name":"n"})";
    rows += "]";
    const std::size_t read = std::min<std::size_t>(count, 10'000);
    // The count keeps running across decodes, so it is compared with its earlier value. If it
    // rose, a read gave up, and the list may have come from the JSONValue path instead.
    const std::uint64_t unsure = AnswerCursor::unsureCount();
    const auto list = StoredForm::decodeAnswerBody<std::vector<sample::Inner>>(AnswerBody(rows));
    const auto nested =
        StoredForm::decodeAnswerBody<sample::Rows>(AnswerBody(R"({"rows":)" + rows + "}"));
    EXPECT_EQ(AnswerCursor::unsureCount(), unsure) << "read in one pass";
    EXPECT_EQ(list.size(), read);
    // A vector that doubles as it grows would hold room for 4 after 3 elements. Capacity equal to
    // size shows that the room was made once, for the right number.
    EXPECT_EQ(list.capacity(), read);
    EXPECT_EQ(nested.rows.size(), read);
    EXPECT_EQ(nested.rows.capacity(), read);
  }
}

// What a failure shows, or the stored form of the value decoded.
template <typename Decode>
std::string outcome(const Decode& decode) {
  try {
    return "decoded " + StoredForm::encodeJSON(decode());
  } catch (const DecodingError& error) {
    return "failed " + std::to_string(static_cast<int>(error.kind())) + " " + error.what();
  }
}

// Where the read straight from an answer's text cannot vouch for the value, the JSONValue
// path decides it: the same value, or the same failure, either way.
TEST(StoredForm, AnswerTextDecodesAsItsParsedValueDoes) {
  struct Case {
    const char* name;
    std::string json;
    bool straight;  // read straight from the text, to the end
  };
  // The brackets balance, so only the depth of 1,100 can turn the straight read away.
  const std::string deep = std::string(1100, '[') + std::string(1100, ']');
  const Case cases[] = {
      {"plain", R"([{"name":"a","count":1},{"count":-2,"name":"b","other":[1,{"x":null}]}])", true},
      {"escapes in values and white space", " [ {\"name\" : \"a\\\"\\u00e9\\n\" } ] ", true},
      {"null for an optional", R"([{"name":"a","count":null}])", true},
      // Short texts are looked at sixteen bytes at a time: escapes at either end of them.
      {"escapes at the ends of short texts",
       R"([{"name":"abcdefghijklm\n"},{"name":"abcdefghijklmn\n"},{"name":"abcdefghijklmno\n"},)"
       R"({"name":"\"bcdefghijklmnop"},{"name":"a","x":"abcdefghijkl\n"}])",
       true},
      {"a bad escape at the end of a short skipped text", R"([{"name":"a","x":"abcdefghijk\x"}])",
       false},
      {"repeated key: the last wins", R"([{"name":"a","count":1,"name":"b"}])", false},
      {"escaped key", R"([{"n\u0061me":"a"}])", false},
      {"key past ASCII", "[{\"name\":\"a\",\"\xC3\xA9\":1}]", false},
      {"null for a required text", R"([{"name":null}])", false},
      {"missing required text", R"([{"count":1}])", false},
      {"fraction for an integer", R"([{"name":"a","count":1.5}])", false},
      {"object for the list", R"({"name":"a"})", false},
      {"bad number in a skipped member", R"([{"name":"a","x":01}])", false},
      {"number too large in a skipped member", R"([{"name":"a","x":[1e400]}])", false},
      {"lone surrogate in a skipped member", R"([{"name":"a","x":{"y":"\ud800"}}])", false},
      {"bad literal in a skipped member", R"([{"name":"a","x":nul}])", false},
      {"a value no JSON value starts with, skipped", R"([{"name":"a","x":+1}])", false},
      {"a value no JSON value starts with, read", R"([{"name":x}])", false},
      {"bad escaped key in a skipped member", R"([{"name":"a","x":{"\ud800":1}}])", false},
      {"deep nesting in a skipped member", R"([{"name":"a","x":)" + deep + "}]", false},
      {"content after the root", R"([{"name":"a"}] [])", false},
      {"root left open", R"([{"name":"a"})", false},
      {"one bracket too many", R"([{"name":"a"}]])", false},
      {"a scalar root", R"("a")", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t opened = AnswerCursor::openedCount();
    const std::uint64_t unsure = AnswerCursor::unsureCount();
    const std::string straight =
        outcome([&] { return StoredForm::decodeAnswerJSON<std::vector<sample::Inner>>(c.json); });
    // Both counts are needed. One more cursor opened shows that the straight read was tried, and
    // an unchanged unsure count shows that it did not give up. This is settled before the second
    // decode below, so nothing that decode does can alter it.
    const bool readStraight =
        AnswerCursor::openedCount() == opened + 1 && AnswerCursor::unsureCount() == unsure;
    // False does not mean that decoding fails. With a repeated "name" the straight read gives up,
    // and the JSONValue path still decodes the element, with the last name, "b".
    EXPECT_EQ(readStraight, c.straight);
    EXPECT_EQ(straight, outcome([&] {
                return StoredForm::decodeAnswer<std::vector<sample::Inner>>(JSONValue::parse(c.json));
              }));
  }
}

// A record whose members are all scalars is read from the text an object at a time, and a
// list of them a list at a time: the same value as its parsed value, or the JSONValue path
// decides. Each element below is read alone, as a list of two and as that list in a record.
TEST(StoredForm, ScalarRecordsDecodeAsTheirParsedValuesDo) {
  struct Case {
    const char* name;
    std::string element;
    bool straight;  // read straight from the text, to the end
  };
  // The members without their braces, one for each field of Card, with small at the top of its
  // range and ratio in exponent form.
  const std::string plain =
      R"("id":"a","on":true,"small":255,"ratio":-1.5e3,"at":"2024-05-01T10:20:30.120Z",)"
      R"("role":"assistant","seen":false,"note":"n")";
  // Long enough to put the closing escape well past the first sixteen bytes. Used twice it gives
  // 94 bytes, which puts the backslash beyond 64.
  const std::string longText = std::string(47, 'x');
  const Case cases[] = {
      {"every kind", "{" + plain + "}", true},
      {"other order, unknown members and white space",
       R"( { "x" : [ {"y":"\n"} , 1 ] , "note" : "n" , "on" : false , "id" : "b" , )"
       R"("z" : { "\u00e9" : null } , "ratio" : 0 , "small" : 0 } )",
       true},
      {"nulls for the optionals",
       R"({"id":"a","on":false,"small":1,"ratio":2,"at":null,"role":null,"seen":null,"note":null})",
       true},
      {"escapes in texts, short and long",
       R"({"id":"\"a\u00e9\\","on":true,"small":1,"ratio":2,"note":")" + longText +
           R"(\n"})",
       true},
      {"a backslash past 64 bytes",
       R"({"id":")" + longText + longText + R"(\t","on":true,"small":1,"ratio":2})", true},
      {"an array for a text", R"({"id":["a"],"on":true,"small":1,"ratio":2})", false},
      {"an object for a text", R"({"id":{"a":1},"on":true,"small":1,"ratio":2})", false},
      {"a boolean for a number", R"({"id":"a","on":true,"small":true,"ratio":2})", false},
      {"a number for a boolean", R"({"id":"a","on":1,"small":1,"ratio":2})", false},
      {"a text for a boolean that may be none", R"({"id":"a","on":true,"small":1,"ratio":2,"seen":"y"})",
       false},
      {"a number past its type's range", R"({"id":"a","on":true,"small":256,"ratio":2})", false},
      {"a fraction for an integer", R"({"id":"a","on":true,"small":1.5,"ratio":2})", false},
      {"a bad point in time", R"({"id":"a","on":true,"small":1,"ratio":2,"at":"May"})", false},
      {"an unknown raw value", R"({"id":"a","on":true,"small":1,"ratio":2,"role":"cat"})", false},
      {"null for a required boolean", R"({"id":"a","on":null,"small":1,"ratio":2})", false},
      {"a required member missing", R"({"id":"a","small":1,"ratio":2})", false},
      {"a repeated key: the last wins", R"({"id":"a","on":true,"small":1,"ratio":2,"id":"b"})", false},
      {"a bad number in an unknown member", R"({"id":"a","on":true,"small":1,"ratio":2,"x":-})", false},
      {"a bad literal", R"({"id":"a","on":tru,"small":1,"ratio":2})", false},
      {"null for the record", "null", false},
      {"a number for the record", "7", false},
      {"an array for the record", "[]", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The element appears twice, so the read must also carry on correctly from one record to the
    // next.
    const std::string list = "[" + c.element + "," + c.element + "]";
    const std::string wrapped = R"({"cards":)" + list + "}";
    // Decodes one text both ways, checks that the outcomes match, and returns whether the straight
    // read went through. The second parameter only supplies the type to decode; its value is not
    // used.
    const auto both = [](const std::string& json, auto decoded) {
      using T = decltype(decoded);
      const std::uint64_t opened = AnswerCursor::openedCount();
      const std::uint64_t unsure = AnswerCursor::unsureCount();
      const std::string straight =
          outcome([&] { return StoredForm::decodeAnswerBody<T>(AnswerBody(json)); });
      const bool readStraight =
          AnswerCursor::openedCount() == opened + 1 && AnswerCursor::unsureCount() == unsure;
      EXPECT_EQ(straight, outcome([&] {
                  return StoredForm::decodeAnswer<T>(JSONValue::parse(json));
                })) << json;
      return readStraight;
    };
    EXPECT_EQ(both(list, std::vector<sample::Card>{}), c.straight);
    EXPECT_EQ(both(wrapped, sample::Cards{}), c.straight);
    // Elements without a brace, which are null, 7 and [], are tried only inside the list and not
    // as a root of their own.
    if (c.element.find('{') != std::string::npos) {
      EXPECT_EQ(both(c.element, sample::Card{}), c.straight);
    }
  }
}

TYPED_TEST(StoredFormText, InvalidJSONTextFailsAsDataCorrupted) {
  try {
    (void)TypeParam::template decode<sample::Inner>("{\"name\":");
    ADD_FAILURE() << "decoded";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    // The text breaks off after the colon, so it is the JSON as a whole that is bad and not a
    // member of it; hence the empty path.
    EXPECT_TRUE(error.codingPath().empty());
  }
}

// A type with rules of its own, read with the keyed reader.
struct Recipient {
  std::string value;
  std::string label;
  std::optional<std::string> detail;
  friend bool operator==(const Recipient&, const Recipient&) = default;
};

}  // namespace

// Stands outside the unnamed namespace because an explicit specialization must be declared in a
// namespace that encloses the primary template. RawValues<sample::Role> is likewise placed outside
// sample.
template <>
struct StoredCoding<Recipient> {
  static JSONValue encode(const Recipient& r) {
    JSONValue::Object out{{"value", r.value}, {"label", r.label}};
    // A recipient without a detail gets no "detail" key, rather than a null.
    if (r.detail) out.insertOrAssign("detail", *r.detail);
    return out;
  }
  static Recipient decode(const JSONValue& value, StoredPath& path) {
    const StoredKeyedReader keys(value, path);
    // Braces evaluate their parts from left to right, so when both keys are missing it is "value"
    // that gets reported. A missing key throws here, before the rule on empty texts is reached.
    Recipient r{keys.required<std::string>("value"), keys.required<std::string>("label"),
                keys.optional<std::string>("detail")};
    if (r.value.empty() || r.label.empty()) {
      // Ends the decode by throwing. The failure is placed at "value" whichever of the two is
      // empty, so an empty label in the first element of a list is reported at "[0].value".
      keys.corrupted("value", "a recipient has a value and a label");
    }
    // An empty detail counts as none, so {"detail":""} is read as no detail and would be written
    // back without the key.
    if (r.detail && r.detail->empty()) r.detail.reset();
    return r;
  }
};

// A type whose lists are read with the keyed reader, to a bound of two.
struct Outbox {
  std::vector<Recipient> to;
  std::optional<std::vector<std::string>> cc;
};

// Only decode is given, so an Outbox can be read but not written, and the tests compare its
// members directly.
template <>
struct StoredCoding<Outbox> {
  static Outbox decode(const JSONValue& value, StoredPath& path) {
    const StoredKeyedReader keys(value, path);
    // "to" must be present and must be a list, while "cc" may be null and is then none. The 2
    // limits how many elements are decoded; a longer list is cut and does not fail.
    return Outbox{keys.list<Recipient>("to", 2), keys.optionalList<std::string>("cc", 2)};
  }
};

// Fields declared out of key order, with defaults of their own and a key that is not ASCII.
struct Defaults {
  std::string zeta;
  std::optional<std::string> alpha = "kept";
  // A list in the text takes the place of this one and is not added to it: ["a","b"] must not come
  // out with "old" in front.
  std::vector<std::string> list = {"old"};
  std::optional<std::string> cafe;
  // Also replaced as a whole: an inner of {"name":"n"} ends with no count, and the 7 does not show
  // through.
  sample::Inner inner = {"default", 7};
  friend bool operator==(const Defaults&, const Defaults&) = default;
};
// Written out because the stored key has an accent that the member's name lacks.
constexpr auto veltoStoredFields(std::type_identity<Defaults>) {
  return std::make_tuple(storedField("zeta", &Defaults::zeta),
                         storedField("alpha", &Defaults::alpha),
                         storedField("list", &Defaults::list),
                         storedField("caf\u00e9", &Defaults::cafe),
                         storedField("inner", &Defaults::inner));
}

namespace {

TYPED_TEST(StoredFormText, FieldsAreFoundWhateverTheOrderAndSizeOfTheObject) {
  // The object's members sit in key order, apart from the declared order; a decomposed key
  // matches the composed field key; absent optionals keep their defaults, and present
  // fields replace theirs whole.
  const std::string members =
      R"("zeta":"z","list":["a","b"],"cafe\u0301":"c","inner":{"name":"n"},"omega":1)";
  std::string padding;
  for (int i = 0; i < 20; ++i) padding += ",\"pad" + std::to_string(i) + "\":" + std::to_string(i);
  // The same members are read from an object of five keys and from one of 25, so the lookup of
  // fields is tried on a small and a larger object.
  for (const std::string& json : {"{" + members + "}", "{" + members + padding + "}"}) {
    SCOPED_TRACE(json);
    const auto decoded = TypeParam::template decode<Defaults>(json);
    EXPECT_EQ(decoded.zeta, "z");
    EXPECT_EQ(decoded.alpha, "kept");
    EXPECT_THAT(decoded.list, ElementsAre("a", "b"));
    EXPECT_EQ(decoded.cafe, "c");
    EXPECT_EQ(decoded.inner, (sample::Inner{"n", std::nullopt}));
    const auto vectors = TypeParam::template decode<std::vector<Defaults>>("[" + json + "," + json + "]");
    EXPECT_THAT(vectors, ElementsAre(decoded, decoded));
    // Drops the closing brace and appends one more member, so "alpha" comes last in the text
    // although it sorts first.
    const auto withAlpha = TypeParam::template decode<Defaults>(
        json.substr(0, json.size() - 1) + R"(,"alpha":"given"})");
    EXPECT_EQ(withAlpha.alpha, "given");
  }
  try {
    (void)TypeParam::template decode<Defaults>(R"({"alpha":"a","list":[],"inner":{"name":""}})");
    ADD_FAILURE() << "decoded";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
    EXPECT_EQ(error.debugDescription(), "No value associated with key \"zeta\".");
  }
}

TYPED_TEST(StoredFormText, HandWrittenCodingComposesAndReportsItsOwnErrors) {
  const auto list = TypeParam::template decode<std::vector<Recipient>>(
      R"([{"value":"@a","label":"A","detail":""},{"value":"@b","label":"B","detail":"x"}])");
  EXPECT_THAT(list, ElementsAre(Recipient{"@a", "A", std::nullopt}, Recipient{"@b", "B", "x"}));
  // Shows encode at work: "detail" appears because it is set, and the keys come out sorted
  // although encode lists value first.
  EXPECT_EQ(StoredForm::encodeJSON(list[1]), R"({"detail":"x","label":"B","value":"@b"})");
  try {
    (void)TypeParam::template decode<std::vector<Recipient>>(R"([{"value":"@a","label":""}])");
    ADD_FAILURE() << "decoded";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(codingPathText(error.codingPath()), "[0].value");
    EXPECT_EQ(error.debugDescription(), "a recipient has a value and a label");
  }
  try {
    (void)TypeParam::template decode<Recipient>(R"({"label":"A"})");
    ADD_FAILURE() << "decoded";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
  }
}

TYPED_TEST(StoredFormText, KeyedReaderReadsListsOnlyToTheirBound) {
  // The third elements would fail, but lie past the bound.
  const Outbox box = TypeParam::template decode<Outbox>(
      R"({"to":[{"value":"@a","label":"A"},{"value":"@b","label":"B"},{}],"cc":["x","y",1]})");
  EXPECT_THAT(box.to,
              ElementsAre(Recipient{"@a", "A", std::nullopt}, Recipient{"@b", "B", std::nullopt}));
  EXPECT_THAT(*box.cc, ElementsAre("x", "y"));
  EXPECT_EQ(TypeParam::template decode<Outbox>(R"({"to":[],"cc":null})").cc, std::nullopt);

  struct Case {
    const char* name;
    const char* json;
    DecodingError::Kind kind;
    const char* path;
  };
  using K = DecodingError::Kind;
  // The kind depends on where a null stands: in place of the required list it is valueNotFound at
  // "to", and as an element it is a typeMismatch at "to[0]", since a recipient must be an object.
  // Bad elements within the first two still fail, with their index in the path.
  const Case cases[] = {
      {"missing list", R"({"cc":[]})", K::keyNotFound, ""},
      {"null list", R"({"to":null})", K::valueNotFound, "to"},
      {"list of another kind", R"({"to":"@a"})", K::typeMismatch, "to"},
      {"bad element in the bound", R"({"to":[{"value":"@a","label":"A"},{"label":"B"}]})",
       K::keyNotFound, "to[1]"},
      {"null element in the bound", R"({"to":[null]})", K::typeMismatch, "to[0]"},
      {"bad element of an optional list", R"({"to":[],"cc":[1]})", K::typeMismatch, "cc[0]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)TypeParam::template decode<Outbox>(c.json);
      ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), c.kind);
      EXPECT_EQ(codingPathText(error.codingPath()), c.path);
    }
  }
}

}  // namespace
}  // namespace velto
