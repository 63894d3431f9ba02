/*
 * Checks the values exchanged while an agent is being connected: the request and the allow-or-deny
 * decision going out, the connection and registration coming back, and the link that carries a
 * request's id. The two make functions normalise their input, report broken rules to the contract
 * recorder and still return a value, so isValid is what tells a caller whether the result can be
 * used. Encoded forms are compared as exact text, with object members in sorted order. Answers are
 * decoded through StoredForm, which throws when a required member is missing or has the wrong
 * type.
 */
#include "client/agents/agent_connect.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// The source path a violation must carry, so a report raised from another file would not match.
constexpr const char* kFile = "VeltoClient/agent_connect.cpp";

TEST(AgentConnectRequest, TrimsTheNameAndReportsBrokenRules) {
  ScopedContractRecorder contracts;
  const auto request = AgentConnectRequest::make(" \n Scout\t", AgentKeysChoice::all(), true);
  EXPECT_EQ(request.name, "Scout");
  EXPECT_TRUE(request.isValid());
  // The upper bounds are inclusive: 80 characters of name, 50 keys and 40 characters in a key id
  // all pass together.
  EXPECT_TRUE(AgentConnectRequest::make(std::string(80, 'n'), AgentKeysChoice::only(
      std::vector<std::string>(50, std::string(40, 'k'))), false).isValid());
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // The name is trimmed before it is measured, so whitespace alone counts as 0 characters and
  // breaks the lower bound.
  const auto blank = AgentConnectRequest::make(" \n ", AgentKeysChoice::all(), false);
  EXPECT_EQ(blank.name, "");
  EXPECT_FALSE(blank.isValid());
  const auto tooMany = AgentConnectRequest::make("a", AgentKeysChoice::only(std::vector<std::string>(51, "k")), false);
  EXPECT_FALSE(tooMany.isValid());
  // An empty key id breaks the same rule as 51 keys, which is why that phrase is expected twice
  // below.
  EXPECT_FALSE(AgentConnectRequest::make("a", AgentKeysChoice::only({""}), false).isValid());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a name of 1 to 80 characters", kFile),
                          IsViolation(ContractKind::precondition, "at most 50 keys, by their ids", kFile),
                          IsViolation(ContractKind::precondition, "at most 50 keys, by their ids", kFile)));
}

TEST(AgentConnectRequest, EncodesTheGrantWithItsFixedLimits) {
  // Shared by both expectations because the ceilings stay the same whatever the name, keys or
  // connect flag.
  const std::string limits = R"("limitCeilings":{"maxRecipients":10,"runsPerHour":60},"maxActiveCaps":10,"maxCapTtlSeconds":86400)";
  EXPECT_EQ(AgentConnectRequest::make("Scout", AgentKeysChoice::all(), true).encoded().encoded(),
            R"({"grant":{"connect":true,"keys":"all",)" + limits + R"(},"name":"Scout"})");
  // The chosen keys keep the caller's order, k2 before k1; they are not sorted as object members
  // are.
  EXPECT_EQ(AgentConnectRequest::make("S", AgentKeysChoice::only({"k2", "k1"}), false).encoded().encoded(),
            R"({"grant":{"connect":false,"keys":[{"keyId":"k2"},{"keyId":"k1"}],)" + limits + R"(},"name":"S"})");
  // Choosing no keys must stay an empty list. If it collapsed into "all", an empty choice would
  // grant everything.
  const JSONValue none = AgentConnectRequest::make("S", AgentKeysChoice::only({}), false).encoded();
  EXPECT_EQ(none["grant"]["keys"]->encoded(), "[]");
}

TEST(AgentAllowDecision, KeepsWhatADecisionCarriesAndEncodesIt) {
  ScopedContractRecorder contracts;
  const auto allow = AgentAllowDecision::make("reg_1-A", true, "  C0DE-7 \n", AgentKeysChoice::only({"k1", "k2"}),
                                              true, true);
  EXPECT_EQ(allow.code, "C0DE-7");
  // A denial drops the code, the keys and both flags even though they were passed in, so nothing
  // that was meant for an approval is kept or sent.
  const auto deny = AgentAllowDecision::make("reg_1", false, "C0DE-7", AgentKeysChoice::all(), true, false);
  EXPECT_EQ(deny, (AgentAllowDecision{"reg_1", false, std::nullopt, std::nullopt, false, false}));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const struct {
    const char* name;
    AgentAllowDecision decision;
    const char* json;
  } cases[] = {
      {"deny", deny, R"({"decision":"deny","registrationId":"reg_1"})"},
      {"allow only", allow,
       R"({"approvalMode":"confirm","code":"C0DE-7","connect":true,"decision":"allow","keys":["k1","k2"],"registrationId":"reg_1-A"})"},
      {"allow all", AgentAllowDecision::make("r", true, "c", AgentKeysChoice::all(), false, false),
       R"({"approvalMode":"auto","code":"c","connect":false,"decision":"allow","keys":"all","registrationId":"r"})"},
      {"allow no keys", AgentAllowDecision::make("r", true, "c", std::nullopt, false, false),
       R"({"approvalMode":"auto","code":"c","connect":false,"decision":"allow","keys":[],"registrationId":"r"})"},
  };
  // Absent keys on an approval encode as [], the narrowest grant, and not as "all". A denial
  // encodes just the decision and the registration id.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.decision.encoded().encoded(), c.json);
  }
}

