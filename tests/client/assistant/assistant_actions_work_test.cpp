// The voice assistant's card, work-under-way, search, spaces and sending actions, against
// the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/assistant/assistant_actions.h"
#include "client/collaboration/collaboration_participant.h"
#include "client/collaboration/collaboration_progress.h"
#include "client/core/json_value.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

// Source files that are expected to report the broken preconditions; expectRefusedBeforeSending
// receives them along with the cases.
constexpr const char* kWorkFile = "VeltoClient/assistant_actions_work.cpp";
constexpr const char* kSpacesFile = "VeltoClient/assistant_actions_spaces.cpp";
// A full UUID, since underWay refuses a space id such as "space-1" before it asks the server.
constexpr const char* kSpace = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Both matchers check the code and the exact text, because the text is what the person hears.
// Throws calls its argument itself, so a test hands over a lambda and not a result.
auto isNotFound(const char* message) {
  return Throws<VeltoError>(IsVeltoError(VeltoError::Code::notFound, message));
}
auto isInvalidInput(const char* message) {
  return Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput, message));
}

// A readable context of a collaboration snapshot; `extra` adds members.
std::string context(int n, const std::string& extra) {
  // `n` ends the UUID and has to be a single digit; it also makes the name, so 5 becomes "Ctx5".
  // An empty "execution" is added unless `extra` brings its own, which keeps the key from
  // appearing twice in the object.
  return R"({"contextId":"6f9619ff-8b86-d011-b42d-00c04fc964f)" + std::to_string(n) +
         R"(","ownerId":"0f8fad5b-d9cb-469f-a165-70867728950e","agentId":)"
         R"("0f8fad5b-d9cb-469f-a165-70867728950e","generation":1,"name":"Ctx)" +
         std::to_string(n) + R"(","nameSource":"","resources":[],"resourceRead":)"
         R"({"complete":true,"knownTotal":0,"remaining":0,"overflow":false},"support":{})" +
         (extra.find("\"execution\"") == std::string::npos ? R"(,"execution":{})" : "") +
         (extra.empty() ? "" : "," + extra) + "}";
}

// Gives a bare member without outer braces, meant to be joined into the `extra` of context(). The
// caller writes the comma in front of it.
std::string progress(const std::string& state) {
  return R"("progress":{"seq":1,"at":"2024-05-01T10:20:30Z","text":"t","state":")" + state +
         R"("})";
}

// A complete snapshot page of `scope` holding `contexts`.
std::string snapshot(const std::vector<std::string>& contexts,
                     const std::string& scope = R"({"kind":"fleet"})") {
  // "returned" is taken from the size of the list and the read is marked complete, so the page
  // agrees with itself whatever contexts are passed.
  std::string list;
  for (const std::string& c : contexts) list += (list.empty() ? "" : ",") + c;
  return R"({"schema":"velto-collaboration/v1","asOf":"2024-05-01T10:20:30Z","cursor":"c1",)"
         R"("mode":"snapshot","participants":[)" +
         list + R"(],"changes":[],"read":{"complete":true,"returned":)" +
         std::to_string(contexts.size()) + R"(},"coverage":{},"scope":)" + scope + "}";
}

// Builds the value directly, without JSON, so that underWayLine can be tested on its own. Passing
// {} for the owner or nullopt for the progress leaves that part out of the line.
CollaborationParticipant participant(std::optional<std::string> owner, std::string statement,
                                     std::optional<CollaborationProgress> progress) {
  CollaborationParticipant p;
  p.name = "Ada";
  p.ownerName = std::move(owner);
  p.statement = std::move(statement);
  p.progress = std::move(progress);
  return p;
}

CollaborationProgress progressOf(std::string state, std::optional<std::string> label,
                                 std::optional<std::string> reason) {
  CollaborationProgress p;
  p.state = std::move(state);
  p.label = std::move(label);
  p.reason = std::move(reason);
  return p;
}

class AssistantWorkActionsTest : public testing::ToolClientTest {
 protected:
  VeltoAPI api = VeltoAPI({.server = VeltoServer::fromOrigin(core.origin()),
                           .tokens = tokens,
                           .http = http});
  AssistantActions actions{api};
};

