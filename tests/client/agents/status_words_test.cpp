/*
 * Checks that reading a status from JSON gives words and a tone whatever the input, and that a
 * status built directly with empty words is reported as a broken contract.
 */
#include "client/agents/status_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Tone = StatusWords::Tone;

TEST(StatusWords, ReadsWordsAndToneWithTheirDefaults) {
  ScopedContractRecorder contracts;
  // Words and tone fall back separately: 81 characters turn into "Unknown" but keep the ok tone,
  // and a tone in capitals turns quiet but keeps its words. Words are trimmed, a tone is not, and
  // 80 characters still pass.
  const struct {
    const char* name;
    std::string json;
    StatusWords expected;
  } cases[] = {
      {"ok", R"({"words":"Online","tone":"ok"})", {"Online", Tone::ok}},
      {"trimmed words", R"({"words":"  Away \n","tone":"warn"})", {"Away", Tone::warn}},
      {"only a warn tone", R"({"tone":"warn"})", {"Unknown", Tone::warn}},
      {"tone in capitals", R"({"words":"On","tone":"OK"})", {"On", Tone::quiet}},
      {"tone with spaces", R"({"words":"On","tone":" ok"})", {"On", Tone::quiet}},
      {"tone not a string", R"({"words":"On","tone":1})", {"On", Tone::quiet}},
      {"81 characters", R"({"words":")" + std::string(81, 'w') + R"(","tone":"ok"})",
       {"Unknown", Tone::ok}},
      {"80 characters", R"({"words":")" + std::string(80, 'w') + R"("})",
       {std::string(80, 'w'), Tone::quiet}},
      {"blank words", R"({"words":"   "})", {"Unknown", Tone::quiet}},
      {"not an object", R"(["ok"])", {"Unknown", Tone::quiet}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StatusWords::read(JSONValue::parse(c.json)), c.expected);
  }
  // An absent value gives the same defaults as JSON of the wrong type.
  EXPECT_EQ(StatusWords::read(JSONValueRef()), (StatusWords{"Unknown", Tone::quiet}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(StatusWords, ReportsEmptyWordsAndKeepsThem) {
  ScopedContractRecorder contracts;
  // The constructor reports empty words but stores them as given; the change to "Unknown" belongs
  // to read.
  const StatusWords empty("", Tone::ok);
  EXPECT_EQ(empty.words, "");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a status is said in words",
                                      "VeltoClient/status_words.cpp")));
}

}  // namespace
}  // namespace velto
