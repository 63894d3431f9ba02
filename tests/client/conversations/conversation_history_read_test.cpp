/*
 * Checks how a server's history answer is validated and turned into a read, and how ChatAPI builds
 * the request that fetches one. The first tests call ConversationHistoryRead::read directly,
 * laying small changes over one valid answer and comparing the resulting failure message. The
 * HistoryReadRequestTest cases go through a test server and look at the query and headers that
 * arrived. Arguments that break a precondition must fail before anything is sent, while a bad
 * answer fails after sending, so the request can still be inspected then.
 */
#include "client/conversations/conversation_history_read.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_history_read_context.h"
#include "client/core/clock.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::Throws;
using testing::ChatAPITest;
using Selection = ConversationHistorySelection;

constexpr const char* kConversation = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kShared = "5f2504e0-4f89-41d3-9a0c-0305e82c3305";
constexpr const char* kMessage = "00000000-0000-0000-0000-000000000001";
// The length of 26 characters matters: the same text serves as a space id and as a target that
// differs from the conversation id, and a later test cuts off one character to get a space that is
// not sent.
constexpr const char* kSpace = "01HZX3K9PQRSTVWXYZ0123456A";

// The tables compare complete messages, so two failures with the same error code are still told
// apart by the part they name.
std::string unreadable(std::string_view name) {
  return "Velto's answer to " + std::string(name) + " couldn't be read. This app may need an update.";
}

// A window snapshot of the conversation, with one message unless `empty`.
std::string window(bool empty = false) {
  return R"({"schema_version":1,"conversation_id":")" + std::string(kConversation) +
         R"(","current":true,"window":{"messages":[)" +
         (empty ? std::string() : R"({"id":")" + std::string(kMessage) + R"(","seq":3,"role":"assistant","content":"hi"})") +
         R"(],"has_older":false,"has_newer":false}})";
}

// A valid answer to a live latest read of kConversation, with `changes` laid over it (a
// member set to the text "<gone>" is removed).
JSONValue answerWith(const std::string& changes = "{}") {
  // The two positions differ in value and in form, cursor being the text "7" and history_cursor
  // the number 9, so a test can see which one a result came from.
  JSONValue answer = JSONValue::parse(
      R"({"schema_version":1,"projection":"history-v1","rows":"thread","requested_target":")" +
      std::string(kConversation) +
      R"(","account_id":"acct-7","conversation_id":")" + std::string(kConversation) +
      R"(","access":"live","current":true,"incarnation":"inc-1",)"
      R"("authorized_at":"2026-01-02T09:00:00Z","cursor":"7","history_cursor":9,"mode":"snapshot",)"
      R"("snapshot":)" + window() + "}");
  // The overlay replaces whole top-level members and does not merge into nested ones. A test that
  // changes something inside the snapshot therefore has to give the complete snapshot.
  const JSONValue overlay = JSONValue::parse(changes);
  for (const auto& [key, value] : *overlay.object()) {
    // Removal needs its own marker because a JSON null would leave the member present, which is a
    // different input from a missing member.
    if (value.string() == "<gone>") {
      answer.object()->erase(key);
    } else {
      answer.object()->insertOrAssign(key, value);
    }
  }
  return answer;
}

// The defaults match what answerWith describes, a live latest read of kConversation on Main, so a
// test sets just the argument it is about.
struct ReadArgs {
  std::string target = kConversation;
  std::optional<std::string> discussion{};
  ConversationOpenAccess access = ConversationOpenAccess::live;
  Selection selection = Selection::latest();
};

// Carries the same incarnation as answerWith, so a resume from it fails on position or space and
// not on the incarnation, unless the answer changes that.
ConversationHistoryAuthority previous(std::optional<std::string> space = std::nullopt) {
  ConversationHistoryAuthority authority;
  authority.incarnation = "inc-1";
  authority.spaceID = std::move(space);
  return authority;
}

