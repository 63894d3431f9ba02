#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/spaces/space_draft.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using ::testing::Pair;

using Mark = SpaceDraftReview::Mark;

// The draft read from an object of `members`.
std::optional<SpaceDraftReview> draftOf(const std::string& members) {
  return SpaceDraftReview::read(JSONValue::parse("{" + members + "}"));
}

TEST(SpaceDraftReview, ReadsOnlyAWholeNumberVersionAndWordsSaid) {
  const struct {
    const char* name;
    std::string members;
    bool reads;
  } cases[] = {
      {"whole", R"("id":"d1","version":1,"said":"x")", true},
      {"version as digits", R"("id":"d1","version":"2","said":"x")", false},
      {"version 0", R"("id":"d1","version":0,"said":"x")", false},
      {"version 1.5", R"("id":"d1","version":1.5,"said":"x")", false},
      {"no version", R"("id":"d1","said":"x")", false},
      {"blank said", R"("id":"d1","version":1,"said":" \n ")", false},
      {"said a number", R"("id":"d1","version":1,"said":5)", false},
      {"spaced id", R"("id":"d 1","version":1,"said":"x")", false},
      {"number id", R"("id":7,"version":1,"said":"x")", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(draftOf(c.members).has_value(), c.reads);
  }
}

TEST(SpaceDraftReview, ReadsDefaultsForWhatTheDraftLeavesOut) {
  ScopedContractRecorder contracts;
  const auto draft = draftOf(R"("id":"d1","version":2,"said":" a team ","askFirst":false,"saidBy":"Agent")");
  ASSERT_TRUE(draft);
  EXPECT_EQ(draft->said, " a team ");
  EXPECT_EQ(draft->status, "drafting");
  EXPECT_TRUE(draft->drafting());
  EXPECT_TRUE(draft->saidByYou);
  EXPECT_EQ(draft->orgName, "your org");
  EXPECT_EQ(draft->how, (SpaceDraftReview::How{"none", std::nullopt, std::nullopt, std::nullopt, {}, "Not chosen yet"}));
  EXPECT_TRUE(draft->withVelto);
  EXPECT_TRUE(draft->askFirst);  // only "link"."askFirst" counts
  EXPECT_THAT(draft->people, IsEmpty());
  EXPECT_THAT(draft->marks, IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpaceDraftReview, ReadsEveryMemberOfAFullDraft) {
  const auto draft = draftOf(R"(
    "id":"d1","version":3,"said":"team","saidBy":"agent","status":"ready",
    "org":{"id":"o1","name":" Acme "},"name":" Team ","about":"Work",
    "how":{"kind":"preset","preset":{"id":"p1","name":"Open"},"securityDraft":"sd 1","line":"L",
           "differences":[{"label":"Mail","on":true},{"label":"Files","on":"yes"},{},{"on":true},"x"]},
    "people":[{"userId":42,"name":"Ann"},{"userId":"u 2","name":"Bo"},{"userId":"u3"},{}],
    "emails":[" a@b.c ",7,true," "],"agents":["ag"],"withVelto":false,"link":{"askFirst":false},
    "marks":{"name":"velto","about":"Words","people":"you","x":1},
    "velto":{"conversationId":"c1","problem":" Too vague "},"spaceId":"s1","needs":["name",{}])");
  ASSERT_TRUE(draft);
  EXPECT_FALSE(draft->saidByYou);
  EXPECT_FALSE(draft->drafting());
  EXPECT_EQ(draft->orgName, "Acme");
  EXPECT_THAT(draft->orgID, Optional(std::string("o1")));
  EXPECT_THAT(draft->name, Optional(std::string("Team")));
  EXPECT_EQ(draft->how.kind, "preset");
  EXPECT_THAT(draft->how.presetID, Optional(std::string("p1")));
  EXPECT_THAT(draft->how.presetName, Optional(std::string("Open")));
  EXPECT_EQ(draft->how.securityDraft, std::nullopt);
  EXPECT_EQ(draft->how.line, "L");
  EXPECT_THAT(draft->how.differences,
              ElementsAre(SpaceDraftReview::Difference{"Mail", true}, SpaceDraftReview::Difference{"Files", false}));
  EXPECT_THAT(draft->people, ElementsAre(SpaceDraftReview::Person{"42", "Ann"}));
  EXPECT_THAT(draft->emails, ElementsAre("a@b.c", "7"));
  EXPECT_THAT(draft->agents, ElementsAre("ag"));
  EXPECT_FALSE(draft->withVelto);
  EXPECT_FALSE(draft->askFirst);
  EXPECT_THAT(draft->marks, ElementsAre(Pair("name", Mark::velto), Pair("people", Mark::you)));
  EXPECT_THAT(draft->veltoConversation, Optional(std::string("c1")));
  EXPECT_THAT(draft->veltoProblem, Optional(std::string("Too vague")));
  EXPECT_THAT(draft->spaceID, Optional(std::string("s1")));
  EXPECT_THAT(draft->needs, ElementsAre("name"));
}

TEST(SpaceDraftEdit, IsEmptyOnlyWithNoFieldSet) {
  EXPECT_TRUE(SpaceDraftEdit{}.isEmpty());
  EXPECT_FALSE((SpaceDraftEdit{.people = std::vector<std::string>{}}).isEmpty());
  EXPECT_FALSE((SpaceDraftEdit{.askFirst = false}).isEmpty());
}

}  // namespace
}  // namespace velto
