/*
 * Follows an agent's computer access from the preview, through the person's choice, to the receipt
 * the server returns. The preview is read strictly: one broken rule rejects all of it. Saving
 * checks its arguments before a request is sent and then compares the receipt with what was asked.
 * The API tests share a fixture with a stubbed server in core, the client in api and the recorded
 * contract violations in contracts. Timing beacons are the exception: they are sent even when a
 * contract is broken, and they do not throw.
 */
#include "client/agents/computer_access_review.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "client/agents/agents_api.h"
#include "tests/client/agents/agents_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

// The same id is kept in two spellings, because the server's answers use lower case while callers
// here pass upper case, and the two must match.
constexpr const char* kAgent = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* kLowerAgent = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
constexpr const char* kDevice = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kKey = "7c9e6679-7425-40de-944b-e07fc1f90ae7";
constexpr const char* kJourney = "16fd2706-8baf-433b-82eb-8c7fada847da";
// Names the source file for refusals made by the API call itself; a change that breaks its own
// rules is checked against another file further down.
constexpr const char* kFile = "VeltoClient/agents_api_managed.cpp";

// The path keeps the caller's upper-case id, so the id is not rewritten on its way into the
// request.
const std::string kPath = std::string("/api/v1/agents/") + kAgent + "/computer-access";

// A preview answer whose members can be replaced one at a time.
JSONValue previewJSON() {
  // A preview that passes every check, which the tests below spoil one member at a time. The
  // "hosted" review is a bare number on purpose: no harness of that name is listed, so it must not
  // matter.
  return JSONValue::parse(std::string(R"({"schema":"velto-agent-computer-access/v1",
      "agent":{"id":")") + kLowerAgent + R"(","name":"Scout"},"revision":4,
      "access":{"kind":"restricted","full":null},"restrictedReview":"Only what it may do",
      "computers":[{"deviceId":")" + kDevice + R"(","name":"Desk","harnesses":["codex","claude"],
        "reviews":{"codex":{"review":"R1","words":"W1"},"claude":{"review":"R2","words":"W2"},"hosted":5}}]})");
}

// Adds the member when it is absent, as with "machine", and replaces it otherwise. The value has
// to be a JSON object, since object() is used without a check.
JSONValue with(JSONValue value, std::string_view key, const std::string& json) {
  value.object()->insertOrAssign(key, JSONValue::parse(json));
  return value;
}