TEST(AgentAllowDecision, ReportsBrokenRulesAndStillBuilds) {
  ScopedContractRecorder contracts;
  // Breaks two rules at once: the id holds a space, and the code trims to nothing. Both are
  // reported, the id first.
  const auto noCode = AgentAllowDecision::make("r 1", true, " \n", std::nullopt, false, false);
  EXPECT_EQ(noCode.code, "");
  EXPECT_FALSE(noCode.isValid());
  EXPECT_FALSE(AgentAllowDecision::make("r", true, std::nullopt, std::nullopt, false, false).isValid());
  // The key bound holds for a denial too.
  (void)AgentAllowDecision::make("r", false, std::nullopt, AgentKeysChoice::only({std::string(41, 'k')}), false, false);
  // Four reports from three calls: two for "r 1", one for the missing code, one for the key of 41
  // characters.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a request to connect, by its id", kFile),
                          IsViolation(ContractKind::precondition, "allowing carries the code the agent showed", kFile),
                          IsViolation(ContractKind::precondition, "allowing carries the code the agent showed", kFile),
                          IsViolation(ContractKind::precondition, "at most 50 keys, by their ids", kFile)));
}

TEST(AgentConnection, DecodesTheAnswerAndShowsNoCredential) {
  // The unknown member "x" is ignored, and null for an optional member reads as absent.
  const auto connection = StoredForm::decodeJSON<AgentConnection>(
      R"({"agent":{"id":"a1","name":"Scout","coreAgentId":null,"x":1},"code":"SECRET-CODE-9",
          "expiresAt":"2026-03-01T10:15:30Z","mcpUrl":"https://mcp.example/?k=MCP-TOKEN-3","setup":null})");
  EXPECT_EQ(connection.agent, (AgentConnection::Agent{"a1", std::nullopt, "Scout"}));
  EXPECT_TRUE(connection.expires().has_value());
  EXPECT_EQ(connection.setup, std::nullopt);
  // Printed values end up in test failures and logs, so the code and the address with its token
  // must not appear in them. The decision below holds the same code and is held to the same rule.
  const std::string shown = ::testing::PrintToString(connection);
  EXPECT_THAT(shown, Not(HasSubstr("SECRET-CODE-9")));
  EXPECT_THAT(shown, Not(HasSubstr("MCP-TOKEN-3")));
  const auto decision = AgentAllowDecision::make("r", true, "SECRET-CODE-9", std::nullopt, false, false);
  EXPECT_THAT(::testing::PrintToString(decision), Not(HasSubstr("SECRET-CODE-9")));

  // The agent, its id and name, and a code that is text are what the answer cannot do without; the
  // rows break these one at a time, apart from the agent's id.
  for (const char* json : {R"({"code":"c"})", R"({"agent":{"id":"a","name":"n"}})",
                           R"({"agent":{"id":"a"},"code":"c"})", R"({"agent":{"id":"a","name":"n"},"code":7})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentConnection>(json), DecodingError);
  }
  EXPECT_EQ(StoredForm::decodeJSON<AgentAllowed>(R"({"registration":{"id":"r","agentName":"A","status":"allowed"}})"),
            (AgentAllowed{{"r", "A", "allowed"}, std::nullopt}));
  EXPECT_THROW((void)StoredForm::decodeJSON<AgentAllowed>(R"({"registration":{"id":"r","agentName":"A"}})"),
               DecodingError);
}

TEST(AgentRegistrationLink, TellsRequestIDs) {
  // The last id is 40 characters long, the longest accepted; the list below ends with one of 41.
  for (const char* id : {"a", "Reg_1-z", "0123456789012345678901234567890123456789"}) {
    EXPECT_TRUE(AgentRegistrationLink::isID(id)) << id;
  }
  // Letters, digits, "-" and "_" are accepted, but the two bytes of a UTF-8 "é" are not letters
  // here.
  for (const char* id : {"", "r 1", "r.1", "r/1", "r\xc3\xa9", "01234567890123456789012345678901234567890"}) {
    EXPECT_FALSE(AgentRegistrationLink::isID(id)) << id;
  }
}

TEST(AgentRegistrationLink, ReadsTheIDOfARequestLink) {
  const struct {
    std::string link;
    std::optional<std::string> id;
  } cases[] = {
      {"https://velto.app/agents/allow/Reg_1", "Reg_1"},
      {"  /AGENTS/Allow/reg-2?x=1#f \n", "reg-2"},
      {"agents/allow/r3/more", "r3"},
      {"/x/agents/allow/r4", "r4"},
      {"/agents/allow/abc%2Fdef", std::nullopt},
      {"/agents/allow/ab%63", "abc"},
      {"r5", std::nullopt},
      {"/allow/r6", std::nullopt},
      {"/agents/allow", std::nullopt},
      {"/agents/allow/r.7", std::nullopt},
      {"/other/allow/r8/agents/allow/r9", std::nullopt},
      {"velto://agents/allow/r10", std::nullopt},
      {"https://velto.app/agents/allow/a b", std::nullopt},
      {"/agents/allow/" + std::string(1990, 'a'), std::nullopt},
      {std::string(2001, ' ') + "/agents/allow/r11", "r11"},
      {"/agents/allow/r12" + std::string(1984, '/'), std::nullopt},
  };
  for (const auto& c : cases) {
    // Cut to 60 characters so that the rows of some 2000 characters do not flood a failure
    // message.
    SCOPED_TRACE(c.link.substr(0, 60));
    EXPECT_EQ(AgentRegistrationLink::registrationID(c.link), c.id);
  }
}

}  // namespace
}  // namespace velto