// A card id may have at most 64 characters, fewer than the 200 isPlainID allows, and no white
// space; " c1" is refused and not trimmed. A refused id gives the same words as a card that is
// gone.
TEST_F(AssistantWorkActionsTest, CardReadsOneCardAndRefusesIdsItCannotName) {
  answer("velto_card_show", R"({"card":{"id":"c1","title":"Send?","kind":"question"}})");
  EXPECT_EQ(actions.card("c1").title, "Send?");
  EXPECT_EQ(onlyBody("velto_card_show"), R"({"cardId":"c1"})");
  // Drops the request of the successful read, so the count of 0 below proves that none of the
  // refused ids reached the server.
  core.clearRequests();
  for (const std::string& id : {std::string(65, 'c'), std::string(), std::string("c 1"),
                                std::string(" c1")}) {
    SCOPED_TRACE(id);
    EXPECT_THAT([&] { (void)actions.card(id); }, isNotFound("That card isn't there any more."));
  }
  EXPECT_EQ(core.requestCount(), 0u);
  // Exactly 64 characters is the longest id accepted, one less than the first refused one.
  answer("velto_card_show",
         R"({"card":{"id":")" + std::string(64, 'c') + R"(","title":"Long","kind":"question"}})");
  EXPECT_EQ(actions.card(std::string(64, 'c')).title, "Long");
}

// Ended, done and failed work and a blank statement are skipped, so contexts 1 to 4 give no line.
// Blocked work still goes on and is kept. The limit of 2 applies after this filter: it takes
// contexts 5 and 6 and leaves out 7. Applied before it, the limit would give no lines at all.
TEST_F(AssistantWorkActionsTest, UnderWayLinesOfWorkThatGoesOn) {
  answer("velto_collaboration_list",
         snapshot({context(1, R"("execution":{"endedAt":"2024-05-01T10:00:00Z"},"statement":"ended")"),
                   context(2, R"("statement":"done work",)" + progress("done")),
                   context(3, R"("statement":"failed work",)" + progress("failed")),
                   context(4, R"("statement":"  ")"),
                   context(5, R"("statement":"Fixing the login page",)" + progress("blocked")),
                   context(6, R"("statement":"Plain work")"),
                   context(7, R"("statement":"Third")")}));
  EXPECT_THAT(actions.underWay(std::nullopt, 2),
              ElementsAre("Ctx5: Fixing the login page. Blocked", "Ctx6: Plain work"));
  // The request asks for 50 whatever the caller's limit, which leaves room for contexts that the
  // filter removes.
  EXPECT_EQ(onlyBody("velto_collaboration_list"),
            R"({"described":true,"limit":50,"scope":{"kind":"fleet"}})");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // onlyBody is used again below for the second read, so the first request has to go.
  core.clearRequests();
  answer("velto_collaboration_list",
         snapshot({}, std::string(R"({"kind":"space","sharedId":")") + kSpace + R"("})"));
  EXPECT_THAT(actions.underWay(kSpace, 20), IsEmpty());
  EXPECT_EQ(onlyBody("velto_collaboration_list"),
            std::string(R"({"described":true,"limit":50,"scope":{"kind":"space","sharedId":")") +
                kSpace + R"("}})");
}

// The limit runs from 1 to 20. Breaking it is a caller's mistake and is reported as a contract
// violation, while an unreadable space is an ordinary failure with words for the person. Neither
// sends a request.
TEST_F(AssistantWorkActionsTest, UnderWayRefusesABadLimitAndASpaceItCannotRead) {
  const testing::RefusedCase cases[] = {
      {"limit 0", [&] { (void)actions.underWay(std::nullopt, 0); }, "a few lines"},
      {"limit 21", [&] { (void)actions.underWay(std::nullopt, 21); }, "a few lines"},
  };
  expectRefusedBeforeSending(cases, kWorkFile);
  EXPECT_THAT([&] { (void)actions.underWay("space-1", 3); },
              isNotFound("That space's work can't be read here."));
  EXPECT_EQ(core.requestCount(), 0u);
}

