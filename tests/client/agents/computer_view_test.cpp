/*
 * Checks how a computer's page, the work items on it and the reason for its state are read from
 * JSON. ComputerView::read stands or falls with a UUID device id; the other members tested here
 * fall back to a default or stay absent when they are missing or malformed. The page reader hands
 * its nested objects to readers such as those of WorkingItem and ComputerReason, which are then
 * tested directly with their own required members. Helpers build the JSON by joining text, so the
 * pieces given to them must already be valid JSON.
 */
#include "client/agents/computer_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Lowercase on purpose: the tests send the same UUID in capitals and compare the normalised id
// with this one.
constexpr const char* kDevice = "0f8fad5b-d9cb-469f-a165-70867728950e";

// The members are pasted straight after the device id, so a non-empty argument must begin with a
// comma. An empty one gives a page with the id alone.
std::optional<ComputerView> viewOf(const std::string& members) {
  return ComputerView::read(
      JSONValue::parse(R"({"deviceId":")" + std::string(kDevice) + "\"" + members + "}"));
}

std::optional<WorkingItem> itemOf(const std::string& json) {
  return WorkingItem::read(JSONValue::parse(json));
}

TEST(ComputerView, ReadsAFullPage) {
  ScopedContractRecorder contracts;
  // The raw string needs its own delimiter j, because the title "Studio (Mac)" holds a closing
  // parenthesis followed by a quote, which would end a plain raw string there.
  const auto view = ComputerView::read(JSONValue::parse(R"j({
      "deviceId":"  0F8FAD5B-D9CB-469F-A165-70867728950E \n","agentId":"agent-1","name":" Studio ",
      "veltoApp":true,"title":"Studio (Mac)","titleLine":"Your desk","renameVelto":true,
      "platform":"macos","version":"15.1","status":{"words":"Online","tone":"ok"},
      "reason":{"code":"online","words":"All good","tone":"ok","restart":{"offered":true,"words":"Restart it"}},
      "paused":false,"agentPaused":true,"lastUse":{"words":"Now"},"lastSeenAt":"not a time",
      "workingNow":[{"kind":"run","title":"Mail","runId":"r1"},{"detail":"no title"}],
      "engines":["claude"," codex "],"engineLine":"Two engines","workLine":"Busy","workSummary":"1 run",
      "takesVelto":true,"canDo":["Write code"],"toolsLine":"Tools","agentFolders":["~/code"],
      "cli":{"ref":"cli:1","name":"Terminal"},"also":[{"ref":"app:1","name":"Mail"},{"ref":"x y","name":"Bad"}],
      "assistant":{},"sessionsPath":"/agents/sessions?machine=Studio%20Mac&x=1",
      "shared":{"caps":[],"shell":{"state":"on","words":"Shell on"}},
      "sandbox":{"available":true,"lent":[]},"agentsHere":[],"standingHere":[]})j"));
  ASSERT_TRUE(view.has_value());
  // The spaces and line feed around the id are trimmed but its capitals stay in deviceID; id()
  // gives the lowercase form, so two spellings of one device compare equal there.
  EXPECT_EQ(view->deviceID, "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(view->id(), kDevice);
  EXPECT_EQ(view->agentID, "agent-1");
  EXPECT_EQ(view->name, "Studio");
  EXPECT_TRUE(view->veltoApp);
  EXPECT_EQ(view->title, "Studio (Mac)");
  EXPECT_EQ(view->titleLine, "Your desk");
  EXPECT_TRUE(view->renameVelto);
  EXPECT_EQ(view->platform, "macos");
  EXPECT_EQ(view->version, "15.1");
  EXPECT_EQ(view->status, (StatusWords{"Online", StatusWords::Tone::ok}));
  ASSERT_TRUE(view->reason.has_value());
  // A reason with the code online is kept on the view yet isn't meant to be shown; its restart
  // offer can still be read.
  EXPECT_FALSE(view->reason->shown());
  EXPECT_TRUE(view->reason->restartOffered);
  EXPECT_FALSE(view->reason->restartPending);
  EXPECT_EQ(view->reason->restartWords, "Restart it");
  EXPECT_TRUE(view->agentPaused);
  EXPECT_EQ(view->lastUse.words, "Now");
  // The time stays as the text that was sent, even when it isn't a time, so a caller has to parse
  // it and cope with failure.
  EXPECT_EQ(view->lastSeenAt, "not a time");
  // The second entry has a detail but no title, and a work item without a title isn't kept.
  EXPECT_THAT(view->workingNow, ElementsAre(Field(&WorkingItem::title, "Mail")));
  EXPECT_THAT(view->engines, ElementsAre("claude", "codex"));
  EXPECT_EQ(view->engineLine, "Two engines");
  EXPECT_EQ(view->workLine, "Busy");
  EXPECT_EQ(view->workSummary, "1 run");
  EXPECT_TRUE(view->takesVelto);
  EXPECT_THAT(view->canDo, ElementsAre("Write code"));
  EXPECT_EQ(view->toolsLine, "Tools");
  EXPECT_THAT(view->agentFolders, ElementsAre("~/code"));
  // The cli row comes first, followed by the rows of also. The ref "x y" holds a space, so that
  // row is dropped.
  EXPECT_THAT(view->alsoConnected(),
              ElementsAre(Field(&AgentsRow::ref, "cli:1"), Field(&AgentsRow::ref, "app:1")));
  // An empty assistant object gives a present but empty assistant, unlike a missing or null one,
  // which leaves the field absent.
  EXPECT_EQ(view->assistant, MachineAssistant{});
  // The machine comes out of the link's query with %20 decoded to a space; the other parameter is
  // ignored.
  EXPECT_EQ(view->sessionsMachine, "Studio Mac");
  ASSERT_TRUE(view->shared.has_value());
  EXPECT_EQ(view->shared->shellState, "on");
  ASSERT_TRUE(view->sandbox.has_value());
  EXPECT_TRUE(view->sandbox->available);
  // Empty lists were sent, so these are present and empty. When the members are missing they are
  // nullopt, so check before dereferencing.
  EXPECT_THAT(*view->agentsHere, IsEmpty());
  EXPECT_THAT(*view->standingHere, IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ComputerView, IsAbsentWithoutAUUIDDeviceID) {
  // Besides wrong types, this covers a UUID with one digit too many, one in braces, and one
  // followed by forty spaces and an x. A reader that cut long text before checking it could lose
  // that x and accept the rest.
  for (const std::string& json : std::vector<std::string>{
           R"({"deviceId":"laptop","name":"N"})",
           R"({"deviceId":12345,"name":"N"})",
           R"({"name":"N"})",
           R"({"deviceId":")" + std::string(kDevice) + R"(0"})",
           R"({"deviceId":")" + std::string(30, ' ') + kDevice + std::string(40, ' ') + R"(x"})",
           R"({"deviceId":"{0f8fad5b-d9cb-469f-a165-70867728950e}"})",
           std::string(R"(["0f8fad5b-d9cb-469f-a165-70867728950e"])"),
       }) {
    SCOPED_TRACE(json);
    EXPECT_EQ(ComputerView::read(JSONValue::parse(json)), std::nullopt);
  }
  EXPECT_EQ(ComputerView::read(JSONValueRef()), std::nullopt);
}

TEST(ComputerView, FallsBackOnABarePage) {
  const auto bare = viewOf("");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->name, "A computer of yours");
  // With no title of its own the page takes its name as title, so the fallback name shows up in
  // both.
  EXPECT_EQ(bare->title, "A computer of yours");
  EXPECT_EQ(bare->status, (StatusWords{"Unknown", StatusWords::Tone::quiet}));
  // nullopt here means the page said nothing about agents, which callers can tell apart from an
  // empty list.
  EXPECT_EQ(bare->agentsHere, std::nullopt);
  EXPECT_EQ(bare->standingHere, std::nullopt);
  EXPECT_EQ(bare->assistant, std::nullopt);
  EXPECT_EQ(bare->shared, std::nullopt);
  EXPECT_EQ(bare->sandbox, std::nullopt);
  EXPECT_THAT(bare->alsoConnected(), IsEmpty());

  const struct {
    const char* name;
    std::string members;
    std::string expectedName;
  } names[] = {
      {"empty name", R"(,"name":"   ")", "A computer of yours"},
      {"201 characters", R"(,"name":")" + std::string(201, 'n') + "\"", "A computer of yours"},
      {"a number", R"(,"name":7)", "A computer of yours"},
      {"200 characters", R"(,"name":")" + std::string(200, 'n') + "\"", std::string(200, 'n')},
  };
  // 200 characters is the longest name kept. A name of 201 is replaced by the fallback, not
  // shortened, and the title follows it.
  for (const auto& c : names) {
    SCOPED_TRACE(c.name);
    const auto view = viewOf(c.members);
    EXPECT_EQ(view->name, c.expectedName);
    EXPECT_EQ(view->title, c.expectedName);
  }

  // The engines list holds 7 and then e0 to e23, 25 entries in all.
  const auto odd = viewOf(R"(,"agentId":"agent 1","veltoApp":"true","paused":1,
      "engines":[7)" + [] {
        std::string e;
        for (int i = 0; i < 24; ++i) e += ",\"e" + std::to_string(i) + "\"";
        return e;
      }() + R"(],"agentsHere":{},"standingHere":"none","assistant":null,"shared":[],"sandbox":true)");
  ASSERT_TRUE(odd.has_value());
  // An agent id with a space in it is refused, and the text "true" and the number 1 don't count as
  // booleans.
  EXPECT_EQ(odd->agentID, std::nullopt);
  EXPECT_FALSE(odd->veltoApp);
  EXPECT_FALSE(odd->paused);
  // The cap of 20 applies before bad entries are dropped: the first 20 are 7 and e0 to e18, and
  // without the 7 that leaves 19. Filtering first would have given 20.
  EXPECT_THAT(odd->engines, SizeIs(19));
  // A member of the wrong type is treated like a missing one: an object isn't an empty list, and
  // an empty array isn't a shared object.
  EXPECT_EQ(odd->agentsHere, std::nullopt);
  EXPECT_EQ(odd->standingHere, std::nullopt);
  EXPECT_EQ(odd->assistant, std::nullopt);
  EXPECT_EQ(odd->shared, std::nullopt);
  EXPECT_EQ(odd->sandbox, std::nullopt);
}