// Gives the failure message, or "read" on success, so that a table needs one text column for both
// outcomes. The account is passed in upper case while the answer has "acct-7", so each accepted
// row also shows that case is ignored there. Exceptions other than VeltoError are not caught and
// fail the test.
std::string readFailure(const JSONValue& answer, const ReadArgs& args = {}) {
  const ManualClock clock;
  try {
    (void)ConversationHistoryRead::read(answer, {.account = "ACCT-7",
                                                 .target = args.target,
                                                 .discussionKey = args.discussion,
                                                 .limit = 5,
                                                 .access = args.access,
                                                 .selection = args.selection,
                                                 .receivedBytes = 10,
                                                 .clock = &clock});
  } catch (const VeltoError& error) {
    return error.message;
  }
  return "read";
}

TEST(ConversationHistoryRead, ReadsAWindowWithItsAuthority) {
  const ManualClock clock;
  // Pending and the reset reason have the wrong kinds here and must read as false and as no value.
  // The outer shared id is in upper case and the snapshot's in lower case; the two still agree,
  // and the lower-case form is the one returned.
  const auto read = ConversationHistoryRead::read(
      answerWith(R"({"pending":"yes","reset_reason":4,"expires_at":null,"shared_id":")" +
                 std::string("5F2504E0-4F89-41D3-9A0C-0305E82C3305") + R"(",)"
                 R"("snapshot":{"schema_version":1,"conversation_id":")" + kConversation +
                 R"(","shared_id":")" + kShared +
                 R"(","current":true,"window":{"messages":[],"has_older":false,"has_newer":false}}})"),
      {.account = "acct-7",
       .target = kConversation,
       .limit = 5,
       .access = ConversationOpenAccess::live,
       .selection = Selection::latest(),
       .receivedBytes = 321,
       .clock = &clock});
  EXPECT_EQ(read.conversationID, kConversation);
  EXPECT_EQ(read.sharedID, kShared);
  // The read keeps both positions apart: cursor comes from "cursor" and target from
  // "history_cursor".
  EXPECT_EQ(read.cursor, 7);
  EXPECT_EQ(read.target, 9);
  EXPECT_EQ(read.receivedBytes, 321);
  EXPECT_FALSE(read.pending);
  EXPECT_EQ(read.resetReason, std::nullopt);
  EXPECT_EQ(read.authority.incarnation, "inc-1");
  EXPECT_EQ(read.authority.expiresAt, std::nullopt);
  // The acceptance times come from the clock passed in, not from authorized_at in the answer. The
  // uptime expected is that of a ManualClock that nobody has advanced.
  EXPECT_EQ(read.authority.acceptedWall, clock.now());
  EXPECT_EQ(read.authority.acceptedUptime, 3600.0);
  ASSERT_TRUE(std::holds_alternative<ConversationOpen>(read.content));
  // The opened window takes its journal position from the cursor, 7, and not from the history
  // cursor, 9.
  EXPECT_EQ(std::get<ConversationOpen>(read.content).journalCursor, 7);
}

