// Reading one granted cap from the "granted" list, and its words.
#include "client/caps/granted_cap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::repeated;

// The source file the constructor's precondition violations are expected to name.
constexpr const char* kFile = "VeltoClient/granted_cap.cpp";

// A granted element with the required parts and `extra` members after them.
std::string element(const std::string& extra = "") {
  // The extra members come last, and a test may repeat a required key in them: when "from" appears
  // twice, the later one is what is read.
  return R"({"capId":"c1","from":{"name":"Ana"},"run":{"tool":"velto_cap_run"})" +
         (extra.empty() ? "" : "," + extra) + "}";
}

// Parses first, so the tests can write a cap as JSON text; the result is empty when the element
// lacks a required part.
std::optional<GrantedCap> readJSON(const std::string& json) {
  return GrantedCap::read(JSONValue::parse(json));
}

// Shows which texts are trimmed and which are kept. The id "  c1 " becomes "c1" and the name " Ana
// " becomes "Ana", but title, summary and expiresAt keep their blanks. With no label and a blank
// title, the label falls back to "A cap"; a blank userId reads as none and a missing org as
// "another org".
TEST(GrantedCap, ReadsTheRequiredPartsAndTheDefaultsOfTheRest) {
  ScopedContractRecorder contracts;
  const auto cap = readJSON(
      R"({"capId":"  c1 ","from":{"name":" Ana ","userId":" "},"run":{"tool":"velto_cap_run"},
          "title":"  "})");
  ASSERT_TRUE(cap);
  EXPECT_EQ(cap->id(), "c1");
  EXPECT_EQ(cap->label, "A cap");
  EXPECT_EQ(cap->title, "  ");
  EXPECT_EQ(cap->summary, "");
  EXPECT_EQ(cap->kind, "cap");
  EXPECT_EQ(cap->from, (GrantedCap::From{std::nullopt, "Ana", "another org"}));
  EXPECT_THAT(cap->covers, IsEmpty());
  EXPECT_THAT(cap->operations, IsEmpty());
  EXPECT_EQ(cap->place, GrantedCap::Where::person());
  EXPECT_EQ(cap->space, std::nullopt);
  EXPECT_EQ(cap->expiresAt, std::nullopt);

  // The "from" given here overrides the one element() writes, hence userId u1 and org Acme.
  // grantedAt is a number and not text, so it reads as absent without costing the cap.
  const auto full = readJSON(element(
      R"("label":" Notes ","title":"Team notes","summary":" s ","kind":"memory",
         "expiresAt":" soon","grantedAt":7,"from":{"name":"Ana","userId":"u1","org":" Acme "})"));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->label, "Notes");
  EXPECT_EQ(full->title, "Team notes");
  EXPECT_EQ(full->summary, " s ");
  EXPECT_EQ(full->kind, "memory");
  EXPECT_EQ(full->from, (GrantedCap::From{"u1", "Ana", "Acme"}));
  EXPECT_EQ(full->expiresAt, " soon");
  EXPECT_EQ(full->grantedAt, std::nullopt);
  // Without a label, the title trimmed names the cap.
  EXPECT_EQ(readJSON(element(R"("title":" Team ")"))->label, "Team");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The id is measured after trimming: 40 characters with three blanks around them are read, while
// 41 left after trimming are not. A run tool other than velto_cap_run needs a usable space id, so
// "x" fails without one and also with one of 201 characters.
TEST(GrantedCap, LeavesOutAnElementWithoutItsRequiredParts) {
  const std::string id40 = repeated("c", 40);
  const struct {
    const char* name;
    std::string json;
    bool read;
  } cases[] = {
      {"not an object", R"(["c1"])", false},
      {"no cap id", R"({"from":{"name":"Ana"},"run":{"tool":"velto_cap_run"}})", false},
      {"blank cap id", R"({"capId":" ","from":{"name":"Ana"},"run":{"tool":"velto_cap_run"}})",
       false},
      {"40 within blanks",
       R"({"capId":"  )" + id40 + R"( ","from":{"name":"Ana"},"run":{"tool":"velto_cap_run"}})",
       true},
      {"41 once trimmed",
       R"({"capId":" )" + id40 + R"(c","from":{"name":"Ana"},"run":{"tool":"velto_cap_run"}})",
       false},
      {"no from name", R"({"capId":"c1","from":{"name":" "},"run":{"tool":"velto_cap_run"}})",
       false},
      {"no run tool", R"({"capId":"c1","from":{"name":"Ana"},"run":{}})", false},
      {"another tool, no space", R"({"capId":"c1","from":{"name":"Ana"},"run":{"tool":"x"}})",
       false},
      {"another tool, space of 201",
       R"({"capId":"c1","from":{"name":"Ana"},"run":{"tool":"x","spaceId":")" +
           repeated("s", 201) + R"("}})",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readJSON(c.json).has_value(), c.read);
  }

  // The space id is trimmed like the cap id, " s1 " to "s1", and the unknown member tool2 does no
  // harm.
  const auto inSpace =
      readJSON(R"({"capId":"c1","from":{"name":"Ana"},"run":{"tool":"velto_space_cap_run",
                   "spaceId":" s1 ","tool2":1}})");
  ASSERT_TRUE(inSpace);
  EXPECT_EQ(inSpace->space, "s1");
  // A space id is ignored for velto_cap_run.
  EXPECT_EQ(readJSON(R"({"capId":"c1","from":{"name":"Ana"},
                         "run":{"tool":"velto_cap_run","spaceId":"s1"}})")->space,
            std::nullopt);
}

