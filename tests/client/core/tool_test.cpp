/*
 * Checks that a Tool keeps whatever text it is built from, and that a malformed name is reported
 * as a contract violation rather than refused. It also checks that equality and hashing go by that
 * text.
 */
#include "client/core/tool.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Tool, ReportsABadNameAndStillMakesTheTool) {
  struct Case {
    std::string name;
    bool valid;
  };
  const Case cases[] = {
      {"velto_directory", true},  {"velto_agent_list", true}, {"velto_a", true},
      {"velto__", true},          {"velto_", false},          {"velto_Agent", false},
      {"velto_v2", false},        {"Velto_list", false},      {"velto-list", false},
      {"xvelto_list", false},     {"velto_list\n", false},    {"velto_list/../x", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder contracts;
    const Tool tool(c.name);
    EXPECT_EQ(tool.rawValue, c.name);
    EXPECT_EQ(Tool::isName(c.name), c.valid);
    if (c.valid) {
      EXPECT_THAT(contracts.violations(), IsEmpty());
    } else {
      // ElementsAre with one matcher asks for exactly one report per bad name. The text is quoted
      // unescaped, so for "velto_list\n" the message ends in a real line feed.
      EXPECT_THAT(contracts.violations(),
                  ElementsAre(IsViolation(ContractKind::precondition,
                                          "a tool's name is velto_<words>, not " + c.name,
                                          "VeltoClient/tool.cpp")));
    }
  }
}

TEST(Tool, LiteralsCompareAndHashByName) {
  const Tool literal = "velto_directory";
  // Two of the three entries hold the same text, one from a literal and one from a std::string.
  // They must hash and compare alike for the set to end at size 2.
  const std::unordered_set<Tool> tools{literal, Tool(std::string("velto_directory")),
                                       "velto_agent_list"};
  EXPECT_EQ(tools.size(), 2u);
  EXPECT_EQ(literal, Tool("velto_directory"));
  EXPECT_NE(literal, Tool("velto_agent_list"));
}

}  // namespace
}  // namespace velto