TEST(ComputerView, SessionsMachineIsTheFirstMachineOfTheLink) {
  const struct {
    std::string path;
    std::optional<std::string> machine;
  } cases[] = {
      {"/agents/sessions?machine=Studio", "Studio"},
      {"/agents/sessions?machine=First&machine=Second", "First"},
      {"/agents/sessions?x=1&machine=caf%C3%A9+bar", "caf\u00e9+bar"},
      {"https://velto.example/s?machine=Remote", "Remote"},
      {"/agents/sessions?machine=", std::nullopt},
      {"/agents/sessions?machine", std::nullopt},
      {"/agents/sessions?machines=Studio", std::nullopt},
      {"/agents/sessions?machine=%ZZ", std::nullopt},
      {"/agents/sessions", std::nullopt},
      {"/agents/sessions#machine=Studio", std::nullopt},
      {"/agents/sessions?machine=a b", std::nullopt},
      {"/agents/sessions?machine=" + std::string(400, 'm'), std::nullopt},
  };
  // The first machine parameter wins, and the name must match in full, so machines doesn't count.
  // %C3%A9 is decoded as UTF-8 but a plus stays a plus. An empty value, a bad escape, a raw space
  // or a value of 400 characters gives no machine.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // The path goes into the JSON text unescaped, so a new case must not contain a quote or a
    // backslash.
    EXPECT_EQ(viewOf(R"(,"sessionsPath":")" + c.path + "\"")->sessionsMachine, c.machine);
  }
}

