/*
 * Checks how an access line is read from JSON, made directly, stored and read from a list. Reading
 * turns bad input into a missing line or a default without breaking a contract, whereas make
 * reports each broken rule to the recorder and still returns a line. The recorder is therefore
 * created before the calls it observes: it must be empty after reading, and hold the violations in
 * exact order after make.
 */
#include "client/conversations/thread_access.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using testing::at;

TEST(ThreadAccess, ReadsALine) {
  ScopedContractRecorder contracts;
  // Exactly the longest accepted text: 300 characters are read, and the rows that append one more
  // letter, w or x, make 301 and are refused. The JSON is joined around it at run time, so the
  // case holds a std::string rather than a pointer to a literal.
  const std::string words300(300, 'w');
  struct Case {
    const char* name;
    std::string json;
    std::optional<ThreadAccess> expected;
  };
  // State is measured untrimmed: a space plus 19 letters makes 20 and is kept with its space,
  // while 21 characters, an empty string or a number become "waiting". A notified time needs
  // notified words, so it goes when they are absent or too long. The first time key present
  // decides even when null, so a null notifiedAt hides a good notified_at. Offsets are normalised:
  // 10:20:30.123+02:00 is 08:20:30.123Z.
  const Case cases[] = {
      {"full line",
       R"({"words":" Shared with Ana ","state":"granted","notifiedWords":"Ana was told","notifiedAt":"2024-05-01T10:20:30Z"})",
       ThreadAccess{"granted", "Shared with Ana", "Ana was told", at("2024-05-01T10:20:30Z")}},
      {"snake_case notified keys",
       R"({"words":"w","notified_words":"told","notified_at":"2024-05-01T10:20:30.123+02:00"})",
       ThreadAccess{"waiting", "w", "told", at("2024-05-01T08:20:30.123Z")}},
      {"words of 300 characters", R"({"words":")" + words300 + R"("})",
       ThreadAccess{"waiting", words300, std::nullopt, std::nullopt}},
      {"words of 301 characters", R"({"words":")" + words300 + R"(w"})", std::nullopt},
      {"words as a number", R"({"words":42,"state":5})",
       ThreadAccess{"waiting", "42", std::nullopt, std::nullopt}},
      {"empty state", R"({"words":"w","state":""})",
       ThreadAccess{"waiting", "w", std::nullopt, std::nullopt}},
      {"state of 21 characters", R"({"words":"w","state":")" + std::string(21, 's') + R"("})",
       ThreadAccess{"waiting", "w", std::nullopt, std::nullopt}},
      {"state of 20 characters kept untrimmed", R"({"words":"w","state":" )" + std::string(19, 's') + R"("})",
       ThreadAccess{" " + std::string(19, 's'), "w", std::nullopt, std::nullopt}},
      {"notified words of 301 characters drop the time",
       R"({"words":"w","notifiedWords":")" + words300 + R"(x","notifiedAt":"2024-05-01T10:20:30Z"})",
       ThreadAccess{"waiting", "w", std::nullopt, std::nullopt}},
      {"a time without words", R"({"words":"w","notifiedAt":"2024-05-01T10:20:30Z"})",
       ThreadAccess{"waiting", "w", std::nullopt, std::nullopt}},
      {"a number time", R"({"words":"w","notifiedWords":"told","notifiedAt":1714558830})",
       ThreadAccess{"waiting", "w", "told", std::nullopt}},
      {"first present time key decides",
       R"({"words":"w","notifiedWords":"told","notifiedAt":null,"notified_at":"2024-05-01T10:20:30Z"})",
       ThreadAccess{"waiting", "w", "told", std::nullopt}},
      {"no words", R"({"state":"granted"})", std::nullopt},
      {"not an object", "[]", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue value = JSONValue::parse(c.json);
    EXPECT_EQ(ThreadAccess::read(value), c.expected);
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ThreadAccess, MakeReportsEachBrokenRule) {
  constexpr const char* kFile = "VeltoClient/thread_access.cpp";
  ScopedContractRecorder contracts;
  // A time without notified words survives here, unlike in read, and costs one violation.
  const auto line = ThreadAccess::make("waiting", "w", std::nullopt, at("2024-05-01T10:20:30Z"));
  EXPECT_EQ(line.notifiedAt, at("2024-05-01T10:20:30Z"));
  (void)ThreadAccess::make("waiting", "", std::string(301, 'n'), std::nullopt);
  // The order is part of the check: the first make gives the time violation, then the second gives
  // two, its empty words before its 301-character notified words.
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(
                  IsViolation(ContractKind::precondition,
                              "a notified time belongs to notified words", kFile),
                  IsViolation(ContractKind::precondition,
                              "an access line says something a line can hold", kFile),
                  IsViolation(ContractKind::precondition, "notified words a line can hold",
                              kFile)));
}

TEST(ThreadAccess, StoredFormRoundTrips) {
  testing::expectRoundTrip(ThreadAccess{"granted", "w", "told", at("2024-05-01T10:20:30.123Z")});
  const ThreadAccess plain{"waiting", "w", std::nullopt, std::nullopt};
  testing::expectRoundTrip(plain);
  // Missing optionals are left out when encoding, yet an explicit null is accepted when decoding
  // and means the same.
  EXPECT_EQ(StoredForm::encodeJSON(plain), R"({"state":"waiting","words":"w"})");
  EXPECT_EQ(StoredForm::decodeJSON<ThreadAccess>(
                R"({"state":"s","words":"w","notifiedWords":null,"notifiedAt":null})"),
            (ThreadAccess{"s", "w", std::nullopt, std::nullopt}));
}

TEST(ThreadAccess, ReadListLooksAtTheFirstFiveElements) {
  ScopedContractRecorder contracts;
  const JSONValue seven = JSONValue::parse(R"([{"words":"1"},{"words":"2"},{"words":"3"},)"
                                           R"({"words":"4"},{"words":"5"},{"words":"6"},)"
                                           R"({"words":"7"}])");
  EXPECT_EQ(ThreadAccess::readList(seven).size(), 5u);
  const JSONValue gap = JSONValue::parse(
      R"([{"words":"1"},{},{"words":"3"},{"words":"4"},{"words":"5"},{"words":"6"}])");
  const auto lines = ThreadAccess::readList(gap);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back().words, "5");
  EXPECT_TRUE(ThreadAccess::readList(JSONValue::parse(R"({"words":"1"})")).empty());
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace velto
