/*
 * Checks how the overview answer becomes at most one line per place, when a home counts as a first
 * run, and which answers are unreadable. The JSON is pasted together from strings, so a test can
 * put broken entries beside good ones. Fixture tests set an answer first and then call api.home(),
 * while the plain tests hand the same JSON to ManageHome::read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/home/manage_api.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;

// The entries are raw JSON and needn't be objects. extra lands after the places array, so it must
// bring its own leading comma.
std::string overview(const std::vector<std::string>& places, const std::string& extra = "") {
  std::string list;
  for (const std::string& place : places) list += (list.empty() ? "" : ",") + place;
  return R"({"schema":"velto-manage-home/v1","places":[)" + list + "]" + extra + "}";
}

std::string place(const std::string& id, const std::string& members) {
  return R"({"id":")" + id + R"(",)" + members + "}";
}

// The padded None yet still has to count as an empty fact, so facts are compared after trimming.
// The first-run test also picks entries by index, so their order matters.
const std::vector<std::string> kEmptyFacts = {
    place("connections", R"("fact":"  None yet  ")"), place("sharing", R"("fact":"No caps yet")"),
    place("memory", R"("fact":"No people yet")")};

class ManageHomeTest : public testing::ToolAPITest<ManageAPI> {};

TEST_F(ManageHomeTest, HomeReadsOneLinePerPlace) {
  // Bad entries are skipped one by one and don't spoil the answer. A 201-character fact gives way
  // to the gap beside it, a numeric gap gives no line, and ids match by case.
  answer("velto_manage_overview",
         overview({place("agents", R"("fact":" Two agents ","gap":"none")"),
                   place("memory", R"("fact":"   ")"), place("memory", R"("fact":"second")"),
                   place("sharing", R"("fact":")" + std::string(201, 'f') + R"(","gap":"Share one")"),
                   place("Agents", R"("fact":"capitalised")"), place("activity", R"("gap":5)"),
                   "{}", "7"}));
  const ManageHome home = api.home();
  EXPECT_EQ(onlyBody("velto_manage_overview"), "{}");
  EXPECT_EQ(home.line(ManagePlace::agents), ManageHomeLine::fact("Two agents"));
  // The first entry for a place settles it: its blank fact leaves memory without a line, and the
  // later "second" isn't used instead.
  EXPECT_EQ(home.line(ManagePlace::memory), std::nullopt);
  EXPECT_EQ(home.line(ManagePlace::sharing), ManageHomeLine::gap("Share one"));
  EXPECT_TRUE(home.line(ManagePlace::sharing)->isGap());
  EXPECT_EQ(home.line(ManagePlace::activity), std::nullopt);
  EXPECT_EQ(home.lines.size(), 2u);
  EXPECT_FALSE(home.firstRun);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ManageHome, FirstRunFromTheFlagOrTheThreeEmptyFacts) {
  const auto read = [](const std::string& json) { return ManageHome::read(JSONValue::parse(json)); };
  EXPECT_TRUE(read(overview(kEmptyFacts))->firstRun);
  // A boolean newPerson outranks the facts both ways. The text "no" isn't a boolean, so the three
  // facts decide again.
  EXPECT_FALSE(read(overview(kEmptyFacts, R"(,"newPerson":false)"))->firstRun);
  EXPECT_TRUE(read(overview({}, R"(,"newPerson":true)"))->firstRun);
  EXPECT_TRUE(read(overview(kEmptyFacts, R"(,"newPerson":"no")"))->firstRun);
  // The right words under gap instead of fact don't count as an empty fact.
  EXPECT_FALSE(read(overview({kEmptyFacts[0], place("sharing", R"("gap":"No caps yet")"),
                              kEmptyFacts[2]}))
                   ->firstRun);

  // The limit of 20 counts raw entries, even unusable ones. If the leading {} weren't counted,
  // memory would be the 20th entry and would get a line.
  std::vector<std::string> many(20, place("agents", R"("fact":"first")"));
  many[0] = "{}";
  many.push_back(place("memory", R"("fact":"the 21st")"));
  const auto home = read(overview(many));
  EXPECT_EQ(home->line(ManagePlace::memory), std::nullopt);
  EXPECT_EQ(home->line(ManagePlace::agents), ManageHomeLine::fact("first"));
}

TEST_F(ManageHomeTest, AnOverviewOfAnotherSchemaIsUnreadable) {
  // Faults in the envelope fail the whole answer: another version or letter case of the schema,
  // places missing or not an array, or a top level that isn't an object.
  for (const std::string& json :
       {std::string(R"({"schema":"velto-manage-home/v2","places":[]})"),
        std::string(R"({"schema":"Velto-Manage-Home/v1","places":[]})"),
        std::string(R"({"schema":"velto-manage-home/v1"})"),
        std::string(R"({"schema":"velto-manage-home/v1","places":{}})"), std::string("[]")}) {
    SCOPED_TRACE(json);
    answer("velto_manage_overview", json);
    EXPECT_THAT([&] { (void)api.home(); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to velto_manage_overview couldn't be read. This app may need "
                    "an update.")));
  }
  answer("velto_manage_overview", overview({}));
  EXPECT_EQ(api.home(), ManageHome{});
}

TEST(ManagePlace, NamesAndQuestions) {
  const std::tuple<ManagePlace, const char*, const char*> places[] = {
      {ManagePlace::agents, "Agents", "Who works for you, and where they run."},
      {ManagePlace::connections, "Connections", "What your agents may use."},
      {ManagePlace::sharing, "Sharing", "Who else gets in: the caps you give, and the caps you hold."},
      {ManagePlace::memory, "Memory", "What Velto knows about your work and the people in it."},
      {ManagePlace::activity, "Activity", "What others' agents and your caps did."},
  };
  for (const auto& [place, placeName, placeQuestion] : places) {
    EXPECT_EQ(name(place), placeName);
    EXPECT_EQ(question(place), placeQuestion);
  }
  // The raw value is the lower-case id, so the display name doesn't convert back.
  EXPECT_EQ(fromRawValue<ManagePlace>("Agents"), std::nullopt);
  EXPECT_EQ(ManageHome::askPrompt, "Tell Velto what to set up or change");
}

}  // namespace
}  // namespace velto
