// The readers of the parts of a work projection: private result, shared reply, questions,
// update detail, request details and the other computer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/private_work_result.h"
#include "client/conversations/shared_work_reply.h"
#include "client/conversations/work_elsewhere.h"
#include "client/conversations/work_questions.h"
#include "client/conversations/work_request_detail.h"
#include "client/conversations/work_update_detail.h"
#include "client/core/json_value.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::at;

// kUpper and kLower are one UUID in two cases. Tests feed in the upper-case form and expect the
// lower-case one back, so a reader that kept the case as sent would fail. kOther differs from
// kLower in the last digit alone.
constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kOther = "3f2504e0-4f89-41d3-9a0c-0305e82c3302";
constexpr const char* kSpace = "01HZX3Q9ABCDEFGHJKMNPQRSTV";

// A JSON text with every "$U" replaced by the upper-case UUID and "$O" by the other.
std::string filled(std::string json) {
  // "$S" is a third mark and becomes the space id. The marks keep the JSON literals short and
  // still let them hold full ids.
  for (const auto& [mark, with] : {std::pair{"$U", kUpper}, std::pair{"$O", kOther},
                                   std::pair{"$S", kSpace}}) {
    // Each search starts again from the front. The loop ends because none of the inserted values
    // contains a dollar sign; a value that held its own mark would make it run forever.
    for (auto at = json.find(mark); at != std::string::npos; at = json.find(mark)) {
      json.replace(at, 2, with);
    }
  }
  return json;
}

// Both fields must be strings. A text that is empty or over its bound refuses the whole result;
// nothing is cut to fit.
TEST(PrivateWorkResult, TakesStringsAsSentWithinTheirBounds) {
  const PrivateWorkResult spaced{" done \n", " ask first "};
  // Exactly 60,000 and 300 characters, the largest sizes accepted. The table also tries 60,001 and
  // 301, so a bound moved by one in either direction shows up.
  const PrivateWorkResult longest{std::string(60'000, 'r'), std::string(300, 's')};
  const struct {
    const char* name;
    std::string json;
    std::optional<PrivateWorkResult> expected;
  } cases[] = {
      {"texts not trimmed", R"({"text":" done \n","sharing":" ask first "})", spaced},
      {"at both bounds", R"({"text":")" + std::string(60'000, 'r') + R"(","sharing":")" +
                             std::string(300, 's') + "\"}",
       longest},
      {"a text past 60,000 scalars",
       R"({"text":")" + std::string(60'001, 'r') + R"(","sharing":"s"})", std::nullopt},
      {"sharing past 300 characters",
       R"({"text":"r","sharing":")" + std::string(301, 's') + "\"}", std::nullopt},
      {"an empty text", R"({"text":"","sharing":"s"})", std::nullopt},
      {"a number", R"({"text":12,"sharing":"s"})", std::nullopt},
      {"no sharing", R"({"text":"r"})", std::nullopt},
      {"not an object", R"(["r","s"])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares optionals, so one line covers both outcomes: a value must match in every field, and
    // a refusal must equal std::nullopt.
    EXPECT_EQ(PrivateWorkResult::read(JSONValue::parse(c.json)), c.expected);
  }
  // Scalars are counted, not bytes: 60,000 two-byte scalars are within the bound.
  std::string wide;
  // The string grows to 120,000 bytes, so a bound checked against size() would refuse it.
  for (int i = 0; i < 60'000; ++i) wide += "\xC3\xA9";
  EXPECT_TRUE(PrivateWorkResult::read(
      JSONValue::parse(R"({"text":")" + wide + R"(","sharing":"s"})")));
}

// When both spellings of a key are present, snake_case decides here even if its value is unusable.
// WorkQuestions takes openCount the other way round, so the two readers can't share one lookup
// order.
TEST(SharedWorkReply, ReadsSnakeCaseFirst) {
  // The spellings are mixed on purpose: rootId is camelCase and the other keys are snake_case, so
  // the spelling is settled key by key. The name comes back trimmed and the message id in lower
  // case.
  const auto reply = SharedWorkReply::read(JSONValue::parse(filled(
      R"({"space_id":"$S","space_name":" Team ","message_id":"$U","rootId":"$O",
          "named_discussion":false})")));
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (SharedWorkReply{kSpace, "Team", kLower, kOther, false}));
  // The root differs from the message, so the root is the discussion although named_discussion is
  // false.
  EXPECT_EQ(reply->discussionID(), kOther);

  // Each row spoils one field and leaves the others valid, so a refusal points at the rule named
  // in the row.
  const struct {
    const char* name;
    const char* json;
  } refused[] = {
      {"snake_case present but unusable, camelCase valid",
       R"({"space_id":"x","spaceId":"$S","space_name":"T","message_id":"$U","root_id":"$U",
           "named_discussion":true})"},
      {"a space id with an I",
       R"({"space_id":"01HZX3Q9ABCDEFGHJKMNPQRSTI","space_name":"T","message_id":"$U",
           "root_id":"$U","named_discussion":true})"},
      {"a UUID is no space id here",
       R"({"space_id":"$U","space_name":"T","message_id":"$U","root_id":"$U",
           "named_discussion":true})"},
      {"named discussion not a boolean",
       R"({"space_id":"$S","space_name":"T","message_id":"$U","root_id":"$U",
           "named_discussion":"true"})"},
      {"a name of 201 characters",
       R"({"space_id":"$S","space_name":"NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN",
           "message_id":"$U","root_id":"$U","named_discussion":true})"},
      {"a root that is no UUID",
       R"({"space_id":"$S","space_name":"T","message_id":"$U","root_id":"r",
           "named_discussion":true})"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SharedWorkReply::read(JSONValue::parse(filled(c.json))), std::nullopt);
  }
}

