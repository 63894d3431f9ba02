/*
 * Runs the functions of `reading` over small JSON values and checks what they give for text,
 * numbers, flags, times, site paths, lists and objects. Many tests are tables: a Member wraps the
 * case's JSON as the member "m" of a document, its ref() goes to the reader, and the result is
 * compared with the expected one. Input that breaks a rule gives nullopt, a fallback or an empty
 * list instead of an exception; the one exception tested comes from the caller's own reader and
 * passes through. List bounds count the elements looked at, not the records kept.
 */
#include "client/core/answer_reading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/core/velto_time.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// "é" written as "e" and a combining acute accent: one character of three bytes.
constexpr std::string_view kCombined = "e\u0301";

// The member "m" of a document, or an absent member when `json` is empty.
class Member {
 public:
  // An absent member needs a document without "m", since empty text cannot be parsed. The text
  // "null" takes the other branch and gives {"m":null}, a member that is present but null.
  explicit Member(std::string_view json)
      : document_(json.empty() ? JSONValue(JSONValue::Object{})
                               : JSONValue::parse(std::string("{\"m\":") + std::string(json) +
                                                  "}")) {}
  [[nodiscard]] JSONValueRef ref() const { return document_["m"]; }

 private:
  JSONValue document_;
};

using TextReader = std::function<std::optional<std::string>(JSONValueRef)>;

// The reader is held as a std::function so that lambdas of different types fit one table.
struct TextCase {
  std::string name;
  TextReader read;
  std::string json;  // the member's JSON text; empty for an absent member
  std::optional<std::string> expected;
};

// Every text reader: present, absent, null, wrong kind, one past each bound, and white space
// and combining marks at the edges.
TEST(AnswerReading, TextReadersKeepTheirOneRule) {
  // Each lambda fixes its reader's bounds, so a case names only the reader and the JSON.
  // `ofLength` takes 2 to 3 characters, the two cutting readers shorten to 2, and the others with
  // a bound refuse text past 3.
  const auto string = [](JSONValueRef v) { return reading::string(v); };
  const auto ofLength = [](JSONValueRef v) { return reading::stringOfLength(v, 2, 3); };
  const auto sent = [](JSONValueRef v) { return reading::sentText(v, 3); };
  const auto trimmed = [](JSONValueRef v) { return reading::trimmedText(v, 3); };
  const auto cutTrimmed = [](JSONValueRef v) { return reading::cutTrimmedText(v, 2); };
  const auto word = [](JSONValueRef v) { return reading::word(v, 3); };
  const auto display = [](JSONValueRef v) { return reading::displayText(v, 3); };
  const auto cutDisplay = [](JSONValueRef v) { return reading::cutDisplayText(v, 2); };
  const std::string combined(kCombined);
  const std::optional<std::string> none;

  // Bounds count characters, not bytes: three combined "é" are nine bytes but still fit a maximum
  // of 3. `sent` counts the text with its white space, so " ab " is four characters and refused,
  // though it would trim to two. The cutting readers trim first and cut after: " abc " becomes
  // "abc" and then "ab", where cutting first would leave only "a". Whole numbers read as display
  // text follow the same bounds, so 1234 is refused by `display` and cut to "12" by `cutDisplay`.
  const TextCase cases[] = {
      {"string present", string, R"(" a ")", " a "},
      {"string empty", string, R"("")", ""},
      {"string absent", string, "", none},
      {"string null", string, "null", none},
      {"string number", string, "3", none},

      {"ofLength at min", ofLength, R"("ab")", "ab"},
      {"ofLength below min", ofLength, R"("a")", none},
      {"ofLength one past max", ofLength, R"("abcd")", none},
      {"ofLength counts characters", ofLength, "\"" + combined + combined + combined + "\"",
       combined + combined + combined},
      {"ofLength white space counts", ofLength, R"(" a ")", " a "},
      {"ofLength null", ofLength, "null", none},
      {"ofLength array", ofLength, "[]", none},

      {"sent kept as sent", sent, R"(" a ")", " a "},
      {"sent blank", sent, R"("   ")", none},
      {"sent one past max as sent", sent, R"(" ab ")", none},
      {"sent combining at the edge", sent, "\"ab" + combined + "\"", "ab" + combined},
      {"sent absent", sent, "", none},
      {"sent boolean", sent, "true", none},

      {"trimmed", trimmed, "\" \\n\\u00a0abc\\u3000\"", "abc"},
      {"trimmed one past max", trimmed, R"("abcd")", none},
      {"trimmed blank", trimmed, R"(" \t ")", none},
      {"trimmed keeps format characters", trimmed, "\"\\u200bab\"", "\u200b" "ab"},
      {"trimmed combining mark stays", trimmed, "\" ab" + combined + " \"", "ab" + combined},
      {"trimmed number", trimmed, "12", none},
      {"trimmed null", trimmed, "null", none},

      {"cut trimmed", cutTrimmed, R"(" abc ")", "ab"},
      {"cut trimmed keeps a character whole", cutTrimmed, "\"a" + combined + "c\"",
       "a" + combined},
      {"cut trimmed blank", cutTrimmed, R"("  ")", none},
      {"cut trimmed object", cutTrimmed, "{}", none},

      {"word", word, R"(" ab ")", "ab"},
      {"word inner space", word, R"("a b")", none},
      {"word inner no-break space", word, "\"a\\u00a0b\"", none},
      {"word inner line separator", word, "\"a\\u2028b\"", none},
      {"word one past max", word, R"("abcd")", none},
      {"word number", word, "1", none},

      {"display string", display, R"(" abc ")", "abc"},
      {"display whole number", display, "123", "123"},
      {"display number one past max", display, "1234", none},
      {"display fraction", display, "1.5", none},
      {"display blank", display, R"("  ")", none},
      {"display null", display, "null", none},
      {"display absent", display, "", none},

      {"cut display", cutDisplay, R"("abc")", "ab"},
      {"cut display number", cutDisplay, "1234", "12"},
      {"cut display combining", cutDisplay, "\"" + combined + combined + "x\"",
       combined + combined},
      {"cut display boolean", cutDisplay, "false", none},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Member member(c.json);
    EXPECT_EQ(c.read(member.ref()), c.expected);
  }
}