// The fixed part ends in a comma, so rest must hold at least one member and no leading comma.
std::string fullAccess(const std::string& rest) {
  return std::string(R"({"kind":"full","full":{},"deviceId":")") + kDevice + R"(","harness":"codex",)" + rest + "}";
}

TEST(AgentAccessPreview, ReadsAWholePreview) {
  const auto preview = AgentAccessPreview::read(previewJSON(), kAgent);
  ASSERT_TRUE(preview.has_value());
  // The preview was asked for with the upper-case id, and the id that comes back is in lower case.
  EXPECT_EQ(preview->agentID, kLowerAgent);
  EXPECT_EQ(preview->revision, 4);
  // Restricted access with a null "full" equals a default-constructed access.
  EXPECT_EQ(preview->access, AgentComputerAccess{});
  ASSERT_EQ(preview->computers.size(), 1u);
  const AgentAccessComputer& computer = preview->computers[0];
  // Device ids are put in lower case on reading, which is what makes duplicates comparable.
  EXPECT_EQ(computer.deviceID, "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_THAT(computer.harnesses, ::testing::ElementsAre("codex", "claude"));
  EXPECT_EQ(computer.reviews.at("claude"), (AgentAccessReview{"R2", "W2"}));
  // Two reviews, not three: the "hosted" entry is left out.
  EXPECT_EQ(computer.reviews.size(), 2u);
  // An agent may have no computers, so an empty list is fine; null in its place is refused in the
  // next test.
  EXPECT_EQ(AgentAccessPreview::read(with(previewJSON(), "computers", "[]"), kAgent)->computers.size(), 0u);
  // A null machine means none was chosen, and a UUID is put in lower case like the device ids.
  EXPECT_EQ(AgentAccessPreview::read(with(previewJSON(), "machine", "null"), kAgent)->machine, std::nullopt);
  EXPECT_EQ(AgentAccessPreview::read(with(previewJSON(), "machine", std::string("\"") + kDevice + "\""), kAgent)->machine,
            "0f8fad5b-d9cb-469f-a165-70867728950e");
}

TEST(AgentAccessPreview, RefusesAPreviewThatBreaksARule) {
  // The two openings name one device in different case, so the "one computer twice" row fails only
  // if ids are compared after lowering.
  const std::string computer = std::string(R"({"deviceId":")") + kDevice + R"(","name":"Desk",)";
  const std::string lower = std::string(R"({"deviceId":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Desk",)");
  // The last brace closes the computer object, so this piece has to come last.
  const std::string reviews = R"("reviews":{"codex":{"review":"R","words":"W"},"claude":{"review":"R","words":"W"}}})";
  // Each row replaces one top-level member of a good preview. The access rows tie "lasts" to
  // "endsAt": until_off must have no end and week must have one. Full access also needs its "full"
  // object and the exact key "deviceId", as "device_id" is not accepted.
  const struct {
    const char* name;
    const char* key;
    std::string json;
  } cases[] = {
      {"another schema", "schema", R"("velto-agent-computer-access/v2")"},
      {"another agent", "agent", R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"Scout"})"},
      {"a long name", "agent", std::string(R"({"id":")") + kAgent + R"(","name":")" + std::string(161, 'n') + R"("})"},
      {"revision -1", "revision", "-1"},
      {"revision 1.5", "revision", "1.5"},
      {"no restricted review", "restrictedReview", R"("")"},
      {"no computers", "computers", "null"},
      {"one computer twice", "computers", "[" + computer + R"("harnesses":["codex"],)" + reviews + "," + lower +
                                              R"("harnesses":["claude"],)" + reviews + "]"},
      {"a harness twice", "computers", "[" + computer + R"("harnesses":["codex","codex"],)" + reviews + "]"},
      {"three harnesses", "computers", "[" + computer + R"("harnesses":["codex","claude","codex"],)" + reviews + "]"},
      {"no harness", "computers", "[" + computer + R"("harnesses":[],)" + reviews + "]"},
      {"hosted", "computers", "[" + computer + R"("harnesses":["hosted"],"reviews":{"hosted":{"review":"R","words":"W"}}})" + "]"},
      {"a harness without a review", "computers", "[" + computer + R"("harnesses":["codex"],"reviews":{"claude":{"review":"R","words":"W"}}})" + "]"},
      {"a machine that is no UUID", "machine", R"("desk")"},
      {"restricted without full", "access", R"({"kind":"restricted"})"},
      {"restricted with full set", "access", R"({"kind":"restricted","full":{}})"},
      {"until_off with an end", "access", fullAccess(R"("lasts":"until_off","endsAt":"2026-03-01T10:00:00Z")")},
      {"week without an end", "access", fullAccess(R"("lasts":"week")")},
      {"no lasts", "access", fullAccess(R"("endsAt":null)")},
      {"full without full", "access", std::string(R"({"kind":"full","deviceId":")") + kDevice +
                                          R"(","harness":"codex","lasts":"until_off","endsAt":null})"},
      {"a device under device_id", "access", std::string(R"({"kind":"full","full":{},"device_id":")") + kDevice +
                                                 R"(","harness":"codex","lasts":"until_off","endsAt":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AgentAccessPreview::read(with(previewJSON(), c.key, c.json), kAgent), std::nullopt);
  }
  // These are the accepted counterparts of the refused rows: a week with an end, and until_off
  // with a null end.
  const auto week = AgentAccessPreview::readAccess(
      JSONValue::parse(fullAccess(R"("lasts":"week","endsAt":"2026-03-01T10:00:00Z")")));
  ASSERT_TRUE(week.has_value());
  EXPECT_EQ(week->lasts, "week");
  EXPECT_TRUE(AgentAccessPreview::readAccess(JSONValue::parse(fullAccess(R"("lasts":"until_off","endsAt":null)"))));
}

using ComputerAccessTest = testing::AgentsAPITest;

TEST_F(ComputerAccessTest, GetsThePreviewOrNoneFromAServerWithoutIt) {
  core.on("GET", kPath, Reply::json(previewJSON().encoded()));
  const auto preview = api.computerAccess(kAgent);
  EXPECT_EQ(core.lastRequest().method, "GET");
  EXPECT_EQ(core.lastRequest().target, kPath);
  ASSERT_TRUE(preview.has_value());
  EXPECT_EQ(preview->name, "Scout");
  // A preview that breaks a rule throws, so an empty result is left to mean that the server does
  // not offer this feature.
  core.on("GET", kPath, Reply::json(with(previewJSON(), "revision", "-1").encoded()));
  EXPECT_THAT([&] { (void)api.computerAccess(kAgent); }, testing::throwsUnreadable("computer access"));
  // None needs status 404 together with either the unsupported code or not_found with "no such
  // endpoint". A 404 saying "No such agent." throws, so a missing agent is not taken for an old
  // server, and the unsupported code with status 403 throws too.
  const struct {
    const char* body;
    int status;
    bool none;
  } cases[] = {
      {R"({"error":"access_review_unsupported","message":"Not here."})", 404, true},
      {R"({"error":"not_found","message":"no such endpoint"})", 404, true},
      {R"({"error":"not_found","message":"No such agent."})", 404, false},
      {R"({"error":"access_review_unsupported","message":"no such endpoint"})", 403, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    core.on("GET", kPath, Reply::json(c.body, c.status));
    if (c.none) {
      EXPECT_EQ(api.computerAccess(kAgent), std::nullopt);
    } else {
      EXPECT_THROW((void)api.computerAccess(kAgent), VeltoError);
    }
  }
  const testing::RefusedCase refused[] = {{"a slug", [&] { (void)api.computerAccess("@scout"); }, "an agent by its id"}};
  // Drops the GET requests recorded so far, so that they are not mistaken for one sent by the
  // refused call.
  core.clearRequests();
  expectRefusedBeforeSending(refused, kFile);
}

// The key is a parameter so that a test can return a different key, or the same one in another
// case.
std::string receipt(const std::string& key, const std::string& access) {
  return std::string(R"({"schema":"velto-agent-computer-access-receipt/v1","agentId":")") + kLowerAgent +
         R"(","mutationKey":")" + key + R"(","revision":5,"access":)" + access + "}";
}

TEST_F(ComputerAccessTest, SavesTheChoiceAndChecksTheReceipt) {
  // "Careful" is the warning the person read. It is needed to build the change but does not appear
  // in the request body below.
  const ComputerAccessChange full = ComputerAccessChange::fullAccess(kDevice, "codex", "until_off", "Careful");
  // This is kKey in upper case, so accepting the receipt shows that keys are compared without
  // regard to case.
  const std::string fullReceipt = receipt("7C9E6679-7425-40DE-944B-E07FC1F90AE7",
                                          fullAccess(R"("lasts":"until_off","endsAt":null)"));
  core.on("POST", kPath, Reply::json(fullReceipt));
  const AgentAccessReceipt saved = api.saveComputerAccess(
      {.agent = kAgent, .review = "R1", .mutationKey = kKey, .change = full, .journey = kJourney});
  const RecordedRequest request = core.lastRequest();
  // The body is compared as text, so its members must stay in alphabetical order.
  EXPECT_EQ(request.body, std::string(R"({"access":"full","deviceId":")") + kDevice +
                              R"(","harness":"codex","lasts":"until_off","mutationKey":")" + kKey + R"(","review":"R1"})");
  EXPECT_EQ(request.header("x-velto-journey-id"), kJourney);
  EXPECT_EQ(saved.agentID, kLowerAgent);
  EXPECT_EQ(saved.revision, 5);
  EXPECT_EQ(saved.access.harness, "codex");

  // A restricted change names no device, harness or duration, and its receipt must say restricted
  // as well.
  core.on("POST", kPath, Reply::json(receipt(kKey, R"({"kind":"restricted","full":null})")));
  core.clearRequests();
  EXPECT_EQ(api.saveComputerAccess({.agent = kAgent,
                                    .review = "Only",
                                    .mutationKey = kKey,
                                    .change = ComputerAccessChange::restricted()})
                .access,
            AgentComputerAccess{});
  EXPECT_EQ(core.lastRequest().body, std::string(R"({"access":"restricted","mutationKey":")") + kKey + R"(","review":"Only"})");
  // Without a journey the header is left out, not sent empty.
  EXPECT_EQ(core.lastRequest().header("x-velto-journey-id"), std::nullopt);

  // Each answer differs from what was asked in one respect, so a receipt counts only if key, kind,
  // harness and duration all agree. The last row keeps the opening brace and resumes at "agentId",
  // which cuts out just the schema member.
  const struct {
    const char* name;
    std::string answer;
  } unreadable[] = {
      {"another key", receipt(kJourney, fullAccess(R"("lasts":"until_off","endsAt":null)"))},
      {"restricted for full", receipt(kKey, R"({"kind":"restricted","full":null})")},
      {"another harness", receipt(kKey, std::string(R"({"kind":"full","full":{},"deviceId":")") + kDevice +
                                            R"(","harness":"claude","lasts":"until_off","endsAt":null})")},
      {"another lasts", receipt(kKey, fullAccess(R"("lasts":"week","endsAt":"2026-03-01T10:00:00Z")"))},
      {"no schema", fullReceipt.substr(0, 1) + fullReceipt.substr(fullReceipt.find("\"agentId\""))},
  };
  // The request has already gone out when these throw, so the error means the result could not be
  // confirmed, not that nothing was saved.
  for (const auto& c : unreadable) {
    SCOPED_TRACE(c.name);
    core.on("POST", kPath, Reply::json(c.answer));
    EXPECT_THAT(
        [&] { (void)api.saveComputerAccess({.agent = kAgent, .review = "R1", .mutationKey = kKey, .change = full}); },
        testing::throwsUnreadable("computer access receipt"));
  }
  // A bad answer from the server is an error to the caller and does not count as a broken
  // contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ComputerAccessTest, RefusesASaveBeforeSending) {
  const ComputerAccessChange full = ComputerAccessChange::fullAccess(kDevice, "codex", "week", "Careful");
  // Each row has one bad argument and is otherwise complete. The key and the agent share a message
  // because one check covers both.
  const testing::RefusedCase cases[] = {
      {"a key that is no UUID",
       [&] { (void)api.saveComputerAccess({.agent = kAgent, .review = "R", .mutationKey = "k1", .change = full}); },
       "an agent and one action key"},
      {"a slug",
       [&] { (void)api.saveComputerAccess({.agent = "@scout", .review = "R", .mutationKey = kKey, .change = full}); },
       "an agent and one action key"},
      {"a review of 7001",
       [&] {
         (void)api.saveComputerAccess(
             {.agent = kAgent, .review = std::string(7001, 'r'), .mutationKey = kKey, .change = full});
       },
       "the server's reviewed selection"},
  };
  // Arguments of the save call itself are refused in kFile.
  expectRefusedBeforeSending(cases, kFile);
  // Full access outside the change's own rules is never sent.
  const testing::RefusedCase broken[] = {
      {"hosted",
       [&] {
         (void)api.saveComputerAccess({.agent = kAgent,
                                       .review = "R",
                                       .mutationKey = kKey,
                                       .change = ComputerAccessChange::fullAccess(kDevice, "hosted", "week", "W")});
       },
       "a computer, a harness and how long"},
      {"forever",
       [&] {
         (void)api.saveComputerAccess({.agent = kAgent,
                                       .review = "R",
                                       .mutationKey = kKey,
                                       .change = ComputerAccessChange::fullAccess(kDevice, "codex", "forever", "W")});
       },
       "a computer, a harness and how long"},
      {"no warning",
       [&] {
         (void)api.saveComputerAccess({.agent = kAgent,
                                       .review = "R",
                                       .mutationKey = kKey,
                                       .change = ComputerAccessChange::fullAccess(kDevice, "codex", "week", "")});
       },
       "the warning the person read"},
  };
  // The changes are built inside the lambdas, so the check covers both building and saving. The
  // refusal is expected from the change's own source file: an unknown harness or duration shares
  // one message, and an empty warning has another.
  expectRefusedBeforeSending(broken, "VeltoClient/managed_setup_change.cpp");
}

TEST_F(ComputerAccessTest, SendsTimingBeaconsWhateverTheyHold) {
  core.on("POST", "/api/v1/perf", Reply::json("{}"));
  api.recordComputerAccessTiming(
      {.journey = kJourney, .step = "save", .phase = "receipt", .ms = 12.5, .outcome = "ok"});
  // The journey, mode and operation words are fixed by the call; the rest comes from the
  // arguments.
  EXPECT_EQ(core.lastRequest().body,
            std::string(R"({"journey":"action","journeyId":")") + kJourney +
                R"(","mode":"local","ms":12.5,"operation":"agent-computer-access","outcome":"ok","phase":"receipt","step":"save"})");
  EXPECT_EQ(core.lastRequest().header("content-type"), "application/json");
  EXPECT_THAT(contracts.violations(), IsEmpty());
  core.clearRequests();
  // This beacon breaks two contracts, one on the step and one that covers phase and elapsed time
  // together.
  api.recordComputerAccessTiming({.journey = kJourney, .step = "open", .phase = "ready", .ms = 120001});
  // The beacon was still sent once, and with no outcome given the member is absent from the body.
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_EQ(core.lastRequest().body.find("outcome"), std::string::npos);
  // Stops here on a wrong count, because the next lines index into the list.
  ASSERT_EQ(contracts.violations().size(), 2u);
  EXPECT_EQ(contracts.violations()[0].message(), "a computer access timing step");
  EXPECT_EQ(contracts.violations()[1].message(), "a known phase with bounded elapsed time");
  // A failing server neither throws nor adds a violation, so the count stays at two. The time of 0
  // is within bounds.
  core.on("POST", "/api/v1/perf", Reply::json(R"({"error":"unavailable"})", 503));
  EXPECT_NO_THROW(api.recordComputerAccessTiming({.journey = kJourney, .step = "review", .phase = "intent", .ms = 0}));
  EXPECT_EQ(contracts.violations().size(), 2u);
  // A time that cannot be written is reported, never thrown.
  EXPECT_NO_THROW(api.recordComputerAccessTiming(
      {.journey = kJourney, .step = "review", .phase = "intent", .ms = std::numeric_limits<double>::quiet_NaN()}));
  // Two from the earlier beacon, none from the 503 and two from the NaN make four; JSON has no way
  // to write NaN.
  EXPECT_EQ(contracts.violations().size(), 4u);
}

}  // namespace
}  // namespace velto
