/*
 * Checks how a fleet answer is decoded and what its accessors make of it. Decoding accepts absent
 * members but fails on values of the wrong type. The accessors then tidy the result: blank text
 * counts as none, repeated waiting entries collapse, and two machine lists merge into one.
 * FleetWaiting, SignIn and OwnerZone are also checked on their own.
 */
#include "client/agents/agent_fleet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Property;

AgentFleet fleetOf(const std::string& json) { return StoredForm::decodeJSON<AgentFleet>(json); }

// Absent lists read as empty through the accessors, while signIns and ownerZone stay nullopt. A
// null paused counts as not paused.
TEST(AgentFleet, AnEmptyAnswerIsAQuietFleet) {
  const AgentFleet fleet = fleetOf("{}");
  EXPECT_FALSE(fleet.isPaused());
  EXPECT_EQ(fleet.pausedUntilDate(), std::nullopt);
  EXPECT_EQ(fleet.pauseReason(), std::nullopt);
  EXPECT_THAT(fleet.liveRuns(), IsEmpty());
  EXPECT_THAT(fleet.waiting(), IsEmpty());
  EXPECT_THAT(fleet.allMachines(), IsEmpty());
  EXPECT_EQ(fleet.signIns, std::nullopt);
  EXPECT_EQ(fleet.ownerZone, std::nullopt);
  EXPECT_FALSE(fleetOf(R"({"paused":null})").isPaused());
  EXPECT_TRUE(fleetOf(R"({"paused":true})").isPaused());
}

// One bad entry, even deep inside a list, fails the whole answer. A machine without a deviceId or
// a waiting agent without a slug is enough.
TEST(AgentFleet, FailsAsAWholeOnAWrongValue) {
  for (const char* json : {R"({"paused":"yes"})", R"({"machines":[{"name":"x"}]})",
                           R"({"agentsWaiting":[{"state":"placed"}]})", R"({"signIns":[{"deviceId":3}]})",
                           R"({"liveCycles":{}})", R"({"ownerZone":{"zone":1}})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)fleetOf(json), DecodingError);
  }
}

TEST(AgentFleet, ReadsPauseRunsAndWaitingAgents) {
  const AgentFleet fleet = fleetOf(
      R"({"pausedUntil":"later","pauseWhy":"   ","liveCycles":[{"state":"running"},{"id":"c1"},{"id":"c1"}],)"
      R"("agentsWaiting":[{"slug":"a","state":"placed"},{"slug":"a","state":"placed"},{"slug":"a"}]})");
  // The text is kept as sent even though it is no date; only the date accessor comes back empty.
  EXPECT_EQ(fleet.pausedUntil, "later");
  EXPECT_EQ(fleet.pausedUntilDate(), std::nullopt);
  EXPECT_EQ(fleet.pauseReason(), std::nullopt);
  EXPECT_EQ(fleetOf(R"({"pauseWhy":" Holiday "})").pauseReason(), "Holiday");
  // The run without an id is left out, but the repeated "c1" stays twice: runs are not reduced to
  // one per id.
  EXPECT_THAT(fleet.liveRuns(), ElementsAre(Field(&AgentRun::id, "c1"), Field(&AgentRun::id, "c1")));
  // The id joins slug and state with a colon. The second "a:placed" is dropped as a repeat, while
  // the entry without a state becomes "a:" and counts as a different one.
  EXPECT_THAT(fleet.waiting(), ElementsAre(Property(&FleetWaiting::id, "a:placed"),
                                           Property(&FleetWaiting::id, "a:")));
}

TEST(FleetWaiting, HandleAndMachineWait) {
  EXPECT_EQ((FleetWaiting{"@scout"}).handle(), "@scout");
  EXPECT_EQ((FleetWaiting{"scout"}).handle(), "@scout");
  // Two states count as waiting for a machine, and they are matched by exact case.
  EXPECT_TRUE((FleetWaiting{"s", "awaiting_machine"}).forMachine());
  EXPECT_TRUE((FleetWaiting{"s", "placed"}).forMachine());
  EXPECT_FALSE((FleetWaiting{"s", "Placed"}).forMachine());
  EXPECT_FALSE((FleetWaiting{"s"}).forMachine());
}

// Device ids compare without regard to case, so "AB" and "ab" are one machine. Entries from
// machines come first and win, which is why the name stays "Studio" and not "Other".
TEST(AgentFleet, ListsEachMachineOnce) {
  const AgentFleet fleet = fleetOf(
      R"({"machines":[{"deviceId":"AB","name":"Studio"},{"deviceId":"cd"}],)"
      R"("devices":[{"deviceId":"ab","name":"Other"},{"deviceId":"ef"}]})");
  EXPECT_THAT(fleet.allMachines(),
              ElementsAre(Field(&Machine::name, std::optional<std::string>("Studio")),
                          Field(&Machine::deviceId, "cd"), Field(&Machine::deviceId, "ef")));
  EXPECT_THAT(fleetOf(R"({"devices":[{"deviceId":"x"}]})").allMachines(),
              ElementsAre(Field(&Machine::deviceId, "x")));
}

// The device id falls back from deviceId to id, and then to empty text. The last two entries
// repeat "x" and the empty id, so five sign-ins become three and the first of each id is kept.
TEST(SignIn, DeviceIdTitleAndOnePerId) {
  const AgentFleet fleet = fleetOf(
      R"({"signIns":[{"id":"x","name":"  "},{"deviceId":null,"id":"y","machineName":"  Studio  "},)"
      R"({"deviceName":"Phone"},{"deviceId":"x","name":"Again"},{"name":"Second without id"}]})");
  ASSERT_TRUE(fleet.signIns.has_value());
  EXPECT_THAT(*fleet.signIns, ElementsAre(Field(&SignIn::deviceId, "x"), Field(&SignIn::deviceId, "y"),
                                          Field(&SignIn::deviceId, "")));
  // A blank name counts as missing, and with no other name to use the title is a fixed phrase.
  EXPECT_EQ((*fleet.signIns)[0].title(), "A sign-in");
  EXPECT_EQ((*fleet.signIns)[1].title(), "Studio");
  EXPECT_EQ((*fleet.signIns)[2].title(), "Phone");

  Machine machine;
  machine.deviceId = "d1";
  machine.name = "Studio";
  machine.platform = "mac";
  // The one machine name fills all three name members of the sign-in.
  EXPECT_EQ(SignIn::of(machine), (SignIn{"d1", "Studio", "Studio", "Studio", "mac", std::nullopt}));
  // Encoding and decoding again must give an equal value, although the decoder also accepts other
  // spellings of the id.
  EXPECT_EQ(StoredForm::decode<SignIn>(StoredForm::encode(SignIn::of(machine))), SignIn::of(machine));
}

// Only an object with a text basis yields words, with underscores turned into spaces. A bare
// string, a missing basis or a number yields none.
TEST(OwnerZone, Basis) {
  const struct {
    const char* provenance;
    std::optional<std::string> basis;
  } cases[] = {{R"({"basis":"owner_default_org"})", "owner default org"},
               {R"("owner_default_org")", std::nullopt},
               {R"({})", std::nullopt},
               {R"({"basis":3})", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provenance);
    EXPECT_EQ((OwnerZone{"UTC", JSONValue::parse(c.provenance)}).basis(), c.basis);
  }
}

}  // namespace
}  // namespace velto
