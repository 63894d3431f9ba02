#include "client/core/json_value.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "contract/contract_recorder.h"
#include "tests/support/address_sanitizer.h"

namespace velto {
namespace {

#ifdef VELTO_TEST_ASAN
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A subscript takes keys only: v["files"][0] would turn 0 into a null string_view.
template <typename Value, typename Index>
concept Subscriptable = requires(Value& value, Index index) { value[index]; };
// The literal 0 is a null pointer constant, which would convert to a string_view.
template <typename Value>
concept TakesLiteralZero = requires(Value& value) { value[0]; };
static_assert(!TakesLiteralZero<const JSONValue>);
static_assert(!TakesLiteralZero<JSONValueRef>);
static_assert(!TakesLiteralZero<JSONValue::Object>);
static_assert(Subscriptable<const JSONValue, const char*>);
static_assert(Subscriptable<const JSONValue, std::string>);
static_assert(!Subscriptable<const JSONValue, int>);
static_assert(!Subscriptable<const JSONValue, std::size_t>);
static_assert(!Subscriptable<const JSONValue, std::nullptr_t>);
static_assert(Subscriptable<JSONValueRef, std::string_view>);
static_assert(!Subscriptable<JSONValueRef, int>);
static_assert(!Subscriptable<JSONValueRef, std::nullptr_t>);
static_assert(Subscriptable<JSONValue::Object, std::string_view>);
static_assert(!Subscriptable<JSONValue::Object, int>);
static_assert(Subscriptable<const JSONValue::Array, std::size_t>);

TEST(JSONValue, DecodesEachKindOnly) {
  struct Case {
    const char* text;
    JSONValue::Kind kind;
  };
  const std::vector<Case> cases = {
      {"true", JSONValue::Kind::boolean}, {"1", JSONValue::Kind::number},
      {"null", JSONValue::Kind::null},    {" \"a\" ", JSONValue::Kind::string},
      {"[1,[2]]", JSONValue::Kind::array}, {"{\"a\":{}}", JSONValue::Kind::object},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const JSONValue value = JSONValue::parse(c.text);
    EXPECT_EQ(value.kind(), c.kind);
  }
  // true is a boolean, never the number 1.
  EXPECT_EQ(JSONValue::parse("true").number(), std::nullopt);
  EXPECT_EQ(JSONValue::parse("1").boolValue(), std::nullopt);
}

TEST(JSONValue, DecodesNumbersToTheNearestDouble) {
  struct Case {
    std::string text;
    double expected;
  };
  const std::vector<Case> cases = {
      {"0", 0.0},
      {"-0", -0.0},
      {"-0.0", -0.0},
      {"-0e5", -0.0},
      {" -0\n", -0.0},
      {"-9223372036854775808", -9223372036854775808.0},
      {"9223372036854775808", 9223372036854775808.0},
      {"18446744073709551615", 18446744073709551616.0},
      {"9007199254740993", 9007199254740992.0},
      {"-9223372036854775809", -9223372036854775808.0},
      {"18446744073709551616", 18446744073709551616.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.1", 0.1},
      {"1E2", 100.0},
      {"2.5e-3", 0.0025},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0." + std::string(400, '0') + "1", 0.0},
      {"-" + std::string(400, '0').replace(0, 1, "0.") + "1e-2", -0.0},
      {"4.9e-324", 4.9e-324},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto number = JSONValue::parse(c.text).number();
    ASSERT_TRUE(number.has_value());
    EXPECT_EQ(*number, c.expected);
    EXPECT_EQ(std::signbit(*number), std::signbit(c.expected));
  }
}

TEST(JSONValue, RefusesTextThatIsNotJSON) {
  std::string deep(1025, '[');
  deep += std::string(1025, ']');
  const std::vector<std::string> cases = {
      "",
      "   ",
      "1e400",
      "-1e400",
      "1" + std::string(400, '0'),
      "01",
      "-01",
      "1.",
      ".5",
      "+1",
      "1e",
      "-",
      "NaN",
      "Infinity",
      "[1,]",
      "{\"a\":1,}",
      "{\"a\" 1}",
      "{a:1}",
      "'a'",
      "nul",
      "tru",
      "nulll",
      "[] x",
      "{} {}",
      "1 2",
      "\"a\" \"b\"",
      "[1]]",
      "\"\\ud800\"",
      "\"\\udc00\"",
      "\"\\ud800\\u0041\"",
      "\"\\ud800\\ud800\"",
      "\"x\\udfff\"",
      "\"\xff\"",
      "\"\xc3\"",
      "{\"\xed\xa0\x80\":1}",
      "\"tab\there\"",
      // Inside containers too, where strings without escapes are kept as they are in the text.
      "[\"tab\there\"]",
      "{\"k\":\"a\nb\"}",
      "{\"a\tb\":1}",
      "[\"\\ud800\"]",
      "{\"\\udc00\":1}",
      "[\"\xff\"]",
      "\"\\x41\"",
      // Escapes that break, inside containers and in keys.
      "[\"\\x41\"]",
      "{\"a\\q\":1}",
      "[\"\\u12\"]",
      "[\"\\u12G4\"]",
      "[\"\\ud83d\"]",
      "[\"\\ud83d\\u00e9\"]",
      "{\"\\ud800\\u0041\":1}",
      "{\"a\\u00\":1}",
      "[\"\\udc00x\",1]",
      deep,
      // The same faults beside numbers that need care.
      "-0 1",
      "[-0] x",
      "[-0,]",
      "{\"a\":-0}}",
      "[-0,\"\\ud800\"]",
      "[-0,\"\xff\"]",
      "[-0,01]",
      "[-0,1e400]",
      "18446744073709551616 1",
      "[18446744073709551616",
      "[18446744073709551616,nul]",
      "[" + deep + ",-0]",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    try {
      (void)JSONValue::parse(text);
      ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
      EXPECT_THAT(error.codingPath(), IsEmpty());
    }
    EXPECT_EQ(JSONValue::tryParse(text), std::nullopt);
  }
  // No text at all, not even a pointer.
  EXPECT_EQ(JSONValue::tryParse(std::string_view()), std::nullopt);
}

TEST(JSONValue, DecodesDeepNestingUpToTheLimitAndEscapes) {
  std::string deep(1000, '[');
  deep += std::string(1000, ']');
  EXPECT_TRUE(JSONValue::tryParse(deep).has_value());

  // Every escape, in a string at the top level, in an array, as a member and as a key; what
  // follows an escaped string reads as it came.
  const std::vector<std::pair<std::string, std::string>> escapes = {
      {R"(a\/b\u00e9\ud83d\ude00\n\")", "a/b\u00e9\U0001F600\n\""},
      {R"(\"\\\/\b\f\n\r\t)", "\"\\/\b\f\n\r\t"},
      {R"(\u0000\u007f\u0080\u07FF\u0800\uFFFF\uD800\uDC00\uDBFF\uDFFF)",
       std::string("\0\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", 20)},
      {R"(\\u0041)", "\\u0041"},
      {R"(x\u0041y)", "xAy"},
  };
  for (const auto& [escaped, bytes] : escapes) {
    SCOPED_TRACE(escaped);
    const std::string quoted = "\"" + escaped + "\"";
    const JSONValue alone = JSONValue::parse(quoted);
    EXPECT_EQ(alone.string(), bytes);
    const JSONValue inside =
        JSONValue::parse("[" + quoted + "," + quoted + ",{" + quoted + ":" + quoted + ",\"z\":[1]}]");
    const JSONValue::Array& items = *inside.array();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].string(), bytes);
    EXPECT_EQ(items[1].string(), bytes);
    const JSONValue::Object& object = *items[2].object();
    ASSERT_EQ(object.size(), 2u);
    EXPECT_TRUE(object.members()[0].key() == bytes);
    EXPECT_EQ(object.members()[0].value().string(), bytes);
    EXPECT_EQ(items[2]["z"].copy(), JSONValue(JSONValue::Array{1}));
  }
}

// Numbers that need care ("-0", an integer beyond 64 bits) leave the rest of a document
// decoding as it would alone.
TEST(JSONValue, DecodesAlikeBesideNumbersThatNeedCare) {
  std::string wide = "{";
  for (int i = 40; i > 0; --i) wide += "\"k" + std::to_string(i % 35) + "\":" + std::to_string(i) + ",";
  wide.back() = '}';
  const std::vector<std::string> documents = {
      "null",
      "[]",
      "{}",
      R"({"b":[1,2.5,-3e2,true,false,null],"a":{"y":"\u00e9\n","x":[]},"":""})",
      R"({"b":0,"a":1,"b":2,"a":3,"c":{"z":1,"z":{"q":[1]}}})",
      R"([{"role":"person","id":"user-0","text":"a -0, b"},{"k":9007199254740993}])",
      R"("\ud83d\ude00 \"quoted\" \u0000")",
      R"({"\u00e9":1,"e\u0301":2,"\ud83d\ude00":3})",
      R"([9223372036854775808,-9223372036854775808,1e-400,0.1])",
      std::string(1023, '[') + std::string(1023, ']'),
      wide,
  };
  for (const auto& document : documents) {
    SCOPED_TRACE(document.substr(0, 60));
    const std::string alone = JSONValue::parse(document).encoded();
    for (const char* beside : {"-0", "18446744073709551616"}) {
      SCOPED_TRACE(beside);
      const JSONValue both = JSONValue::parse("[" + document + "," + beside + "]");
      ASSERT_NE(both.array(), nullptr);
      ASSERT_EQ(both.array()->size(), 2u);
      EXPECT_EQ(both.array()->front().encoded(), alone);
    }
  }
  // Many members with repeated keys: the last one wins.
  const JSONValue decodedWide = JSONValue::parse(wide);
  EXPECT_EQ(decodedWide.object()->size(), 35u);
  EXPECT_EQ(decodedWide["k5"].number(), 5.0);
  EXPECT_EQ(decodedWide["k0"].number(), 35.0);

