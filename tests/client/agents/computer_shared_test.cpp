/*
 * Feeds JSON text to the readers for a computer's shared folders, its shell and its lent
 * sandboxes, and checks what survives. A value of the wrong outer type gives no result, while a
 * bad entry in a list is dropped and its neighbours stay. Smaller details that can't be read fall
 * back to a default. SandboxLent is tested alone first, then as the list inside ComputerSandbox.
 */
#include "client/agents/computer_shared.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;

TEST(ComputerShared, ReadsCapsAndTheShell) {
  const auto shared = ComputerShared::read(JSONValue::parse(R"({"caps":[
      {"capId":"c1","label":"Code","folders":[" ~/code ",7,""]},
      {"capId":"c2","label":"Shell","kind":"shell"},
      {"capId":"c3"},"c4",{"capId":"c5","label":"Docs","kind":"Shell"}],
      "shell":{"state":"off","words":" Off for now "}})"));
  ASSERT_TRUE(shared.has_value());
  // c3 has no label and c4 is a bare string, so both go. In c1 the folder is trimmed, 7 and the
  // empty text are dropped, and the missing kind becomes folder.
  EXPECT_THAT(shared->caps, ElementsAre(SharedCap{"c1", "Code", "folder", {"~/code"}},
                                        SharedCap{"c2", "Shell", "shell", {}},
                                        SharedCap{"c5", "Docs", "Shell", {}}));
  // Kinds are compared exactly: c5 says Shell with a capital, so it counts as a folder and just c2
  // is left out.
  EXPECT_THAT(shared->folders(), ElementsAre(Field(&SharedCap::capID, "c1"),
                                             Field(&SharedCap::capID, "c5")));
  EXPECT_EQ(shared->shellState, "off");
  EXPECT_EQ(shared->shellWords, "Off for now");

  // The state is matched without trimming or lowercasing, so " on" is as unknown as a shell that
  // isn't an object.
  for (const char* shell : {R"({"state":"ON"})", R"({"state":" on"})", R"("on")", "null"}) {
    SCOPED_TRACE(shell);
    const auto read = ComputerShared::read(JSONValue::parse(std::string(R"({"shell":)") + shell + "}"));
    EXPECT_EQ(read->shellState, "unknown");
    EXPECT_EQ(read->shellWords, "Velto couldn't read this just now.");
  }
  EXPECT_EQ(ComputerShared::read(JSONValue::parse("[]")), std::nullopt);
}

TEST(SandboxLent, EveryLimitMustBeInItsRange) {
  ScopedContractRecorder contracts;
  // These members are valid, so a refused case comes down to its cpus or memoryGb.
  const std::string base = R"("capId":"c1","label":"Build box","minutes":60,"diskGb":20,"runsPerHour":4)";
  const struct {
    const char* name;
    std::string members;
    bool kept;
  } cases[] = {
      {"smallest", R"("cpus":1,"memoryGb":0.5)", true},
      {"largest", R"("cpus":1024,"memoryGb":1000000)", true},
      {"no cpus", R"("cpus":0,"memoryGb":1)", false},
      {"too many cpus", R"("cpus":1025,"memoryGb":1)", false},
      {"a fraction of a cpu", R"("cpus":1.5,"memoryGb":1)", false},
      {"cpus as text", R"("cpus":"2","memoryGb":1)", false},
      {"no memory", R"("cpus":1,"memoryGb":0)", false},
      {"too much memory", R"("cpus":1,"memoryGb":1000000.5)", false},
      {"memory missing", R"("cpus":1)", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The ends of the range count as inside: 1 and 1024 cpus pass, 0 and 1025 don't. Cpus must be
    // whole, but memory may be 0.5.
    EXPECT_EQ(SandboxLent::read(JSONValue::parse("{" + base + "," + c.members + "}")).has_value(), c.kept);
  }
  const auto people = [&](const std::string& value) {
    return SandboxLent::read(JSONValue::parse("{" + base + R"(,"cpus":2,"memoryGb":4,"people":)" + value + "}"))
        ->people;
  };
  EXPECT_EQ(people("3"), 3);
  // A bad people value costs just that value, which becomes 0; the sandbox around it is still
  // read.
  EXPECT_EQ(people("-1"), 0);
  EXPECT_EQ(people("100001"), 0);
  EXPECT_EQ(people("\"3\""), 0);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ComputerSandbox, WhyOnlyWhenNotAvailable) {
  const auto available = ComputerSandbox::read(JSONValue::parse(
      R"({"available":true,"why":"Busy","lent":[{"capId":"c1"},{"capId":"c2","label":"Box","cpus":2,
          "memoryGb":4,"minutes":60,"diskGb":20,"runsPerHour":4,"asksFirst":true}]})"));
  ASSERT_TRUE(available.has_value());
  // The page does send a why, but it is dropped because available is true.
  EXPECT_EQ(available->why, std::nullopt);
  EXPECT_THAT(available->lent, ElementsAre(Field(&SandboxLent::capID, "c2")));
  EXPECT_TRUE(available->lent[0].asksFirst);

  // The text "yes" isn't the boolean true, so this reads as not available and the trimmed why is
  // kept.
  const auto away = ComputerSandbox::read(JSONValue::parse(R"({"available":"yes","why":" Asleep "})"));
  EXPECT_FALSE(away->available);
  EXPECT_EQ(away->why, "Asleep");
  EXPECT_THAT(away->lent, IsEmpty());
  EXPECT_EQ(ComputerSandbox::read(JSONValue::parse("true")), std::nullopt);
}

}  // namespace
}  // namespace velto
