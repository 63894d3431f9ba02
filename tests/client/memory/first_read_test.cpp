/*
 * Checks how a FirstRead is decoded, where some parts are strict and others lenient. A wrong type
 * in the read or arriving lists throws, while a missing source or a channel mostly loses just the
 * member that doesn't fit. KeyAdd has its own reader, which returns nothing when a bound is
 * broken, and the missing sources take their key adds in the same form. One test also goes the
 * other way and encodes a KeyAdd.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/first_read.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

FirstRead readFirst(const std::string& json) { return StoredForm::decodeJSON<FirstRead>(json); }

// A JSON array of `n` strings, each `text`.
std::string strings(std::size_t n, const std::string& text) {
  // `text` goes in without escaping, so it must not hold quotes or backslashes. A count of 0 gives
  // "[]".
  std::string out = "[";
  for (std::size_t i = 0; i < n; ++i) out += (i ? ",\"" : "\"") + text + "\"";
  return out + "]";
}

// Calls the reader directly, so a refusal shows as an empty optional and not as an exception.
std::optional<FirstRead::KeyAdd> keyAdd(const std::string& json) {
  return FirstRead::KeyAdd::read(JSONValue::parse(json));
}

// A list that is null reads like one that is absent.
TEST(FirstRead, ReadsItsListsStrictlyAndAbsentOnesEmpty) {
  EXPECT_EQ(readFirst("{}"), FirstRead{});
  EXPECT_EQ(readFirst(R"({"read":null,"arriving":null,"missing":null,"evidence":null})"),
            FirstRead{});
  const FirstRead read = readFirst(
      R"({"read":[{"source":"mail","originals":4,"firstAt":"x","lastAt":"y"}],
          "arriving":[{"source":"drive","kind":"files","status":"slow"}],
          "evidence":{"channels":[],"impediments":[{"key":"k","channel":"c"}]}})");
  EXPECT_THAT(read.read, ElementsAre(FirstRead::Read{"mail", 4, "x", "y"}));
  EXPECT_THAT(read.arriving, ElementsAre(FirstRead::Arriving{"drive", "files", "slow"}));
  // The optional has to hold a value before the two lines below dereference it.
  ASSERT_TRUE(read.evidence.has_value());
  EXPECT_THAT(*read.evidence->channels, IsEmpty());
  EXPECT_THAT(*read.evidence->impediments, ElementsAre(FirstRead::Impediment{"k", "c"}));
  // An empty evidence object is still evidence, with both of its lists unset. That differs from
  // "channels":[] above, which gives a list that is present and empty.
  EXPECT_EQ(readFirst(R"({"evidence":{}})").evidence, FirstRead::Evidence{});

  // Even in the lenient parts some things are required: each missing source must be an object, a
  // channel needs its name as a string, and an impediment needs its key.
  const char* unreadable[] = {
      R"([])",
      R"({"read":{}})",
      R"({"read":[{"originals":2.5}]})",
      R"({"arriving":[{"kind":1}]})",
      R"({"missing":[3]})",
      R"({"missing":[null]})",
      R"({"evidence":[]})",
      R"({"evidence":{"channels":{}}})",
      R"({"evidence":{"channels":[{"reachable":true}]}})",
      R"({"evidence":{"channels":[{"channel":3}]}})",
      R"({"evidence":{"impediments":[{"channel":"c"}]}})",
      R"({"evidence":{"impediments":[{"key":"k","channel":2}]}})",
  };
  for (const char* json : unreadable) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)readFirst(json), DecodingError);
  }
}

// `reported` is kept just beside a usable key add and up to 200 characters. The first three
// entries lose it for want of a key add, the third because an empty service makes its key add
// unusable. The fifth, with 201 characters, and the last, with a number, lose the report but keep
// the key add.
TEST(FirstRead, ReadsAMissingSourceLeniently) {
  const FirstRead read = readFirst(
      R"({"missing":[{"key":"k","name":3,"reported":"r"},
                     {"keyAdd":null,"reported":"r"},
                     {"key":"k","keyAdd":{"service":""},"reported":"r"},
                     {"name":"Drive","keyAdd":{"service":"google"},"reported":")" +
      std::string(200, 'r') + R"("},
                     {"keyAdd":{"service":"google"},"reported":")" + std::string(201, 'r') + R"("},
                     {"keyAdd":{"service":"google"},"reported":7}]})");
  ASSERT_EQ(read.missing.size(), 6u);
  EXPECT_EQ(read.missing[0], (FirstRead::Missing{"k", std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(read.missing[1], FirstRead::Missing{});
  EXPECT_EQ(read.missing[2], (FirstRead::Missing{"k", std::nullopt, std::nullopt, std::nullopt}));
  const FirstRead::KeyAdd google{"google", std::nullopt, std::nullopt};
  EXPECT_EQ(read.missing[3], (FirstRead::Missing{std::nullopt, "Drive", std::string(200, 'r'), google}));
  EXPECT_EQ(read.missing[4], (FirstRead::Missing{std::nullopt, std::nullopt, std::nullopt, google}));
  EXPECT_EQ(read.missing[5], (FirstRead::Missing{std::nullopt, std::nullopt, std::nullopt, google}));
}

// A wrong type and a broken bound are handled differently. A keyId of 3 is dropped and the rest
// kept, but a keyId of "" is a string out of bounds and voids the whole key add. Likewise a number
// among the extras is skipped, while an empty extra, one of 41 characters or a list of 33 voids
// everything.
TEST(FirstReadKeyAdd, ReadsWithinItsBoundsOrNotAtAll) {
  const std::string s40(40, 's');
  const std::string s41(41, 's');
  const struct {
    const char* name;
    std::string json;
    std::optional<FirstRead::KeyAdd> add;
  } cases[] = {
      {"not an object", R"("google")", std::nullopt},
      {"no service", R"({"keyId":"k"})", std::nullopt},
      {"a service of 40", R"({"service":")" + s40 + R"("})", FirstRead::KeyAdd{s40, {}, {}}},
      {"a service of 41", R"({"service":")" + s41 + R"("})", std::nullopt},
      {"a key id that is a number", R"({"service":"g","keyId":3})", FirstRead::KeyAdd{"g", {}, {}}},
      {"an empty key id", R"({"service":"g","keyId":""})", std::nullopt},
      {"a key id kept untrimmed", R"({"service":"g","keyId":" k "})",
       FirstRead::KeyAdd{"g", " k ", {}}},
      {"extras of strings and numbers", R"({"service":"g","extras":["a",1,"b",null]})",
       FirstRead::KeyAdd{"g", {}, std::vector<std::string>{"a", "b"}}},
      {"empty extras", R"({"service":"g","extras":[]})",
       FirstRead::KeyAdd{"g", {}, std::vector<std::string>{}}},
      {"extras that are no array", R"({"service":"g","extras":"a"})", FirstRead::KeyAdd{"g", {}, {}}},
      {"32 extras", R"({"service":"g","extras":)" + strings(32, "e") + "}",
       FirstRead::KeyAdd{"g", {}, std::vector<std::string>(32, "e")}},
      {"33 extras", R"({"service":"g","extras":)" + strings(33, "e") + "}", std::nullopt},
      {"an extra of 41", R"({"service":"g","extras":["a",")" + s41 + R"("]})", std::nullopt},
      {"an empty extra", R"({"service":"g","extras":[""]})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(keyAdd(c.json), c.add);
  }
}

// Members come out in alphabetical order, but the extras keep their own order, so "b" stays before
// "a". An empty list of extras is written as [], while an unset one is left out.
TEST(FirstReadKeyAdd, EncodesOnlyWhatItHolds) {
  EXPECT_EQ(StoredForm::encodeJSON(FirstRead::KeyAdd{"google", {}, {}}), R"({"service":"google"})");
  EXPECT_EQ(StoredForm::encodeJSON(
                FirstRead::KeyAdd{"google", "k1", std::vector<std::string>{"b", "a"}}),
            R"({"extras":["b","a"],"keyId":"k1","service":"google"})");
  EXPECT_EQ(StoredForm::encodeJSON(FirstRead::KeyAdd{"g", {}, std::vector<std::string>{}}),
            R"({"extras":[],"service":"g"})");
}

// Each member that doesn't fit is dropped by itself: the string "true" is no boolean and 12.5 no
// whole count. A list of scopes keeps its strings and skips the object and the number.
TEST(FirstReadChannel, TakesEachMemberOnlyOfItsKind) {
  const FirstRead read = readFirst(R"({"evidence":{"channels":[
      {"channel":"mail","reachable":"true","recordsRead":12.5,"firstLandedAt":3,
       "reportedError":" \n ","declinedScopes":"read"},
      {"channel":"drive","reachable":false,"recordsRead":-4,"firstLandedAt":"a","lastActivityAt":"b",
       "reportedError":" no ","declinedScopes":["x",{},"y",2]}]}})");
  const auto& channels = *read.evidence->channels;
  ASSERT_EQ(channels.size(), 2u);
  // The sixth value says just whether an error was reported, not its text: " \n " is blank and
  // gives false, " no " gives true.
  EXPECT_EQ(channels[0], (FirstRead::Channel{"mail", {}, {}, {}, {}, false, {}}));
  EXPECT_EQ(channels[1], (FirstRead::Channel{"drive", false, -4, "a", "b", true,
                                             std::vector<std::string>{"x", "y"}}));
}

}  // namespace
}  // namespace velto