  // "-0" keeps its sign inside containers; a "-0" inside a string is text.
  const JSONValue zeros = JSONValue::parse(R"([0,-0,{"a":-0,"b":"-0"},-0.0])");
  const auto& items = *zeros.array();
  EXPECT_FALSE(std::signbit(*items[0].number()));
  EXPECT_TRUE(std::signbit(*items[1].number()));
  EXPECT_TRUE(std::signbit(*items[2]["a"].number()));
  EXPECT_EQ(items[2]["b"].string(), "-0");
  EXPECT_TRUE(std::signbit(*items[3].number()));
}

// The limit counts the values on the way down, the top level being 1: 1024 empty arrays
// nest 1024 deep, and so do 1023 arrays around a number.
TEST(JSONValue, NestingLimitCountsEveryLevel) {
  struct Case {
    const char* innermost;
    std::size_t arraysFor1024;
  };
  for (const Case& c : {Case{"", 1024}, Case{"1", 1023}, Case{"-0", 1023}}) {
    SCOPED_TRACE(c.innermost);
    const auto nested = [&](std::size_t arrays) {
      return std::string(arrays, '[') + c.innermost + std::string(arrays, ']');
    };
    EXPECT_TRUE(JSONValue::tryParse(nested(c.arraysFor1024)).has_value());
    EXPECT_FALSE(JSONValue::tryParse(nested(c.arraysFor1024 + 1)).has_value());
    EXPECT_TRUE(JSONValue::tryParse(R"({"a":)" + nested(c.arraysFor1024 - 1) + "}").has_value());
    EXPECT_FALSE(JSONValue::tryParse(R"({"a":)" + nested(c.arraysFor1024) + "}").has_value());
  }
}

// A document of a few megabytes is built in memory laid out apart from small ones (huge
// pages where offered): every value reads back, also from a copy taken out of it.
TEST(JSONValue, ADocumentOfMegabytesReadsWhole) {
  std::string json = "[";
  constexpr int kCount = 60'000;
  for (int i = 0; i < kCount; ++i) {
    if (i > 0) json += ',';
    json += R"({"id":"item-)" + std::to_string(i) + R"(","n":)" + std::to_string(i) +
            R"(,"text":"a line of text long enough to fill the page \u00e9"})";
  }
  json += ']';
  ASSERT_GT(json.size(), 4'000'000u);
  const JSONValue value = JSONValue::parse(json);
  ASSERT_NE(value.array(), nullptr);
  ASSERT_EQ(value.array()->size(), static_cast<std::size_t>(kCount));
  for (const int i : {0, 1, kCount / 2, kCount - 1}) {
    const JSONValue& item = (*value.array())[static_cast<std::size_t>(i)];
    EXPECT_EQ(item["id"].string(), "item-" + std::to_string(i));
    EXPECT_EQ(item["n"].intValue(), i);
    EXPECT_EQ(item["text"].string(), "a line of text long enough to fill the page \u00e9");
  }
  const JSONValue last = value.array()->back();
  EXPECT_EQ(last["n"].intValue(), kCount - 1);
}

// Under AddressSanitizer the memory of a freed document goes back to the allocator at once,
// so a read through a view that outlived it is reported instead of reading a chunk kept for
// the next document.
TEST(JSONValueDeathTest, ReadingThroughAViewOfAFreedDocumentIsReported) {
  if (!kAddressSanitizer) GTEST_SKIP() << "needs AddressSanitizer";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        std::string_view name;
        {
          const JSONValue value = JSONValue::parse(R"({"name":"a name inside the document"})");
          name = *value["name"].string();
        }
        const volatile char* bytes = name.data();
        static_cast<void>(bytes[0]);
      },
      "heap-use-after-free|use-after-poison");
}