TEST(WorkingItem, ReadsRunsAndSessions) {
  const auto run = itemOf(R"({"kind":"run","title":"Mail","runId":"r1",
      "contextId":"0f8fad5b-d9cb-469f-a165-70867728950e","detail":"Reading","name":"Bot",
      "harness":"codex","doing":"Sorting","status":{"words":"Late","tone":"warn"},"path":"/runs/r1"})");
  ASSERT_TRUE(run.has_value());
  EXPECT_TRUE(run->isRun);
  // A valid contextId was sent, but an item of kind run drops it; a run is identified by its
  // runId.
  EXPECT_EQ(run->contextID, std::nullopt);
  EXPECT_EQ(run->status, (StatusWords{"Late", StatusWords::Tone::warn}));
  EXPECT_EQ(run->path, "/runs/r1");
  // The id joins the run id, title and detail with bars.
  EXPECT_EQ(run->id(), "r1|Mail|Reading");
  EXPECT_EQ(run->line(), "Sorting");

  // The kind is matched exactly, so "Run" makes this a session. It keeps its context id, in
  // lowercase, and missing members get defaults.
  const auto session = itemOf(R"({"kind":"Run","title":"Chat",
      "contextId":"0F8FAD5B-D9CB-469F-A165-70867728950E"})");
  ASSERT_TRUE(session.has_value());
  EXPECT_FALSE(session->isRun);
  EXPECT_EQ(session->contextID, kDevice);
  EXPECT_EQ(session->status, (StatusWords{"Working", StatusWords::Tone::ok}));
  EXPECT_EQ(session->path, "/agents/sessions");
  // There is no detail, so the last part is empty and the bar before it remains.
  EXPECT_EQ(session->id(), std::string(kDevice) + "|Chat|");

  EXPECT_EQ(itemOf(R"({"title":"T","contextId":"ctx-1"})")->contextID, std::nullopt);
  // A status that is present but unreadable, null included, leaves no status. The default Working
  // is for items that don't send one at all.
  EXPECT_EQ(itemOf(R"({"title":"T","status":"busy"})")->status, std::nullopt);
  EXPECT_EQ(itemOf(R"({"title":"T","status":null})")->status, std::nullopt);
  // Without a run id or a context id, the path takes the first place in the id.
  EXPECT_EQ(itemOf(R"({"title":"T","path":"/p"})")->id(), "/p|T|");
  // A browser reads a path with two leading slashes as another host, so it is replaced by the
  // default page.
  EXPECT_EQ(itemOf(R"({"title":"T","path":"//evil.example"})")->path, "/agents/sessions");
  EXPECT_EQ(itemOf(R"({"detail":"no title"})"), std::nullopt);
}

TEST(WorkingItem, LineInOrderOfPreference) {
  const struct {
    std::string json;
    std::string line;
  } cases[] = {
      {R"({"title":"T","doing":"Doing","detail":"Detail","harness":"codex"})", "Doing"},
      {R"({"title":"T","detail":"Detail","harness":"codex"})", "Detail"},
      {R"({"title":"T","harness":"codex"})", "codex"},
      {R"({"title":"codex","harness":"codex"})", "Open now"},
      {R"({"title":"T","name":"Only a name"})", "Open now"},
  };
  // doing comes before detail, and detail before harness. A harness equal to the title would
  // repeat it, so it is skipped for "Open now"; the name isn't used.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(itemOf(c.json)->line(), c.line);
  }
}

