/*
 * Covers AgentRunLive, which gathers a bounded list of events from JSON, and ThreadRunEntry, which
 * finds the run named in a list of blocks. The two meet in the entry's line method: its optional
 * State holds an AgentRunLive, whose events and dropped count become the number of updates in the
 * text. Reading is forgiving and gives defaults or an empty optional, while decoding the stored
 * form throws when a field is missing or has the wrong type.
 */
#include "client/agents/thread_run_entry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/agents/agent_run_live.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

// Already in lower case, the form that reading gives, so it can be compared with an id that was
// read from capitals.
constexpr const char* kCycle = "0f8fad5b-d9cb-469f-a165-70867728950e";

JSONValue event(const std::string& kind, const std::string& text) {
  return JSONValue::Object{{"kind", kind}, {"text", text}};
}

// Two limits apply one after the other. Of 250 events the first 200 are considered, and of those
// the last 40 are kept, which gives e160 to e199. Ids are numbered from 0 within the kept events,
// not by their place in the input.
TEST(AgentRunLive, KeepsTheLastFortyOfTheFirstTwoHundred) {
  JSONValue::Array events;
  for (int i = 0; i < 250; ++i) events.push_back(event("activity", "e" + std::to_string(i)));
  const AgentRunLive live = AgentRunLive::read(JSONValue(JSONValue::Object{{"events", events}}));
  ASSERT_EQ(live.events.size(), 40u);
  EXPECT_EQ(live.events.front().text, "e160");
  EXPECT_EQ(live.events.front().id, 0);
  EXPECT_EQ(live.events.back().text, "e199");
  EXPECT_EQ(live.events.back().id, 39);
}

TEST(AgentRunLive, SkipsEventsThatDoNotRead) {
  const AgentRunLive live = AgentRunLive::read(JSONValue(JSONValue::Object{
      {"events", JSONValue::Array{event("Assistant", "x"), event("assistant", "  "),
                                  event("assistant", " Hello "), "text",
                                  event("activity", std::string(1001, 'a'))}},
      {"dropped", 3}}));
  // A capital in the kind, a blank text, an entry that is no object and a text of 1001 characters
  // each drop an event. The one left was third in the input and still gets id 0.
  EXPECT_EQ(live.events, (std::vector<AgentRunLive::Event>{{0, true, "Hello"}}));
  EXPECT_EQ(live.dropped, 3);
  // Only a whole number from zero up counts as dropped. The text "7" is not converted and gives 0,
  // like the negative and the fraction.
  for (const char* json : {R"({"dropped":-5})", R"({"dropped":"7"})", R"({"dropped":1.5})"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(AgentRunLive::read(JSONValue::parse(json)).dropped, 0);
  }
  EXPECT_EQ(AgentRunLive::read(std::nullopt), AgentRunLive{});
}

// The blocks must be a JSON array, because array() is dereferenced without a test. The parsed
// value stays in a local so that the array lives through the call.
std::optional<ThreadRunEntry> entryOf(const char* blocks) {
  const JSONValue value = JSONValue::parse(blocks);
  return ThreadRunEntry::make(*value.array());
}

TEST(ThreadRunEntry, ReadsTheFirstStaffRunBlock) {
  const auto entry = entryOf(R"([{"type":"text","text":"hi"},
    {"type":"staff_run","cycleId":"0F8FAD5B-D9CB-469F-A165-70867728950E","slug":" scout ",
     "seq":12,"machine":" Studio "},
    {"type":"staff_run","cycleId":"16fd2706-8baf-433b-82eb-8c7fada847da","slug":"b","seq":1}])");
  // The text block is passed over and the first staff_run decides, so slug "b" is not used. The
  // cycle id is lowered, and slug and machine are trimmed.
  EXPECT_EQ(entry, (ThreadRunEntry{kCycle, "scout", 12, "Studio"}));
}

