// The places, their links and the open-place intent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/core/json_value.h"
#include "client/people/bundle.h"
#include "extensions/widgets/open_velto_intent.h"
#include "extensions/widgets/velto_intent_links.h"
#include "extensions/widgets/velto_place.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sets the program's information for one test, and restores an empty one after it.
class LinksTest : public ContractRecorderTest {
 protected:
  void SetUp() override { VeltoIntentLinks::resetPendingForTesting(); }
  void TearDown() override {
    Bundle::setMain(Bundle());
    VeltoIntentLinks::resetPendingForTesting();
  }
  static void useScheme(JSONValue value) {
    JSONValue::Object info;
    info.insertOrAssign("VeltoURLScheme", std::move(value));
    Bundle::setMain(Bundle(JSONValue(std::move(info))));
  }
};

TEST_F(LinksTest, EveryPlaceHasItsTitleAndLink) {
  struct Case {
    VeltoPlace place;
    const char* raw;
    const char* title;
    std::vector<std::string_view> synonyms;
    const char* link;
  };
  const Case cases[] = {
      {VeltoPlace::askVelto, "askVelto", "Ask Velto", {}, "velto://message?target=velto"},
      {VeltoPlace::chat, "chat", "Conversations", {}, "velto://chat"},
      {VeltoPlace::waiting, "waiting", "Waiting", {}, "velto://waiting"},
      {VeltoPlace::underWay, "underWay", "Work board", {"Board", "Working"}, "velto://board"},
      {VeltoPlace::spaces, "spaces", "All spaces", {}, "velto://spaces"},
      {VeltoPlace::memory, "memory", "Memory", {}, "velto://memory"},
      {VeltoPlace::projects, "projects", "Projects", {}, "velto://projects"},
      {VeltoPlace::agents, "agents", "Agents", {}, "velto://agents"},
      {VeltoPlace::computers, "computers", "Computers", {}, "velto://computers"},
      {VeltoPlace::sessions, "sessions", "Sessions", {}, "velto://sessions"},
      {VeltoPlace::messages, "messages", "Messages",
       {"Agent messages", "Messages between agents"}, "velto://agents/messages"},
      {VeltoPlace::keys, "keys", "Connections", {}, "velto://keys"},
      {VeltoPlace::folders, "folders", "Synced folders", {}, "velto://folders"},
      {VeltoPlace::caps, "caps", "Caps", {}, "velto://caps"},
      {VeltoPlace::people, "people", "People", {}, "velto://people"},
      {VeltoPlace::activity, "activity", "Activity", {}, "velto://activity"},
      {VeltoPlace::world, "world", "World", {}, "velto://world"},
      {VeltoPlace::voiceAssistants, "voiceAssistants", "Voice assistants settings", {},
       "velto://settings/assistants"},
  };
  ASSERT_EQ(VeltoPlaces::allCases().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(VeltoPlaces::allCases()[i], c.place);
    EXPECT_EQ(rawValue(c.place), c.raw);
    EXPECT_EQ(VeltoPlaces::make(c.raw), c.place);
    EXPECT_EQ(VeltoPlaces::display(c.place), (PlaceDisplay{c.title, c.synonyms}));
    EXPECT_EQ(VeltoIntentLinks::link(c.place), c.link);
  }
  EXPECT_EQ(VeltoPlaces::make("Chat"), std::nullopt);
  EXPECT_EQ(VeltoPlaces::make("underWay"), VeltoPlace::underWay);
  EXPECT_EQ(VeltoIntentLinks::askVelto(), "velto://message?target=velto");
  EXPECT_EQ(VeltoIntentLinks::voiceAssistantSettings(), "velto://settings/assistants");
  EXPECT_EQ(VeltoPlaces::typeDisplayName, "Place in Velto");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(LinksTest, OnlyTheTwoAppSchemesAreTaken) {
  useScheme(JSONValue("velto-debug"));
  EXPECT_EQ(VeltoIntentLinks::link(VeltoPlace::world), "velto-debug://world");
  for (const JSONValue& other : {JSONValue("VELTO"), JSONValue("other"), JSONValue(true)}) {
    useScheme(other);
    EXPECT_EQ(VeltoIntentLinks::link(VeltoPlace::world), "velto://world");
  }
  Bundle::setMain(Bundle());
  EXPECT_EQ(VeltoIntentLinks::scheme(), "velto");
}

TEST_F(LinksTest, LinksAreEncodedAndMalformedOnesAreNotFormed) {
  EXPECT_EQ(VeltoIntentLinks::link("chat", "/a b/c", {{"q", "x&y=z"}, {"flag", std::nullopt}}),
            "velto://chat/a%20b/c?q=x%26y%3Dz&flag");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  EXPECT_EQ(VeltoIntentLinks::link("chat", "relative", {}), std::nullopt);
  EXPECT_EQ(VeltoIntentLinks::link("", "", {}), std::nullopt);
  EXPECT_EQ(VeltoIntentLinks::link("evil.example@x", "", {}), std::nullopt);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a host and a path from its root", "velto_intent_links.cpp"),
                          IsViolationAt(ContractKind::invariant, "velto_intent_links.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a host and a path from its root", "velto_intent_links.cpp"),
                          IsViolationAt(ContractKind::invariant, "velto_intent_links.cpp"),
                          IsViolationAt(ContractKind::invariant, "velto_intent_links.cpp")));
}

TEST_F(LinksTest, TheIntentRecordsTheLinkOfItsPlace) {
  OpenVeltoIntent intent;  // no place chosen: the conversations
  intent.perform();
  EXPECT_EQ(VeltoIntentLinks::pending(), "velto://chat");
  OpenVeltoIntent{VeltoPlace::messages}.perform();
  EXPECT_EQ(VeltoIntentLinks::pending(), "velto://agents/messages");

  // Nothing, or a link on another scheme, changes nothing.
  VeltoIntentLinks::open(std::nullopt);
  VeltoIntentLinks::open("velto-debug://world");
  VeltoIntentLinks::open("world");
  EXPECT_EQ(VeltoIntentLinks::pending(), "velto://agents/messages");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a link on this build's scheme", "velto_intent_links.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a link on this build's scheme", "velto_intent_links.cpp")));
}

}  // namespace
}  // namespace velto