TEST(ComputerReason, CodeAndWordsAreRequired) {
  const struct {
    std::string json;
    bool kept;
  } cases[] = {
      {R"({"code":"asleep","words":"Asleep"})", true},
      {R"({"code":")" + std::string(40, 'c') + R"(","words":"W"})", true},
      {R"({"code":")" + std::string(41, 'c') + R"(","words":"W"})", false},
      {R"({"code":"no space","words":"W"})", false},
      {R"({"code":"asleep"})", false},
      {R"({"words":"W"})", false},
      {R"("asleep")", false},
  };
  // A code may have up to 40 characters and no spaces, and both code and words must be there for a
  // reason to exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(ComputerReason::read(JSONValue::parse(c.json)).has_value(), c.kept);
  }
  const auto reason = ComputerReason::read(JSONValue::parse(
      R"({"code":"asleep","words":"Asleep","tone":"WARN","fix":"Wake it","restart":true})"));
  EXPECT_TRUE(reason->shown());
  // "WARN" isn't matched with "warn", so the tone falls back to quiet while the reason is kept.
  EXPECT_EQ(reason->tone, StatusWords::Tone::quiet);
  EXPECT_EQ(reason->fix, "Wake it");
  // restart must be an object with its own offered member; a bare true offers nothing.
  EXPECT_FALSE(reason->restartOffered);
}

}  // namespace
}  // namespace velto
