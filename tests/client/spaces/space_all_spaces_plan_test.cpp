/*
 * Checks both directions of applying one level to all spaces with a person: the request
 * applyToAllSpaces sends, and the answer SpaceAllSpacesPlan::read turns into a plan. The reading
 * test hands JSON straight to read, while the sending test sets the tool's answer on the fixture
 * first and then compares request bodies as exact text. Odd optional data is dropped or shortened;
 * an answer without its essentials throws a VeltoError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/velto_error.h"
#include "client/conversations/chat_agent_ref.h"
#include "client/spaces/space_all_spaces_plan.h"
#include "client/spaces/space_level.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::SpacesAPITest;

using Row = SpaceAllSpacesPlan::Row;

constexpr const char* kAgent = "0b5e1d9c-3a4f-4e2b-9c1d-7a6b5c4d3e2f";
constexpr const char* kSession = "1c6f2e0d-4b5a-4f3c-8d2e-8b7c6d5e4f30";

TEST(SpaceAllSpacesPlan, ReadsThePlanWithItsDefaults) {
  ScopedContractRecorder contracts;
  const auto bare = SpaceAllSpacesPlan::read(JSONValue::parse(R"({"said":" Would change two. ","spaces":[]})"));
  // The answer held only said and spaces, so person, agent and level name show their fallbacks,
  // and the words have lost their outer blanks.
  EXPECT_EQ(bare, (SpaceAllSpacesPlan{"them", "Your agent", "the level", "Would change two.", false, {}}));

  // Six elements become two rows. The second s1 loses to the first, s2 has no space name, the next
  // has no id, and "s3" is bare text. The s4 row stays although two of its fields are odd: changes
  // is the text "true", which reads as false, and the 600 characters of failed are cut to 500.
  const auto full = SpaceAllSpacesPlan::read(JSONValue::parse(
      R"({"said":"Done.","person":"Bo","agent":"Scout","levelName":"Memory","applied":true,"spaces":[
        {"spaceId":"s1","space":"Team","now":"here","nowName":"Here","changes":true,"after":"memory"},
        {"spaceId":"s1","space":"Again"},{"spaceId":"s2"},{"space":"No id"},"s3",
        {"spaceId":"s4","space":"Other","changes":"true","failed":")" + std::string(600, 'f') + R"("}]})"));
  EXPECT_EQ(full.person, "Bo");
  EXPECT_EQ(full.agent, "Scout");
  EXPECT_EQ(full.levelName, "Memory");
  EXPECT_TRUE(full.applied);
  ASSERT_EQ(full.spaces.size(), 2u);
  EXPECT_EQ(full.spaces[0], (Row{"s1", "Team", "here", "Here", true, "memory", std::nullopt}));
  EXPECT_EQ(full.spaces[1], (Row{"s4", "Other", std::nullopt, std::nullopt, false, std::nullopt, std::string(500, 'f')}));
  EXPECT_FALSE(SpaceAllSpacesPlan::read(JSONValue::parse(R"({"said":"x","applied":"true","spaces":[]})")).applied);

  std::string rows;
  // Ids run from s0 to s59 without a repeat, so only the row limit can bring 60 down to 50.
  for (int i = 0; i < 60; ++i) rows += (i > 0 ? "," : "") + std::string(R"({"spaceId":"s)") + std::to_string(i) + R"(","space":"S"})";
  EXPECT_EQ(SpaceAllSpacesPlan::read(JSONValue::parse(R"({"said":"x","spaces":[)" + rows + "]}")).spaces.size(), 50u);

  // Both said and spaces are required. In turn: spaces is missing, spaces is an object, said is
  // missing, said is blank after trimming, and said is a number.
  for (const char* body : {R"({"said":"x"})", R"({"said":"x","spaces":{}})", R"({"spaces":[]})",
                           R"({"said":"  ","spaces":[]})", R"({"said":7.5,"spaces":[]})"}) {
    SCOPED_TRACE(body);
    EXPECT_THAT([&] { (void)SpaceAllSpacesPlan::read(JSONValue::parse(body)); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_agent_set")));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpacesAPITest, ApplyToAllSpacesSendsItsExactInput) {
  answer("velto_space_agent_set", R"({"said":"Done.","spaces":[]})");
  const std::string with254(254, 'w');
  // The preview key appears only when the last argument is true. The person is measured but not
  // trimmed: three blanks go out unchanged, while the empty text below is refused. 254 characters
  // is the longest that passes; the refused list adds one more.
  const testing::SendCase cases[] = {
      {"the Velto at Here", [&] { (void)api.applyToAllSpaces("bo@example.com", ChatAgentRef::velto(), SpaceLevel::here, false); },
       "velto_space_agent_set", R"({"agent":"velto","allSpacesWith":"bo@example.com","level":"here"})"},
      {"a preview for an agent", [&] { (void)api.applyToAllSpaces("u1", ChatAgentRef::agent(kAgent), SpaceLevel::memory, true); },
       "velto_space_agent_set",
       std::string(R"({"agent":")") + kAgent + R"(","allSpacesWith":"u1","level":"memory","preview":true})"},
      {"a session", [&] { (void)api.applyToAllSpaces("u1", ChatAgentRef::session(kSession), SpaceLevel::here, false); },
       "velto_space_agent_set",
       std::string(R"({"agent":"session:)") + kSession + R"(","allSpacesWith":"u1","level":"here"})"},
      {"254 characters", [&] { (void)api.applyToAllSpaces(with254, ChatAgentRef::velto(), SpaceLevel::here, false); },
       "velto_space_agent_set", R"({"agent":"velto","allSpacesWith":")" + with254 + R"(","level":"here"})"},
      {"blanks as given", [&] { (void)api.applyToAllSpaces("   ", ChatAgentRef::velto(), SpaceLevel::here, false); },
       "velto_space_agent_set", R"({"agent":"velto","allSpacesWith":"   ","level":"here"})"},
  };
  expectSends(cases);

  // Names an agent and a session at once. It is built outside the cases so that the last one
  // exercises only the refusal inside applyToAllSpaces.
  const ChatAgentRef both{std::string_view(kAgent), std::string_view(kSession)};  // reported when made
  core.clearRequests();
  const testing::RefusedCase refused[] = {
      {"no one", [&] { (void)api.applyToAllSpaces("", ChatAgentRef::velto(), SpaceLevel::here, false); }, "someone named"},
      {"255 characters", [&] { (void)api.applyToAllSpaces(with254 + "w", ChatAgentRef::velto(), SpaceLevel::here, false); },
       "someone named"},
      {"Folders", [&] { (void)api.applyToAllSpaces("u1", ChatAgentRef::velto(), SpaceLevel::folders, false); },
       "Here or Memory: Folders and Full computer are set one space at a time"},
      {"Full computer", [&] { (void)api.applyToAllSpaces("u1", ChatAgentRef::velto(), SpaceLevel::fullComputer, true); },
       "Here or Memory: Folders and Full computer are set one space at a time"},
      {"an agent and a session", [&] { (void)api.applyToAllSpaces("u1", both, SpaceLevel::here, false); },
       "the Velto, one agent or one session"},
  };
  expectRefusedBeforeSending(refused, "VeltoClient/space_level_operations.cpp");

  // The input is good here, so the call does send; it fails afterwards because the answer lacks
  // said, and the caller gets the same error that read throws.
  answer("velto_space_agent_set", R"({"spaces":[]})");
  EXPECT_THAT([&] { (void)api.applyToAllSpaces("u1", ChatAgentRef::velto(), SpaceLevel::here, true); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_agent_set")));
}

}  // namespace
}  // namespace velto
