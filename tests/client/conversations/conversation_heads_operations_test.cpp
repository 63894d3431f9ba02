/*
 * Checks two ChatAPI calls against a scripted server: historyHeads, which asks for the heads of
 * named copies, and locateSpaceMessage, which finds a message at or next to an anchor. Each test
 * registers a JSON answer for a route, makes the call, then compares the result and often the
 * exact request target. Bad arguments throw UnexpectedFailure, while an answer that does not fit
 * the question throws a VeltoError naming what could not be read. The answers are built around the
 * account "acct-7", which the requests also carry as expectedAccount.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;
using testing::ChatAPITest;

constexpr const char* kCopyA = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kCopyB = "3f2504e0-4f89-41d3-9a0c-0305e82c3302";
constexpr const char* kSpace = "01HZX3K9PQRSTVWXYZ0123456A";
constexpr const char* kAnchor = "00000000-0000-4000-8000-000000000001";
constexpr const char* kNext = "00000000-0000-4000-8000-000000000002";
constexpr const char* kRoot = "0000000a-0000-4000-8000-00000000000a";
constexpr const char* kHeads = "/api/v1/conversations/freshness";

// `heads` is raw JSON placed between the brackets, so several heads would need their own commas.
// `extra` follows the last field and has to start with a comma.
std::string headsAnswer(const std::string& heads, const std::string& extra = "") {
  return R"({"scope":"copies","account_id":"acct-7","schema_version":1,"projection":"history-v1",)"
         R"("conversations":[)" + heads + R"(],"complete":true)" + extra + "}";
}

std::string head(const std::string& id) {
  return R"({"conversation_id":")" + id + R"(","current":true,"cursor":"1","floor":"0"})";
}

// The ids go out in the order given, joined by an encoded comma and with their letter case
// untouched. The answer may hold fewer copies than were asked for: kCopyB is missing here and only
// one head comes back.
TEST_F(ChatAPITest, HistoryHeadsOfTheAskedCopies) {
  server.on("GET", kHeads, Reply::json(headsAnswer(head(kCopyA))));
  const auto heads = api.historyHeads({kCopyA, "3F2504E0-4F89-41D3-9A0C-0305E82C3302"});
  EXPECT_EQ(server.lastRequest().target,
            std::string(kHeads) + "?ids=" + kCopyA + "%2C3F2504E0-4F89-41D3-9A0C-0305E82C3302" +
                "&expectedAccount=acct-7");
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].id, kCopyA);

  // Another account, but the viewer in upper case.
  server.on("GET", kHeads,
            Reply::json(R"({"scope":"copies","account_id":"other","viewer_id":"ACCT-7",)"
                        R"("schema_version":1,"projection":"history-v1","conversations":[],)"
                        R"("complete":true})"));
  // The account does not match, but the viewer does once case is ignored, so the answer is
  // accepted and its empty list is a valid result.
  EXPECT_TRUE(api.historyHeads({kCopyA}).empty());
}

// Each answer breaks one tie to the question: the scope word, the account with no viewer to make
// up for it, or a head for a copy that was not asked for. All three fail under the same name.
TEST_F(ChatAPITest, HistoryHeadsRefuseAnswersOutsideTheAsk) {
  const std::string refused[] = {
      R"({"scope":"copy","account_id":"acct-7","schema_version":1,"projection":"history-v1",)"
      R"("conversations":[],"complete":true})",
      R"({"scope":"copies","account_id":"other","schema_version":1,"projection":"history-v1",)"
      R"("conversations":[],"complete":true})",
      headsAnswer(head(kCopyB)),
  };
  for (const std::string& answer : refused) {
    SCOPED_TRACE(answer);
    server.on("GET", kHeads, Reply::json(answer));
    EXPECT_THAT([&] { (void)api.historyHeads({kCopyA}); },
                Throws<VeltoError>(IsUnreadableAnswerTo("conversation history head scope")));
  }
}

TEST_F(ChatAPITest, HistoryHeadsRefuseBrokenSetsBeforeSending) {
  std::vector<std::string> many;
  for (int i = 0; i < 65; ++i) {
    // The fixed part has 24 characters and the padded number 12, so 37 leaves room for the closing
    // null.
    char id[37];
    std::snprintf(id, sizeof id, "3f2504e0-4f89-41d3-9a0c-%012d", i);
    many.emplace_back(id);
  }
  // The 65 ids are well formed and distinct, so their number alone gets them refused. The other
  // sets are empty, hold a duplicate, or hold an id that is not a UUID.
  for (const std::vector<std::string>& ids :
       {many, std::vector<std::string>{}, std::vector<std::string>{kCopyA, kCopyA},
        std::vector<std::string>{"copy-1"}}) {
    EXPECT_THROW((void)api.historyHeads(ids), UnexpectedFailure);
  }
  // The account is cleared on a copy, which leaves the fixture's api as it was. A missing account
  // is a VeltoError for the user, not a broken precondition like the sets above.
  ChatAPI anonymous = api;
  anonymous.expectedAccount.reset();
  EXPECT_THAT([&] { (void)anonymous.historyHeads({kCopyA}); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized,
                                              "Connect the original account.")));
  // Covers every call in this test: the arguments and the account are checked before anything is
  // sent.
  EXPECT_EQ(server.requestCount(), 0u);
}

// A one-message window of kSpace holding `message`, in the discussion `root` when given.
std::string located(const std::string& message, const std::optional<std::string>& root,
                    const std::string& extra = "", const std::string& space = kSpace) {
  // The fragment brings its own trailing comma and goes into both the outer answer and the
  // snapshot, so the two name the same discussion or neither names one.
  const std::string discussion = root ? R"("discussion_id":")" + *root + R"(",)" : "";
  // `extra` lands beside "snapshot" at the outer level, which is where the tests put waypoint_id.
  return R"({"schema_version":1,"projection":"history-v1","rows":"thread","requested_target":")" +
         std::string(kSpace) + R"(","account_id":"acct-7","conversation_id":")" + kCopyA +
         R"(","space_id":")" + kSpace + R"(",)" + discussion +
         R"("access":"live","current":true,"incarnation":"inc-1",)"
         R"("authorized_at":"2026-01-02T09:00:00Z","cursor":"7","history_cursor":9,"mode":"snapshot",)"
         R"("snapshot":{"schema_version":1,"conversation_id":")" + kCopyA + R"(","space_id":")" +
         space + R"(",)" + discussion + R"("current":true,"window":{"messages":[{"id":")" + message +
         R"(","seq":3,"role":"user","content":"hi"}],"has_older":false,"has_newer":false}})" +
         extra + "}";
}

// The last argument picks the query: std::nullopt asks for the window around the anchor, true for
// the next human message and false for the previous one.
TEST_F(ChatAPITest, LocateTheAnchorOrItsNeighbour) {
  const std::string route = std::string("/api/v1/conversations/") + kSpace + "/history";
  server.on("GET", route, Reply::json(located(kAnchor, std::nullopt)));
  // Without a direction the anchor itself is the result, and the answer needs no waypoint_id.
  EXPECT_EQ(api.locateSpaceMessage(kSpace, std::nullopt, kAnchor, std::nullopt),
            (ChatAPI::LocatedMessage{kAnchor, std::nullopt}));
  EXPECT_EQ(server.lastRequest().target,
            route + "?expectedAccount=acct-7&access=live&limit=1&around=" + kAnchor + "&fold=roots");

  // Main searched, the message lies in a discussion: that discussion is the root.
  server.on("GET", route,
            Reply::json(located(kNext, kRoot, std::string(R"(,"waypoint_id":")") + kNext + "\"")));
  EXPECT_EQ(api.locateSpaceMessage(kSpace, std::nullopt, kAnchor, true),
            (ChatAPI::LocatedMessage{kNext, kRoot}));
  EXPECT_EQ(server.lastRequest().queryValue("next_human"), kAnchor);

  // The answer registered for the previous call still serves this one, and its discussion matches
  // the root now asked for. The selected root is added to the query as discussion_id.
  EXPECT_EQ(api.locateSpaceMessage(kSpace, kRoot, kAnchor, false).message, kNext);
  EXPECT_EQ(server.lastRequest().target, route + "?expectedAccount=acct-7&access=live&limit=1" +
                                             "&previous_human=" + kAnchor + "&fold=roots" +
                                             "&discussion_id=" + kRoot);
}

// Every case asks for the next human message. The answer then has to name a waypoint other than
// the anchor, lie in the discussion that was asked for, and hold the waypoint in its window; the
// failure name tells which of these steps refused it.
TEST_F(ChatAPITest, LocateRefusesAnswersThatDoNotFit) {
  const std::string route = std::string("/api/v1/conversations/") + kSpace + "/history";
  const struct {
    const char* name;
    std::string answer;
    std::optional<std::string> discussion;
    std::string failure;
  } cases[] = {
      {"no waypoint", located(kNext, std::nullopt), std::nullopt, "human message waypoint"},
      {"the anchor again in another case",
       located(kNext, std::nullopt, R"(,"waypoint_id":"00000000-0000-4000-8000-000000000001")"),
       std::nullopt, "human message waypoint"},
      {"a discussion other than asked",
       located(kNext, kCopyB, std::string(R"(,"waypoint_id":")") + kNext + "\""), kRoot,
       "human message waypoint destination"},
      {"no discussion while one was asked",
       located(kNext, std::nullopt, std::string(R"(,"waypoint_id":")") + kNext + "\""), kRoot,
       "human message waypoint destination"},
      {"a window without the candidate",
       located(kAnchor, std::nullopt, std::string(R"(,"waypoint_id":")") + kNext + "\""),
       std::nullopt, "human message waypoint window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("GET", route, Reply::json(c.answer));
    EXPECT_THAT([&] { (void)api.locateSpaceMessage(kSpace, c.discussion, kAnchor, true); },
                Throws<VeltoError>(IsUnreadableAnswerTo(c.failure)));
  }
  // A malformed Space or root is the caller's mistake, so it throws UnexpectedFailure instead of a
  // VeltoError.
  EXPECT_THROW((void)api.locateSpaceMessage("space one", std::nullopt, kAnchor, std::nullopt),
               UnexpectedFailure);
  EXPECT_THROW((void)api.locateSpaceMessage(kSpace, "main", kAnchor, std::nullopt),
               UnexpectedFailure);
  // Exactly two entries, one for each call just above, which also shows that the unreadable
  // answers in the loop recorded no violation.
  EXPECT_THAT(violationMessages(), ElementsAre("a Space, exact anchor and selected root",
                                               "a Space, exact anchor and selected root"));
}

}  // namespace
}  // namespace velto