// A thread keeps the arena chunk of its last document for the next one: never more than a
// page of about 5 MB takes, none that a run of small answers cannot use, and none after
// releaseSpareMemory. The mapping of a larger document is kept by the same rules.
// AddressSanitizer builds keep neither.
TEST(JSONValue, AThreadKeepsNoLargeSpareChunkOnceItReadsSmallAnswers) {
  constexpr std::size_t kMiB = 1024 * 1024;
  const auto pageOf = [](std::size_t bytes) {
    std::string json = "[";
    for (int i = 0; json.size() < bytes; ++i) {
      if (i > 0) json += ',';
      json += R"({"id":"item-)" + std::to_string(i) + R"(","n":)" + std::to_string(i) +
              R"(,"text":"a line of text long enough to fill the page"})";
    }
    return json + "]";
  };
  struct Case {
    const char* name;
    std::size_t pageBytes;
    int smallAnswers;
    bool release;
  };
  const Case cases[] = {
      {"a page of 4 MB, then small answers", 4 * kMiB, 8, false},
      {"a page of 10 MB, then small answers", 10 * kMiB, 8, false},
      {"a page of 4 MB, then releaseSpareMemory", 4 * kMiB, 0, true},
      {"a page of 10 MB, then releaseSpareMemory", 10 * kMiB, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = pageOf(c.pageBytes);
    std::size_t afterPage = 0;
    std::size_t afterwards = 0;
    std::size_t mappingAfterPage = 0;
    std::size_t mappingAfterwards = 0;
    std::thread([&] {
      static_cast<void>(JSONValue::parse(page));
      afterPage = json_value_testing::spareChunkBytes();
      mappingAfterPage = json_value_testing::spareMappingBytes();
      for (int i = 0; i < c.smallAnswers; ++i) {
        static_cast<void>(JSONValue::parse(R"({"id":"a-1","n":1,"tags":["x"]})"));
      }
      if (c.release) JSONValue::releaseSpareMemory();
      afterwards = json_value_testing::spareChunkBytes();
      mappingAfterwards = json_value_testing::spareMappingBytes();
    }).join();
    if (kAddressSanitizer) {
      EXPECT_EQ(afterPage, 0u);
      EXPECT_EQ(mappingAfterPage, 0u);
    } else {
      EXPECT_LE(afterPage, 20 * kMiB);
      if (c.pageBytes < 5 * kMiB) {
        EXPECT_GE(afterPage, c.pageBytes);
      } else {
        EXPECT_GE(mappingAfterPage, c.pageBytes);
      }
    }
    EXPECT_LT(afterwards, 64 * 1024u);
    EXPECT_EQ(mappingAfterwards, 0u);
    if (c.release) {
      EXPECT_EQ(afterwards, 0u);
    }
  }
}

TEST(JSONValue, RepeatedKeyKeepsTheLastMember) {
  const JSONValue value = JSONValue::parse(R"({"b":0,"a":1,"b":2,"a":3})");
  ASSERT_NE(value.object(), nullptr);
  EXPECT_EQ(value.object()->size(), 2u);
  EXPECT_EQ(value["a"].number(), 3.0);
  EXPECT_EQ(value["b"].number(), 2.0);
}

TEST(JSONValue, IntValueTakesWholeNumbersBelow9e15) {
  struct Case {
    const char* name;
    JSONValue value;
    std::optional<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"3.0", 3.0, 3},
      {"3.5", 3.5, std::nullopt},
      {"-0.0", -0.0, 0},
      {"9e15", 9e15, std::nullopt},
      {"-9e15", -9e15, std::nullopt},
      {"8999999999999998", 8999999999999998.0, 8999999999999998},
      {"-8999999999999999", -8999999999999999.0, -8999999999999999},
      {"NaN", std::nan(""), std::nullopt},
      {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
      {"string of digits", "3", std::nullopt},
      {"true", true, std::nullopt},
      {"null", nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.intValue(), c.expected);
  }
}

TEST(JSONValue, ReadersAnswerNoneForOtherKinds) {
  const JSONValue values[] = {nullptr, true, 1.5, "text", JSONValue::Array{1},
                              JSONValue::Object{{"a", 1}}};
  for (const auto& value : values) {
    SCOPED_TRACE(value.encoded());
    const auto kind = value.kind();
    EXPECT_EQ(value.boolValue().has_value(), kind == JSONValue::Kind::boolean);
    EXPECT_EQ(value.number().has_value(), kind == JSONValue::Kind::number);
    EXPECT_EQ(value.string().has_value(), kind == JSONValue::Kind::string);
    EXPECT_EQ(value.array() != nullptr, kind == JSONValue::Kind::array);
    EXPECT_EQ(value.object() != nullptr, kind == JSONValue::Kind::object);
    EXPECT_EQ(value.isNull(), kind == JSONValue::Kind::null);
    EXPECT_EQ(value["a"].has_value(), kind == JSONValue::Kind::object);
  }
  // The string reader does not trim.
  const JSONValue spaced(" a ");
  EXPECT_EQ(spaced.string(), " a ");
}

TEST(JSONValue, SubscriptTellsAbsentFromNullAndChains) {
  const JSONValue value = JSONValue::parse(
      R"({"present":null,"source":{"media_type":"image/png"},"list":[1]})");
  EXPECT_TRUE(value["present"].has_value());
  EXPECT_TRUE(value["present"].isNull());
  EXPECT_FALSE(value["missing"].has_value());
  EXPECT_FALSE(value["missing"].isNull());
  EXPECT_EQ(value["source"]["media_type"].string(), "image/png");
  EXPECT_EQ(value.subscript("source").subscript("media_type").string(), "image/png");
  // A chain through something absent or not an object stays absent.
  EXPECT_FALSE(value["missing"]["media_type"].has_value());
  EXPECT_FALSE(value["list"]["0"].has_value());
  EXPECT_FALSE(value["present"]["x"].has_value());
  const JSONValue empty = JSONValue::Object{};
  EXPECT_FALSE(empty["a"].has_value());
  // Keys match exactly.
  EXPECT_FALSE(value["Present"].has_value());
  // The view points into the value: no copy.
  EXPECT_EQ(value["source"].get(), value.object()->find("source"));
}

TEST(JSONValue, EqualityFollowsContentAndHashAgrees) {
  struct Case {
    const char* name;
    JSONValue a;
    JSONValue b;
    bool equal;
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      {"zero and negative zero", 0.0, -0.0, true},
      {"NaN and NaN", nan, nan, false},
      {"true and 1", true, 1, false},
      {"null and null", nullptr, nullptr, true},
      {"null and false", nullptr, false, false},
      {"composed and decomposed e acute", "\u00e9", "e\u0301", true},
      {"kelvin sign and K", "\u212A", "K", true},
      {"different strings", "a", "b", false},
      {"member order", JSONValue::parse(R"({"a":1,"b":[true,null]})"),
       JSONValue::parse(R"({"b":[true,null],"a":1})"), true},
      {"object with a null member and empty object", JSONValue::parse(R"({"a":null})"),
       JSONValue::Object{}, false},
      {"element order", JSONValue::Array{1, 2}, JSONValue::Array{2, 1}, false},
      {"array lengths", JSONValue::Array{1}, JSONValue::Array{1, 1}, false},
      {"nested zeros", JSONValue::Object{{"n", JSONValue::Array{0.0}}},
       JSONValue::Object{{"n", JSONValue::Array{-0.0}}}, true},
      {"keys compared by canonical equivalence", JSONValue::Object{{"\u00e9", 1}},
       JSONValue::Object{{"e\u0301", 1}}, true},
      {"keys that differ", JSONValue::Object{{"\u00e9", 1}}, JSONValue::Object{{"e", 1}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(c.b == c.a, c.equal);
    if (c.equal) {
      EXPECT_EQ(std::hash<JSONValue>{}(c.a), std::hash<JSONValue>{}(c.b));
    }
  }
  EXPECT_NE(std::hash<JSONValue>{}(JSONValue::Array{1, 2}),
            std::hash<JSONValue>{}(JSONValue::Array{2, 1}));
}

TEST(JSONValue, CopiesAreIndependentAndObjectsStaySorted) {
  JSONValue original = JSONValue::Object{{"b", 1}, {"a", JSONValue::Array{1}}};
  JSONValue copy = original;
  (*copy.object())["a"].array()->push_back(2);
  (*copy.object())["c"] = "new";
  EXPECT_EQ(original.encoded(), R"({"a":[1],"b":1})");
  EXPECT_EQ(copy.encoded(), R"({"a":[1,2],"b":1,"c":"new"})");

  JSONValue::Object object{{"z", 1}, {"m", 2}, {"z", 3}};
  object.insertOrAssign("a", 0);
  EXPECT_TRUE(object.erase("m"));
  EXPECT_FALSE(object.erase("m"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : object) keys.emplace_back(key);
  EXPECT_THAT(keys, ElementsAre("a", "z"));
  EXPECT_EQ(object.find("z")->number(), 3.0);
}

// A parsed root and its copies share one document; changing a copy gives it a tree of its
// own and leaves the others alone.
TEST(JSONValue, CopiesOfAParsedRootShareUntilOneChanges) {
  const JSONValue original = JSONValue::parse(R"({"a":[1,{"b":"x"}],"c":"y"})");
  JSONValue copy = original;
  EXPECT_EQ(std::as_const(copy).object()->members().data(), original.object()->members().data());

  JSONValue::Object* changing = copy.object();
  ASSERT_NE(changing, nullptr);
  EXPECT_NE(std::as_const(copy).object()->members().data(), original.object()->members().data());
  (*changing)["a"].array()->push_back(2);
  (*(*changing)["a"].array())[1].object()->insertOrAssign("b", "changed");
  changing->erase("c");
  EXPECT_EQ(copy.encoded(), R"({"a":[1,{"b":"changed"},2]})");
  EXPECT_EQ(original.encoded(), R"({"a":[1,{"b":"x"}],"c":"y"})");

  // Reading through the non-const reader of an unshared root copies nothing.
  JSONValue alone = JSONValue::parse(R"({"k":[1]})");
  const auto* before = std::as_const(alone).object()->members().data();
  EXPECT_EQ(alone.object()->members().data(), before);

  // Moving keeps the document; a moved-from value is null.
  JSONValue moved = std::move(copy);
  EXPECT_TRUE(copy.isNull());  // NOLINT: checking the moved-from state on purpose
  EXPECT_EQ(moved.encoded(), R"({"a":[1,{"b":"changed"},2]})");
}

// A value copied out of a document is independent of it: equal, sharing nothing, and still
// whole when the document is gone.
TEST(JSONValue, CopiesOfNestedValuesAreIndependent) {
  std::optional<JSONValue> nested;
  JSONValue element;
  std::vector<JSONValue> kept;
  {
    const JSONValue document =
        JSONValue::parse(R"({"list":[{"k":"v","n":[1,2]},"text",3],"e\u0301":{"z":null}})");
    const JSONValue::Array& list = *document["list"].array();
    nested = document["list"].copy();
    element = list[0];
    kept.assign(list.begin(), list.end());
    ASSERT_EQ(*nested, *document["list"]);
    EXPECT_NE(nested->array()->data(), list.data());
    EXPECT_EQ(element, list[0]);

    element.object()->insertOrAssign("k", "changed");
    (*element.object())["n"].array()->clear();
    EXPECT_EQ(list[0].encoded(), R"({"k":"v","n":[1,2]})");
    EXPECT_EQ(JSONValue(document["\u00e9"].copy().value()).encoded(), R"({"z":null})");
  }
  EXPECT_EQ(nested->encoded(), R"([{"k":"v","n":[1,2]},"text",3])");
  EXPECT_EQ(element.encoded(), R"({"k":"changed","n":[]})");
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0]["n"]->encoded(), "[1,2]");
  EXPECT_EQ(kept[1].string(), "text");
}

// Keys are text: a precomposed "é" and "e" with a combining acute are one key for lookup,
// equality, hashing and the repeated-key rule; the key is written as it was kept.
TEST(JSONValue, CanonicallyEquivalentKeysAreOneKey) {
  const std::string composed = "caf\u00e9";
  const std::string decomposed = "cafe\u0301";

  const JSONValue repeated = JSONValue::parse(R"({"caf\u00e9":1,"a":0,"cafe\u0301":2})");
  ASSERT_EQ(repeated.object()->size(), 2u);
  EXPECT_EQ(repeated[composed].number(), 2.0);
  EXPECT_EQ(repeated[decomposed].number(), 2.0);
  EXPECT_EQ(repeated.encoded(), "{\"a\":0,\"cafe\u0301\":2}");

  const JSONValue spelledComposed = JSONValue::parse(R"({"a":0,"caf\u00e9":2})");
  EXPECT_EQ(repeated, spelledComposed);
  EXPECT_EQ(std::hash<JSONValue>{}(repeated), std::hash<JSONValue>{}(spelledComposed));
  EXPECT_EQ(JSONValue::parse(R"({"\u212b":1})"), JSONValue::parse(R"({"\u00c5":1})"));

  JSONValue::Object built{{composed, 1}, {decomposed, 2}};
  EXPECT_EQ(built.size(), 1u);
  EXPECT_EQ(built.begin()->key(), decomposed);
  built.insertOrAssign(composed, 3);
  EXPECT_EQ(built.size(), 1u);
  EXPECT_EQ(built.find(decomposed)->number(), 3.0);
  EXPECT_TRUE(built.erase(decomposed));
  EXPECT_TRUE(built.empty());

  // Written keys are in the order of their bytes, not of their canonical forms: "e" with a
  // combining mark sorts before "f", its composed form after it.
  const JSONValue mixed = JSONValue::Object{{"f", 1}, {"e\u0301x", 2}, {"d", 3}};
  EXPECT_EQ(mixed.encoded(), "{\"d\":3,\"e\u0301x\":2,\"f\":1}");
  EXPECT_EQ(JSONValue::parse(mixed.encoded()), mixed);
}

// A long key, up to millions of bytes, and its canonical form are kept whole in every place a
// key is kept: parsed, copied out of its document, built and copied as a value of its own.
// From kInlineSize bytes a key is kept apart from its member's word.
TEST(JSONValue, KeysWithLongCanonicalFormsKeepThemWhole) {
  const std::size_t inWord = json_internal::KeyBytes::kInlineSize;
  for (const std::size_t canonicalSize : {inWord - 1, inWord, inWord + 1, std::size_t{1} << 23}) {
    SCOPED_TRACE(canonicalSize);
    // "e" and a combining acute accent compose into one two-byte character.
    const std::string decomposed = "e\u0301" + std::string(canonicalSize - 2, 'k');
    const std::string composed = "\u00e9" + std::string(canonicalSize - 2, 'k');
    ASSERT_EQ(composed.size(), canonicalSize);

    // Members are in the order of their canonical keys: "a" first, then "é...".
    const JSONValue parsed = JSONValue::parse("{\"inner\":{\"" + decomposed + "\":1,\"a\":2}}");
    const JSONValue::Object& inner = *parsed["inner"].object();
    ASSERT_EQ(inner.size(), 2u);
    EXPECT_TRUE(inner.members()[1].key() == decomposed);
    EXPECT_TRUE(inner.members()[1].canonicalKey() == composed);
    EXPECT_EQ(parsed["inner"][composed].number(), 1.0);

    const JSONValue copiedOut = *parsed["inner"];  // a document of its own
    EXPECT_EQ(copiedOut[composed].number(), 1.0);
    EXPECT_TRUE(copiedOut.object()->members()[1].key() == decomposed);

    const JSONValue::Object built{{decomposed, 3}};
    JSONValue::Object builtCopy = built;
    ASSERT_EQ(builtCopy.size(), 1u);
    EXPECT_TRUE(builtCopy.begin()->key() == decomposed);
    EXPECT_EQ(builtCopy.find(composed)->number(), 3.0);
    builtCopy.insertOrAssign(composed, 4);
    ASSERT_EQ(builtCopy.size(), 1u);
    EXPECT_TRUE(JSONValue(builtCopy) == JSONValue::parse("{\"" + composed + "\":4}"));

    // A key that is its own canonical form, on either side of kInlineSize.
    const JSONValue plain = JSONValue::parse("{\"" + composed + "\":5,\"a\":2}");
    EXPECT_TRUE(plain.object()->members()[1].key() == composed);
    EXPECT_TRUE(plain.object()->members()[1].canonicalKey() == composed);
    EXPECT_EQ(plain[composed].number(), 5.0);
    const JSONValue::Object plainCopy = *plain.object();
    EXPECT_TRUE(plainCopy.members()[1].key() == composed);
    EXPECT_EQ(JSONValue(plainCopy), plain);
  }
}

// Containers keep their capacity in fewer bits than a size: exact up to 2^23, then powers of
// two, so every capacity kept still holds what was asked for.
TEST(JSONValue, ContainerCapacitiesHoldWhatWasAskedFor) {
  using json_internal::ContainerCapacity;
  const std::size_t exactBelow = ContainerCapacity::kExponent;
  const struct {
    std::size_t wanted;
    std::size_t kept;
  } cases[] = {
      {0, 0},
      {4, 4},
      {exactBelow - 1, exactBelow - 1},
      {exactBelow, exactBelow},
      {exactBelow + 1, 2 * exactBelow},
      {(std::size_t{1} << 31) + 1, std::size_t{1} << 32},
      {0xFFFF'FFFEu, std::size_t{1} << 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    EXPECT_EQ(ContainerCapacity::fit(c.wanted), c.kept);
    const std::uint32_t bits = ContainerCapacity::encode(c.kept);
    EXPECT_LT(bits, ContainerCapacity::kView);
    EXPECT_EQ(ContainerCapacity::decode(bits), c.kept);
  }

  // An array grown past 2^23 elements keeps each of them.
  JSONValue::Array items(exactBelow - 1, JSONValue(7));
  for (int i = 0; i < 3; ++i) items.push_back(i);
  JSONValue::Object members;
  members.insertOrAssign("items", JSONValue(std::move(items)));
  const JSONValue::Array& kept = *members.find("items")->array();
  ASSERT_EQ(kept.size(), exactBelow + 2);
  EXPECT_EQ(kept[exactBelow - 2].number(), 7.0);
  EXPECT_EQ(kept[exactBelow - 1].number(), 0.0);
  EXPECT_EQ(kept.back().number(), 2.0);
}

// Lookups in a parsed object turn absent keys away early: every key held is still found,
// in every form a document's object takes (parsed, copied out, rewritten, made one's own),
// and only those.
TEST(JSONValue, LookupFindsExactlyTheKeysHeld) {
  const std::vector<std::string> held = {
      "",  "a", "id", "ab", "ba", "seq", "text", "aXb", "aYb", "replyTo", "caf\u00e9",
      "a key longer than sixteen bytes", "a key longer than sixteen bytez", "Z"};
  const std::vector<std::string> absent = {
      "b", "AB", "aZb", "replyTO", "Text", "idd", "a key longer than sixteen byte",
      "caf\u00e8", "\u00e9", "seq ", "clientMessageKey", "agent_group"};
  for (const std::size_t count : {std::size_t{3}, std::size_t{4}, std::size_t{5}, std::size_t{8}, held.size()}) {
    SCOPED_TRACE(count);
    JSONValue::Object built;
    for (std::size_t i = 0; i < count; ++i) built.insertOrAssign(held[i], static_cast<double>(i));
    const JSONValue parsed = JSONValue::parse(JSONValue(JSONValue::Object{{"inner", built}}).encoded());
    const JSONValue& inner = *parsed["inner"];
    JSONValue copied = inner;
    const JSONValue rewritten = inner.camelCasingKeys();
    JSONValue changed = parsed["inner"].copy().value();
    changed.object()->insertOrAssign("added", true);
    const JSONValue* const forms[] = {&inner, &copied, &rewritten, &changed};
    for (const JSONValue* value : forms) {
      const JSONValue::Object& object = *value->object();
      for (std::size_t i = 0; i < held.size(); ++i) {
        const JSONValue* found = object.find(held[i]);
        if (i < count) {
          ASSERT_NE(found, nullptr) << held[i];
          EXPECT_EQ(found->number(), static_cast<double>(i));
        } else {
          EXPECT_EQ(found, nullptr) << held[i];
        }
      }
      EXPECT_EQ(object.find("cafe\u0301") != nullptr, count > 10) << "canonical form";
      for (const std::string& key : absent) EXPECT_EQ(object.find(key), nullptr) << key;
      EXPECT_EQ(object.contains("added"), value == &changed);
    }
  }
}

// The keys of a member, in the object's order.
std::vector<std::string> keysOf(const JSONValue& value) {
  std::vector<std::string> keys;
  for (const auto& [key, member] : *value.object()) keys.emplace_back(key);
  return keys;
}

// A key is found where it ends in the text whatever its length, wherever an escape or a byte
// above ASCII sits in it, and wherever the key sits in the text (its last bytes are right
// before the end of a short document); members order by the key's bytes.
TEST(JSONValue, KeysReadFromTheTextKeepTheirBytesAtEveryLength) {
  struct Spelling {
    std::string written;    // as in the JSON text
    std::string key;        // as read
    std::string canonical;  // its canonical form
  };
  const std::vector<Spelling> marks = {
      {"", "", ""},
      {R"(\")", "\"", "\""},
      {R"(\\)", "\\", "\\"},
      {R"(\u0041)", "A", "A"},
      {"\u00e9", "\u00e9", "\u00e9"},
      {R"(\u00e9)", "\u00e9", "\u00e9"},
      {"e\u0301", "e\u0301", "\u00e9"}};
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const Spelling& mark : marks) {
      for (const std::size_t at : {std::size_t{0}, length / 2, length}) {
        const std::string letters(length, 'k');
        const auto around = [&](const std::string& middle) {
          return letters.substr(0, at) + middle + letters.substr(at);
        };
        const Spelling key{around(mark.written), around(mark.key), around(mark.canonical)};
        SCOPED_TRACE(key.written);
        const JSONValue alone = JSONValue::parse("{\"" + key.written + "\":1}");
        EXPECT_THAT(keysOf(alone), ElementsAre(key.key));
        EXPECT_EQ(alone[key.key].number(), 1.0);
        EXPECT_EQ(alone[key.canonical].number(), 1.0);
        const JSONValue beside =
            JSONValue::parse("{\"" + key.written + "\":1,\"" + key.written + "x\":2,\"k\":3}");
        // In the order of the canonical forms; "k" alone is its own repeat at length 1.
        std::vector<std::pair<std::string, std::string>> sorted = {
            {key.canonical, key.key}, {key.canonical + "x", key.key + "x"}, {"k", "k"}};
        std::sort(sorted.begin(), sorted.end());
        sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
        std::vector<std::string> expected;
        for (const auto& [canonical, spelled] : sorted) expected.push_back(spelled);
        EXPECT_EQ(keysOf(beside), expected);
        EXPECT_EQ(beside[key.key + "x"].number(), 2.0);
      }
    }
  }
  // Keys that share their first eight bytes, or are each other's prefix, order by their bytes.
  const JSONValue near = JSONValue::parse(
      R"({"abcdefgh":1,"abcdefghi":2,"abcdefgg":3,"a":4,"ab":5,"abcdefghh":6,"":7,"b":8,"a\u0000":9})");
  EXPECT_THAT(keysOf(near), ElementsAre("", "a", std::string("a\0", 2), "ab", "abcdefgg",
                                        "abcdefgh", "abcdefghh", "abcdefghi", "b"));
}

// Objects of no, one and two members, in a short document and repeated through a large one:
// ordered by canonical key, and of two equal keys the second kept, spelling included.
TEST(JSONValue, ObjectsOfUpToTwoMembersOrderAndKeepTheLastOfEqualKeys) {
  struct Case {
    std::string text;
    std::vector<std::string> keys;
    std::vector<double> values;
  };
  const std::vector<Case> cases = {
      {R"({})", {}, {}},
      {R"({"a":1})", {"a"}, {1}},
      {R"({"a":1,"b":2})", {"a", "b"}, {1, 2}},
      {R"({"b":1,"a":2})", {"a", "b"}, {2, 1}},
      {R"({"a":1,"a":2})", {"a"}, {2}},
      {R"({"abcdefghB":1,"abcdefghA":2})", {"abcdefghA", "abcdefghB"}, {2, 1}},
      {R"({"abcdefghA":1,"abcdefghA":2})", {"abcdefghA"}, {2}},
      {R"({"a\u0000":1,"a":2})", {"a", std::string("a\0", 2)}, {2, 1}},
      {R"({"caf\u00e9":1,"cafe\u0301":2})", {"cafe\u0301"}, {2}},
      {R"({"cafe\u0301":1,"caf\u00e9":2})", {"caf\u00e9"}, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string many = "[";
    while (many.size() < 8192) many += (many.size() > 1 ? "," : "") + c.text;
    const JSONValue alone = JSONValue::parse(c.text);
    const JSONValue repeated = JSONValue::parse(many + "]");
    for (const JSONValue* value : {&alone, &repeated.array()->back()}) {
      EXPECT_EQ(keysOf(*value), c.keys);
      std::vector<double> values;
      for (const auto& [key, member] : *value->object()) values.push_back(*member.number());
      EXPECT_EQ(values, c.values);
    }
  }
}

// In a large document, objects whose keys repeat those of an earlier object are settled as
// that one was; each comes out as it does parsed alone: its members, the spelling of a key
// that canonically equivalent ones repeat, the last of repeated keys. The cases are objects
// that differ only in keys a quick comparison would not see, and more shapes than are kept.
TEST(JSONValue, ObjectsWithTheKeysOfEarlierOnesComeOutAsEachAlone) {
  std::vector<std::vector<std::string>> shapes = {
      {"id", "seq", "role", "text", "author"},
      {"id", "sex", "role", "text", "author"},  // one key apart from the first
      {"id", "seq", "rolf", "text", "author"},
      {"id", "seq", "role", "text"},
      {"created_at_one", "x", "y"},
      {"created_at_two", "x", "y"},  // the same first eight bytes
      {"b", "a", "b", "c", "a"},     // repeated keys
      {"caf\u00e9", "n", "cafe\u0301", "m"},
      {"cafe\u0301", "n", "caf\u00e9", "m"},
      {"a", "b"},
  };
  std::vector<std::string> many;
  for (int i = 0; i < 40; ++i) many.push_back("key" + std::to_string(i));
  shapes.push_back(many);
  const std::size_t repeating = shapes.size();
  // Shapes met once each: more keys than a document keeps, between repeats of the others.
  for (int i = 0; i < 1500; ++i) {
    const std::string n = std::to_string(i);
    shapes.push_back({"u" + n, "v" + n, "w" + n});
  }
  int made = 0;
  const auto text = [&](std::size_t shape) {
    std::string out = "{";
    for (std::size_t k = 0; k < shapes[shape].size(); ++k) {
      if (k > 0) out += ',';
      out += '"' + shapes[shape][k] + "\":" + std::to_string(made * 100 + static_cast<int>(k));
    }
    ++made;
    return out + '}';
  };
  const auto check = [](const std::vector<std::string>& texts) {
    std::string page = "[";
    for (const std::string& one : texts) page += (page.size() > 1 ? "," : "") + one;
    page += ']';
    ASSERT_GT(page.size(), 4096u);
    const JSONValue parsed = JSONValue::parse(page);
    ASSERT_EQ(parsed.array()->size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      SCOPED_TRACE(texts[i]);
      const JSONValue alone = JSONValue::parse(texts[i]);
      const JSONValue& element = (*parsed.array())[i];
      EXPECT_EQ(element, alone);
      EXPECT_EQ(keysOf(element), keysOf(alone));
      for (const auto& [key, member] : *alone.object()) {
        EXPECT_EQ(element[key].number(), member.number());
      }
    }
  };
  std::vector<std::string> texts;
  for (int round = 0; round < 3; ++round) {
    for (std::size_t s = 0; s < repeating; ++s) texts.push_back(text(s));
  }
  for (std::size_t s = repeating; s < shapes.size(); ++s) {
    texts.push_back(text(s));
    texts.push_back(text(s % repeating));
  }
  check(texts);
  // A document whose objects seldom repeat a shape stops looking them up, and reads the
  // same.
  std::vector<std::string> seldom;
  for (std::size_t s = repeating; s < repeating + 300; ++s) seldom.push_back(text(s));
  for (int round = 0; round < 3; ++round) {
    for (std::size_t s = 0; s < repeating; ++s) seldom.push_back(text(s));
  }
  check(seldom);

  const JSONValue repeated = JSONValue::parse("[" + texts[6] + "," + texts[6 + repeating] + "]");
  EXPECT_EQ(keysOf((*repeated.array())[1]), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ((*repeated.array())[1]["a"].number(), (6.0 + repeating) * 100 + 4);
  EXPECT_EQ(keysOf(JSONValue::parse(texts[7]))[0], "cafe\u0301");
}

// A document of a text over 16 MB is read compact: its strings and keys are copied as they
// are read (short keys met before share one copy), and its blocks are written over the text
// already read. Each element reads as it does parsed alone (keys in their spelling, escaped,
// empty, equivalent and repeated, long; strings with escapes; every kind of value at depth),
// and so do the members before and after the list, whose keys were read long before the
// object ends; with keys camelCased on the way too. Under AddressSanitizer the text read is
// poisoned until it is reused, so a value still viewing it is reported.
TEST(JSONValue, ADocumentOverSixteenMegabytesReadsAsItsPartsAlone) {
  const std::string longKey(20'000, 'k');
  const auto element = [&](int i) {
    const std::string n = std::to_string(i);
    std::string out = R"({"id":"item-)" + n + R"(","n":)" + n +
                      R"(,"text":"line \"quoted\" \u00e9 \ud83d\udc4d )" + n +
                      R"(","":"empty key","a\u0000":"nul key","caf\u00e9":1,"cafe\u0301":)" + n +
                      R"(,"a_long_key_of_23_bytes_":[true,false,null,-0,2.5e3,""],"snake_key":)" +
                      R"({"inner_key":{"deeper_key":["x)" + n + R"(",{"k":"v"}]}},"esc\"ape\\d":"\/"})";
    if (i % 500 == 0) out.insert(out.size() - 1, ",\"" + longKey + "\":\"" + n + "\"");
    return out;
  };
  std::string json = R"({"first":"read at the start","items":[)";
  std::vector<std::string> texts;
  for (int i = 0; json.size() <= 17 * 1024 * 1024; ++i) {
    texts.push_back(element(i));
    if (i > 0) json += ',';
    json += texts.back();
  }
  json += R"(],"last":"read at the end","a_b":1})";

  for (const bool camelCasing : {false, true}) {
    SCOPED_TRACE(camelCasing ? "keys camelCased" : "keys as they came");
    const auto parse = [camelCasing](std::string_view text) {
      return camelCasing ? JSONValue::parseCamelCasingKeys(text) : JSONValue::parse(text);
    };
    const JSONValue value = parse(json);
    EXPECT_EQ(value["first"].string(), "read at the start");
    EXPECT_EQ(value["last"].string(), "read at the end");
    EXPECT_EQ(value[camelCasing ? "aB" : "a_b"].number(), 1.0);
    const JSONValue::Array* items = value["items"].array();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->size(), texts.size());
    // Every eleventh element from the first, and the last.
    std::vector<std::size_t> checked;
    for (std::size_t i = 0; i < texts.size(); i += 11) checked.push_back(i);
    checked.push_back(texts.size() - 1);
    for (const std::size_t i : checked) {
      const JSONValue alone = parse(texts[i]);
      const JSONValue& item = (*items)[i];
      ASSERT_EQ(item.encoded(), alone.encoded()) << texts[i];
      ASSERT_EQ(keysOf(item), keysOf(alone)) << texts[i];
      ASSERT_EQ(item["caf\u00e9"].number(), static_cast<double>(i));
    }
  }
}

