/*
 * Checks how agents running on other systems are listed, chosen, connected and added by server
 * address. Most calls go through tools, while adding a server posts to a route of its own. A
 * SystemKey holds the agents found under one key, and connecting needs both the key and one of its
 * agents. Answers must concern the key that was asked about. The last test follows an API key
 * through a failing call to see where it turns up.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/agents/agents_api.h"
#include "client/agents/agent_systems.h"
#include "client/core/log.h"
#include "client/core/url_encoding.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Code = VeltoError::Code;

constexpr const char* kFile = "VeltoClient/agents_api_systems.cpp";
constexpr const char* kReadTool = "velto_agent_systems";
constexpr const char* kSetTool = "velto_agent_system_set";
constexpr const char* kConnectTool = "velto_agent_system_connect";
constexpr const char* kRoute = "/api/v1/agent-systems/server";

// The first agent reaches its Velto and has a connect path; the second has only a name, and one
// with a dot in it. The tests rely on this order.
constexpr const char* kKey = R"({"keyId":"k1","name":"Box","agents":[{"name":"scout","shownName":"Scout",
    "reachesVelto":true,"connectPath":"/agents/systems/k1/agents/scout/velto"},{"name":"a.b"}]})";

using AgentsAPISystemsTest = testing::AgentsAPITest;

// Dereferences the result directly, so kKey has to stay a text that SystemKey can read.
SystemKey boxKey() { return *SystemKey::read(JSONValue::parse(kKey)); }

TEST_F(AgentsAPISystemsTest, SendsEachToolInput) {
  answer(kReadTool, R"({"keys":[]})");
  // Holds `removed` and `key` together because choosing agents reads the key and setting aside
  // reads the removal, both from this tool.
  answer(kSetTool, std::string(R"({"removed":true,"key":)") + kKey + "}");
  answer(kConnectTool, R"({"code":"C0DE","expiresAt":"2026-05-22T14:30:00Z","steps":[{"title":"t","text":"login C0DE"}]})");
  // The first choice sets `paused` and `until`, the second neither, and members that are not set
  // are missing from the body.
  const std::vector<SystemAgentChoice> choices{SystemAgentChoice("scout", true, AgentSystemLevel::full, true, "off"),
                                               SystemAgentChoice("b", false, AgentSystemLevel::space)};
  const std::string name64(64, 'n');
  // 32 choices with names of 64 characters are sent; the next test shows 33 choices and 65
  // characters refused.
  const std::vector<SystemAgentChoice> many(32, SystemAgentChoice(name64, true, AgentSystemLevel::local));
  std::string manyBody;
  // The comma goes before every entry but the first, so the list has none at its end.
  for (int i = 0; i < 32; ++i) manyBody += (i ? "," : "") + std::string(R"({"joined":true,"level":"local","name":")") + name64 + R"("})";
  const SystemKey box = boxKey();
  const testing::SendCase cases[] = {
      {"read", [&] { (void)api.systems(false); }, kReadTool, "{}"},
      {"look", [&] { (void)api.systems(true); }, kReadTool, R"({"look":true})"},
      {"choose", [&] { (void)api.chooseSystemAgents("k1", choices); }, kSetTool,
       R"({"agents":[{"joined":true,"level":"full","name":"scout","paused":true,"until":"off"},)"
       R"({"joined":false,"level":"space","name":"b"}],"keyId":"k1"})"},
      {"choose many", [&] { (void)api.chooseSystemAgents("k1", many); }, kSetTool,
       R"({"agents":[)" + manyBody + R"(],"keyId":"k1"})"},
      {"aside", [&] { api.setSystemAside("k1"); }, kSetTool, R"({"keyId":"k1","remove":true})"},
      {"connect", [&] { (void)api.connectSystemAgent(box, box.agents[0]); }, kConnectTool,
       R"({"agent":"scout","keyId":"k1"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentsAPISystemsTest, RefusesBrokenArgumentsBeforeSending) {
  const SystemKey box = boxKey();
  SystemKey other = box;
  // Leaves only "a.b" in this key, so that "scout" belongs to another key when it is passed along
  // with it.
  other.agents.erase(other.agents.begin());
  SystemAgent unconnected = box.agents[0];
  unconnected.connectPath.reset();
  // Keeps scout's connect path and is added to the key's agents below, which leaves the dot in the
  // name as the reason to refuse.
  SystemAgent dotted = box.agents[0];
  dotted.name = "a.b";
  SystemKey withDotted = box;
  withDotted.agents.push_back(dotted);
  const std::vector<SystemAgentChoice> tooMany(33, SystemAgentChoice("a", true, AgentSystemLevel::space));
  const std::vector<SystemAgentChoice> empty{SystemAgentChoice("", true, AgentSystemLevel::space)};
  const std::vector<SystemAgentChoice> long65{SystemAgentChoice(std::string(65, 'n'), true, AgentSystemLevel::space)};
  // "week" is a length of time on a local level, but `until` belongs to the full level, where
  // "off" was accepted above.
  const std::vector<SystemAgentChoice> localWeek{SystemAgentChoice("a", true, AgentSystemLevel::local, std::nullopt, "week")};
  // The long address has 18 characters up to its slash and 483 after it, 501 in total. The system
  // name minds case: "Hermes" is refused where "hermes" is taken.
  const testing::RefusedCase cases[] = {
      {"empty key", [&] { (void)api.chooseSystemAgents("", {}); }, "a key and at most 32 choices"},
      {"33 choices", [&] { (void)api.chooseSystemAgents("k1", tooMany); }, "a key and at most 32 choices"},
      {"empty name", [&] { (void)api.chooseSystemAgents("k1", empty); }, "each agent by its name"},
      {"65 characters", [&] { (void)api.chooseSystemAgents("k1", long65); }, "each agent by its name"},
      {"until off Full computer", [&] { (void)api.chooseSystemAgents("k1", localWeek); },
       "how long, only for Full computer"},
      {"aside", [&] { api.setSystemAside(""); }, "a key"},
      {"Hermes", [&] { (void)api.addSystemServer("Hermes", "https://h.example", "k", "a"); }, "a system Velto reaches"},
      {"url 501", [&] { (void)api.addSystemServer("hermes", "https://h.example/" + std::string(483, 'p'), "k", "a"); },
       "an address, a key and a profile the route takes"},
      {"empty key", [&] { (void)api.addSystemServer("hermes", "https://h.example", "", "a"); },
       "an address, a key and a profile the route takes"},
      {"agent 65", [&] { (void)api.addSystemServer("openclaw", "https://h.example", "k", std::string(65, 'a')); },
       "an address, a key and a profile the route takes"},
      {"no path", [&] { (void)api.connectSystemAgent(box, unconnected); },
       "an agent of the key that reaches its Velto from a server"},
      {"another key's", [&] { (void)api.connectSystemAgent(other, box.agents[0]); },
       "an agent of the key that reaches its Velto from a server"},
      {"a dot", [&] { (void)api.connectSystemAgent(withDotted, dotted); }, "a key and an agent a path holds"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(AgentsAPISystemsTest, ReadsWithoutTheToolAsEmptyAndPassesOtherFailures) {
  // A server without this tool is treated as having no systems, so the caller gets an empty read
  // instead of an error. Only this kind of failure is softened; the 403 below is passed on.
  core.on("POST", testing::toolPath(kReadTool),
          Reply::json(R"({"error":{"code":"unknown_tool","message":"No such tool."}})", 404));
  EXPECT_EQ(api.systems(true), AgentSystemsRead::empty());
  // Even the empty read carries the access levels, with the full one at index 2.
  EXPECT_EQ(AgentSystemsRead::empty().levels[2].words, "Full computer");
  core.on("POST", testing::toolPath(kReadTool), Reply::json(R"({"error":{"code":"not_allowed"}})", 403));
  EXPECT_EQ(testing::failureOf<VeltoError>([&] { (void)api.systems(false); })->code, Code::notAllowed);
  // A missing `keys` list is unreadable, whereas an empty list is a good answer.
  answer(kReadTool, R"({"needsSetup":[],"looked":[]})");
  EXPECT_THAT([&] { (void)api.systems(false); }, testing::throwsUnreadable(kReadTool));
  answer(kReadTool, std::string(R"({"keys":[)") + kKey + "]}");
  EXPECT_EQ(api.systems(false).keys.at(0).agents.size(), 2u);
}

TEST_F(AgentsAPISystemsTest, RejectsAnswersAboutSomethingElse) {
  const std::vector<SystemAgentChoice> none;
  answer(kSetTool, std::string(R"({"key":)") + kKey + "}");
  EXPECT_EQ(api.chooseSystemAgents("k1", none).keyID, "k1");
  // Key ids are compared with case, so "K1" does not match the answer's "k1".
  EXPECT_THAT([&] { (void)api.chooseSystemAgents("K1", none); }, testing::throwsUnreadable(kSetTool));
  // The answer names the right key but does not say `removed`, and that is not enough to count as
  // set aside.
  EXPECT_THAT([&] { api.setSystemAside("k1"); }, testing::throwsUnreadable(kSetTool));
  // The removal has to be the boolean true; false and the text "true" both fail.
  for (const char* removed : {R"({"removed":false})", R"({"removed":"true"})"}) {
    answer(kSetTool, removed);
    EXPECT_THAT([&] { api.setSystemAside("k1"); }, testing::throwsUnreadable(kSetTool));
  }
  const SystemKey box = boxKey();
  // The step text does not contain the code C0DE, unlike the "login C0DE" of the first test, so
  // the steps could not be followed. The failure names the agent's shown name instead of the tool.
  answer(kConnectTool, R"({"code":"C0DE","expiresAt":"2026-05-22T14:30:00Z","steps":[{"title":"t","text":"none"}]})");
  EXPECT_THAT([&] { (void)api.connectSystemAgent(box, box.agents[0]); },
              testing::throwsUnreadable("connecting Scout to your Velto"));
}

TEST_F(AgentsAPISystemsTest, AddsAServerOrGivesTheApprovalFirst) {
  // An `approval` object takes precedence over the key in the same answer. As it is empty, the
  // words and the command below are the built-in ones.
  core.on("POST", kRoute, Reply::json(std::string(R"({"approval":{},"key":)") + kKey + "}"));
  // The blanks around the key are part of it and reach the body untouched.
  const SystemServerAnswer approval = api.addSystemServer("openclaw", "https://gw.example:8443", " key 1 ", "main");
  EXPECT_EQ(core.lastRequest().body,
            R"({"agent":"main","apiKey":" key 1 ","approvals":true,"system":"openclaw","url":"https://gw.example:8443"})");
  ASSERT_NE(approval.approval(), nullptr);
  EXPECT_EQ(approval.approval()->words, SystemApproval::fallbackWords);
  EXPECT_EQ(approval.approval()->command(), "openclaw devices list");
  // Here `approval` is text, not an object, so it is passed over and the key is read as added.
  core.on("POST", kRoute, Reply::json(std::string(R"({"approval":"no","key":)") + kKey + "}"));
  // An upper case scheme and a bare IP address are both accepted.
  const SystemServerAnswer added = api.addSystemServer("hermes", "HTTP://10.0.0.2/gw", "k", "main");
  ASSERT_NE(added.added(), nullptr);
  EXPECT_EQ(added.added()->keyID, "k1");
  // A key with nothing but its id does not read as a SystemKey.
  core.on("POST", kRoute, Reply::json(R"({"key":{"keyId":"k1"}})"));
  EXPECT_THAT([&] { (void)api.addSystemServer("hermes", "http://h.example", "k", "main"); },
              testing::throwsUnreadable("adding the server"));

  core.clearRequests();
  // These lack a scheme, use another one, have no host, or hold a control character or a leading
  // space. Such an address is something a person can mistype, so it fails as invalid input with a
  // message to show, unlike the overlong one above that breaks a contract.
  for (const char* url : {"h.example", "ftp://h.example", "https://", "https://h.example/\x01", " https://h.example",
                          "javascript:alert(1)", "https:///path"}) {
    SCOPED_TRACE(url);
    const auto error = testing::failureOf<VeltoError>([&] { (void)api.addSystemServer("hermes", url, "k", "a"); });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, Code::invalidInput);
    EXPECT_EQ(error->message, AgentsAPI::systemAddressRefused);
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

// The api key never reaches a log line, a contract phrase or a failure, also when the
// server's refusal repeats the whole request it got.
TEST_F(AgentsAPISystemsTest, TheApiKeyReachesNoLogOrFailure) {
  log_testing::captureLog();
  // Repeats the request body in the message and, percent-encoded, in the link, so any server text
  // that is passed on unfiltered would carry the key along.
  core.onPrefix("POST", "/", [](const RecordedRequest& request) {
    const JSONValue echo(JSONValue::Object{
        {"error", JSONValue::Object{{"code", "invalid_input"},
                                    {"message", "Refused " + request.body},
                                    {"openUrl", "https://help.example/?r=" + percentEncodeQueryComponent(request.body)}}}});
    return Reply::json(echo.encoded(), 400);
  });
  const std::string secret = "sk-live-7Q2";
  std::string seen;
  // Each call fails at a different point: the first at the server, the second on its address, the
  // third on a contract about the system name.
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { (void)api.addSystemServer("hermes", "https://h.example", secret, "main"); },
           [&] { (void)api.addSystemServer("openclaw", "ftp://h.example", secret, "main"); },
           [&] { (void)api.addSystemServer("Hermes", "https://h.example", secret, "main"); },
       }) {
    const auto error = testing::failureOf<VeltoError>(call);
    // Gathers every text of the failure in one string; the log and the violations join it below,
    // so one search covers them all.
    if (error) seen += error->message + error->reason.value_or("") + error->openURL.value_or("");
  }
  for (const std::string& line : log_testing::capturedLog()) seen += line;
  for (const ContractViolation& violation : contracts.violations()) seen += violation.description();
  // Capturing ends after the lines are read and before the checks, so a failed check does not
  // leave it on.
  log_testing::stopCapturing();
  EXPECT_THAT(seen, Not(HasSubstr(secret)));
  // Searching for the key's beginning also finds a copy that was cut short.
  EXPECT_THAT(seen, Not(HasSubstr("sk-live")));
  // Just the first call got as far as the server. Its body does hold the key, which shows that the
  // server had it to repeat and gives the searches above their meaning.
  ASSERT_EQ(core.requestCount(), 1u);
  EXPECT_THAT(core.requests()[0].body, HasSubstr(secret));
}

}  // namespace
}  // namespace velto
