// What waits, read through the assistant actions against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/assistant/assistant_actions.h"
#include "client/conversations/card.h"
#include "client/core/json_value.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::toolPath;

// Joins raw JSON without escaping, so an id or title must contain no quotes or backslashes.
// `extra` holds whole members and must not be empty, or a trailing comma would be left before the
// brace.
std::string card(const std::string& id, const std::string& title,
                 const std::string& extra = R"("kind":"question","state":"waiting")") {
  return R"({"id":")" + id + R"(","title":")" + title + R"(",)" + extra + "}";
}

// The argument becomes the last digit of three UUIDs, so it has to be a single digit; "10" would
// make the final group 13 characters long.
std::string question(const std::string& n) {
  return R"({"id":"00000000-0000-4000-8000-00000000000)" + n +
         R"(","ownerId":"10000000-0000-4000-8000-00000000000)" + n +
         R"(","messageId":"20000000-0000-4000-8000-00000000000)" + n +
         R"(","question":"Which day?"})";
}

// The base fixture is constructed before these members, so the address of its server is known when
// the client is built.
class AssistantWaitingActionsTest : public testing::ToolClientTest {
 protected:
  // `counts` is a raw JSON object. When it is empty the member is left out altogether, which is a
  // different case from a count of 0: the actions then have to count the cards themselves.
  void answerCards(const std::vector<std::string>& cards, const std::string& counts = "") {
    std::string json = R"({"cards":[)";
    for (std::size_t i = 0; i < cards.size(); ++i) json += (i ? "," : "") + cards[i];
    json += "]";
    if (!counts.empty()) json += R"(,"counts":)" + counts;
    answer("velto_card_list", json + "}");
  }
  void answerQuestions(int count) {
    std::string json = R"({"questions":[)";
    for (int i = 1; i <= count; ++i) json += (i > 1 ? "," : "") + question(std::to_string(i));
    answer("velto_questions", json + "]}");
  }
  // Finds a request by its path and not by its position, so a test need not know which of the two
  // reads goes out first. It returns the first match, or a default JSONValue if that tool was not
  // called.
  [[nodiscard]] JSONValue bodyOf(std::string_view tool) const {
    for (const RecordedRequest& request : core.requests()) {
      if (request.path == toolPath(tool)) return JSONValue::parse(request.body);
    }
    return JSONValue();
  }

  VeltoAPI api = VeltoAPI({.server = VeltoServer::fromOrigin(core.origin()),
                           .tokens = tokens,
                           .http = http});
  // Must stay below `api`: members are initialized in the order of their declaration, and this one
  // is built from it.
  AssistantActions actions{api};
};

// One waiting() makes two reads, one for cards and one for questions. The card read asks for just
// 3 cards, as many as there may be titles.
TEST_F(AssistantWaitingActionsTest, NothingWaiting) {
  answerCards({});
  answerQuestions(0);
  const AssistantWaiting waiting = actions.waiting();
  EXPECT_EQ(waiting, (AssistantWaiting{0, 0, {}}));
  EXPECT_EQ(waiting.words(), "Nothing waits on you.");
  EXPECT_EQ(bodyOf("velto_card_list"),
            JSONValue::parse(R"({"limit":3,"needsInput":true,"state":"waiting"})"));
  EXPECT_EQ(bodyOf("velto_questions"), JSONValue::parse(R"({"action":"list"})"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The server's waitingOnYou includes the questions, so they are subtracted: 5 - 2 = 3 cards. With
// 1 - 2 = -1 the result is raised to the one open card in the list. Without counts the listed open
// cards are the number.
TEST_F(AssistantWaitingActionsTest, CardsCountFromTheServerNeverBelowTheOpenOnes) {
  struct Case {
    const char* name;
    std::vector<std::string> cards;
    std::string counts;
    int questions;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"count less questions", {card("c1", "A")}, R"({"waitingOnYou":5})", 2, 3},
      {"never fewer than the open cards", {card("c1", "A")}, R"({"waitingOnYou":1})", 2, 1},
      {"no count: the open cards", {card("c1", "A"), card("c2", "B")}, "", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both answers are set again in every round, so no row sees the counts or questions of the row
    // before it.
    answerCards(c.cards, c.counts);
    answerQuestions(c.questions);
    const AssistantWaiting waiting = actions.waiting();
    EXPECT_EQ(waiting.cards, c.expected);
    EXPECT_EQ(waiting.questions, c.questions);
  }
}

// Of the seven cards only the answered one is left out of the count, which gives 6. Approval, use
// and turn cards and the one with source "edge" are counted without being named, so two question
// titles remain.
TEST_F(AssistantWaitingActionsTest, EdgeRequestsAreCountedButTheirTitlesNotShown) {
  // 101 characters with one space at index 60. The title is too long and is cut at that space,
  // which drops all the b's.
  const std::string longTitle = std::string(60, 'a') + " " + std::string(40, 'b');
  answerCards({card("c1", "Approve", R"("kind":"approval","state":"waiting")"),
               card("c2", "Use", R"("kind":"use","state":"open")"),
               card("c3", "Turn", R"("kind":"turn","state":"waiting")"),
               card("c4", "Edge", R"("kind":"question","state":"waiting","source":"edge")"),
               card("c5", "Settled", R"("kind":"question","state":"answered")"),
               card("c6", "Open one", R"("kind":"question","state":"open")"),
               card("c7", longTitle)});
  answerQuestions(0);
  const AssistantWaiting waiting = actions.waiting();
  EXPECT_EQ(waiting.cards, 6);
  EXPECT_THAT(waiting.titles,
              ElementsAre("Open one", std::string(60, 'a') + "\u2026"));
}

// A half answer would understate what waits, so one failed read is enough to make waiting() throw.
// Each half of the test lets one read succeed and the other fail.
TEST_F(AssistantWaitingActionsTest, EitherReadFailingFailsTheWhole) {
  answer("velto_questions", R"({"questions":[]})");
  core.on("POST", toolPath("velto_card_list"), Reply::json(R"({"error":"unavailable"})", 503));
  EXPECT_THROW((void)actions.waiting(), VeltoError);

  answerCards({card("c1", "A")});
  core.on("POST", toolPath("velto_questions"),
          Reply::json(R"({"error":"not_allowed","message":"Not yours."})", 403));
  // The server's code and message reach the caller unchanged, so words() can still choose its
  // sentence by the code.
  EXPECT_THAT([&] { (void)actions.waiting(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::notAllowed, "Not yours.")));
}

// The answered card is removed on the client although the request already asks for waiting ones.
// Unlike the titles above, this list keeps approvals and cards from the edge.
TEST_F(AssistantWaitingActionsTest, WaitingCardsAreTheWaitingOnesOfAPageOf100) {
  answerCards({card("c1", "A", R"("kind":"approval","state":"waiting")"),
               card("c2", "B", R"("kind":"question","state":"answered")"),
               card("c3", "C", R"("kind":"question","state":"open","source":"edge")")});
  const std::vector<Card> cards = actions.waitingCards();
  // Stops the test on a wrong size, because the indexing below would otherwise read past the end.
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].id, "c1");
  EXPECT_EQ(cards[1].id, "c3");
  EXPECT_EQ(JSONValue::parse(onlyBody("velto_card_list")),
            JSONValue::parse(R"({"limit":100,"needsInput":true,"state":"waiting"})"));
}

}  // namespace
}  // namespace velto
