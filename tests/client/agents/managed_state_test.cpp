/*
 * Feeds short JSON texts to the readers for managed agents and compares the values that come back,
 * including what is trimmed, cut, replaced by a default or dropped. A state, next step or access
 * record that can't be read comes back as an empty optional, list readers skip bad entries, and
 * ManagedAnswer throws DecodingError instead. ManagedAnswer sits on top of the others: its waits
 * come from both the setup and the state's readiness. Where a ScopedContractRecorder is declared,
 * it must exist before the calls it watches, because the test ends by asking it what was reported.
 */
#include "client/agents/managed_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The same id in both cases: the readers accept either and hand back the lowercase form, so
// expectations compare against kLowerUUID.
constexpr const char* kUUID = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kLowerUUID = "0f8fad5b-d9cb-469f-a165-70867728950e";

// Many tests use -> on this result without checking it, which is undefined on an empty optional.
// That is why their JSON carries a non-blank "state" such as "a", without which nothing is read.
std::optional<ManagedState> stateOf(const std::string& json) { return ManagedState::read(JSONValue::parse(json)); }

// Readiness needs both an "active" state and a JSON true: "configuring" with ready true gives
// false, and so does the string "true". The state is trimmed, and a missing or blank one makes the
// whole read empty.
TEST(ManagedState, ReadsTheLifecycleAndReadiness) {
  ScopedContractRecorder contracts;
  const struct {
    const char* json;
    std::optional<std::string> state;
    bool ready;
  } cases[] = {
      {R"({"state":"  active ","readiness":{"ready":true}})", "active", true},
      {R"({"state":"configuring","readiness":{"ready":true}})", "configuring", false},
      {R"({"state":"active","readiness":{"ready":"true"}})", "active", false},
      {R"({"state":"active"})", "active", false},
      {R"({"readiness":{"ready":true}})", std::nullopt, false},
      {R"({"state":"  "})", std::nullopt, false},
      {R"(["active"])", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto state = stateOf(c.json);
    // ASSERT rather than EXPECT, since a mismatch would let the lines below dereference an empty
    // optional. It leaves the whole test, so later rows don't run after a failure here.
    ASSERT_EQ(state.has_value(), c.state.has_value());
    // Rows that expect no state have nothing more to compare; their ready value is just a filler.
    if (!state) continue;
    EXPECT_EQ(state->state, *c.state);
    EXPECT_EQ(state->ready, c.ready);
  }
  EXPECT_TRUE(stateOf(R"({"state":"configuring"})")->isConfiguring());
  EXPECT_TRUE(stateOf(R"({"state":"disabled"})")->isDisabled());
  // State names are matched with case, so "Disabled" is read as a state but isn't the disabled
  // one.
  EXPECT_FALSE(stateOf(R"({"state":"Disabled"})")->isDisabled());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ManagedState, ReadsTheFirstNamePresentWhateverItsKind) {
  ScopedContractRecorder contracts;
  // The camel-case name is present, so its null settles the answer and the 7 under the snake-case
  // name is never used. Falling through on null would give 7 here.
  EXPECT_EQ(stateOf(R"({"state":"a","authorityRevision":null,"authority_revision":7})")->authorityRevision, std::nullopt);
  EXPECT_EQ(stateOf(R"({"state":"a","authority_revision":7})")->authorityRevision, 7);
  // A fraction isn't rounded to a revision; the field stays empty while the rest of the state
  // still reads.
  EXPECT_EQ(stateOf(R"({"state":"a","authority_revision":7.5})")->authorityRevision, std::nullopt);
  EXPECT_EQ(stateOf(R"({"state":"a","org_id":" o1 "})")->orgID, "o1");
  // The snake-case name comes first for the restricted harnesses; numbers go before the cut.
  const auto harnesses = stateOf(R"({"state":"a","restrictedHarnesses":["x"],
      "restricted_harnesses":[1,"a","b","c","d","e","f","g",2," h ","i","j"]})");
  // With 1 and 2 removed, a to g make seven and " h " is the eighth and last. Cutting to eight
  // first would have left just the seven letters a to g. Spaces inside an entry survive.
  EXPECT_THAT(harnesses->restrictedHarnesses, ElementsAre("a", "b", "c", "d", "e", "f", "g", " h "));
  // Events keep their spaces too, unlike org_id above and the setup step below, which are trimmed.
  EXPECT_THAT(stateOf(R"({"state":"a","events":[" email ",3,"x"]})")->events, ElementsAre(" email ", "x"));
  EXPECT_EQ(stateOf(R"({"state":"a","setup":{"revision":3,"step":" caps "}})")->setupStep, "caps");
  EXPECT_EQ(stateOf(R"({"state":"a","setup":{"revision":3}})")->setupRevision, 3);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A ceiling that isn't recognised becomes "ask" instead of failing the read: "Full", the number 3
// and a missing field all end there. In the third row the 3 under capCeiling hides cap_ceiling, by
// the same first-name rule as the other fields.
TEST(ManagedState, KeepsOnlyTheKnownCapCeilings) {
  const struct {
    const char* json;
    const char* ceiling;
  } cases[] = {
      {R"({"state":"a","capCeiling":"Full"})", "ask"},
      {R"({"state":"a","cap_ceiling":"evolving"})", "evolving"},
      {R"({"state":"a","capCeiling":3,"cap_ceiling":"full"})", "ask"},
      {R"({"state":"a","capCeiling":"reads"})", "reads"},
      {R"({"state":"a"})", "ask"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(stateOf(c.json)->capCeiling, c.ceiling);
  }
}

TEST(ManagedState, ReadsAMachineOnlyByAUUID) {
  // The first raw string ends inside an open JSON quote, the id fills it, and the next raw string
  // starts with the closing quote. Keep that split when editing these texts.
  const std::string upper = std::string(R"({"state":"a","machine":{"deviceId":")") + kUUID + R"(","required":true}})";
  EXPECT_EQ(stateOf(upper)->machine, ManagedMachine::on(kLowerUUID, true));
  // A "required" that isn't a JSON true counts as false and doesn't cost the machine; a bad id
  // does, as the "mac-1" case shows.
  const std::string notRequired =
      std::string(R"({"state":"a","machine":{"device_id":")") + kLowerUUID + R"(","required":"yes"}})";
  EXPECT_EQ(stateOf(notRequired)->machine, ManagedMachine::on(kLowerUUID, false));
  EXPECT_EQ(stateOf(R"({"state":"a","machine":{"deviceId":"mac-1","required":true}})")->machine, std::nullopt);
  EXPECT_EQ(stateOf(R"({"state":"a","machine":{"required":true}})")->machine, std::nullopt);
  EXPECT_EQ(stateOf(R"({"state":"a","machine":null})")->machine, std::nullopt);
}

TEST(ManagedState, ReadsPendingProtocolRequestsAndPermissions) {
  // Four requests, of which one survives: the second isn't pending, the third has a blank
  // operation and the fourth has an id that isn't a UUID.
  const std::string json = std::string(R"({"state":"a","protocolRequests":[
      {"status":"pending","id":")") + kUUID + R"(","operation":" read "},
      {"status":"done","id":")" + kUUID + R"(","operation":"x"},
      {"status":"pending","id":")" + kUUID + R"(","operation":"  "},
      {"status":"pending","id":"r1","operation":"x"}],"protocol_permissions":[{}]})";
  const auto state = stateOf(json);
  EXPECT_THAT(state->protocolRequests, ElementsAre(ManagedProtocolRequest{kLowerUUID, "read"}));
  // One empty object in the list is enough for true, so the entry's content doesn't matter here;
  // an empty list gives false.
  EXPECT_TRUE(state->hasProtocolPermissions);
  EXPECT_FALSE(stateOf(R"({"state":"a","protocolPermissions":[]})")->hasProtocolPermissions);
}

TEST(ManagedWait, ReadsObjectsAndStringsAsOneWaitPerId) {
  ScopedContractRecorder contracts;
  // Six entries give two waits. The string "key" repeats the trimmed " key " object, the blank
  // reason still hides its "dropped" code, and 5 and " " hold no reason.
  const auto waits = ManagedWait::list(JSONValue::parse(R"([
      {"reason":" key "}, "key", {"reason":"  ","code":"dropped"}, {"code":"mail","words":" Connect mail ",
      "next":{"url":"/keys","words":"  ","text":"ignored"}}, 5, " "])"));
  ASSERT_EQ(waits.size(), 2u);
  // An id joins reason, words and link with bars, and missing parts stay as empty text, so a wait
  // with a reason alone is "key||". Merging of repeats rests on this id.
  EXPECT_EQ(waits[0].id(), "key||");
  // The next step's words are blank and so become empty, yet "text" isn't tried in their place,
  // because "words" was present.
  EXPECT_EQ(waits[1], (ManagedWait{"mail", "Connect mail", ManagedNext{std::nullopt, "/keys", std::nullopt}}));
  EXPECT_EQ(waits[1].id(), "mail|Connect mail|/keys");
  EXPECT_THAT(ManagedWait::list(JSONValue::parse(R"({"reason":"a"})")), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ManagedNext, ReadsLinksByTheHouseRule) {
  // The javascript row uses the j delimiter because its text contains a parenthesis followed by a
  // quote, which would end a plain raw string early.
  const struct {
    const char* json;
    std::optional<ManagedNext> next;
  } cases[] = {
      {R"(" /agents/1 ")", ManagedNext{std::nullopt, "/agents/1", std::nullopt}},
      {R"("//evil.example/x")", ManagedNext{"//evil.example/x", std::nullopt, std::nullopt}},
      {R"("https://ex.com/a")", ManagedNext{std::nullopt, "https://ex.com/a", std::nullopt}},
      {R"("http://ex.com/a")", ManagedNext{"http://ex.com/a", std::nullopt, std::nullopt}},
      {R"j({"url":"javascript:alert(1)"})j", std::nullopt},
      {R"({"url":"http://ex.com/a","openUrl":"/a"})", std::nullopt},
      {R"({"openUrl":"/a","step":" caps "})", ManagedNext{std::nullopt, "/a", "caps"}},
      {R"({"words":"Do it","text":"no"})", ManagedNext{"Do it", std::nullopt, std::nullopt}},
      {R"("  ")", std::nullopt},
      {"3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ManagedNext::read(JSONValue::parse(c.json)), c.next);
  }
}

TEST(ManagedNext, OpensSitePathsOnTheServerAndHttpsLinksOnly) {
  ScopedContractRecorder contracts;
  const VeltoServer server = VeltoServer::fromOrigin("https://velto.example");
  EXPECT_EQ(ManagedNext::make(std::nullopt, "/agents/1?tab=x", std::nullopt).url(server),
            "https://velto.example/agents/1?tab=x");
  EXPECT_EQ(ManagedNext::make(std::nullopt, "https://ex.com/a", std::nullopt).url(server), "https://ex.com/a");
  EXPECT_EQ(ManagedNext::make("words", std::nullopt, std::nullopt).url(server), std::nullopt);
  // Asked before the loop because the recorder accumulates: the count of 3 at the end is then one
  // report for each refused link.
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // A value the caller built with a link the rule refuses opens nothing, and is reported.
  for (const char* link : {"javascript:alert(1)", "http://ex.com", "//evil.example"}) {
    SCOPED_TRACE(link);
    const ManagedNext next = ManagedNext::make(std::nullopt, link, std::nullopt);
    // Building the value keeps the link exactly as given; the refusal shows when the URL is asked
    // for.
    EXPECT_EQ(next.link, link);
    EXPECT_EQ(next.url(server), std::nullopt);
  }
  EXPECT_EQ(contracts.violations().size(), 3u);
}

// Days must be a whole number, with 31 accepted and 0 and 32 refused. Count must be present and
// not negative, so 0 passes. Items may be missing, as in the last row.
TEST(ManagedTakenOn, NeedsItsWindowAndCount) {
  const struct {
    const char* json;
    bool read;
  } cases[] = {
      {R"({"days":0,"count":1})", false},   {R"({"days":32,"count":1})", false},
      {R"({"days":7.5,"count":1})", false}, {R"({"days":7,"count":-1})", false},
      {R"({"days":7})", false},             {R"({"days":"7","count":1})", false},
      {R"({"days":31,"count":0})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ManagedTakenOn::read(JSONValue::parse(c.json)).has_value(), c.read);
  }
}

TEST(ManagedTakenOn, ReadsTheNewestTwentyItems) {
  ScopedContractRecorder contracts;
  const auto item = [](const std::string& change, const std::string& title) {
    return R"({"change":")" + change + R"(","title":")" + title + R"(","at":"2026-03-01T10:00:00Z"})";
  };
  // Six items, two kept: "c 1" has a space in its change id, c2 has a blank title, c3 has no
  // readable time, and the second c4 repeats an id. The first c4 stays with its 301-character
  // title cut to 300.
  std::string items = item("c 1", "spaced") + "," + item("c2", "  ") + "," +
                      R"({"change":"c3","title":"t","at":"yesterday"},)" + item("c4", std::string(301, 't')) + "," +
                      item("c4", "again") + "," + item("c5", " five ");
  const auto few = ManagedTakenOn::read(JSONValue::parse(R"({"days":7,"count":1,"items":[)" + items + "]}"));
  ASSERT_TRUE(few.has_value());
  ASSERT_EQ(few->items.size(), 2u);
  EXPECT_EQ(few->items[0].title, std::string(300, 't'));
  EXPECT_EQ(few->items[1].title, "five");
  // The JSON says 1, but two items were kept, and the count isn't left below the number of items.
  // The second half shows the same with 3 raised to 20.
  EXPECT_EQ(few->count, 2);
  std::string many;
  for (int i = 0; i < 25; ++i) many += (i ? "," : "") + item("c" + std::to_string(i), "t");
  const auto cut = ManagedTakenOn::read(JSONValue::parse(R"({"days":7,"count":3,"items":[)" + many + "]}"));
  EXPECT_EQ(cut->items.size(), 20u);
  EXPECT_EQ(cut->count, 20);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Full access needs a device id of 1 to 64 characters, which is lowercased, and a harness spelled
// exactly "codex" or "claude". An unknown or missing "lasts" falls back to "until_off", while the
// end time is kept as text, even "x". Restricted access ignores the device and harness and equals
// a default value. The number 5 under deviceId hides the usable device_id.
TEST(AgentComputerAccess, ReadsFullAndRestrictedAccess) {
  const std::string device64(64, 'D');
  const struct {
    std::string json;
    std::optional<AgentComputerAccess> access;
  } cases[] = {
      {R"({"kind":"full","deviceId":"MAC-1","harness":"codex","computer":" Desk ","ends_at":"x"})",
       AgentComputerAccess{true, "mac-1", "Desk", "codex", "until_off", "x"}},
      {R"({"kind":"full","device_id":"m","harness":"claude","lasts":"week","endsAt":"2026-01-01"})",
       AgentComputerAccess{true, "m", std::nullopt, "claude", "week", "2026-01-01"}},
      {R"({"kind":"full","deviceId":")" + device64 + R"(","harness":"claude","lasts":"month"})",
       AgentComputerAccess{true, std::string(64, 'd'), std::nullopt, "claude", "until_off", std::nullopt}},
      {R"({"kind":"full","deviceId":")" + device64 + R"(D","harness":"claude"})", std::nullopt},
      {R"({"kind":"full","deviceId":"m","harness":"Codex"})", std::nullopt},
      {R"({"kind":"full","deviceId":"m","harness":"hosted"})", std::nullopt},
      {R"({"kind":"full","deviceId":"","harness":"codex"})", std::nullopt},
      {R"({"kind":"full","deviceId":5,"device_id":"m","harness":"codex"})", std::nullopt},
      {R"({"kind":"restricted","deviceId":"m","harness":"codex"})", AgentComputerAccess{}},
      {R"({"kind":"partial"})", std::nullopt},
      {R"({"deviceId":"m"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentComputerAccess::read(JSONValue::parse(c.json)), c.access);
  }
}

ManagedAnswer decoded(const std::string& json) {
  return StoredForm::decodeJSON<ManagedAnswer>(json);
}

TEST(ManagedAnswer, DecodesTheAgentAndItsReadings) {
  // The managed state is nested inside the agent here and stands beside it in the second answer;
  // both places are read. The leading @ is taken off the slug and put back by handle().
  const ManagedAnswer answer = decoded(R"({"agent":{"id":"a1","slug":"@scout","revision":4,
      "managed":{"state":"active"}},"setup":null})");
  EXPECT_EQ(answer.id(), "a1");
  EXPECT_EQ(answer.slug(), "scout");
  EXPECT_EQ(answer.handle(), "@scout");
  EXPECT_EQ(answer.revision(), 4);
  EXPECT_EQ(answer.managed->state, "active");
  EXPECT_FALSE(answer.replayed);
  // agentId wins over id, and a lone "@" leaves an empty slug and therefore no handle. Revision
  // 4.5 isn't whole, so revision() falls back to the setup's 2.
  const ManagedAnswer bare = decoded(R"({"agent":{"agentId":"x","id":"a1","slug":"@","revision":4.5},
      "managed":{"state":"configuring"},"setup":{"revision":2},"replayed":true})");
  EXPECT_EQ(bare.id(), "x");
  EXPECT_EQ(bare.slug(), "");
  EXPECT_EQ(bare.handle(), std::nullopt);
  EXPECT_EQ(bare.revision(), 2);
  EXPECT_EQ(bare.managed->state, "configuring");
  EXPECT_TRUE(bare.replayed);
}

TEST(ManagedAnswer, RefusesAnAnswerWithoutAnAgentObject) {
  // The last text has a valid agent and fails on "replayed" alone: a missing flag means false, but
  // one of the wrong type refuses the whole answer.
  for (const char* json : {R"({"agent":null})", R"({})", R"({"agent":[1]})", R"({"agent":{},"replayed":"yes"})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)decoded(json), DecodingError);
  }
  // EXPECT_THROW checks the type alone, so a try block is used to look at the kind and
  // description. ADD_FAILURE catches the case where nothing is thrown.
  try {
    (void)decoded(R"({"agent":"a1"})");
    ADD_FAILURE() << "decoded";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(error.debugDescription(), "an agent object");
  }
}

TEST(ManagedAnswer, ListsEachWaitOnceInTheSetupsPlace) {
  // The setup's waits come first, then those from readiness. The second "key" is written as an
  // object but has the same id as the string, so it is dropped and the setup's position stands.
  const ManagedAnswer answer = decoded(R"({"agent":{},"setup":{"waiting":["mail","key"]},
      "managed":{"state":"configuring","readiness":{"waiting":["org",{"reason":"key"},"cap"]}}})");
  std::vector<std::string> reasons;
  for (const ManagedWait& wait : answer.waiting()) reasons.push_back(wait.reason);
  EXPECT_THAT(reasons, ElementsAre("mail", "key", "org", "cap"));
}

TEST(ManagedWait, AListKeepsTheFirstOfEachWait) {
  ScopedContractRecorder contracts;
  const auto waits = ManagedWait::list(
      JSONValue::parse(R"(["mail",{"reason":"mail"},{"reason":"mail","words":"Connect it"},{"code":"mail"},7,"  "])"));
  // Same reason with different words is a different wait: the ids are "mail||" and "mail|Connect
  // it|". The {"code":"mail"} entry gives "mail||" again and is dropped, as are 7 and the blank
  // string.
  std::vector<std::string> words;
  for (const ManagedWait& wait : waits) words.push_back(wait.reason + ":" + wait.words.value_or(""));
  EXPECT_THAT(words, ElementsAre("mail:", "mail:Connect it"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