TEST(ConversationHistoryRead, EachCheckNamesItsFailure) {
  const std::string scope = unreadable("conversation history scope");
  const std::string identity = unreadable("conversation history identity");
  const std::string expiry = unreadable("conversation authorization expiry");
  const std::string witness = unreadable("conversation departure witness");
  const std::string snapshot = unreadable("conversation history snapshot");
  // Rows lay their changes over a valid live answer, and failure is the full message expected, or
  // "read" where the answer must still be accepted.
  struct Case {
    const char* name;
    std::string changes;
    std::string failure;
  };
  // Several rows come in pairs that fix a limit. An incarnation of 512 bytes passes and 513 does
  // not. An expiry equal to the authorization time of 09:00 is refused and one at 10:00 passes, so
  // it must be strictly later. A viewer id that matches the account, whatever its case, makes up
  // for another account_id. A live answer must not carry a readable departure, while an unreadable
  // one is ignored. The last row shows that the window reader's own message is passed on
  // unchanged.
  const Case cases[] = {
      {"schema", R"({"schema_version":2})", scope},
      {"projection", R"({"projection":"history-v2"})", scope},
      {"rows", R"({"rows":"roots"})", scope},
      {"requested target", R"({"requested_target":"default"})", scope},
      {"account", R"({"account_id":"acct-8"})", scope},
      {"viewer stands for the account", R"({"account_id":"acct-8","viewer_id":"Acct-7"})", "read"},
      {"conversation", R"({"conversation_id":"c-1"})", scope},
      {"discussion on a Main read", R"({"discussion_id":"main"})", scope},
      {"access", R"({"access":"retained"})", scope},
      {"current", R"({"current":false})", scope},
      {"incarnation empty", R"({"incarnation":""})", scope},
      {"incarnation too long", R"({"incarnation":")" + std::string(513, 'i') + R"("})", scope},
      {"incarnation of 512 bytes", R"({"incarnation":")" + std::string(512, 'i') + R"("})", "read"},
      {"authorized", R"({"authorized_at":"soon"})", scope},
      {"cursor negative", R"({"cursor":"-1"})", scope},
      {"cursor past 2^53", R"({"cursor":"9007199254740992"})", scope},
      {"cursor fraction", R"({"cursor":7.5})", scope},
      {"history cursor", R"({"history_cursor":"<gone>"})", scope},
      {"mode", R"({"mode":1})", scope},
      {"shared id", R"({"shared_id":"s-1"})", identity},
      {"space id", R"({"space_id":"space one"})", identity},
      {"expiry at the authorization", R"({"expires_at":"2026-01-02T09:00:00Z"})", expiry},
      {"expiry as a number", R"({"expires_at":5})", expiry},
      {"expiry later", R"({"expires_at":"2026-01-02T10:00:00Z"})", "read"},
      {"live with a departure", R"({"departure_at":"2026-01-02T10:00:00Z"})", witness},
      {"live with an unreadable departure", R"({"departure_at":"later"})", "read"},
      {"no snapshot", R"({"snapshot":"<gone>"})", snapshot},
      {"snapshot of another space", R"({"space_id":")" + std::string(kSpace) + R"("})", snapshot},
      {"the window's own failure", R"({"snapshot":{"schema_version":1}})", unreadable("conversation open")},
  };
  // SCOPED_TRACE puts the row's name into a failure report; without it the rows that expect the
  // same message could not be told apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readFailure(answerWith(c.changes)), c.failure);
  }
}

TEST(ConversationHistoryRead, RetainedReadsNeedADeparture) {
  // The requested access has to agree with the answer's, so both are switched to retained; a
  // retained answer under the default live arguments would fail as a scope error.
  ReadArgs retained;
  retained.access = ConversationOpenAccess::retained;
  const std::string answer = R"({"access":"retained","current":false,)";
  // Both the departure and the snapshot are missing here, and the message names the departure, so
  // that check comes before the one on the snapshot.
  EXPECT_EQ(readFailure(answerWith(answer + R"("snapshot":"<gone>"})"), retained),
            unreadable("conversation departure witness"));
  // With a departure given, the answer is accepted although it is not current; the snapshot has to
  // say current false as well.
  EXPECT_EQ(readFailure(answerWith(answer + R"("departure_at":"2026-01-02T10:00:00Z",)"
                                   R"("snapshot":{"schema_version":1,"conversation_id":")" +
                                   kConversation +
                                   R"(","current":false,"window":{"messages":[],"has_older":false,"has_newer":false}}})"),
                        retained),
            "read");
}

