/*
 * Checks how a restriction check is read from JSON: what a complete one yields and which faults
 * refuse it altogether. A bad id, state or words field gives an empty optional, while a bad
 * optional field is just left out.
 */
#include "client/agents/restriction_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

std::optional<RestrictionCheck> checkOf(const std::string& json) {
  return RestrictionCheck::read(JSONValue::parse(json));
}

TEST(RestrictionCheck, ReadsAWholeCheck) {
  // Builds 1, t0 to t9, 2. The numbers are dropped and the first eight strings kept, so the list
  // ends at t7.
  std::string tools = R"([1)";
  for (int i = 0; i < 10; ++i) tools += ",\"t" + std::to_string(i) + "\"";
  tools += ",2]";
  const auto check = checkOf(R"({"id":"k1","state":"passed","words":" Fine. ","computer":"Studio",)"
                             R"("harness":"codex","model":7,"extraTools":)" + tools + "}");
  ASSERT_TRUE(check.has_value());
  EXPECT_EQ(check->state, RestrictionCheck::State::passed);
  EXPECT_EQ(check->words, " Fine. ");
  EXPECT_EQ(check->computer, "Studio");
  EXPECT_EQ(check->model, std::nullopt);
  EXPECT_THAT(check->extraTools, ElementsAre("t0", "t1", "t2", "t3", "t4", "t5", "t6", "t7"));
  // Extra tools of the wrong type become an empty list and don't refuse the check.
  EXPECT_TRUE(checkOf(R"({"id":"k1","state":"checking","words":"W","extraTools":"x"})")->extraTools.empty());
}

TEST(RestrictionCheck, RefusesABrokenCheck) {
  const std::string id64(64, 'i');
  const std::string words1200(1200, 'w');
  // Both texts at their longest, 64 and 1200 characters, still read; the cases below add one
  // character to each in turn and are refused.
  EXPECT_TRUE(checkOf(R"({"id":")" + id64 + R"(","state":"failed","words":")" + words1200 + "\"}"));
  const std::string cases[] = {
       R"({"id":")" + id64 + R"(i","state":"failed","words":"w"})",
        R"({"id":"","state":"failed","words":"w"})",
        R"({"id":"k","state":"Passed","words":"w"})",
        R"({"id":"k","state":"done","words":"w"})",
        R"({"id":"k","state":"passed","words":""})",
        R"({"id":"k","state":"passed","words":")" + words1200 + R"(w"})",
        R"({"id":"k","state":"passed"})", "[]"};
  for (const std::string& json : cases) {
    SCOPED_TRACE(json);
    EXPECT_EQ(checkOf(json), std::nullopt);
  }
}

}  // namespace
}  // namespace velto