// Rewriting keys while parsing gives what rewriting a parsed value gives, collisions and
// repeated keys included.
TEST(JSONValue, ParseCamelCasingKeysMatchesRewritingAfterwards) {
  const std::vector<std::string> documents = {
      "1",
      R"("a_b")",
      "[]",
      R"({"user_id":1,"userId":2})",
      R"({"userId":2,"user_id":1,"user__id":3})",
      R"({"a_b":1,"a_b":2,"aB":{"c_d":[{"e_f":null}]}})",
      R"({"x_y":1,"x__y":2,"_x_y":3})",
      R"({"caf\u00e9_x":1,"cafe\u0301_x":2,"___":3})",
      R"([{"outer_key":{"inner_key":1}},{"k":2}])",
  };
  for (const auto& document : documents) {
    SCOPED_TRACE(document);
    const JSONValue direct = JSONValue::parseCamelCasingKeys(document);
    const JSONValue after = JSONValue::parse(document).camelCasingKeys();
    EXPECT_EQ(direct.encoded(), after.encoded());
  }
  EXPECT_EQ(JSONValue::parseCamelCasingKeys(R"({"user_id":1,"userId":2})").encoded(),
            R"({"userId":2})");
  EXPECT_FALSE(JSONValue::tryParse(R"({"a_b":1,})").has_value());
  EXPECT_THROW((void)JSONValue::parseCamelCasingKeys(R"({"a_b":01})"), DecodingError);
}

