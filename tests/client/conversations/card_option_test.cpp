/*
 * Checks how an answer option is read from JSON and what its constructor reports. A table pairs
 * JSON text with the option it should give, or with nothing where no option can be made; each row
 * is parsed, read and compared as a whole. The second test builds an option directly under a
 * fixture that records contract violations, so a broken rule can be inspected as a message.
 */
#include "client/conversations/card_option.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(CardOption, ReadsStringsAndObjects) {
  const std::string fifty(50, 'o');
  struct Case {
    std::string json;
    std::optional<CardOption> expected;
  };
  // A bare string is trimmed, and its id is cut to 40 characters while the label keeps all 50; an
  // id inside an object stays whole at 50. Ids match exactly: "allow" sets the first flag but
  // "Allow" does not. Flags need real booleans, so "destructive":"yes" counts as false.
  const Case cases[] = {
      {R"(" Allow once ")", CardOption{"Allow once", "Allow once", false, false,
                                       std::nullopt, false}},
      {"\"" + fifty + "\"", CardOption{std::string(40, 'o'), fifty, false,
                                       false, std::nullopt, false}},
      {R"("  ")", std::nullopt},
      {R"({"value":"approve"})",
       CardOption{"approve", "approve", true, false, std::nullopt, false}},
      {R"({"id":"allow","value":"x","text":"Yes"})",
       CardOption{"allow", "Yes", true, false, std::nullopt, false}},
      {R"({"id":"go","label":"Go","text":"x","requiresUnlock":true,"more":true})",
       CardOption{"go", "Go", true, false, true, true}},
      {R"({"id":"go","requiresUnlock":false})",
       CardOption{"go", "go", false, false, false, false}},
      {R"({"id":"deny","requiresUnlock":"true"})",
       CardOption{"deny", "deny", false, true, std::nullopt, false}},
      {R"({"id":"x","destructive":"yes"})",
       CardOption{"x", "x", false, false, std::nullopt, false}},
      {R"({"id":"x","destructive":true,"more":"yes"})",
       CardOption{"x", "x", false, true, std::nullopt, false}},
      {R"({"id":"decline"})",
       CardOption{"decline", "decline", false, true, std::nullopt, false}},
      {R"({"id":"Allow"})",
       CardOption{"Allow", "Allow", false, false, std::nullopt, false}},
      {R"({"id":7})", CardOption{"7", "7", false, false, std::nullopt, false}},
      {"{\"id\":\"" + fifty + "\"}",
       CardOption{fifty, fifty, false, false, std::nullopt, false}},
      {R"({"label":"No id"})", std::nullopt},
      {"true", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(CardOption::read(JSONValue::parse(c.json)), c.expected);
  }
}

class CardOptionContracts : public ContractRecorderTest {};

TEST_F(CardOptionContracts, EmptyIdIsReportedAndKept) {
  // Breaking the rule is reported once and does not stop construction, so the empty id is still
  // there afterwards.
  const CardOption option("", "Label", true, false, std::nullopt, false);
  EXPECT_EQ(option.id, "");
  ASSERT_EQ(contracts.violations().size(), 1u);
  EXPECT_EQ(contracts.violations()[0].message(),
            "an option has an id and words");
}

} // namespace
} // namespace velto