TEST(ThreadRunEntry, GivesNoneWhenTheDecidingBlockDoesNotRead) {
  const std::string long201 = " " + std::string(201, 'a') + " ";
  // Each case rests on one fault in the first block: a seq given as text, a null cycle_id that
  // hides the good cycleId, a space inside the id, an id still 201 characters long once trimmed, a
  // blank slug, and a capital in the type.
  const std::string cases[] = {
      // A bad first block is not passed over for a good later one.
      R"([{"type":"staff_run","cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e","slug":"s","seq":"12"},
          {"type":"staff_run","cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e","slug":"s","seq":12}])",
      R"([{"type":"staff_run","cycle_id":null,"cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e","slug":"s","seq":1}])",
      R"([{"type":"staff_run","cycle_id":"0f8fad5b d9cb-469f-a165-70867728950e","slug":"s","seq":1}])",
      R"([{"type":"staff_run","cycle_id":")" + long201 + R"(","slug":"s","seq":1}])",
      R"([{"type":"staff_run","cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e","slug":"  ","seq":1}])",
      R"([{"type":"Staff_run","cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e","slug":"s","seq":1}])",
  };
  for (const std::string& blocks : cases) {
    SCOPED_TRACE(blocks);
    const JSONValue value = JSONValue::parse(blocks);
    EXPECT_EQ(ThreadRunEntry::make(*value.array()), std::nullopt);
  }
}

TEST(ThreadRunEntry, LineTellsTheRunAndItsUpdates) {
  const ThreadRunEntry entry{kCycle, "scout", 12, "Studio"};
  AgentRunLive threeAndTwo;
  threeAndTwo.events = {{0, false, "a"}, {1, false, "b"}, {2, true, "c"}};
  threeAndTwo.dropped = 2;
  AgentRunLive one;
  one.events = {{0, false, "a"}};
  using State = ThreadRunEntry::State;
  // Updates are events plus dropped, so three and two give "5 updates", and zero leaves that part
  // out. While live, a machine in the state wins over the entry's own; once ended, none is named.
  // An empty outcome still counts as an outcome, so it does not turn into "Ended".
  const struct {
    const char* name;
    std::optional<State> state;
    std::string line;
  } cases[] = {
      {"no state", std::nullopt, "Run #12 on Studio"},
      {"live", State{true, std::nullopt, std::nullopt, threeAndTwo, std::nullopt, std::nullopt},
       "Run #12 \u00B7 Running on Studio \u00B7 5 updates"},
      {"live elsewhere", State{true, std::nullopt, "Laptop", {}, std::nullopt, std::nullopt},
       "Run #12 \u00B7 Running on Laptop"},
      {"ended", State{false, std::nullopt, "Laptop", one, std::nullopt, std::nullopt},
       "Run #12 \u00B7 Ended \u00B7 1 update"},
      {"empty outcome", State{false, "", std::nullopt, {}, std::nullopt, std::nullopt},
       "Run #12 \u00B7 "},
      {"outcome", State{false, "Done", std::nullopt, {}, std::nullopt, std::nullopt},
       "Run #12 \u00B7 Done"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(entry.line(c.state), c.line);
  }
  EXPECT_EQ((ThreadRunEntry{kCycle, "scout", -3, std::nullopt}).line(std::nullopt), "Run #-3");
}

TEST(ThreadRunEntry, StoredFormRoundTripsAndNeedsItsFields) {
  const ThreadRunEntry entry{kCycle, "scout", 12, std::nullopt};
  // An absent machine is left out of the stored JSON instead of being written as null.
  EXPECT_EQ(StoredForm::encodeJSON(entry),
            R"({"cycleID":"0f8fad5b-d9cb-469f-a165-70867728950e","seq":12,"slug":"scout"})");
  EXPECT_EQ(StoredForm::decode<ThreadRunEntry>(StoredForm::encode(entry)), entry);
  // A seq is required and must be a number; neither its absence nor the text "1" is replaced by a
  // default.
  EXPECT_THROW((void)StoredForm::decodeJSON<ThreadRunEntry>(R"({"cycleID":"c","slug":"s"})"),
               DecodingError);
  EXPECT_THROW(
      (void)StoredForm::decodeJSON<ThreadRunEntry>(R"({"cycleID":"c","slug":"s","seq":"1"})"),
      DecodingError);
}

}  // namespace
}  // namespace velto