TEST(ConversationHistoryRead, AliasesAndWindows) {
  // "default" stands for whichever conversation the answer names, and its echo in requested_target
  // is compared without regard to case. Asking for an id and getting "default" echoed back is a
  // scope failure in the table above.
  ReadArgs byDefault;
  byDefault.target = "default";
  EXPECT_EQ(readFailure(answerWith(R"({"requested_target":"DEFAULT"})"), byDefault), "read");

  // A 26-character target that names none of the copy's ids needs a shared id, and the
  // window is then read for the copy's conversation.
  ReadArgs other;
  other.target = kSpace;
  // Left open at the end, so that the first check can close the object and the second can add a
  // shared id and a matching snapshot.
  const std::string requested = R"({"requested_target":")" + std::string(kSpace) + R"(")";
  EXPECT_EQ(readFailure(answerWith(requested + "}"), other), unreadable("conversation history alias"));
  EXPECT_EQ(readFailure(answerWith(requested + R"(,"shared_id":")" + kShared + R"(",)"
                                   R"("snapshot":{"schema_version":1,"conversation_id":")" +
                                   kConversation + R"(","shared_id":")" + kShared +
                                   R"(","current":true,"window":{"messages":[],"has_older":false,"has_newer":false}}})"),
                        other),
            "read");

  // A facts read needs an answer in facts mode whose snapshot holds no messages. The default
  // answer fails on its mode, changing the mode alone still leaves one message in the window, and
  // the third check empties the window and passes.
  ReadArgs facts;
  facts.selection = Selection::facts();
  EXPECT_EQ(readFailure(answerWith(), facts), unreadable("conversation history window"));
  EXPECT_EQ(readFailure(answerWith(R"({"mode":"facts"})"), facts), unreadable("conversation history snapshot"));
  EXPECT_EQ(readFailure(answerWith(R"({"mode":"facts","snapshot":)" + window(true) + "}"), facts), "read");
  // The mode check works in the other direction too: a facts answer does not satisfy a read around
  // a message.
  ReadArgs around;
  around.selection = Selection::around(kMessage);
  EXPECT_EQ(readFailure(answerWith(R"({"mode":"facts"})"), around), unreadable("conversation history window"));
}

TEST(ConversationHistoryRead, ChangesResumeWhereTheyWereAsked) {
  // Removes the snapshot, since a changes answer carries events in its place, and stays open so
  // that a use can close it.
  const std::string changes =
      R"({"mode":"changes","has_more":false,"events":[],"snapshot":"<gone>")";
  ReadArgs resume;
  // Asks for changes after 7, and the answer's cursor is also 7. Equal positions are accepted, so
  // an answer with nothing new is valid.
  resume.selection = Selection::changes(7, previous());
  const ManualClock clock;
  const auto read = ConversationHistoryRead::read(answerWith(changes + "}"),
                                                  {.account = "acct-7",
                                                   .target = kConversation,
                                                   .limit = 5,
                                                   .access = ConversationOpenAccess::live,
                                                   .selection = resume.selection,
                                                   .receivedBytes = 10,
                                                   .clock = &clock});
  ASSERT_TRUE(std::holds_alternative<ConversationHistoryBatch>(read.content));
  EXPECT_EQ(std::get<ConversationHistoryBatch>(read.content).cursor, 7);

  const std::string resumeFailure = unreadable("conversation history resume");
  // Now the answer's 7 lies below the 8 that was asked for, so a batch would go backwards and is
  // refused.
  resume.selection = Selection::changes(8, previous());
  EXPECT_EQ(readFailure(answerWith(changes + "}"), resume), resumeFailure);
  // The position fits again, but the earlier authority had a space and the answer names none, so
  // the batch cannot continue that copy.
  resume.selection = Selection::changes(7, previous(kSpace));
  EXPECT_EQ(readFailure(answerWith(changes + "}"), resume), resumeFailure);
  resume.selection = Selection::changes(8, previous());
  // Below the asked position is fine for a snapshot, which replaces the page.
  EXPECT_EQ(readFailure(answerWith(), resume), "read");
  // Asking from 1 rules out the position as the cause. The answer is a snapshot, which may lie
  // below the asked position, yet a different incarnation is still refused.
  resume.selection = Selection::changes(1, previous());
  EXPECT_EQ(readFailure(answerWith(R"({"incarnation":"inc-2"})"), resume), resumeFailure);
  // The batch reader's own failure passes through.
  resume.selection = Selection::changes(1, previous());
  EXPECT_EQ(readFailure(answerWith(R"({"mode":"changes"})"), resume),
            unreadable("conversation history batch"));
}