// A place that cannot be read falls back to person() and never costs the cap. That covers a blank
// or numeric id, a "where" that is plain text, and "Space" with a capital, since kinds match by
// exact case. A missing name is filled in instead: "someone on Velto" for a conversation, "a
// space" for a space.
TEST(GrantedCap, ReadsWhereItWasGrantedAndSaysIt) {
  using Where = GrantedCap::Where;
  const struct {
    const char* where;
    Where place;
    const char* words;
  } cases[] = {
      {R"({"kind":"conversation","conversationId":" k1 "})",
       Where::conversation("k1", "someone on Velto"),
       "In your conversation with someone on Velto"},
      {R"({"kind":"conversation","conversationId":"k1","with":{"name":" Bo "}})",
       Where::conversation("k1", "Bo"), "In your conversation with Bo"},
      {R"({"kind":"space","spaceId":"s1","name":"Garden"})", Where::space("s1", "Garden"),
       "In the space Garden"},
      {R"({"kind":"space","spaceId":"s1","name":" "})", Where::space("s1", "a space"),
       "In the space a space"},
      {R"({"kind":"space","spaceId":"  ","name":"Garden"})", Where::person(), "Granted to you"},
      {R"({"kind":"Space","spaceId":"s1"})", Where::person(), "Granted to you"},
      {R"({"kind":"conversation","conversationId":5})", Where::person(), "Granted to you"},
      {R"("space")", Where::person(), "Granted to you"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    // The "where" value goes in as raw JSON, so a case can be an object or a bare string.
    const auto cap = readJSON(element(std::string(R"("where":)") + c.where));
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->place, c.place);
    EXPECT_EQ(cap->whereWords(), c.words);
  }
}

TEST(GrantedCap, CoversOneLinePerKeyTheFixedOnesFirst) {
  const auto cap = readJSON(element(
      R"("covers":{"zeta":"z","folders":["/a","/b",3],"spaceId":17,"alpha":"one","count":4,
                   "keys":[],"sources":"all"})"));
  ASSERT_TRUE(cap);
  // Sources, keys, folders and spaceId lead in that order, whatever their order in the JSON; the
  // other keys follow alphabetically, alpha before zeta. The number 3 is dropped from folders, and
  // count is left out as its value is neither text nor a list. An empty list still gives its line,
  // "keys: ", and spaceId gives "a space" without showing the value.
  EXPECT_THAT(cap->covers, ElementsAre("sources: all", "keys: ", "folders: /a, /b", "a space",
                                       "alpha: one", "zeta: z"));
  // A "covers" that is a list and not an object reads as covering nothing, and the cap itself is
  // still read.
  EXPECT_THAT(readJSON(element(R"("covers":["folders"])"))->covers, IsEmpty());
}

TEST(GrantedCap, ReadsTheOperationsThatHaveANameAndWhetherItReadsHere) {
  const auto cap = readJSON(element(
      R"("kind":"memory","operations":[{"summary":"no name"}," recall ",{"name":" recall "},
                                       {"name":"show","summary":" a page "}])"));
  ASSERT_TRUE(cap);
  // Only objects with a name count, so the one without a name and the bare string " recall " are
  // skipped. Names are trimmed, summaries are not.
  EXPECT_THAT(cap->operations, ElementsAre(GrantedCap::Operation{"recall", ""},
                                           GrantedCap::Operation{"show", " a page "}));
  EXPECT_TRUE(cap->readsHere());

  // The tool "x" is accepted here because a space id comes with it; the cap is read, but does not
  // read here.
  const auto inSpace = readJSON(
      R"({"capId":"c1","kind":"memory","from":{"name":"Ana"},"run":{"tool":"x","spaceId":"s"}})");
  EXPECT_FALSE(inSpace->readsHere());
  EXPECT_FALSE(readJSON(element(R"("kind":"Memory")"))->readsHere());
}

// The constructor reports bad values and still builds the cap, unlike read(), which gives nothing
// for such an element.
TEST(GrantedCap, ReportsAValueMadeWithoutItsIdOrLabel) {
  ScopedContractRecorder contracts;
  const GrantedCap cap("", "", "", "", "cap", {}, {}, {}, GrantedCap::Where::person(), "", {},
                       {});
  EXPECT_EQ(cap.capId, "");
  // One construction reports both violations, and ElementsAre fixes their order: the id and label
  // first, then the space.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a granted cap has its id and label", kFile),
                          IsViolation(ContractKind::precondition, "a space, by its id", kFile)));
}

}  // namespace
}  // namespace velto