// A root other than the message is the discussion. When root and message are the same id, it
// counts as a discussion only if it is a named one; otherwise there is none.
TEST(SharedWorkReply, DiscussionOfTheReply) {
  EXPECT_EQ((SharedWorkReply{kSpace, "T", kLower, kLower, true}.discussionID()), kLower);
  EXPECT_EQ((SharedWorkReply{kSpace, "T", kLower, kLower, false}.discussionID()), std::nullopt);
  EXPECT_EQ((SharedWorkReply{kSpace, "T", kLower, kOther, false}.discussionID()), kOther);
}

// Three rows go in and two come out. The second has no message id and is dropped without harming
// the rest. The third stays, but its revision 0 and numeric asked_at are each read as none.
TEST(WorkQuestions, ReadsCountsLinkageAndQuestionsForTheViewer) {
  const auto questions = WorkQuestions::read(JSONValue::parse(filled(
      R"({"open_count":2,"replyReceivedCount":1,"linkage":"published","for_you":[
          {"id":"$U","owner_id":"$U","messageId":"$O","message_revision":3,
           "askedAt":"2024-05-01T10:00:00Z"},
          {"id":"$U","ownerId":"$U"},
          {"id":"$U","ownerId":"$U","messageId":"$U","messageRevision":0,"asked_at":5}]})")));
  ASSERT_TRUE(questions);
  EXPECT_EQ(questions->openCount, 2);
  EXPECT_EQ(questions->replyReceivedCount, 1);
  EXPECT_EQ(questions->linkage, "published");
  ASSERT_TRUE(questions->forYou);
  EXPECT_THAT(*questions->forYou,
              ElementsAre(WorkQuestionForYou{kLower, kLower, kOther, 3, at("2024-05-01T10:00:00Z")},
                          WorkQuestionForYou{kLower, kLower, kLower, std::nullopt, std::nullopt}));

  // A bad count or linkage refuses the whole value, unlike a bad row in the list for the viewer.
  // In the last row the null under openCount hides a usable open_count, because the camelCase key
  // is present.
  const struct {
    const char* name;
    const char* json;
  } refused[] = {
      {"an open count of 2.5", R"({"openCount":2.5,"replyReceivedCount":0,"linkage":"unknown"})"},
      {"a negative count", R"({"openCount":-1,"replyReceivedCount":0,"linkage":"unknown"})"},
      {"counts as strings", R"({"openCount":"1","replyReceivedCount":0,"linkage":"unknown"})"},
      {"another linkage", R"({"openCount":1,"replyReceivedCount":0,"linkage":"linked"})"},
      {"no reply count", R"({"openCount":1,"linkage":"unknown"})"},
      {"camelCase present wins over snake_case",
       R"({"openCount":null,"open_count":1,"replyReceivedCount":0,"linkage":"unknown"})"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkQuestions::read(JSONValue::parse(c.json)), std::nullopt);
  }
}