// Adds history helpers to the server and api that ChatAPITest provides. The tests register a reply
// for path, send a read made by request, and then look at what arrived through sentQuery.
class HistoryReadRequestTest : public ChatAPITest {
 protected:
  static std::string path(std::string_view target) {
    return "/api/v1/conversations/" + std::string(target) + "/history";
  }
  // The limit of 5 is the one the query checks expect. The byte limit, 1 << 20 or 1,048,576, is
  // far above the size of the test answers, so it plays no part unless a test lowers it.
  ChatAPI::HistoryRead request(Selection selection = Selection::latest()) const {
    ChatAPI::HistoryRead r;
    r.selection = std::move(selection);
    r.limit = 5;
    r.maximumBytes = 1 << 20;
    return r;
  }
  // The query items the server received, in order.
  std::vector<std::pair<std::string, std::string>> sentQuery() const {
    // Works on the raw request target, so values keep their percent encoding and a test can check
    // the escaping itself.
    const std::string target = server.lastRequest().target;
    std::vector<std::pair<std::string, std::string>> items;
    // The position rests on the separator before an item, first the '?' and then each '&'. For
    // "/h?a=1&b=2" it is 2, then 6, giving a=1 and b=2. A target without '?' gives an empty list.
    std::size_t at = target.find('?');
    while (at != std::string::npos) {
      const std::size_t next = target.find('&', at + 1);
      const std::string item = target.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
      const std::size_t equals = item.find('=');
      items.emplace_back(item.substr(0, equals), item.substr(equals + 1));
      at = next;
    }
    return items;
  }
};

TEST_F(HistoryReadRequestTest, QueryItemsInOrder) {
  server.on("GET", path(kConversation), Reply::json(answerWith().encoded()));
  // An earlier cursor that is not a number is sent as page, with the space and the ampersand
  // escaped so that they cannot split the query. "MAIN" counts as Main in any case, so the read
  // asks for folded roots and sends no discussion id.
  ChatAPI::HistoryRead earlier = request(Selection::earlier("a b&c"));
  earlier.discussionID = "MAIN";
  earlier.background = true;
  (void)api.readHistory(kConversation, earlier);
  EXPECT_THAT(sentQuery(), ElementsAre(Pair("expectedAccount", "acct-7"), Pair("access", "live"),
                                       Pair("limit", "5"), Pair("fold", "roots"),
                                       Pair("background", "1"), Pair("page", "a%20b%26c")));
  EXPECT_EQ(server.lastRequest().header("accept"), "application/json");

  // The numeric cursor "-42" goes out as before and not as page. A named discussion replaces the
  // fold item, and its id is sent in lower case.
  earlier.selection = Selection::earlier("-42");
  earlier.discussionID = "AAAAAAAA-0000-0000-0000-000000000009";
  earlier.background = false;
  // The answer names Main, so this read is refused after it was sent.
  EXPECT_THROW((void)api.readHistory(kConversation, earlier), VeltoError);
  EXPECT_THAT(sentQuery(), ElementsAre(Pair("expectedAccount", "acct-7"), Pair("access", "live"),
                                       Pair("limit", "5"),
                                       Pair("discussion_id", "aaaaaaaa-0000-0000-0000-000000000009"),
                                       Pair("before", "-42")));

  // receivedBytes is the length of the body as it arrived. The four items checked next are what a
  // plain latest read sends, the count that later tests compare with.
  const auto read = api.readHistory(kConversation, request());
  EXPECT_EQ(read.receivedBytes, static_cast<std::int64_t>(answerWith().encoded().size()));
  EXPECT_THAT(sentQuery(), ElementsAre(Pair("expectedAccount", "acct-7"), Pair("access", "live"),
                                       Pair("limit", "5"), Pair("fold", "roots")));

  (void)api.readHistory(kConversation, request(Selection::changes(7, previous())));
  // Resuming sends the position and the incarnation it belongs to. Since the earlier authority had
  // no space, nonSpace=1 states that outright.
  EXPECT_THAT(sentQuery(), ElementsAre(Pair("expectedAccount", "acct-7"), Pair("access", "live"),
                                       Pair("limit", "5"), Pair("fold", "roots"), Pair("after", "7"),
                                       Pair("incarnation", "inc-1"), Pair("nonSpace", "1")));
  // The answer names no space, so the resume is refused, but the request has already gone out and
  // its last item can still be checked: space takes the place of nonSpace.
  EXPECT_THAT([&] { (void)api.readHistory(kConversation, request(Selection::changes(7, previous(kSpace)))); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                              unreadable("conversation history resume"))));
  EXPECT_EQ(sentQuery().back(), std::make_pair(std::string("space"), std::string(kSpace)));
}

