/*
 * Covers what an agent may read, from decoding to sending a change. AgentReading::read needs an
 * exact mode and then drops unusable parts of the scope; AgentReadingChoices::read adds the list
 * of things to choose from; and AgentReadingChange encodes the user's choice back to JSON. Folder
 * scopes run through all three in one form: a UUID, a colon, and a path that ends in a slash.
 */
#include "client/agents/agent_reading.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "client/agents/agent_cap_card.h"
#include "client/agents/agent_detail.h"
#include "client/core/json_value.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string kUUID = "0F8FAD5B-D9CB-469F-A165-70867728950E";
const std::string kScope = kUUID + ":notes/work/";

std::optional<AgentReading> readingOf(const std::string& json) { return AgentReading::read(JSONValue::parse(json)); }

TEST(AgentReading, NeedsAnExactMode) {
  // Case and blanks count in the mode, and a bare string is no reading at all.
  for (const char* json : {R"({"mode":"All"})", R"({"mode":" all"})", R"({"offered":true})", "{}", R"("all")"}) {
    EXPECT_FALSE(readingOf(json)) << json;
  }
  // When no usable words are left, a fixed sentence takes their place so there is something to
  // show; "outside" has no such fallback and stays empty.
  const auto reading = readingOf(R"({"mode":"none","words":[" ",""],"outside":["  "]})");
  ASSERT_TRUE(reading);
  EXPECT_EQ(reading->mode, AgentReading::Mode::none);
  EXPECT_THAT(reading->words, ElementsAre("Velto didn't say what it reads."));
  EXPECT_THAT(reading->outside, IsEmpty());
}

TEST(AgentReading, ReadsTheScope) {
  // Only the first folder is well formed. The others lack the final slash, start the path with a
  // slash, have an empty path, have a UUID one character short, or begin with a blank, which is
  // not trimmed here. The numeric "until" reads as no date instead of failing the reading.
  const auto reading = readingOf(R"({"mode":"some","offered":true,"words":[" Reads notes ",3],"reason":" r ",
      "scope":{"folders":[")" + kScope + R"(",")" + kUUID + R"(:notes",")" + kUUID + R"(:/notes/",")" + kUUID +
                                 R"(:/",")" + kUUID.substr(1) + R"(:notes/"," )" + kScope + R"("],
               "originals":["o"],"views":["v"],"conversations":["c"],"since":"2024-05-01T10:20:30Z","until":3}})");
  ASSERT_TRUE(reading);
  EXPECT_TRUE(reading->offered);
  EXPECT_THAT(reading->words, ElementsAre("Reads notes"));
  EXPECT_EQ(reading->reason, "r");
  EXPECT_THAT(reading->folders, ElementsAre(kScope));
  EXPECT_THAT(reading->originals, ElementsAre("o"));
  EXPECT_TRUE(reading->since);
  EXPECT_FALSE(reading->until);
}

TEST(AgentReadingChoice, FolderScopes) {
  // The path drops the UUID, the colon and the final slash, but keeps the slash between its parts.
  EXPECT_EQ(AgentReadingChoice::folderPath(kScope), "notes/work");
  // The UUID must fill exactly the first 36 characters: one fewer, or an extra "x" in front, gives
  // no path.
  for (const std::string& scope : {kUUID + ":notes", kUUID + ":/notes/", kUUID + ":/", kUUID.substr(1) + ":ab/",
                                   "x" + kUUID + ":a/", std::string("short:a/")}) {
    EXPECT_FALSE(AgentReadingChoice::folderPath(scope)) << scope;
  }
  const AgentReadingChoice chosen = AgentReadingChoice::chosenFolder(kScope);
  EXPECT_EQ(chosen.label, "notes/work");
  EXPECT_EQ(chosen.id(), "folder:" + kScope);
  EXPECT_TRUE(chosen.chosen);
  ScopedContractRecorder contracts;
  // A scope without a path breaks the contract, but the choice is still made and shows the raw
  // scope as its label.
  EXPECT_EQ(AgentReadingChoice::chosenFolder("notes").label, "notes");
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition,
                                                                       "a folder as a scope names it",
                                                                       "VeltoClient/agent_reading.cpp")));
}

