/*
 * Feeds small JSON objects through StoredForm into a Machine and checks which malformed parts
 * reject the whole record and which merely read as absent. A helper supplies the required
 * deviceId, so a case lists just the members it is about. The later tests pin the answers worked
 * out from those members, such as whether the machine is online and what title it shows.
 */
#include "client/agents/machine.h"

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

// The members are spliced in right after the deviceId, so the text must be empty or begin with a
// comma.
Machine machineOf(const std::string& members) {
  return StoredForm::decodeJSON<Machine>(R"({"deviceId":"d1")" + members + "}");
}

TEST(Machine, DecodesItsParts) {
  const Machine machine = machineOf(
      R"(,"accounts":[{"provider":"openai","signedIn":true}],"clis":[{"name":"codex","present":false}],)"
      R"("browser":{"route":"ext","sites":[{"origin":"https://a.example","signedIn":false}]},)"
      R"("work":{"paused":true,"agentsOff":["scout"]},"availability":[1],"presence":{"state":"online"},)"
      R"("assistant":"none","runs":{"x":1})");
  EXPECT_EQ(machine.accounts->front().provider, "openai");
  EXPECT_EQ(machine.browser->sites->front().origin, "https://a.example");
  EXPECT_TRUE(machine.isPaused());
  EXPECT_EQ(machine.availability, JSONValue::parse("[1]"));
  EXPECT_EQ(machine.presence()->state, MachinePresence::State::online);
  // A text for assistant and an object for runs do not fail the decode; they read as nullopt and
  // as no runs.
  EXPECT_EQ(machine.assistant(), std::nullopt);
  EXPECT_THAT(machine.liveRuns(), IsEmpty());

  // Here one bad part fails the whole decode: a missing deviceId, a CLI without a name, an empty
  // site, or a text where paused or online needs a boolean.
  for (const char* json : {R"({"name":"Studio"})", R"({"deviceId":"d1","clis":[{"version":"1"}]})",
                           R"({"deviceId":"d1","work":{"paused":"yes"}})",
                           R"({"deviceId":"d1","browser":{"sites":[{}]}})",
                           R"({"deviceId":"d1","online":"true"})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<Machine>(json), DecodingError);
  }
}

TEST(Machine, Readings) {
  // Flags outrank the state text: online false beats state online, and claimedWithin90s true beats
  // state offline. A lone lastClaimAt counts as having reported, a lone lastSeenAt does not. A
  // name that is blank once trimmed falls back to the default title.
  const struct {
    const char* members;
    bool online;
    bool reported;
    const char* title;
  } cases[] = {
      {R"(,"online":false,"state":"online")", false, false, "A machine of yours"},
      {R"(,"claimedWithin90s":true,"state":"offline","observedAt":"t")", true, true, "A machine of yours"},
      {R"(,"state":"online","name":"  Studio \n")", true, false, "Studio"},
      {R"(,"name":"   ","lastSeenAt":"t")", false, false, "A machine of yours"},
      {R"(,"lastClaimAt":"t")", false, true, "A machine of yours"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    const Machine machine = machineOf(c.members);
    EXPECT_EQ(machine.isOnline(), c.online);
    EXPECT_EQ(machine.hasReported(), c.reported);
    EXPECT_EQ(machine.title(), c.title);
  }
}

TEST(Machine, LiveRunsAndAbsentTools) {
  // The run without a cycleId is skipped even though it says running; the other is kept with its
  // cycleId as id.
  EXPECT_THAT(machineOf(R"(,"runs":[{"state":"running"},{"cycleId":"c1"}])").liveRuns(),
              ElementsAre(Field(&AgentRun::id, "c1")));
  const Machine machine = machineOf(
      R"(,"clis":[{"name":"codex","present":false},{"name":"codex","present":true},{"name":"claude"}])");
  // One entry with present false is enough, even beside a second codex entry that says true. An
  // entry without present, as for claude, is not a report of absence.
  EXPECT_TRUE(machine.reportsAbsent("codex"));
  EXPECT_FALSE(machine.reportsAbsent("claude"));
  EXPECT_FALSE(machine.reportsAbsent("Codex"));
  EXPECT_FALSE(machineOf("").reportsAbsent("codex"));
  EXPECT_FALSE(machineOf(R"(,"work":{})").isPaused());
}

}  // namespace
}  // namespace velto