TEST_F(HistoryReadRequestTest, LatestSpaceAndWorkMessages) {
  // An empty object is valid JSON but not a valid answer, so the reads that reach the server throw
  // VeltoError after sending. That is why the query can be examined after each expected throw.
  server.on("GET", path(kConversation), Reply::json("{}"));
  ChatAPI::HistoryRead latest = request();
  ConversationHistoryHead head;
  head.id = kConversation;
  head.current = false;
  head.spaceID = kSpace;
  latest.snapshotHead = head;
  EXPECT_THROW((void)api.readHistory(kConversation, latest), VeltoError);
  EXPECT_EQ(sentQuery().size(), 4u);  // a head that is not current names no space
  // Making the same head current is enough for its space to be sent.
  latest.snapshotHead->current = true;
  EXPECT_THROW((void)api.readHistory(kConversation, latest), VeltoError);
  EXPECT_EQ(sentQuery().back(), std::make_pair(std::string("space"), std::string(kSpace)));
  // The head is still current and still names a full space, yet no space is sent, so a
  // snapshotSpace that is set takes precedence even when it is unusable.
  latest.snapshotSpace = std::string(kSpace).substr(1);
  EXPECT_THROW((void)api.readHistory(kConversation, latest), VeltoError);
  EXPECT_EQ(sentQuery().size(), 4u);  // 25 characters are never sent

  // Work messages need a binding. Without one the read fails as an unreadable scope, and the
  // unchanged request count shows that this happens before sending.
  ChatAPI::HistoryRead facts = request(Selection::facts());
  facts.ownWindowFacts = true;
  facts.workMessages = {kMessage, "00000000-0000-0000-0000-000000000002"};
  const std::size_t before = server.requestCount();
  EXPECT_THAT([&] { (void)api.readHistory(kConversation, facts); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                              unreadable("work message scope"))));
  EXPECT_EQ(server.requestCount(), before);
  facts.binding = ConversationHistoryBinding{"inc-1", kConversation, std::nullopt, std::nullopt};
  EXPECT_THROW((void)api.readHistory(kConversation, facts), VeltoError);
  // The binding supplies the incarnation and, having no space, nonSpace=1. The message ids stay
  // out of the query, which says messages=none, and travel comma-joined in a header.
  EXPECT_THAT(sentQuery(), ElementsAre(Pair("expectedAccount", "acct-7"), Pair("access", "live"),
                                       Pair("limit", "5"), Pair("fold", "roots"),
                                       Pair("incarnation", "inc-1"), Pair("nonSpace", "1"),
                                       Pair("messages", "none")));
  EXPECT_EQ(server.lastRequest().header("x-velto-work-messages"),
            std::string(kMessage) + ",00000000-0000-0000-0000-000000000002");
}