TEST(AgentReadingChoices, ReadsEachChoiceOnce) {
  // Three of seven entries survive. The second "mail" source is a repeat, "notes" is no folder
  // scope, the 601-character id is too long, and "Source" is not a known kind. The space "mail"
  // stays, because a choice is identified by kind and id together.
  const AgentReadingChoices choices = AgentReadingChoices::read(JSONValue::parse(R"({"reading":{"mode":"all"},
      "readingChoices":{"counted":false,"moreFolders":true,"choices":[
        {"kind":"source","id":"mail","label":")" + std::string(250, 'l') + R"(","originals":0,"chosen":true},
        {"kind":"space","id":"mail","label":"Mail space","originals":-1},
        {"kind":"source","id":"mail","label":"Again"},
        {"kind":"folder","id":"notes","label":"Notes"},
        {"kind":"folder","id":")" + kScope + R"(","label":"Work","originals":2.5},
        {"kind":"account","id":")" + std::string(601, 'a') + R"(","label":"Long"},
        {"kind":"Source","id":"x","label":"x"}]}})"));
  ASSERT_TRUE(choices.reading);
  EXPECT_FALSE(choices.counted);
  EXPECT_TRUE(choices.moreFolders);
  ASSERT_EQ(choices.choices.size(), 3u);
  // A label of 250 characters is cut to 200, whereas an overlong id drops its entry.
  EXPECT_EQ(choices.choices[0].label, std::string(200, 'l'));
  // Zero is a real count and is kept; -1 and 2.5 are not counts, so those choices stay with no
  // number.
  EXPECT_EQ(choices.choices[0].originals, 0);
  EXPECT_EQ(choices.choices[1].id(), "space:mail");
  EXPECT_FALSE(choices.choices[1].originals);
  EXPECT_EQ(choices.choices[2].key, kScope);
  EXPECT_FALSE(choices.choices[2].originals);
  const AgentReadingChoices bare = AgentReadingChoices::read(JSONValue::parse("{}"));
  // A missing "counted" reads as true; it takes an explicit false to turn it off.
  EXPECT_TRUE(bare.counted);
  EXPECT_FALSE(bare.reading);
}

TEST(AgentReadingChange, EncodesWhatTheModeSends) {
  AgentReadingChange some = AgentReadingChange::make("@scout", AgentReading::Mode::some);
  some.folders = {kScope};
  some.views = std::vector<std::string>(50, "v");
  some.originals = std::vector<std::string>(200, "o");
  // 1714558830 is 2024-05-01T10:20:30Z. The extra 450 ms must vanish, since the encoded date has
  // whole seconds.
  some.since = Date(std::chrono::seconds(1714558830)) + std::chrono::milliseconds(450);
  const auto repeated = [](const char* item, int times) {
    std::string list = "[";
    for (int i = 0; i < times; ++i) list += std::string(i ? "," : "") + "\"" + item + "\"";
    return list + "]";
  };
  EXPECT_EQ(some.encoded(), JSONValue::parse(R"({"agent":"@scout","folders":[")" + kScope + R"("],"originals":)" +
                                             repeated("o", 200) + R"(,"read":"some","since":"2024-05-01T10:20:30Z",)"
                                             R"("views":)" + repeated("v", 50) + "}"));
  // The copy still holds folders, views, originals and a date, so this shows that mode none sends
  // just the agent and the mode, whatever else is set.
  AgentReadingChange none = some;
  none.read = AgentReading::Mode::none;
  EXPECT_EQ(none.encoded(), JSONValue::parse(R"({"agent":"@scout","read":"none"})"));
  EXPECT_EQ(ReadingWords::mode(AgentReading::Mode::some), "Only what you choose");
}

TEST(AgentReadingChange, MakeReportsAnAgentThatNamesNone) {
  ScopedContractRecorder contracts;
  // "a b" is neither an id nor an @slug: the violation is recorded, and the name is kept
  // unchanged.
  EXPECT_EQ(AgentReadingChange::make("a b", AgentReading::Mode::all).agent, "a b");
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition,
                                                                       "an agent is named by its id or @slug",
                                                                       "VeltoClient/agent_reading.cpp")));
}

TEST(AgentDetail, ReadsWhatItMayReadAndTheReadingCard) {
  AgentDetail detail;
  EXPECT_FALSE(detail.reading());
  detail.readingValue = JSONValue::parse(R"({"mode":"all"})");
  EXPECT_EQ(detail.reading()->mode, AgentReading::Mode::all);
  AgentCapCard card;
  card.kind = "reading";
  EXPECT_TRUE(card.isReading());
  card.kind = "Reading";
  EXPECT_FALSE(card.isReading());
}

}  // namespace
}  // namespace velto