TEST(JSONValue, ReadItemsTakesTheFirstMax) {
  const JSONValue five = JSONValue::parse("[1,2,3,4,5]");
  const JSONValue two = JSONValue::parse("[1,2]");
  const JSONValue object = JSONValue::parse(R"({"a":1})");
  EXPECT_THAT(JSONValue::readItems(five, 3), ElementsAre(1, 2, 3));
  EXPECT_THAT(JSONValue::readItems(two, 3), ElementsAre(1, 2));
  EXPECT_THAT(JSONValue::readItems(object, 3), IsEmpty());
  EXPECT_THAT(JSONValue::readItems(std::nullopt, 3), IsEmpty());
  EXPECT_THAT(JSONValue::readItems(five["x"], 3), IsEmpty());
  // The items are a view into the array.
  EXPECT_EQ(JSONValue::readItems(five, 3).data(), five.array()->data());
}

TEST(JSONValue, ReadItemsReportsABoundBelowOne) {
  ContractRecorder recorder;
  recorder.install();
  const JSONValue five = JSONValue::parse("[1,2,3,4,5]");
  EXPECT_THAT(JSONValue::readItems(five, 0), IsEmpty());
  EXPECT_THAT(JSONValue::readItems(five, -1), IsEmpty());
  recorder.uninstall();
  const auto violations = recorder.violations();
  ASSERT_EQ(violations.size(), 2u);
  EXPECT_EQ(violations[0].kind(), ContractKind::precondition);
  EXPECT_EQ(violations[0].message(), "a bound");
  EXPECT_EQ(violations[0].file(), "VeltoClient/json_value.cpp");
}

