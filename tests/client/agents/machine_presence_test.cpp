/*
 * Reading a presence object keeps a recognised state and drops what it cannot read: a bad time
 * costs only that field, while a bad state costs the whole value.
 */
#include "client/agents/machine_presence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "client/core/json_value.h"

namespace velto {
namespace {

TEST(MachinePresence, ReadsAKnownStateAndItsTimes) {
  const auto presence = MachinePresence::read(JSONValue::parse(
      R"({"state":"paused","pausedUntil":"2026-03-01T10:00:00Z","lastSeenAt":"soon","lastClaimAt":5})"));
  ASSERT_TRUE(presence.has_value());
  EXPECT_EQ(presence->state, MachinePresence::State::paused);
  EXPECT_EQ(presence->pausedUntil,
            Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}) + std::chrono::hours(10));
  EXPECT_EQ(presence->lastSeenAt, std::nullopt);
  EXPECT_EQ(presence->lastClaimAt, std::nullopt);

  // The state must match in spelling, case and type: signed_in is accepted, while signedIn,
  // Online, a number, a missing state and a bare string all give nullopt.
  for (const char* json : {R"({"state":"signedIn"})", R"({"state":"Online"})", R"({"state":1})",
                           R"({})", R"("online")"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(MachinePresence::read(JSONValue::parse(json)), std::nullopt);
  }
  EXPECT_EQ(MachinePresence::read(JSONValue::parse(R"({"state":"signed_in"})"))->state,
            MachinePresence::State::signedIn);
}

}  // namespace
}  // namespace velto
