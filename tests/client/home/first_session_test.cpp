/*
 * Checks the first-session calls: reading the session, answering a question, inviting a team, and
 * fetching the first message through MemoryAPI. Most session cases start from the one large JSON
 * text in fullSession, which has faulty pieces planted among good ones; later cases change a copy
 * of it through the with and without helpers. The expected results separate optional parts, which
 * fall away quietly, from required ones, whose absence makes the whole answer unreadable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/home/first_session_api.h"
#include "client/memory/memory_api.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

// `base` with the member `key` set to `value` (a JSON text), at the top or inside `parent`.
JSONValue with(JSONValue base, std::string_view key, std::string_view value,
               std::string_view parent = {}) {
  // base arrives by value, so the edit touches a copy and the caller's JSON stays as it was. A
  // parent that is named must already be an object inside base.
  JSONValue::Object* object = base.object();
  if (!parent.empty()) object = (*object)[parent].object();
  object->insertOrAssign(key, JSONValue::parse(value));
  return base;
}

JSONValue without(JSONValue base, std::string_view key) {
  (void)base.object()->erase(key);
  // Returns the changed copy. Erasing a key that isn't there would leave it equal to the original.
  return base;
}

constexpr const char* kFile = "VeltoClient/first_session_api.cpp";

// Builds the matcher for the one error expected from an unreadable answer. The message names the
// tool, so a failure blamed on another tool wouldn't match.
auto unreadableAnswerTo(const std::string& tool) {
  return Throws<VeltoError>(IsVeltoError(
      VeltoError::Code::unreadable,
      "Velto's answer to " + tool + " couldn't be read. This app may need an update."));
}

// A link whose two addresses are both accepted. It is spliced into larger JSON as raw text, so it
// must stay valid JSON by itself.
const char* kLink = R"({"href":"https://velto.example/x","app":"velto://x"})";

// The faults are deliberate: links with unusable addresses, names missing or of the wrong type, a
// number for leftWords, text for counted, an answer without a label, a mark path of 20,001
// characters and a question without answers. The first test names the outcome of each, so a change
// here means changing its expectations too.
JSONValue fullSession() {
  return JSONValue::parse(std::string(R"({
    "empty":{"title":"Nothing yet","text":"Say hello"},
    "welcome":{"title":"t","lead":"l","reads":"r","disclosure":"d","warning":"w","action":"a",
               "skip":"s","privacy":"p","terms":"te"},
    "team":{"here":[{"name":"Bo","link":)") + kLink + R"(},{"name":"Cy","link":{"href":"h",
             "app":"velto-debug://x"}},{},{"name":3},
             {"name":"Di","link":{"href":"javascript:void","app":"velto://d"}},
             {"name":"Ed","link":{"href":"http://velto.example/e","app":"velto://e"}}],
            "unconfirmed":{"action":"Confirm","rest":"2 more","link":)" + kLink + R"(}},
    "invite":{"title":"t","lead":"l","placeholder":"p","action":"a","here":"Here","onward":"o",
              "leftWords":5,"closed":true},
    "card":{"conversationId":"c1","title":"Start","step":"q2","other":"Other",
            "reading":{"line":"Reading","counted":"yes"},
            "connect":{"line":"Connect","action":"Go","link":)" + kLink + R"(},
            "next":{"words":"Onward","href":"https://velto.example/n","app":"velto://n"},
            "questions":[{"id":"q1","asked":"A?","begins":"b","answers":[]},
                         {"id":"q2","asked":"B?","begins":"b","answers":[
                           {"id":"a1","label":"One","says":"one","mark":{"path":"M0 0","evenOdd":true},
                            "letter":"A"},
                           {"id":"a2","label":"","says":"x"},
                           {"id":"a3","label":"Three","says":"","mark":{"path":")" +
                           std::string(20001, 'm') + R"("}}]},
                         {"id":"q3","asked":"C?"}]}})");
}

class FirstSessionTest : public testing::ToolAPITest<FirstSessionAPI> {
 protected:
  // Built on the fixture's own tools, so canned answers and recorded requests work for it as they
  // do for api.
  MemoryAPI memory{tools};
};

TEST_F(FirstSessionTest, ReadsTheWholeSession) {
  answer("velto_first_session", fullSession().encoded());
  const FirstSession session = api.read();
  EXPECT_EQ(onlyBody("velto_first_session"), "{}");
  EXPECT_EQ(session.emptyTitle, "Nothing yet");
  // These parts are optional and are dereferenced below, so the test must stop here if one is
  // missing.
  ASSERT_TRUE(session.welcome && session.team && session.invite && session.card);
  EXPECT_EQ(session.welcome->terms, "te");
  const FirstSessionLink link{"https://velto.example/x", "velto://x"};
  // The entries without a usable name are gone. Cy, Di and Ed stay but lose their links, so a bad
  // address costs the link and not the person. Plain http is refused along with the other schemes.
  EXPECT_THAT(session.team->here, ElementsAre(FirstSessionTeam::Here{"Bo", link},
                                              FirstSessionTeam::Here{"Cy", std::nullopt},
                                              FirstSessionTeam::Here{"Di", std::nullopt},
                                              FirstSessionTeam::Here{"Ed", std::nullopt}));
  // The id is the name followed directly by the app address, or the name alone when there is no
  // link.
  EXPECT_EQ(session.team->here[0].id(), "Bovelto://x");
  EXPECT_EQ(session.team->here[1].id(), "Cy");
  EXPECT_EQ(session.team->unconfirmed, (FirstSessionTeam::Unconfirmed{"Confirm", "2 more", link}));
  EXPECT_EQ(session.invite->hereLabel, "Here");
  // A number isn't text, so 5 leaves the field unset. In the same way, "yes" for counted below
  // reads as false.
  EXPECT_EQ(session.invite->leftWords, std::nullopt);
  EXPECT_TRUE(session.invite->closed);
  const FirstSessionCard& card = *session.card;
  EXPECT_EQ(card.reading, (FirstSessionCard::Reading{"Reading", std::nullopt, false}));
  EXPECT_EQ(card.connect, (FirstSessionCard::Connect{"Connect", "Go", link}));
  // Here href and app stand directly beside the words, not inside a link member as they do for
  // connect.
  EXPECT_EQ(card.next, (FirstSessionCard::Next{"Onward", {"https://velto.example/n", "velto://n"}}));
  // q3 has neither begins nor answers and is dropped, while q1 stays because an empty answers
  // array is enough.
  ASSERT_EQ(card.questions.size(), 2u);
  ASSERT_TRUE(card.question());
  // The step "q2" picks the current question by its id, not by its position.
  EXPECT_EQ(card.question()->asked, "B?");
  // a2 is dropped for its empty label, but a3 may have an empty says. Its overlong mark path is
  // left out and the choice itself remains.
  EXPECT_THAT(card.question()->answers,
              ElementsAre(FirstAnswerChoice{"a1", "One", "one", "M0 0", true, "A"},
                          FirstAnswerChoice{"a3", "Three", "", std::nullopt, false, std::nullopt}));
}

TEST_F(FirstSessionTest, OptionalPartsFallAwayAndOnlyTheEmptyStateIsRequired) {
  answer("velto_first_session", R"({"empty":{"title":"","text":""}})");
  // The empty state has to be present as two texts, but both texts may be empty.
  EXPECT_EQ(api.read(), (FirstSession{std::nullopt, std::nullopt, std::nullopt, "", "", std::nullopt}));

  JSONValue session = fullSession();
  // Each change spoils one optional part: a welcome with most members missing, an app address in
  // capitals, an https address in place of an app one, a next with its link nested, and a step
  // that names no question.
  session = with(session, "welcome", R"({"title":"t"})");
  session = with(session, "unconfirmed",
                 R"({"action":"a","rest":"r","link":{"href":"h","app":"VELTO://x"}})", "team");
  session = with(session, "connect",
                 R"({"line":"l","action":"a","link":{"href":"h","app":"https://x"}})", "card");
  session = with(session, "next", std::string(R"({"words":"w","link":)") + kLink + "}", "card");
  session = with(session, "step", R"("q9")", "card");
  answer("velto_first_session", session.encoded());
  const FirstSession read = api.read();
  EXPECT_EQ(read.welcome, std::nullopt);
  ASSERT_TRUE(read.team && read.card);
  EXPECT_EQ(read.team->unconfirmed, std::nullopt);
  // The spoiled unconfirmed part doesn't take the rest of the team with it.
  EXPECT_EQ(read.team->here.size(), 4u);
  EXPECT_EQ(read.card->connect, std::nullopt);
  EXPECT_EQ(read.card->next, std::nullopt);
  EXPECT_EQ(read.card->question(), std::nullopt);

  // Without a complete empty state the whole answer is refused, even when the other parts are
  // good.
  for (const JSONValue& bad : {without(fullSession(), "empty"),
                               with(fullSession(), "empty", R"({"title":"t"})"),
                               JSONValue::parse("{}"), JSONValue::parse("[]")}) {
    answer("velto_first_session", bad.encoded());
    EXPECT_THAT([&] { (void)api.read(); }, unreadableAnswerTo("velto_first_session"));
  }
}

TEST_F(FirstSessionTest, AnswerSendsTheIdsAndReadsTheSessionAfter) {
  answer("velto_first_answer", R"({"sent":true,"firstSession":{"empty":{"title":"a","text":"b"}}})");
  // The longest conversation id accepted; the refused cases below use 211.
  const std::string longest(210, 'c');
  const FirstAnswerResult result = api.answer(longest, "q1", "a1");
  EXPECT_TRUE(result.sent);
  EXPECT_EQ(result.session.emptyTitle, "a");
  EXPECT_EQ(onlyBody("velto_first_answer"),
            R"({"answer":"a1","conversationId":")" + longest + R"(","question":"q1"})");
  // The first answer has a number where sent must be a boolean. The second has a session without
  // its empty state, so the rule for read holds for this nested session too.
  for (const char* bad : {R"({"sent":1,"firstSession":{"empty":{"title":"a","text":"b"}}})",
                          R"({"sent":false,"firstSession":{}})"}) {
    answer("velto_first_answer", bad);
    EXPECT_THAT([&] { (void)api.answer("c1", "q1", "a1"); },
                unreadableAnswerTo("velto_first_answer"));
  }
  core.clearRequests();
  // The invite refusals sit here because they are reported from the same source file, and the
  // check takes a single file for the whole table.
  const testing::RefusedCase cases[] = {
      {"a conversation id of 211", [&] { (void)api.answer(std::string(211, 'c'), "q", "a"); },
       "a conversation by its id"},
      {"an empty conversation id", [&] { (void)api.answer("", "q", "a"); }, "a conversation by its id"},
      {"no question", [&] { (void)api.answer("c1", "", "a"); }, "a question and an answer, by their ids"},
      {"no answer", [&] { (void)api.answer("c1", "q", ""); }, "a question and an answer, by their ids"},
      {"no emails", [&] { (void)api.invite(""); }, "at least one address, within what the server takes"},
      {"4,001 characters", [&] { (void)api.invite(std::string(4001, 'e')); },
       "at least one address, within what the server takes"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(FirstSessionTest, InviteReadsHowManyWent) {
  answer("velto_team_invite", R"({"sent":2})");
  EXPECT_EQ(api.invite("a@x.example, b@x.example"), (TeamInvited{2, std::nullopt}));
  EXPECT_EQ(onlyBody("velto_team_invite"), R"({"emails":"a@x.example, b@x.example"})");
  answer("velto_team_invite", R"({"sent":0,"left":"3"})");
  // 4,000 characters are still accepted, and 0 invitations sent is a valid result. The text "3"
  // isn't a number, so left stays unset without spoiling the answer.
  EXPECT_EQ(api.invite(std::string(4000, 'e')), (TeamInvited{0, std::nullopt}));
  answer("velto_team_invite", R"({"sent":1,"left":4})");
  EXPECT_EQ(api.invite("a@x.example"), (TeamInvited{1, 4}));
  // sent is required, and must be a whole number that isn't negative.
  for (const char* bad : {R"({"sent":"2"})", R"({"sent":-1})", R"({"sent":1.5})"}) {
    answer("velto_team_invite", bad);
    EXPECT_THAT([&] { (void)api.invite("a@x.example"); }, unreadableAnswerTo("velto_team_invite"));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(FirstSessionTest, FirstMessageReadsTheBriefing) {
  const std::string longest(210, 'c');
  answer("velto_first_read",
         R"({"briefing":{"conversationId":")" + longest + R"(","messageId":"m1","created":true}})");
  // An id of 210 characters passes here as well, so a conversation named by this call can be used
  // in answer.
  EXPECT_EQ(memory.firstMessage(), (FirstMessage{longest, "m1", true}));
  EXPECT_EQ(onlyBody("velto_first_read"), R"({"briefing":true})");
  // All three members are required: an id may be neither empty nor 211 characters long, created
  // may not be missing, and the key has to be spelled conversationId.
  for (const std::string& bad :
       {std::string("{}"), std::string(R"({"briefing":null})"),
        R"({"briefing":{"conversationId":")" + std::string(211, 'c') +
            R"(","messageId":"m1","created":true}})",
        std::string(R"({"briefing":{"conversationId":"","messageId":"m1","created":true}})"),
        std::string(R"({"briefing":{"conversationId":"c1","messageId":"","created":true}})"),
        std::string(R"({"briefing":{"conversationId":"c1","messageId":"m1"}})"),
        std::string(R"({"briefing":{"conversation_id":"c1","messageId":"m1","created":true}})")}) {
    SCOPED_TRACE(bad);
    answer("velto_first_read", bad);
    EXPECT_THAT([&] { (void)memory.firstMessage(); }, unreadableAnswerTo("velto_first_read"));
  }
  // Bad answers come from the server, so they raise errors but leave no contract violations.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