TEST(JSONValue, ReadStringsTrimsAndLeavesOutWhatDoesNotFit) {
  const JSONValue items =
      JSONValue::parse(R"([" a ", "", 42, "abcdefghi", "\n e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301 \t", "  ", "ok", true])");
  // Eight characters (each "e" with marks is one) fit; nine letters do not and are not cut.
  EXPECT_THAT(JSONValue::readStrings(items, 10, 8),
              ElementsAre("a", "e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301", "ok"));
  EXPECT_THAT(JSONValue::readStrings(items, 4, 8), ElementsAre("a"));
  EXPECT_THAT(JSONValue::readStrings(items, 10, 9),
              ElementsAre("a", "abcdefghi", "e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301",
                          "ok"));
  EXPECT_THAT(JSONValue::readStrings(std::nullopt, 10, 8), IsEmpty());
}

TEST(JSONValue, ReadStringsChecksTheLengthBoundPerElement) {
  ContractRecorder recorder;
  recorder.install();
  const JSONValue items = JSONValue::parse(R"(["a", 1, "b"])");
  EXPECT_THAT(JSONValue::readStrings(items, 10, 0), IsEmpty());
  const JSONValue none = JSONValue::parse("[]");
  EXPECT_THAT(JSONValue::readStrings(none, 10, 0), IsEmpty());
  recorder.uninstall();
  const auto violations = recorder.violations();
  ASSERT_EQ(violations.size(), 3u);
  for (const auto& v : violations) EXPECT_EQ(v.message(), "a bound");
}

