/*
 * Checks how one action is read from JSON and how it later becomes the input of a tool call.
 * Reading trims and bounds the text, settles on either a page to open or a tool to call, and drops
 * the hold and the choice when there is no tool. input() then starts from the tool's own input and
 * writes the pick, the time zone and the hold over it. Unusable JSON leads to nullopt or a
 * fallback without a contract violation, while a wrong call from code records one and still
 * returns a result.
 */
#include "client/waiting/waiting_read_action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "client/core/localized_date.h"
#include "client/waiting/waiting_read.h"
#include "tests/client/waiting/waiting_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::jsonArray;
using Style = WaitingReadAction::Style;
using Option = WaitingReadChoice::Option;

// Nullopt means the action as a whole cannot be used. A bad optional member does not lead here; it
// falls back to a default on the action that is returned.
std::optional<WaitingReadAction> actionOf(const std::string& json) {
  return WaitingReadAction::read(JSONValue::parse(json));
}

// A bare member without braces or commas, so that the tests can splice it into an object before or
// after other members. Each use supplies its own commas.
constexpr const char* kTool = R"("tool":{"name":"velto_card_answer","input":{"cardId":"c1"}})";

TEST(WaitingReadAction, ReadsAToolAction) {
  ScopedContractRecorder contracts;
  // The padded strings show that id, label, field and option texts are trimmed. The options also
  // show two rules: one without a label uses its value as the label, and a value that appears
  // twice is kept, so " a ", "b" and "a" give three options.
  const auto action = actionOf(std::string(R"({"id":" yes ","label":" Yes ","style":"primary",)") +
                               kTool + R"(,"holdable":true,"more":true,)"
                               R"("choose":{"field":" option ","label":" Pick one ","options":[)"
                               R"({"value":" a ","label":" A "},{"value":"b"},{"value":"a"}]}})");
  ASSERT_TRUE(action.has_value());
  EXPECT_EQ(action->id, "yes");
  EXPECT_EQ(action->label, "Yes");
  EXPECT_EQ(action->style, Style::primary);
  EXPECT_EQ(action->open, std::nullopt);
  ASSERT_TRUE(action->tool.has_value());
  EXPECT_EQ(action->tool->name, Tool("velto_card_answer"));
  // The input is carried over as sent; the pick, zone and hold are added only when input() is
  // called.
  EXPECT_EQ(JSONValue(action->tool->input), JSONValue::parse(R"({"cardId":"c1"})"));
  EXPECT_TRUE(action->holdable);
  EXPECT_TRUE(action->more);
  ASSERT_TRUE(action->choice.has_value());
  EXPECT_EQ(action->choice->field, "option");
  EXPECT_EQ(action->choice->label, "Pick one");
  EXPECT_THAT(action->choice->options,
              ElementsAre(Option{"a", "A"}, Option{"b", "b"}, Option{"a", "a"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadAction, OpensAPageOrCallsAToolNeverBoth) {
  ScopedContractRecorder contracts;
  // open counts only as a path on the site. A full address is ignored, which leaves nothing to do
  // when it stands alone but lets a tool beside it through; a usable path wins over a tool. A tool
  // name needs velto_ and then 1 to 80 more characters, with no capitals, digits or surrounding
  // spaces, since the name is not trimmed. Its input must be an object, and the action needs a
  // label that is not too long.
  const struct {
    const char* name;
    std::string json;
    bool read;
    std::optional<std::string> open;
    bool tool;
  } cases[] = {
      {"a page and a tool open the page",
       std::string(R"({"label":"See","open":"/cards/c1","holdable":true,"choose":)"
                   R"({"field":"f","options":[{"value":"v"}]},)") + kTool + "}",
       true, "/cards/c1", false},
      {"a full address and no tool", R"({"label":"See","open":"https://velto.example/x"})",
       false, std::nullopt, false},
      {"a full address and a tool", std::string(R"({"label":"Go","open":"https://x.example",)") +
                                        kTool + "}",
       true, std::nullopt, true},
      {"neither", R"({"label":"Nothing"})", false, std::nullopt, false},
      {"a capital in the tool name",
       R"({"label":"L","tool":{"name":"velto_Card_answer","input":{}}})", false, std::nullopt,
       false},
      {"a tool without input", R"({"label":"L","tool":{"name":"velto_card_answer"}})", false,
       std::nullopt, false},
      {"an input that is an array",
       R"({"label":"L","tool":{"name":"velto_card_answer","input":[]}})", false, std::nullopt,
       false},
      {"a name with a surrounding space",
       R"({"label":"L","tool":{"name":" velto_card_answer","input":{}}})", false, std::nullopt,
       false},
      {"80 words after the prefix",
       R"({"label":"L","tool":{"name":"velto_)" + std::string(80, 'a') + R"(","input":{}}})",
       true, std::nullopt, true},
      {"81 words after the prefix",
       R"({"label":"L","tool":{"name":"velto_)" + std::string(81, 'a') + R"(","input":{}}})",
       false, std::nullopt, false},
      {"a digit in the name", R"({"label":"L","tool":{"name":"velto_card2","input":{}}})",
       false, std::nullopt, false},
      {"the prefix alone", R"({"label":"L","tool":{"name":"velto_","input":{}}})", false,
       std::nullopt, false},
      {"no label", std::string("{") + kTool + "}", false, std::nullopt, false},
      {"a label of 201",
       R"({"label":")" + std::string(201, 'l') + R"(",)" + std::string(kTool) + "}", false,
       std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto action = actionOf(c.json);
    ASSERT_EQ(action.has_value(), c.read);
    // The refused cases end here, because there is no action to look into.
    if (!action) continue;
    EXPECT_EQ(action->open, c.open);
    EXPECT_EQ(action->tool.has_value(), c.tool);
    // The first case sends holdable and a usable choice beside a page. Both must be gone from the
    // result, as a page has no input to write them into.
    if (!c.tool) {
      EXPECT_FALSE(action->holdable);
      EXPECT_EQ(action->choice, std::nullopt);
    }
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadAction, FallsBackForIDStyleHoldAndMore) {
  // A missing or blank id falls back to the label, here "Allow". Styles match by exact case, and
  // an unknown one such as "Primary" becomes plain. holdable and hold are two spellings of one
  // flag: a true in either is enough, even when the other says false. Only the boolean counts, so
  // the string "true" reads as false.
  const struct {
    const char* name;
    std::string members;
    std::string id;
    Style style;
    bool holdable;
    bool more;
  } cases[] = {
      {"no id", "", "Allow", Style::plain, false, false},
      {"a blank id", R"(,"id":"  ")", "Allow", Style::plain, false, false},
      {"Primary", R"(,"style":"Primary")", "Allow", Style::plain, false, false},
      {"quiet", R"(,"style":"quiet")", "Allow", Style::quiet, false, false},
      {"plain", R"(,"style":"plain")", "Allow", Style::plain, false, false},
      {"hold when holdable is false", R"(,"holdable":false,"hold":true)", "Allow", Style::plain,
       true, false},
      {"holdable wins", R"(,"holdable":true,"hold":false)", "Allow", Style::plain, true, false},
      {"hold as a string", R"(,"hold":"true")", "Allow", Style::plain, false, false},
      {"more", R"(,"more":true)", "Allow", Style::plain, false, true},
      {"more as a string", R"(,"more":"true")", "Allow", Style::plain, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The varying members come last and bring their own leading comma, so an empty string still
    // leaves valid JSON.
    const auto action = actionOf(std::string(R"({"label":"Allow",)") + kTool + c.members + "}");
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(action->id, c.id);
    EXPECT_EQ(action->style, c.style);
    EXPECT_EQ(action->holdable, c.holdable);
    EXPECT_EQ(action->more, c.more);
  }
  // WaitingRead::action has to agree with reading the action directly, so that both ways in follow
  // the same rules.
  EXPECT_EQ(WaitingRead::action(JSONValue::parse(std::string(R"({"label":"Allow",)") + kTool +
                                                 "}")),
            actionOf(std::string(R"({"label":"Allow",)") + kTool + "}"));
}

TEST(WaitingReadChoice, NeedsAFieldAndOneUsableOption) {
  ScopedContractRecorder contracts;
  // Wraps the choice in an action with a tool, because an action without one would drop the choice
  // whatever it holds.
  const auto choiceOf = [](const std::string& choose) {
    const auto action =
        actionOf(std::string(R"({"label":"Pick",)") + kTool + R"(,"choose":)" + choose + "}");
    // An ASSERT cannot be used in a lambda that returns a value, as it returns nothing on failure.
    // The check is therefore an EXPECT, and the next line guards against an empty action itself.
    EXPECT_TRUE(action.has_value());
    return action ? action->choice : std::nullopt;
  };
  // None of the three entries is usable: one has no value, one is blank after trimming and one is
  // not an object. Without an option left there is no choice, yet the action itself still reads.
  EXPECT_EQ(choiceOf(R"({"field":"f","options":[{"label":"A"},{"value":" "},"a"]})"),
            std::nullopt);
  EXPECT_EQ(choiceOf(R"({"options":[{"value":"a"}]})"), std::nullopt);
  EXPECT_EQ(choiceOf(R"({"field":"f","options":{"value":"a"}})"), std::nullopt);
  // A field name of 81 characters is refused, not cut, since a shortened name would write the pick
  // to another member.
  EXPECT_EQ(choiceOf(R"({"field":")" + std::string(81, 'f') + R"(","options":[{"value":"a"}]})"),
            std::nullopt);
  const auto unlabelled = choiceOf(R"({"field":"f","options":[{"value":"a"}]})");
  ASSERT_TRUE(unlabelled.has_value());
  EXPECT_EQ(unlabelled->label, "Choose");

  // 51 options: the first 50 are read.
  const auto many = choiceOf(R"({"field":"f","options":)" +
                             jsonArray(51, [](int i) {
                               return R"({"value":"v)" + std::to_string(i) + R"("})";
                             }) +
                             "}");
  ASSERT_TRUE(many.has_value());
  ASSERT_EQ(many->options.size(), 50u);
  // Values start at v0, so the fiftieth is v49.
  EXPECT_EQ(many->options.back().value, "v49");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)WaitingReadChoice("", "Choose", {});
  // The constructor is stricter than the reader: an empty field and an empty list of options
  // record a violation, one for both together. The reader returned nullopt for such JSON above
  // without recording anything, which is why the recorder is checked for being empty before this
  // call.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a named field with options to pick from",
                                      "VeltoClient/waiting_read_action.cpp")));
}

TEST(WaitingReadChoice, HashesOptionsByValueAndLabel) {
  // The repeated {"a", "A"} collapses into one entry, while {"a", "a"} stays apart because its
  // label differs: three given, two kept.
  const std::unordered_set<Option> options{{"a", "A"}, {"a", "A"}, {"a", "a"}};
  EXPECT_EQ(options.size(), 2u);
  // Equal options must hash alike, or an unordered_set could hold the same option twice.
  EXPECT_EQ(std::hash<Option>{}({"a", "A"}), std::hash<Option>{}({"a", "A"}));
}

TEST(WaitingReadAction, InputAddsThePickTheZoneOfAGrantAndTheHold) {
  ScopedContractRecorder contracts;
  // Read once up front, because the expected texts below are built from the same zone that input()
  // looks up on the device.
  const std::string zone = LocalizedDate::currentTimeZone();
  const std::string choice =
      R"("choose":{"field":"option","options":[{"value":"yes","label":"Yes"},{"value":"no"}]})";
  // What input() writes takes the place of a member already sent: option "x" becomes "no",
  // timeZone "X/Y" becomes the device's zone, and hold 1 becomes true. Without a pick the field is
  // simply not added, and without holdable the sent hold of 1 stays.
  const struct {
    const char* name;
    std::string action;
    std::optional<std::string> chosen;
    std::string input;
  } cases[] = {
      {"a pick replaces the field",
       R"({"label":"L","tool":{"name":"velto_card_answer","input":{"cardId":"c","option":"x"}},)" +
           choice + "}",
       "no", R"({"cardId":"c","option":"no"})"},
      {"no pick leaves the field out",
       R"({"label":"L","tool":{"name":"velto_card_answer","input":{"cardId":"c"}},)" + choice +
           "}",
       std::nullopt, R"({"cardId":"c"})"},
      {"a grant gains the device's zone, replacing one sent",
       R"({"label":"L","tool":{"name":"velto_grant","input":{"grant":null,"timeZone":"X/Y"}}})",
       std::nullopt, R"({"grant":null,"timeZone":")" + zone + R"("})"},
      {"a pick into the grant field",
       R"({"label":"L","tool":{"name":"velto_grant","input":{}},"choose":{"field":"grant",)"
       R"("options":[{"value":"week"}]}})",
       "week", R"({"grant":"week","timeZone":")" + zone + R"("})"},
      {"a holdable action holds",
       R"({"label":"L","holdable":true,"tool":{"name":"velto_card_answer","input":{"hold":1}}})",
       std::nullopt, R"({"hold":true})"},
      {"an action that is not holdable keeps its own hold",
       R"({"label":"L","tool":{"name":"velto_card_answer","input":{"hold":1}}})", std::nullopt,
       R"({"hold":1})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto action = actionOf(c.action);
    ASSERT_TRUE(action.has_value());
    // Compared as encoded text, so the order of the members counts as well as their values.
    EXPECT_EQ(JSONValue(action->input(c.chosen)).encoded(), c.input);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(WaitingReadAction, InputReportsAPickNotOfferedAndAnActionWithoutATool) {
  ScopedContractRecorder contracts;
  const auto picked = actionOf(
      R"({"label":"L","tool":{"name":"velto_card_answer","input":{}},)"
      R"("choose":{"field":"option","options":[{"value":"yes","label":"Yes"}]}})");
  // A label is not a value; the pick is still written.
  EXPECT_EQ(JSONValue(picked->input("Yes")).encoded(), R"({"option":"Yes"})");
  // This action opens a page, so it has neither a tool nor options.
  const auto page = actionOf(R"({"label":"L","open":"/chat"})");
  EXPECT_EQ(JSONValue(page->input("yes")).encoded(), "{}");
  // The first violation comes from picking "Yes" where only "yes" is offered. The other two both
  // come from the page: it has no tool to give an input, and with no options a pick cannot be one
  // of them. Their order follows the order of the checks inside input().
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(IsViolation(ContractKind::precondition, "a pick is one of the options",
                              "waiting_read_action.cpp"),
                  IsViolation(ContractKind::precondition, "only a tool has an input",
                              "waiting_read_action.cpp"),
                  IsViolation(ContractKind::precondition, "a pick is one of the options",
                              "waiting_read_action.cpp")));
}

}  // namespace
}  // namespace velto