TEST(AnswerReading, UnboundedReadersTakeAnyLength) {
  // Far longer than the bounds used above, so a hidden default limit in a reader called without
  // one would show.
  const std::string longText(100000, 'x');
  const JSONValue value(longText);
  EXPECT_EQ(reading::trimmedText(value), longText);
  EXPECT_EQ(reading::sentText(value), longText);
  EXPECT_EQ(reading::stringOfLength(value, 1, reading::kAnyLength), longText);
  // The minimum still applies when the maximum is lifted: empty text fails a minimum of 1 and
  // passes a minimum of 0.
  EXPECT_FALSE(reading::stringOfLength(JSONValue(""), 1, reading::kAnyLength));
  EXPECT_TRUE(reading::stringOfLength(JSONValue(""), 0, reading::kAnyLength));
  // Three bytes but one character, so a minimum of 2 is not met.
  EXPECT_FALSE(reading::hasCharacters(kCombined, 2, reading::kAnyLength));
  EXPECT_TRUE(reading::hasCharacters("ab", 2, reading::kAnyLength));
}

// White space around the text is dropped and capitals are lowered, so equal ids compare equal as
// strings. The second case is one digit short in its last group; braces around an id are refused
// too.
TEST(AnswerReading, UUIDsAreWordsLowerCased) {
  const struct {
    std::string json;
    std::optional<std::string> expected;
  } cases[] = {
      {R"(" 0F8FAD5B-D9CB-469F-A165-70867728950E ")", "0f8fad5b-d9cb-469f-a165-70867728950e"},
      {R"("0f8fad5b-d9cb-469f-a165-70867728950")", std::nullopt},
      {R"("{0f8fad5b-d9cb-469f-a165-70867728950e}")", std::nullopt},
      {"null", std::nullopt},
      {"12", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Member member(c.json);
    EXPECT_EQ(reading::uuid(member.ref()), c.expected);
  }
}

// A flag comes only from a JSON boolean; 1 and "true" give the fallback, which is false unless the
// caller passes another. A real false stays false even when the fallback is true. `whole` takes
// integers from zero up, with -0 read as 0, and refuses 9000000000000000 while still taking
// 8999999999999998. `countOrDigits` also accepts a string made of digits alone: "42" gives 42, but
// "-42" and " 42" give 0.
TEST(AnswerReading, FlagsAndNumbers) {
  const struct {
    std::string json;
    bool flag;
    bool flagOtherwiseTrue;
    std::optional<std::int64_t> whole;
    std::int64_t countOrDigits;
  } cases[] = {
      {"true", true, true, std::nullopt, 0},
      {"false", false, false, std::nullopt, 0},
      {"", false, true, std::nullopt, 0},
      {"null", false, true, std::nullopt, 0},
      {R"("true")", false, true, std::nullopt, 0},
      {"1", false, true, 1, 1},
      {"0", false, true, 0, 0},
      {"-0", false, true, 0, 0},
      {"-1", false, true, std::nullopt, 0},
      {"2.5", false, true, std::nullopt, 0},
      {"9000000000000000", false, true, std::nullopt, 0},
      {"8999999999999998", false, true, 8999999999999998, 8999999999999998},
      {R"("42")", false, true, std::nullopt, 42},
      {R"("-42")", false, true, std::nullopt, 0},
      {R"(" 42")", false, true, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Member member(c.json);
    EXPECT_EQ(reading::flag(member.ref()), c.flag);
    EXPECT_EQ(reading::flag(member.ref(), true), c.flagOtherwiseTrue);
    EXPECT_EQ(reading::whole(member.ref()), c.whole);
    // `count` is `whole` with zero in place of nothing, so its expected value is derived: 2.5
    // gives nullopt above and 0 here.
    EXPECT_EQ(reading::count(member.ref()), c.whole.value_or(0));
    EXPECT_EQ(reading::countOrDigits(member.ref()), c.countOrDigits);
  }
}

// The expected dates come from VeltoTime::date itself, so this checks that both agree, not what
// the dates are. A bare number is not taken as a time.
TEST(AnswerReading, TimesGoThroughTheLibrarysTimeReader) {
  const struct {
    std::string json;
    std::optional<Date> expected;
  } cases[] = {
      {R"("2026-03-01T10:20:30.123Z")", VeltoTime::date("2026-03-01T10:20:30.123Z")},
      {R"("2026-03-01T10:20:30Z")", VeltoTime::date("2026-03-01T10:20:30Z")},
      {R"("yesterday")", std::nullopt},
      {"1772360430", std::nullopt},
      {"null", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const Member member(c.json);
    EXPECT_EQ(reading::time(member.ref()), c.expected);
  }
  // Had VeltoTime::date failed on the first text, nullopt would have matched nullopt in the loop;
  // this rules that out.
  EXPECT_TRUE(cases[0].expected.has_value());
}

TEST(AnswerReading, SitePathsStayOnTheServersOriginAsSent) {
  // The slash counts towards the bound, so this text is exactly kSitePathLength long and one more
  // letter is too many.
  const std::string longest = "/" + std::string(reading::kSitePathLength - 1, 'a');
  const struct {
    std::string name;
    std::string json;
    std::optional<std::string> expected;
  } cases[] = {
      {"path", R"("/agents/1?tab=work")", "/agents/1?tab=work"},
      {"longest", "\"" + longest + "\"", longest},
      {"one past the longest", "\"" + longest + "a\"", std::nullopt},
      {"leading space", R"(" /agents/1")", std::nullopt},
      {"trailing space", R"("/agents/1 ")", std::nullopt},
      {"inner no-break space", "\"/a\\u00a0b\"", std::nullopt},
      {"format character", "\"/a\\u200bb\"", std::nullopt},
      {"another host", R"("//evil.example")", std::nullopt},
      {"backslash host", R"("/\\evil.example")", std::nullopt},
      {"absolute link", R"("https://velto.example/a")", std::nullopt},
      {"number", "1", std::nullopt},
      {"null", "null", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Member member(c.json);
    EXPECT_EQ(reading::sitePath(member.ref()), c.expected);
  }
  // With a bound of 3, "/ab" just fits and "/abc" is one character over.
  EXPECT_EQ(reading::sitePath(JSONValue("/abc"), 3), std::nullopt);
  EXPECT_EQ(reading::sitePath(JSONValue("/ab"), 3), "/ab");
}

struct Row {
  std::string id;
  // Returning nullopt drops the element from the list without failing the rest. An element that is
  // no object, such as 3, has no "id" to find and is dropped the same way.
  static std::optional<Row> read(const JSONValue& value) {
    auto id = reading::word(value["id"], 10);
    if (!id) return std::nullopt;
    return Row{std::move(*id)};
  }
};

TEST(AnswerReading, ListsAreCutBeforeTheirElementsAreRead) {
  const JSONValue rows = JSONValue::parse(R"([{"id":"a"},{"id":" "},3,{"id":"b"},{"id":"c"}])");
  std::vector<std::string> ids;
  // The bound of 4 takes "a", the blank id, 3 and "b"; the middle two are dropped and nothing is
  // fetched to replace them, so "c" in fifth place stays out.
  for (const Row& row : reading::records(rows, 4, &Row::read)) ids.push_back(row.id);
  EXPECT_THAT(ids, ElementsAre("a", "b"));
  EXPECT_THAT(reading::records(JSONValue::parse("{}"), 4, &Row::read), IsEmpty());
  EXPECT_THAT(reading::records(JSONValueRef(), 4, &Row::read), IsEmpty());

  const JSONValue texts = JSONValue::parse(R"([" a ", 2, 2.5, null, "", "a", "b"])");
  // The first six elements are read: 2 becomes "2", while 2.5, null and the empty text are
  // dropped. The repeated "a" is kept, and "b" is the seventh.
  EXPECT_THAT(reading::displayTexts(texts, 6), ElementsAre("a", "2", "a"));
  EXPECT_THAT(reading::displayTexts(JSONValue("a"), 6), IsEmpty());
}

// A member function is a reader too, with and without a bound of the list's own; what the
// reader throws reaches the caller.
TEST(AnswerReading, RecordsAreReadByAnyInvocable) {
  const JSONValue rows = JSONValue::parse(R"([1, "2", 2.5, 3, -4, 5])");
  // The first five elements are looked at, and "2" and 2.5 are no integers, so three remain.
  // Without a bound the sixth element, 5, is read too.
  EXPECT_THAT(reading::records(rows, 5, &JSONValue::intValue), ElementsAre(1, 3, -4));
  EXPECT_THAT(reading::records(rows, &JSONValue::intValue), ElementsAre(1, 3, -4, 5));
  EXPECT_THROW((void)reading::records(rows,
                                      [](const JSONValue&) -> std::optional<int> {
                                        throw std::runtime_error("the reader's own");
                                      }),
               std::runtime_error);
}

// The house bound: a list whose rule names no bound of its own keeps its first 10,000
// elements, and the element past the bound is never handed to the reader.
TEST(AnswerReading, ListsWithoutTheirOwnBoundKeepTheHouseBound) {
  std::string json = "[";
  for (int i = 0; i < 20'000; ++i) json += i == 0 ? "1" : ",1";
  json += "]";
  const JSONValue rows = JSONValue::parse(json);
  // Counts the calls, since the size of the result alone could not show that the elements past the
  // bound were left unread.
  int read = 0;
  const auto counted = reading::records(rows, [&](const JSONValue&) -> std::optional<int> {
    return ++read;
  });
  EXPECT_EQ(counted.size(), 10'000u);
  EXPECT_EQ(read, 10'000);
  EXPECT_EQ(reading::items(rows).size(), 10'000u);
  EXPECT_EQ(reading::items(rows, 3).size(), 3u);
  const JSONValue object = JSONValue::parse(R"({"a":1})");
  EXPECT_THAT(reading::items(object), IsEmpty());
}

// Order comes from the keys, not the text: c, a, b is listed as a, b, c, and a bound of 2 then
// keeps a and b. A bound of 0 means no members at all, not a list without a bound.
TEST(AnswerReading, MembersAreABoundedListInKeyOrder) {
  const JSONValue object = JSONValue::parse(R"({"c":3,"a":1,"b":2})");
  std::vector<std::string> keys;
  for (const auto& member : reading::members(object, 2)) keys.emplace_back(member.key());
  EXPECT_THAT(keys, ElementsAre("a", "b"));
  EXPECT_EQ(reading::members(object).size(), 3u);
  for (const char* text : {"[1,2]", "3", "null"}) {
    const JSONValue other = JSONValue::parse(text);
    EXPECT_THAT(reading::members(other), IsEmpty()) << text;
  }
  EXPECT_THAT(reading::members(object, 0), IsEmpty());
}

TEST(AnswerReading, FilledObjects) {
  // A member counts even when its value is null; an array does not, however many elements it has.
  EXPECT_TRUE(reading::isFilledObject(JSONValue::parse(R"({"a":null})")));
  EXPECT_FALSE(reading::isFilledObject(JSONValue::parse("{}")));
  EXPECT_FALSE(reading::isFilledObject(JSONValue::parse("[1]")));
  EXPECT_FALSE(reading::isFilledObject(JSONValueRef()));
}

TEST(AnswerReading, WhiteSpaceInside) {
  // A zero width space is a format character, not white space, whereas the ideographic space and
  // the carriage return do count.
  EXPECT_FALSE(reading::holdsWhiteSpace("ab\u200b"));
  EXPECT_TRUE(reading::holdsWhiteSpace("a\u3000"));
  EXPECT_TRUE(reading::holdsWhiteSpace("a\r"));
  EXPECT_FALSE(reading::holdsWhiteSpace(""));
  // A bound beyond the end returns the text whole.
  EXPECT_EQ(reading::cut("abc", 5), "abc");
  EXPECT_EQ(reading::cut(std::string("a") + std::string(kCombined), 1), "a");
}

}  // namespace
}  // namespace velto
