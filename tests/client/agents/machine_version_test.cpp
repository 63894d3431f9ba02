/*
 * Pins how dotted version numbers are compared, how an installed version is placed against the
 * published ones, and how the result is worded for display. An installed text that cannot be
 * compared still gets a state, Installed, which makes no claim about being current or behind. The
 * wording test builds its states by hand, so it does not depend on the comparison rules.
 */
#include "client/agents/machine_version.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <compare>
#include <map>
#include <string>

namespace velto {
namespace {

using State = MachineVersion::State;

TEST(MachineVersion, ReadsAndComparesDottedVersions) {
  // Missing trailing pieces count as zero and empty pieces are skipped, so "..1..3." reads as 1.3
  // and beats 1.2. Signs are read too: "+1.-2" has a second piece of minus 2, which is below the
  // zero implied by "1".
  const struct {
    const char* a;
    const char* b;
    std::optional<std::strong_ordering> order;
  } cases[] = {
      {"1.2", "1.2.0", std::strong_ordering::equal},
      {" 0.1.41\n", "0.1.42", std::strong_ordering::less},
      {"..1..3.", "1.2", std::strong_ordering::greater},
      {"+1.-2", "1", std::strong_ordering::less},
      {"1.2.3.4.5.6.7.8", "1", std::strong_ordering::greater},
      {"1.2.3.4.5.6.7.8.9", "1", std::nullopt},
      {"9223372036854775807", "1", std::strong_ordering::greater},
      {"9223372036854775808", "1", std::nullopt},
      {"1.a", "1", std::nullopt},
      {"", "1", std::nullopt},
      {"1.+", "1", std::nullopt},
  };
  // An order of nullopt means the text is not a version. Eight pieces are read but nine are not,
  // and a piece must fit a signed 64-bit integer, so 9223372036854775807 passes and one more
  // fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(MachineVersion::compare(c.a, c.b), c.order);
  }
}

TEST(MachineVersion, TellsWhereAComputerStands) {
  // The macos cases are measured against macos-latest and the linux ones against desktop-latest,
  // which is why 1.9 on linux is told about 2.0.0.
  const std::map<std::string, std::string> published{{"macos-latest", "0.2.0"}, {"desktop-latest", "2.0.0"}};
  // On macos 0.1.41 needs a manual update while 0.1.42 is merely Behind; linux 1.9 needs a manual
  // update. The platform is matched by case, so "Linux" gives Installed. A blank or absent version
  // has no state at all.
  const struct {
    const char* name;
    std::optional<std::string> installed;
    std::optional<std::string> platform;
    std::optional<State> state;
  } cases[] = {
      {"an old Mac", "0.1.41", "macos", State{State::NeedsManualUpdate{"0.1.41", "0.2.0"}}},
      {"a self-updating Mac", "0.1.42", "macos", State{State::Behind{"0.1.42", "0.2.0"}}},
      {"a current Mac", "0.2.0", "macos", State{State::Current{"0.2.0"}}},
      {"Linux by fewer pieces", " 2.0\n", "linux", State{State::Current{"2.0"}}},
      {"old Linux", "1.9", "linux", State{State::NeedsManualUpdate{"1.9", "2.0.0"}}},
      {"upper case", "1.0", "Linux", State{State::Installed{"1.0"}}},
      {"no platform", "1.0", std::nullopt, State{State::Installed{"1.0"}}},
      {"not comparable", "1.2.3.4.5.6.7.8.9", "linux", State{State::Installed{"1.2.3.4.5.6.7.8.9"}}},
      {"blank", " ", "linux", std::nullopt},
      {"none", std::nullopt, "linux", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MachineVersion::state(c.installed, c.platform, published), c.state);
  }
  // With nothing published there is nothing to measure against, so even a known platform gives
  // Installed.
  EXPECT_EQ(MachineVersion::state("1.0", "linux", {}), (State{State::Installed{"1.0"}}));
  EXPECT_TRUE((State{State::Behind{"1", "2"}}).isBehind());
  EXPECT_FALSE((State{State::Current{"1"}}).isBehind());
}

TEST(MachineVersion, WordsItsLine) {
  // For a manual update the platform picks the instruction: a command on linux, a download on
  // macos.
  const struct {
    State state;
    std::optional<std::string> platform;
    const char* line;
  } cases[] = {
      {State{State::Current{"0.2.0"}}, "macos", "Velto 0.2.0 \u00b7 up to date"},
      {State{State::Behind{"0.1.42", "0.2.0"}}, "macos", "Velto 0.1.42 \u00b7 0.2.0 available \u00b7 updates itself"},
      {State{State::NeedsManualUpdate{"1.9", "2.0"}}, "linux", "Velto 1.9 \u00b7 2.0 available \u00b7 run velto-desktop upgrade"},
      {State{State::NeedsManualUpdate{"0.1", "0.2"}}, "macos",
       "Velto 0.1 \u00b7 0.2 available \u00b7 install once from velto.app/download/mac"},
      {State{State::Installed{"1.0"}}, std::nullopt, "Velto 1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(MachineVersion::line(c.state, c.platform), c.line);
  }
  // Without a platform the manual instruction is the download one, and the third argument replaces
  // the host in it.
  EXPECT_EQ(MachineVersion::line(State{State::NeedsManualUpdate{"0.1", "0.2"}}, std::nullopt, "example.test"),
            "Velto 0.1 \u00b7 0.2 available \u00b7 install once from example.test/download/mac");
}

}  // namespace
}  // namespace velto