// The list is cut to 20 rows, whereas an overlong text in the other readers is refused. The 25
// rows all carry the same id, so this also shows that duplicates are not merged.
TEST(WorkQuestions, ForYouIsBoundedAndNoneUnlessAnArray) {
  std::string many;
  for (int i = 0; i < 25; ++i) {
    many += std::string(i == 0 ? "" : ",") + R"({"id":"$U","ownerId":"$U","messageId":"$U"})";
  }
  // The counts and linkage are fixed and valid, so the read yields a value whatever forYou holds.
  // The expectations below rely on that when they use -> without a check.
  const auto read = [](const std::string& forYou) {
    return WorkQuestions::read(JSONValue::parse(filled(
        R"({"openCount":1,"replyReceivedCount":0,"linkage":"unknown","forYou":)" + forYou +
        "}")));
  };
  EXPECT_EQ(read("[" + many + "]")->forYou->size(), 20u);
  // An object gives no list at all, while an empty array gives a list with no rows. Callers can
  // tell the two apart.
  EXPECT_EQ(read("{}")->forYou, std::nullopt);
  EXPECT_EQ(read("[]")->forYou, std::vector<WorkQuestionForYou>{});
}

// A version is three dot-separated runs of ASCII digits, optionally followed by a plus and a build
// part of letters, digits, dots or hyphens. The limit is 80 characters: "1.2.3+" is 6, so 74 more
// just fit and 75 do not.
TEST(WorkUpdateDetail, VersionsMatchTheWholeText) {
  const struct {
    std::string version;
    bool kept;
  } cases[] = {
      {"1.2.3", true},
      {"10.0.12+build.7-a", true},
      {" 1.2.3 ", true},  // read as display text, so trimmed first
      {"1.2", false},
      {"1.2.3.4", false},
      {"1.2.3+", false},
      {"1.2.3+a_b", false},
      {"v1.2.3", false},
      {"1.2.3-beta", false},
      {"1.\xD9\xA2.3", false},  // ARABIC-INDIC DIGIT TWO is no ASCII digit
      {"1.2.3+" + std::string(74, 'b'), true},
      {"1.2.3+" + std::string(75, 'b'), false},  // 81 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    // The version is pasted into the JSON without escaping, so a new case must not contain a quote
    // or a backslash.
    const JSONValue json = JSONValue::parse(R"({"v":")" + c.version + "\"}");
    EXPECT_EQ(WorkUpdateDetail::readVersion("v", json).has_value(), c.kept);
  }
  // Inside the raw string \n is a JSON escape. The parser turns it into a newline, which trimming
  // then removes before the pattern is matched.
  EXPECT_EQ(WorkUpdateDetail::readVersion("v", JSONValue::parse(R"({"v":"1.2.3\n"})")), "1.2.3");
  EXPECT_EQ(WorkUpdateDetail::readVersion("v", JSONValue::parse(R"({"v":123})")), std::nullopt);
}