TEST(JSONValue, CamelCasingKeysRewritesEveryDepth) {
  struct Case {
    const char* key;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"user_id", "userId"},       {"created_at_ms", "createdAtMs"},
      {"_leading", "leading"},     {"trailing_", "trailing"},
      {"a__b", "aB"},              {"___", "___"},
      {"", ""},                    {"camelCase", "camelCase"},
      {"First_second", "FirstSecond"}, {"x_2y", "x2y"},
      {"stra\u00dfe_\u00dfe", "stra\u00dfeSSe"}, {"a_\u00e9t\u00e9", "a\u00c9t\u00e9"},
      {"a_e\u0301x", "aE\u0301x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    const JSONValue value = JSONValue::Object{{c.key, 1}};
    const JSONValue rewritten = value.camelCasingKeys();
    EXPECT_EQ(rewritten[c.expected].number(), 1.0);
    EXPECT_EQ(rewritten.object()->size(), 1u);
    const JSONValue::Object::Member entry = JSONValue::camelCasedEntry(c.key, 1);
    EXPECT_EQ(entry.key(), c.expected);
  }

  const JSONValue nested = JSONValue::parse(
      R"({"top_level":[{"inner_key":{"deep_key":"snake_value"}},"plain_text",3],"n":null})");
  const JSONValue expected = JSONValue::parse(
      R"({"topLevel":[{"innerKey":{"deepKey":"snake_value"}},"plain_text",3],"n":null})");
  EXPECT_EQ(nested.camelCasingKeys().encoded(), expected.encoded());
  JSONValue moved = nested;
  EXPECT_EQ(std::move(moved).camelCasingKeys().encoded(), expected.encoded());
  const JSONValue plain = JSONValue("a_b").camelCasingKeys();
  EXPECT_EQ(plain.string(), "a_b");
}

TEST(JSONValue, CamelCasingKeysKeepsOneMemberOnACollision) {
  // The member whose key was already camelCase wins.
  for (const char* text : {R"({"user_id":1,"userId":2})", R"({"userId":2,"user_id":1})",
                           R"({"user__id":1,"userId":2,"user_id":3})"}) {
    SCOPED_TRACE(text);
    const JSONValue rewritten = JSONValue::parse(text).camelCasingKeys();
    EXPECT_EQ(rewritten.encoded(), R"({"userId":2})");
    JSONValue moved = JSONValue::parse(text);
    EXPECT_EQ(std::move(moved).camelCasingKeys().encoded(), R"({"userId":2})");
  }
  const JSONValue source = JSONValue::parse(R"({"a_b":1,"c":2})");
  const auto entries = JSONValue::camelCasedEntries(*source.object());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key(), "aB");
  EXPECT_EQ(entries[1].key(), "c");
}

}  // namespace
}  // namespace velto