TEST_F(HistoryReadRequestTest, RefusedBeforeSending) {
  // Limits of 0 and 101 lie just outside the range being checked, while the other tests use 5.
  auto withLimit = [&](std::int64_t limit) {
    ChatAPI::HistoryRead r = request();
    r.limit = limit;
    return r;
  };
  // These reads each break one precondition: a cursor of 2049 characters, a message id that is not
  // a UUID, changes on a retained copy, work messages outside a facts read, and a discussion that
  // is neither Main nor a UUID.
  ChatAPI::HistoryRead longCursor = request(Selection::earlier(std::string(2049, '1')));
  ChatAPI::HistoryRead aroundNothing = request(Selection::around("m1"));
  ChatAPI::HistoryRead retainedChanges = request(Selection::changes(1, previous()));
  retainedChanges.access = ConversationOpenAccess::retained;
  ChatAPI::HistoryRead notFacts = request();
  notFacts.workMessages = {kMessage};
  ChatAPI::HistoryRead discussion = request();
  discussion.discussionID = "side";
  // The phrase is the text of the broken contract, which tells the rows apart, since they all
  // throw the same exception type.
  struct Case {
    const char* name;
    std::string target;
    ChatAPI::HistoryRead read;
    const char* phrase;
  };
  const Case cases[] = {
      {"limit 0", kConversation, withLimit(0), "one supported history target and bounded window"},
      {"limit 101", kConversation, withLimit(101), "one supported history target and bounded window"},
      {"target", "conv-1", request(), "one supported history target and bounded window"},
      {"discussion", kConversation, discussion, "an exact discussion"},
      {"work outside facts", kConversation, notFacts,
       "work details for a bounded set of signed shared messages"},
      {"long cursor", kConversation, longCursor, "one bounded earlier cursor"},
      {"around", kConversation, aroundNothing, "one exact message"},
      {"retained changes", kConversation, retainedChanges, "a live canonical replay coordinate"},
      {"changes of default", "default", request(Selection::changes(1, previous())),
       "a live canonical replay coordinate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A caller's mistake raises UnexpectedFailure and not VeltoError, which is kept here for bad
    // answers and a missing account. Violations pile up from row to row, so the last one belongs
    // to the current row.
    EXPECT_THROW((void)api.readHistory(c.target, c.read), UnexpectedFailure);
    EXPECT_EQ(violationMessages().back(), c.phrase);
  }
  // Done last, because the rows above need an account to reach their own checks. A missing account
  // is an ordinary error that can be shown to the user, not a broken contract.
  api.expectedAccount.reset();
  EXPECT_THAT([&] { (void)api.readHistory(kConversation, request()); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized,
                                              "Connect the original account.")));
  // Covers the whole test: none of the rows above, nor the read without an account, reached the
  // server.
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HistoryReadRequestTest, BodiesThatAreNotJSONOrTooLarge) {
  server.on("GET", path(kConversation), Reply::text("<html>"));
  // When the body is not JSON at all, the message names the request path, because there is no part
  // of an answer to name yet.
  EXPECT_THAT([&] { (void)api.readHistory(kConversation, request()); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, unreadable(path(kConversation)))));
  server.on("GET", path(kConversation), Reply::json(answerWith().encoded()));
  // The answer is valid but longer than 100 bytes, so the lowered limit is what should refuse it;
  // the same body passes under the default limit in QueryItemsInOrder.
  ChatAPI::HistoryRead small = request();
  small.maximumBytes = 100;
  EXPECT_THROW((void)api.readHistory(kConversation, small), VeltoError);
}

}  // namespace
}  // namespace velto