// An unknown or absent action refuses the detail, but a bad version only loses that field: the
// observed "1.0" has two parts and becomes none while the other versions are kept.
TEST(WorkUpdateDetail, NeedsAKnownAction) {
  EXPECT_EQ(WorkUpdateDetail::read(JSONValue::parse(
                R"({"action":" install_cli ","component":"cli","observedVersion":"1.0",
                    "requiredVersion":"1.4.0","publishedVersion":"1.5.0+7"})")),
            (WorkUpdateDetail{"install_cli", "cli", std::nullopt, "1.4.0", "1.5.0+7"}));
  for (const char* json : {R"({"action":"upgrade"})", R"({"component":"cli"})", R"("none")"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(WorkUpdateDetail::read(JSONValue::parse(json)), std::nullopt);
  }
}

// The limit of 64 counts rows looked at, not rows kept. Rows 2 and 5 have no value and are
// dropped, so 64 - 2 = 62 remain and the last is L64; rows 65 to 70 do not fill the gaps.
TEST(WorkRequestDetail, ReadsTheFirst64RowsOfTheSchema) {
  std::string rows;
  for (int i = 1; i <= 70; ++i) {
    // The label's closing quote is added separately, after the number, so that rows 2 and 5 can
    // end there without a value.
    rows += std::string(i == 1 ? "" : ",") + R"({"label":"L)" + std::to_string(i) + "\"" +
            (i == 2 || i == 5 ? "" : R"(,"value":"v")") + "}";
  }
  const auto read = [](const std::string& json) {
    return WorkRequestDetail::readRows(JSONValue::parse(json));
  };
  const auto kept = read(R"({"schema":"velto-request-details/v1","rows":[)" + rows + "]}");
  ASSERT_EQ(kept.size(), 62u);
  EXPECT_EQ(kept.front(), (WorkRequestDetail{"L1", "v"}));
  EXPECT_EQ(kept.back(), (WorkRequestDetail{"L64", "v"}));

  // Another schema, no schema, or rows that are not an array all give an empty list; readRows has
  // no separate sign for refusal.
  EXPECT_TRUE(read(R"({"schema":"velto-request-details/v2","rows":[{"label":"a","value":"b"}]})")
                  .empty());
  EXPECT_TRUE(read(R"({"rows":[{"label":"a","value":"b"}]})").empty());
  EXPECT_TRUE(read(R"({"schema":"velto-request-details/v1","rows":{}})").empty());

  // Each row is read alone, so an empty expectation means that row was dropped. Whole numbers are
  // turned into text, 12 into "12", but 3.5 is not. Overlong labels and values are dropped, not
  // shortened.
  const struct {
    const char* name;
    std::string row;
    std::vector<WorkRequestDetail> expected;
  } cases[] = {
      {"a fraction is no value", R"({"label":12,"value":3.5})", {}},
      {"a whole number is a label", R"({"label":12,"value":" ok "})", {{"12", "ok"}}},
      {"a blank label", R"({"label":"  ","value":"v"})", {}},
      {"a label of 80 characters", R"({"label":")" + std::string(80, 'l') + R"(","value":"v"})",
       {{std::string(80, 'l'), "v"}}},
      {"a label of 81 characters", R"({"label":")" + std::string(81, 'l') + R"(","value":"v"})",
       {}},
      {"a value of 1001 characters",
       R"({"label":"l","value":")" + std::string(1001, 'v') + "\"}", {}},
      {"not an object", R"(["l","v"])", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read(R"({"schema":"velto-request-details/v1","rows":[)" + c.row + "]}"), c.expected);
  }
}

// Both parts are needed: the id must be a UUID and the label must have something left after
// trimming.
TEST(WorkElsewhere, ReadsAComputerAndItsName) {
  EXPECT_EQ(WorkElsewhere::read(JSONValue::parse(filled(R"({"deviceId":"$U","label":" Studio "})"))),
            (WorkElsewhere{kLower, "Studio"}));
  for (const char* json : {R"({"deviceId":"d","label":"Studio"})", R"({"deviceId":"$U"})",
                           R"({"deviceId":"$U","label":"  "})"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(WorkElsewhere::read(JSONValue::parse(filled(json))), std::nullopt);
  }
}

// make differs from read in that it never refuses here: it reports the broken rule and still
// returns the value.
TEST(WorkElsewhere, MakeReportsABrokenRuleAndMakesTheValue) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(WorkElsewhere::make(kUpper, "Studio"), (WorkElsewhere{kLower, "Studio"}));
  EXPECT_TRUE(contracts.violations().empty());
  // Both arguments are bad, yet one violation is recorded, since id and name are covered by a
  // single rule. The fields come back as given.
  EXPECT_EQ(WorkElsewhere::make("d", ""), (WorkElsewhere{"d", ""}));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a computer and its name",
                                      "VeltoClient/work_elsewhere.cpp")));
}

}  // namespace
}  // namespace velto