// The line is built as name, owner in brackets, statement and then progress. A label replaces the
// state; without one the state is spoken with its underscores as spaces and a capital, so
// "in_progress" becomes "In progress".
TEST(AssistantActions, UnderWayLine) {
  struct Case {
    const char* name;
    CollaborationParticipant participant;
    std::string line;
  };
  // A reason is spoken for "blocked" and "waiting_on_person" but not for "working", and an empty
  // one adds nothing. The statement is limited to 160 characters: 200 x's become 159 and an
  // ellipsis, with the name not counted.
  const Case cases[] = {
      {"working, no label", participant("Bo", "Fixing the login page", progressOf("in_progress", {}, {})),
       "Ada (Bo): Fixing the login page. In progress"},
      {"blocked with a reason",
       participant("Bo", "Fixing the login page", progressOf("blocked", {}, "needs a key")),
       "Ada (Bo): Fixing the login page. Blocked, blocked by needs a key"},
      {"a label, waiting on the person",
       participant({}, "Plan", progressOf("waiting_on_person", "Reviewing", "your answer")),
       "Ada: Plan. Reviewing, blocked by your answer"},
      {"blocked with an empty reason", participant({}, "Plan", progressOf("blocked", {}, "")),
       "Ada: Plan. Blocked"},
      {"a reason while working", participant({}, "Plan", progressOf("working", {}, "why")),
       "Ada: Plan. Working"},
      {"no progress", participant({}, "Plan", std::nullopt), "Ada: Plan"},
      {"a long statement", participant({}, std::string(200, 'x'), std::nullopt),
       "Ada: " + std::string(159, 'x') + "\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AssistantActions::underWayLine(c.participant), c.line);
  }
}

// The query is trimmed before it is sent. Passages are tried in the server's order: the first has
// no text and the second is only white space, so the third is the hit, with its text trimmed and
// its source turned into a spoken name.
TEST_F(AssistantWorkActionsTest, SearchGivesTheFirstPassageWithText) {
  answer("velto_recall", R"({"passages":[{"handle":"o/1","text":""},
      {"handle":"o/2","text":" \n "},
      {"handle":"o/3","text":" Lunch with Bo on Friday ","source":"gmail_thread"},
      {"handle":"o/4","text":"later"}]})");
  EXPECT_EQ(actions.search("  lunch  "),
            (AssistantSearchHit{"Lunch with Bo on Friday", std::string("Gmail")}));
  EXPECT_EQ(onlyBody("velto_recall"), R"({"limit":3,"query":"lunch"})");

  // Without a source the hit holds no name at all, rather than an empty one.
  answer("velto_recall", R"({"passages":[{"handle":"o/1","text":"Note"}]})");
  EXPECT_EQ(actions.search("note"), (AssistantSearchHit{"Note", std::nullopt}));
  // Passages without text count as nothing found, which is an empty result and not an error.
  answer("velto_recall", R"({"passages":[{"handle":"o/1","text":" "}]})");
  EXPECT_EQ(actions.search("note"), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The white space is trimmed away before the check, so " \t" counts as no query. Both cases throw
// invalidInput without asking the server.
TEST_F(AssistantWorkActionsTest, SearchRefusesABlankOrLongQuery) {
  for (const std::string& query : {std::string(" \t"), std::string(4001, 'q')}) {
    EXPECT_THAT([&] { (void)actions.search(query); },
                isInvalidInput("Say what to search for, in under 4,000 characters."));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

// Known sources are matched exactly, including case. Everything else just has its underscores
// replaced by spaces, so "Gmail_Thread" misses the Gmail entry and becomes "Gmail Thread".
TEST(AssistantActions, SourceName) {
  const std::pair<const char*, const char*> cases[] = {
      {"gmail_thread", "Gmail"},
      {"calendar_event", "your calendar"},
      {"google_doc", "Google Docs"},
      {"evernote", "Evernote"},
      {"obsidian", "Obsidian"},
      {"velto_statement", "something you told Velto"},
      {"velto_conversation", "a conversation with Velto"},
      {"notion_page", "notion page"},
      {"Gmail_Thread", "Gmail Thread"},
      {"", ""},
  };
  for (const auto& [source, name] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(AssistantActions::sourceName(source), name);
  }
}

// The second "s1" is dropped and the first keeps its place and its name, so an id stands for one
// space in the list.
TEST_F(AssistantWorkActionsTest, SpacesKeepTheFirstOfEachID) {
  answer("velto_spaces", R"({"spaces":[{"id":"s1","name":"One"},{"id":"s2","name":"Two"},
      {"id":"s1","name":"Again"}]})");
  const std::vector<SpaceSummary> spaces = actions.spaces();
  ASSERT_EQ(spaces.size(), 2u);
  EXPECT_EQ(spaces[0].name, "One");
  EXPECT_EQ(spaces[1].id, "s2");
  EXPECT_EQ(onlyBody("velto_spaces"), "{}");
}

// Sending takes two requests in a fixed order: the first looks up the space's conversation and the
// second sends the message to it. The text is trimmed, but the key goes out as given, so unlike an
// id it may contain a space.
TEST_F(AssistantWorkActionsTest, SendGoesToTheMainDiscussionOfTheSpacesChat) {
  answer("velto_discussion_list", R"({"spaceId":"s1","conversationId":"conv-9","discussions":[]})");
  answer("velto_message_send", R"({"ok":true})");
  actions.send("s1", "  Hello there \n", "key 1");
  const auto requests = core.requests();
  // Has to hold before the requests are indexed, so a missing send ends the test here.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].body, R"({"spaceId":"s1"})");
  EXPECT_EQ(requests[1].path, testing::toolPath("velto_message_send"));
  EXPECT_EQ(requests[1].body,
            R"({"clientMessageKey":"key 1","conversationId":"conv-9","text":"Hello there"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The checks run as text, key, space and then chat. The first call breaks the first three at once
// and gets the error about the text, which proves that the text is checked first.
TEST_F(AssistantWorkActionsTest, SendChecksInOrderBeforeSending) {
  EXPECT_THAT([&] { actions.send("s 1", "  ", std::string(201, 'k')); },
              isInvalidInput("Say what to send, in under 10,000 characters."));
  EXPECT_THAT([&] { actions.send("s1", std::string(10001, 'w'), "k"); },
              isInvalidInput("Say what to send, in under 10,000 characters."));
  // A bad text is an ordinary failure and records no violation. The key comes from the calling
  // code, so a bad one is reported as a broken contract in the cases below.
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // The first case also has the bad space id "s 1", yet the key is what gets reported, so the key
  // is checked before the space. Its length must be 1 to 200.
  const testing::RefusedCase cases[] = {
      {"a key of 201", [&] { actions.send("s 1", "hi", std::string(201, 'k')); },
       "a client message key"},
      {"no key", [&] { actions.send("s1", "hi", ""); }, "a client message key"},
  };
  expectRefusedBeforeSending(cases, kSpacesFile);
  EXPECT_THAT([&] { actions.send("s 1", "hi", "k"); },
              isNotFound("That space isn't one of yours."));
  EXPECT_EQ(core.requestCount(), 0u);

  // A missing conversation id and one with a space in it are treated alike: the space has no chat
  // to send to.
  for (const char* discussions : {R"({"spaceId":"s1","discussions":[]})",
                                  R"({"spaceId":"s1","conversationId":"c 9","discussions":[]})"}) {
    SCOPED_TRACE(discussions);
    answer("velto_discussion_list", discussions);
    EXPECT_THAT([&] { actions.send("s1", "hi", "k"); }, isNotFound("That space has no chat yet."));
  }
  // The lookup had to be made to learn this, but no message may have been sent after it failed.
  for (const RecordedRequest& request : core.requests()) {
    EXPECT_EQ(request.path, testing::toolPath("velto_discussion_list"));
  }
}

}  // namespace
}  // namespace velto
