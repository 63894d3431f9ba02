/*
 * Pins how a space's people page is read from its JSON answer, how the page derives its lists and
 * lookups, and what the API calls around it send, return and refuse. The plain tests mostly build
 * a page through readPage and compare its fields. The fixture tests set a canned answer first,
 * then make the call and compare the request body or the result. Malformed arguments are checked
 * against the precondition they break, while an unreadable answer, or a session id or name that
 * can't be used, must throw a VeltoError.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "client/conversations/started_conversation.h"
#include "client/core/velto_time.h"
#include "client/spaces/space_people.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SpacesAPITest;

// The same UUID in both cases, for checking that agents are matched without regard to case.
constexpr const char* kMine = "0b5e1d9c-3a4f-4e2b-9c1d-7a6b5c4d3e2f";
constexpr const char* kMineUpper = "0B5E1D9C-3A4F-4E2B-9C1D-7A6B5C4D3E2F";
constexpr const char* kTheirs = "2d7a3f1e-5c6b-4a4d-9e3f-9c8d7e6f5a41";
constexpr const char* kSession = "1c6f2e0d-4b5a-4f3c-8d2e-8b7c6d5e4f30";
constexpr const char* kOperationsFile = "VeltoClient/space_people_operations.cpp";

// The empty people list is there because an answer without one is unreadable. A test that passes
// its own "people" repeats the key and relies on the later one being used. `spaceID` is the space
// asked for, and the page keeps it unless the answer names another.
SpacePeople readPage(const std::string& members, const std::string& spaceID = "s1") {
  return SpacePeople::read(JSONValue::parse("{\"people\":[]" + (members.empty() ? "" : "," + members) + "}"),
                           spaceID);
}

// An agent of the page: `id`, whether it is the person's own, and further members.
std::string agentJSON(const std::string& id, bool yours, const std::string& more = "") {
  return R"({"agentId":")" + id + R"(","owner":{"userId":"u1","name":"Ann"},"yours":)" +
         (yours ? "true" : "false") + (more.empty() ? "" : "," + more) + "}";
}

// The ids of `agents`, in order.
std::vector<std::string> idsOf(const std::vector<SpaceAgent>& agents) {
  std::vector<std::string> ids;
  for (const auto& agent : agents) ids.push_back(agent.id);
  return ids;
}

// The Velto's entry carries no agentId in the JSON; id() gives "velto" for it, which the order
// checks rely on.
std::vector<std::string> idsOf(const std::vector<ChatBringable>& bring) {
  std::vector<std::string> ids;
  for (const auto& entry : bring) ids.push_back(entry.id());
  return ids;
}

TEST(SpacePeople, ReadsABareAnswerWithItsDefaults) {
  ScopedContractRecorder contracts;
  const SpacePeople page = readPage("");
  EXPECT_EQ(page.spaceID, "s1");
  EXPECT_EQ(page.name, "this space");
  // The default line is built from the page's name, here the fallback "this space".
  EXPECT_EQ(page.audience,
            "Visible to everyone in this space. Their agents take part under their owners' settings.");
  EXPECT_THAT(page.people, IsEmpty());
  EXPECT_THAT(page.agents, IsEmpty());
  EXPECT_THAT(page.caps, IsEmpty());
  EXPECT_THAT(page.bring, IsEmpty());
  EXPECT_THAT(page.sessions, IsEmpty());
  // These stay nullopt when the answer leaves them out, unlike the lists above, which are empty.
  EXPECT_EQ(page.bringIn, std::nullopt);
  EXPECT_EQ(page.unapplied, std::nullopt);
  EXPECT_EQ(page.capAsks, std::nullopt);
  EXPECT_EQ(page.recent, std::nullopt);
  EXPECT_FALSE(page.agentsPaused);
  EXPECT_EQ(page.agentsPausedAt, std::nullopt);
  EXPECT_FALSE(page.oneOnOne);
  EXPECT_EQ(page.me(), std::nullopt);
  EXPECT_FALSE(page.veltoOut());

  // The people list is the one member tested here that has no default: when it is missing, an
  // object or a string, or when the body is no object, the read throws instead of giving an empty
  // page.
  for (const char* body : {"{}", R"({"people":{}})", R"({"people":"Ann"})", "[]", "null"}) {
    SCOPED_TRACE(body);
    EXPECT_THAT([&] { (void)SpacePeople::read(JSONValue::parse(body), "s1"); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_people")));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpacePeople, ReadsNameAudiencePauseAndSpace) {
  ScopedContractRecorder contracts;
  const Date at = *VeltoTime::date("2026-05-01T08:20:30Z");
  // An empty `audience` marks a row that is about something else, and the loop then skips that
  // check. A pause counts only as the JSON value true, so the string "true" leaves the agents
  // running. Its time is kept only beside a pause, and an unreadable time doesn't undo the pause.
  const struct {
    const char* name;
    std::string members;
    std::string spaceID;
    std::string audience;
    bool paused;
    std::optional<Date> pausedAt;
  } cases[] = {
      {"a name without a line", R"("name":" Team ")", "s1",
       "Visible to everyone in Team. Their agents take part under their owners' settings.", false, std::nullopt},
      {"a blank line", R"("name":"Team","audience":"  ")", "s1",
       "Visible to everyone in Team. Their agents take part under their owners' settings.", false, std::nullopt},
      {"a line", R"("audience":" Only you ")", "s1", "Only you", false, std::nullopt},
      {"paused without a readable time", R"("agentsPaused":true,"agentsPausedAt":"soon")", "s1", "", true,
       std::nullopt},
      {"paused at a time", R"("agentsPaused":true,"agentsPausedAt":"2026-05-01T08:20:30Z")", "s1", "", true, at},
      {"a time without a pause", R"("agentsPaused":false,"agentsPausedAt":"2026-05-01T08:20:30Z")", "s1", "",
       false, std::nullopt},
      {"a pause as a string", R"("agentsPaused":"true")", "s1", "", false, std::nullopt},
      {"another space", R"("spaceId":" S-2 ")", "S-2", "", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The page is always asked for as "s1", so the row with spaceId " S-2 " shows that the
    // answer's own id wins, trimmed but with its case kept.
    const SpacePeople page = readPage(c.members);
    EXPECT_EQ(page.spaceID, c.spaceID);
    if (!c.audience.empty()) {
      EXPECT_EQ(page.audience, c.audience);
    }
    EXPECT_EQ(page.agentsPaused, c.paused);
    EXPECT_EQ(page.agentsPausedAt, c.pausedAt);
  }
  EXPECT_TRUE(readPage(R"("oneOnOne":true)").oneOnOne);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpacePeople, KeepsEachPersonAndAgentOnce) {
  ScopedContractRecorder contracts;
  const SpacePeople page = readPage(
      std::string(R"("people":[{"userId":"u1","name":"Ann","you":true},{"userId":"u1","name":"Again"},{"name":"No id"},
        {"userId":"u2","name":"Bo"}],"agents":[)") +
      agentJSON(kMine, true) + "," + agentJSON(kMineUpper, false) + "," + agentJSON("x1", false) + "]," +
      R"("caps":[{"capId":"c1"},{"capId":"c1"},{"title":"none"}])");
  // The second u1 is a repeat and the entry without an id is dropped, so Ann and Bo remain, with
  // the first name kept for u1.
  ASSERT_EQ(page.people.size(), 2u);
  EXPECT_EQ(page.people[0].name, "Ann");
  EXPECT_EQ(page.me()->id, "u1");
  // kMineUpper is kMine in another case, so it counts as a repeat. The first entry wins with all
  // its members, which is why `yours` is still true below.
  EXPECT_THAT(idsOf(page.agents), ElementsAre(kMine, "x1"));
  EXPECT_TRUE(page.agents[0].yours);
  // The entry without a capId is dropped, so three give two.
  EXPECT_EQ(page.caps.size(), 2u);  // caps are not deduplicated
  // The lookup ignores case for UUIDs and for other ids alike: "X1" finds "x1". The agent found
  // keeps the id it was read with.
  ASSERT_TRUE(page.agent(kMineUpper));
  EXPECT_EQ(page.agent(kMineUpper)->id, kMine);
  EXPECT_EQ(page.agent("X1")->id, "x1");
  EXPECT_EQ(page.agent("x2"), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpacePeople, OrdersWhatCouldComeInWithTheVeltoFirst) {
  ScopedContractRecorder contracts;
  const std::string theirs = std::string(R"({"agentId":")") + kTheirs + R"(","name":"Scout"})";
  const std::string velto = R"({"agent":"velto","name":"Your Velto"})";

  // The input runs theirs, Velto, Velto, theirs. Repeats go and the Velto moves to the front,
  // though it came second.
  const SpacePeople page = readPage(R"("bring":[)" + theirs + "," + velto + "," + velto + "," + theirs + "]");
  EXPECT_THAT(idsOf(page.bring), ElementsAre("velto", kTheirs));
  EXPECT_TRUE(page.veltoOut());
  // The Velto is left out of addable(), which lists just the other agents that could come in.
  EXPECT_THAT(idsOf(page.addable()), ElementsAre(kTheirs));

  // An agent already here that is the person's own is dropped; someone else's stays.
  const std::string mine = std::string(R"({"agentId":")") + kMineUpper + R"(","name":"Mine"})";
  // The agent in `bring` is written in upper case and the one on the page in lower case, so
  // dropping it depends on matching without case. kTheirs is on the page too, but with `yours`
  // false, and so it stays.
  const SpacePeople here = readPage("\"agents\":[" + agentJSON(kMine, true, R"("kind":"standing")") + "," +
                                    agentJSON(kTheirs, false) + "],\"bring\":[" + mine + "," + theirs + "]");
  EXPECT_THAT(idsOf(here.bring), ElementsAre(kTheirs));
  EXPECT_FALSE(here.veltoOut());

  // With the person's Velto already taking part, the Velto entry is dropped.
  const SpacePeople withVelto = readPage("\"agents\":[" + agentJSON("v1", true, R"("kind":"assistant")") +
                                         "],\"bring\":[" + velto + "," + theirs + "]");
  EXPECT_THAT(idsOf(withVelto.bring), ElementsAre(kTheirs));
  EXPECT_FALSE(withVelto.veltoOut());
  ASSERT_TRUE(withVelto.myVelto());
  EXPECT_EQ(withVelto.myVelto()->id, "v1");
  // Someone else's assistant is not the person's Velto; both the kind and `yours` count.
  EXPECT_EQ(readPage("\"agents\":[" + agentJSON("v2", false, R"("kind":"assistant")") + "]").myVelto(),
            std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpacePeople, SplitsPrimaryAgentsFromAdvancedConnections) {
  // The split goes by `kind`: harness, standing and assistant are primary, and an agent without a
  // kind is an advanced connection. The differing `wake` and `guestAgentId` values change nothing
  // here. The assistant moves from third place to the front, and the others keep the order of the
  // page.
  const SpacePeople page = readPage(
      "\"agents\":[" + agentJSON("h1", false, R"("kind":"harness","wake":"agent_system")") + "," +
      agentJSON("st", false, R"("kind":"standing")") + "," + agentJSON("as", false, R"("kind":"assistant")") + "," +
      agentJSON("nk", false) + "," + agentJSON("g1", false, R"("kind":"harness","guestAgentId":"ga1")") + "," +
      agentJSON("hd", false, R"("kind":"harness","wake":"device_velto")") + "]");
  EXPECT_THAT(idsOf(page.primaryAgents()), ElementsAre("as", "h1", "st", "g1", "hd"));
  EXPECT_THAT(idsOf(page.advancedConnections()), ElementsAre("nk"));
}

TEST(SpacePeople, AppliesAPauseOnlyOfItsOwnSpace) {
  ScopedContractRecorder contracts;
  const Date at = *VeltoTime::date("2026-05-01T08:20:30Z");
  const SpacePeople paused =
      readPage(R"("name":"Team","agentsPaused":true,"agentsPausedAt":"2026-05-01T08:20:30Z","oneOnOne":true)");

  // Copied from the paused page and changed in just the two pause fields, so the comparison also
  // proves that with() leaves the name and `oneOnOne` alone.
  SpacePeople expected = paused;
  expected.agentsPaused = false;
  expected.agentsPausedAt = std::nullopt;
  EXPECT_EQ(paused.with(SpaceAgentsPause::make("s1", false, std::nullopt)), expected);
  // Pausing again with the same time must give back the page it began with, so nothing is lost on
  // the way through the running state.
  const SpacePeople running = paused.with(SpaceAgentsPause::make("s1", false, std::nullopt));
  EXPECT_EQ(running.with(SpaceAgentsPause::make("s1", true, at)), paused);
  // Checked before the pauses of other spaces are tried, so the two reports expected at the end
  // can come only from those.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A pause of another space leaves the page as it is.
  EXPECT_EQ(running.with(SpaceAgentsPause::make("s2", true, at)), running);
  // Space ids are compared with their case here, unlike agent ids: "S1" is not "s1". The page
  // comes back unchanged and the mismatch is reported once for each call.
  EXPECT_EQ(running.with(SpaceAgentsPause::make("S1", true, at)), running);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a pause of this space",
                                      "VeltoClient/space_people.cpp"),
                          IsViolation(ContractKind::precondition, "a pause of this space",
                                      "VeltoClient/space_people.cpp")));
}

TEST(SpacePeople, MakeReportsBrokenRulesInOrder) {
  ScopedContractRecorder contracts;
  const auto velto = ChatBringable::read(JSONValue::parse(R"({"agent":"velto"})"));
  ASSERT_TRUE(velto);
  // Breaks four rules at once: no space id, a time without a pause, no audience line, and, with
  // the next line, the Velto twice.
  SpacePeople fields{.spaceID = "", .name = "Team", .audience = "", .agentsPausedAt = Date{}};
  fields.bring = {*velto, *velto};
  // make() reports what is wrong but still returns a page with the fields as given, so it can't be
  // used as a filter. The messages are compared in order, so moving a check inside make() would
  // fail this test.
  const SpacePeople made = SpacePeople::make(fields);
  EXPECT_EQ(made.spaceID, "");
  std::vector<std::string> messages;
  for (const auto& v : contracts.violations()) messages.push_back(v.message());
  EXPECT_THAT(messages, ElementsAre("a space by id and name", "only a pause has a time",
                                    "the composer says who sees a message",
                                    "each that could come in once, the Velto first"));
}

TEST_F(SpacesAPITest, PeopleSendsItsSwitches) {
  answer("velto_space_people", R"({"people":[{"userId":"u1","name":"Ann"}]})");
  // With both switches off, `access` is still sent as false while `sessions` is left out. The
  // bodies are compared as text, with their keys in alphabetical order. The space id goes out with
  // its case kept.
  const testing::SendCase cases[] = {
      {"no sessions, no access", [&] { (void)api.people("s1", false, false); }, "velto_space_people",
       R"({"access":false,"spaceId":"s1"})"},
      {"sessions and access", [&] { (void)api.people("Space-1", true, true); }, "velto_space_people",
       R"({"access":true,"sessions":true,"spaceId":"Space-1"})"},
  };
  expectSends(cases);
  EXPECT_EQ(api.people("s1", false, false).people.size(), 1u);

  // The calls above did send, so their requests are cleared before the refused calls are checked.
  core.clearRequests();
  const testing::RefusedCase refused[] = {
      {"an empty id", [&] { (void)api.people("", true, false); }, "a space is named by its id"},
      {"an id with a space", [&] { (void)api.people("s 1", true, false); }, "a space is named by its id"},
  };
  expectRefusedBeforeSending(refused, kOperationsFile);

  // Agents alone don't make a page: the answer still lacks its people, and the call passes the
  // read's error on to the caller.
  answer("velto_space_people", R"({"agents":[]})");
  EXPECT_THAT([&] { (void)api.people("s1", false, false); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_people")));
}

TEST_F(SpacesAPITest, PeopleOpensOnlyAnHTTPSJoinLink) {
  // Plain http is turned away like the other two schemes. Each link is otherwise complete, with a
  // person waiting, so the URL is the one reason to drop it.
  for (const char* url : {"javascript:alert(1)", "data:text/html,hi", "http://v.example/j/1"}) {
    SCOPED_TRACE(url);
    answer("velto_space_people", R"({"people":[],"bringIn":{"state":"open","link":{"url":")" + std::string(url) +
                                     R"(","people":[{"id":"p1","status":"waiting"}]}}})");
    // Cleared on each pass, so that onlyBody sees the request of this pass and not those of
    // earlier ones.
    core.clearRequests();
    const SpacePeople page = api.people("s1", false, false);
    EXPECT_EQ(onlyBody("velto_space_people"), R"({"access":false,"spaceId":"s1"})");
    // The link goes as a whole, with its people, but the `bringIn` around it stays; a bad URL must
    // not make the page unreadable.
    ASSERT_TRUE(page.bringIn);
    EXPECT_EQ(page.bringIn->link, std::nullopt);
  }
  answer("velto_space_people", R"({"people":[],"bringIn":{"state":"open","link":{"url":"https://v.example/j/1"}}})");
  const SpacePeople page = api.people("s1", false, false);
  ASSERT_TRUE(page.bringIn && page.bringIn->link);
  EXPECT_EQ(page.bringIn->link->url, "https://v.example/j/1");
}

TEST_F(SpacesAPITest, SessionAsksSendTheirExactInput) {
  answer("velto_message_send", R"({"ok":true})");
  answer("velto_collaboration_name", R"({"ok":true})");
  answer("velto_conversation_start", R"({"conversationId":" c1 "})");
  // The session's name becomes the "@Fixer" that opens the message text, and its context id goes
  // into the mention.
  const SpaceNamedSession session{kSession, "Fixer", std::nullopt, std::nullopt};
  const std::string words9000(9000, 'w');
  const std::string name80(80, 'n');
  const std::string user40(40, 'u');
  // Blanks are trimmed before the length is checked, so a space and 9,000 letters still pass. The
  // limit covers the words alone: with "@Fixer " in front, the text sent has 9,007 characters. A
  // session id given in upper case is sent in lower case.
  const testing::SendCase cases[] = {
      {"ask with words in blanks", [&] { (void)api.askSession("c1", "k1", session, "  fix it \n"); },
       "velto_message_send",
       std::string(R"({"clientMessageKey":"k1","conversationId":"c1","mentions":[{"contextId":")") + kSession +
           R"(","kind":"session"}],"text":"@Fixer fix it"})"},
      {"ask 9,000 characters", [&] { (void)api.askSession("c1", "k1", session, " " + words9000); },
       "velto_message_send",
       std::string(R"({"clientMessageKey":"k1","conversationId":"c1","mentions":[{"contextId":")") + kSession +
           R"(","kind":"session"}],"text":"@Fixer )" + words9000 + "\"}"},
      {"name by an upper-case id", [&] { (void)api.nameSession(text::uppercased(kSession), " Fixer "); },
       "velto_collaboration_name", std::string(R"({"contextId":")") + kSession + R"(","name":"Fixer"})"},
      {"a name of 80 in blanks", [&] { (void)api.nameSession(kSession, "  " + name80 + "  "); },
       "velto_collaboration_name", std::string(R"({"contextId":")") + kSession + R"(","name":")" + name80 + "\"}"},
      {"a user of 40", [&] { (void)api.startConversation(user40); }, "velto_conversation_start",
       R"({"userId":")" + user40 + "\"}"},
  };
  expectSends(cases);
  // The canned id " c1 " comes back trimmed. The answer holds nothing else, so the second member
  // is false by default.
  EXPECT_EQ(api.startConversation("u1"), (StartedConversation{"c1", false}));

  core.clearRequests();
  // Each row goes one step past a rule. The key and the conversation share one precondition and so
  // one message. In the row of 9,001 characters the last blank is trimmed, which still leaves one
  // letter too many; a row of 9,000 and a blank would pass.
  const testing::RefusedCase refused[] = {
      {"an empty key", [&] { (void)api.askSession("c1", "", session, "hi"); },
       "a space's conversation and a client message key"},
      {"a key of 201", [&] { (void)api.askSession("c1", std::string(201, 'k'), session, "hi"); },
       "a space's conversation and a client message key"},
      {"a conversation with a space", [&] { (void)api.askSession("c 1", "k1", session, "hi"); },
       "a space's conversation and a client message key"},
      {"blank words", [&] { (void)api.askSession("c1", "k1", session, " \n "); }, "words to ask"},
      {"9,001 characters", [&] { (void)api.askSession("c1", "k1", session, words9000 + "w "); }, "words to ask"},
      {"a user of 41", [&] { (void)api.startConversation(user40 + "u"); }, "a person is named by their user id"},
      {"a user with a space", [&] { (void)api.startConversation("u 1"); }, "a person is named by their user id"},
      {"no user", [&] { (void)api.startConversation(""); }, "a person is named by their user id"},
  };
  expectRefusedBeforeSending(refused, kOperationsFile);
}

TEST_F(SpacesAPITest, NameSessionEndsInWordsThePersonCanRead) {
  // These are errors with words for the person and not contract reports, since a name is something
  // a person types.
  const auto notFound = IsVeltoError(VeltoError::Code::notFound, "Velto couldn't find that session.");
  const auto badName = IsVeltoError(VeltoError::Code::invalidInput,
                                    "Say what you call it, on one line, in 80 characters or fewer.");
  // The first row breaks both rules and expects the missing session, so the id is checked before
  // the name. A line break, tab or zero-width space inside the name is refused and not removed,
  // while blanks at the ends are trimmed, which leaves the blank name empty.
  const struct {
    const char* name;
    std::string contextID;
    std::string sessionName;
    bool missing;
  } cases[] = {
      {"no UUID and a bad name", "s1", "", true},
      {"a UUID in braces", std::string("{") + kSession + "}", "Fixer", true},
      {"two lines", kSession, "Fix\nit", false},
      {"a tab inside", kSession, "Fix\tit", false},
      {"a format character inside", kSession, "Fix\u200Bit", false},
      {"blank", kSession, " \n ", false},
      {"81 characters", kSession, std::string(81, 'n'), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failure = testing::failureOf<VeltoError>([&] { (void)api.nameSession(c.contextID, c.sessionName); });
    ASSERT_TRUE(failure);
    EXPECT_THAT(*failure, c.missing ? notFound : badName);
    // No status and no reason, because the call fails before a request is made; the request count
    // after the loop confirms it.
    EXPECT_EQ(failure->status, std::nullopt);
    EXPECT_EQ(failure->reason, std::nullopt);
  }
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpacesAPITest, PrivateCatchUpReturnsTheConversationAsWritten) {
  const std::string account = "7e8f9a0b-1c2d-4e3f-8a4b-5c6d7e8f9a0b";
  const std::string tap = "9a8b7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d";
  const std::string upper = text::uppercased(kSession);
  answer("velto_space_catch_up", R"({"conversationId":" )" + upper + R"( "})");
  // The conversation id is trimmed but keeps the upper case of the answer. Code that compares it
  // with an id lowered elsewhere must allow for that.
  EXPECT_EQ(api.privateCatchUp("s1", "root-1", account, tap), upper);
  // The tap id is sent in upper case although it was given in lower case, while the account goes
  // out as given.
  EXPECT_EQ(onlyBody("velto_space_catch_up"),
            R"({"discussionId":"root-1","expectedAccount":")" + account + R"(","spaceId":"s1","tapId":")" +
                text::uppercased(tap) + "\"}");

  // The conversation must be a UUID here. "c1" is unreadable, though startConversation accepts
  // that same id in its answer.
  for (const char* body : {"{}", R"({"conversationId":"c1"})", R"({"conversationId":42})"}) {
    SCOPED_TRACE(body);
    answer("velto_space_catch_up", body);
    EXPECT_THAT([&] { (void)api.privateCatchUp("s1", "main", account, tap); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_catch_up")));
  }

  core.clearRequests();
  // All four arguments fall under one precondition, so each row expects the same message whichever
  // of them is wrong.
  const testing::RefusedCase refused[] = {
      {"an account that is no UUID", [&] { (void)api.privateCatchUp("s1", "main", "u1", tap); },
       "one signed-in member and one discussion"},
      {"a tap that is no UUID", [&] { (void)api.privateCatchUp("s1", "main", account, "tap"); },
       "one signed-in member and one discussion"},
      {"a space with a space", [&] { (void)api.privateCatchUp("s 1", "main", account, tap); },
       "one signed-in member and one discussion"},
      {"no discussion", [&] { (void)api.privateCatchUp("s1", "", account, tap); },
       "one signed-in member and one discussion"},
  };
  expectRefusedBeforeSending(refused, kOperationsFile);
}

}  // namespace
}  // namespace velto
