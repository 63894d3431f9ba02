/*
 * Checks how a thread page is built from an answer's text and how a sync snapshot then changes it.
 * Text can be read by two routes: parsed into a `JSONValue` for `ThreadPage::read`, or by
 * `ThreadPage::readInOnePass`, which gives nothing when it cannot serve. `readPage` holds the two
 * to the same result, and `readJSON` must match the value route whether or not the one-pass read
 * succeeds. The snapshot tests start from a fixed page and apply snapshots to it in place. Both
 * fixtures record contract violations, which many of the tests then expect to be none.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/thread_page.h"
#include "client/core/answer_body.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using ::testing::UnorderedElementsAre;

constexpr const char* kShowFailure =
    "Velto's answer to velto_conversation_show couldn't be read. This app may need an update.";
constexpr const char* kSnapshotFailure =
    "Velto's answer to conversation sync snapshot couldn't be read. This app may need an update.";
// Written with capital letters on purpose, so that a test can see the id come out in lower case.
constexpr const char* kWork = "0A0A0A0A-0000-4000-8000-00000000000A";
constexpr const char* kOwner = "0b0b0b0b-0000-4000-8000-00000000000b";
constexpr const char* kUser = "0c0c0c0c-0000-4000-8000-00000000000c";

// The one-pass read of `json` from a copy, and from an answer body read where it lies: the
// two must agree.
std::optional<ThreadPage> readInOnePass(const std::string& json) {
  const std::optional<ThreadPage> copied = ThreadPage::readInOnePass(json, "c1");
  EXPECT_EQ(ThreadPage::readInOnePass(AnswerBody(json), "c1"), copied)
      << json;
  return copied;
}

// The page of `json` through its JSONValue; the one-pass read of the same text must give
// the same page, or nothing where the JSONValue path fails.
ThreadPage readPage(const std::string& json) {
  // Read outside the `try` so that the handler can look at it too. No page here is acceptable,
  // since the one-pass read may decline text the other route can read; a differing page is not.
  const std::optional<ThreadPage> onePass = readInOnePass(json);
  try {
    ThreadPage page = ThreadPage::read(JSONValue::parse(json), "c1");
    if (onePass) {
      EXPECT_EQ(*onePass, page) << json;
    }
    return page;
  } catch (...) {
    // A page from text the value route refuses would hide the failure from callers. The exception
    // goes on afterwards, so that a test can still match its type and message.
    EXPECT_FALSE(onePass.has_value()) << "read in one pass, but not through JSONValue: " << json;
    throw;
  }
}

std::vector<std::string> idsOf(const ThreadPage& page) {
  std::vector<std::string> ids;
  for (const auto& message : page.messages) ids.push_back(message.id);
  return ids;
}

class ThreadPageReadTest : public ::testing::Test {
 protected:
  // Lives as long as the test body, so it gathers violations from every read made there.
  ScopedContractRecorder contracts;
};

TEST_F(ThreadPageReadTest, MessagesMustBeAList) {
  // Missing, an object, null and text all fail alike: none of them is taken as an empty
  // conversation.
  for (const char* json : {R"({})", R"({"messages":{}})", R"({"messages":null})",
                           R"({"messages":"m1","turns":[]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THAT([&] { (void)readPage(json); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, kShowFailure)));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ThreadPageReadTest, ReadsEveryMemberOfAnAnswer) {
  // Nearly every list here mixes entries that count with ones that must be dropped, and several
  // members stand in a form that has to be converted. The expectations below therefore show both
  // what survives and how it is normalised.
  const std::string json = std::string(R"({
    "messages": [],
    "turns": [{"turnId":"t1","state":"queued"}, {"state":"no id"}, 7],
    "cursor": "  ", "eventCursor": 88,
    "nextBeforeMessageSeq": 42,
    "working": {"phase":" thinking "},
    "typing": [{"userId":"u"}],
    "activeEvents": [{"kind":"tool","turn_id":true,"turnId":" t1 ","seq":5},
                     {"kind":""}, {}, "tool"],
    "work": [{"id":")") + kWork + R"(","ownerId":")" + kOwner + R"(","state":"running"},
             {"id":"not-a-uuid","ownerId":")" + kOwner + R"(","state":"running"}],
    "read": [{"userId":"AbC","upTo":"m9","upToSeq":-1,"deliveredUpTo":"m9","deliveredSeq":"12"},
             {"userId":12}, {"upTo":"m1"}, {}, {"userId":"  "}],
    "cards_revision": "r7",
    "agents_working": [{"words":"Ada is drafting","waiting":{"reason":"approval",
                        "approvalUrl":"https://velto.example/approve/1"}}],
    "response_association_contract": "velto-response-association/v1"
  })";
  const ThreadPage page = readPage(json);
  EXPECT_EQ(page.conversationID, "c1");
  EXPECT_FALSE(page.shared);
  EXPECT_THAT(page.messages, IsEmpty());
  // The turn without a `turnId` and the bare 7 are dropped without failing the page.
  ASSERT_EQ(page.turns.size(), 1u);
  EXPECT_EQ(page.turns[0].id, "t1");
  // The blank `cursor` does not count, so `eventCursor` is used, and its number 88 becomes text.
  // `before` is made from the number 42 in the same way.
  EXPECT_EQ(page.cursor, "88");
  EXPECT_EQ(page.before, "42");
  EXPECT_EQ(page.working, "thinking");
  ASSERT_TRUE(page.workingDetail);
  EXPECT_EQ(page.workingDetail->phase, "thinking");
  EXPECT_TRUE(page.typing);
  // Of the four entries, one has a usable kind. Its `turn_id` is `true` and not text, so the turn
  // comes from `turnId`, with " t1 " trimmed to "t1".
  ASSERT_EQ(page.active.size(), 1u);
  EXPECT_EQ(page.active[0].kind, "tool");
  EXPECT_EQ(page.active[0].turnID, "t1");
  EXPECT_EQ(page.active[0].seq, "5");
  EXPECT_TRUE(page.active[0].data.isNull());
  // The second item falls out because its id is not a UUID. The first keeps its place with its id
  // in lower case.
  ASSERT_EQ(page.work.size(), 1u);
  EXPECT_EQ(page.work[0].id, "0a0a0a0a-0000-4000-8000-00000000000a");
  // User ids are put in lower case ("AbC" gives "abc"), and the number 12 becomes the text "12".
  // The sequence -1 is dropped while the text "12" is read as 12. Rows with no user, or a blank
  // one, give no receipt.
  EXPECT_THAT(page.receipts,
              ElementsAre(ThreadReceipt{"abc", "m9", std::nullopt, "m9", 12},
                          ThreadReceipt{"12", std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt}));
  EXPECT_EQ(page.cardsRevision, "r7");
  EXPECT_THAT(page.agentsWorking, ElementsAre("Ada is drafting"));
  EXPECT_EQ(page.agentApprovalLinks.at(0), "https://velto.example/approve/1");
  EXPECT_TRUE(page.supportsResponseAssociation);
  EXPECT_FALSE(page.historyAuthority);
  EXPECT_FALSE(page.historyBinding);
  EXPECT_FALSE(page.confirmedHistory);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ThreadPageReadTest, KeepsTheFirstOfEachIdThenOrdersBySequence) {
  struct Case {
    const char* name;
    const char* messages;
    std::vector<std::string> ids;
  };
  // Repeats are dropped before the ordering. In the third case the kept "m" has seq 5, so "n" with
  // seq 2 goes ahead of it; had the later copy counted, its seq 1 would have put "m" first.
  const Case cases[] = {
      {"all with seq, equal seq keep answer order",
       R"([{"id":"c","role":"user","seq":3},{"id":"a","role":"user","seq":1},
           {"id":"b1","role":"user","seq":2},{"id":"b2","role":"user","seq":2}])",
       {"a", "b1", "b2", "c"}},
      {"none with seq keep answer order",
       R"([{"id":"z","role":"user"},{"id":"y","role":"assistant"},{"id":"x","role":"user"}])",
       {"z", "y", "x"}},
      {"a repeated id keeps the first, even with fewer fields",
       R"([{"id":"m","role":"user","seq":5},{"id":"m","role":"user","seq":1,"text":"more"},
           {"id":"n","role":"user","seq":2}])",
       {"n", "m"}},
      {"unreadable messages are skipped",
       R"([{"id":"m","role":"system"},{"role":"user"},3,{"id":"k","role":"user"}])",
       {"k"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ThreadPage page = readPage(std::string(R"({"messages":)") + c.messages + "}");
    EXPECT_EQ(idsOf(page), c.ids);
  }
  // Nothing from the later copy is merged into the kept message: the text stays empty although the
  // repeat has "more", and seq 5 remains.
  const ThreadPage repeated = readPage(
      R"({"messages":[{"id":"m","role":"user","seq":5},{"id":"m","role":"user","text":"more"}]})");
  ASSERT_EQ(repeated.messages.size(), 1u);
  EXPECT_EQ(repeated.messages[0].text, "");
  EXPECT_EQ(repeated.messages[0].seq, 5);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ThreadPageReadTest, MixedSequenceNumbersKeepEveryMessage) {
  // Only some messages carry a seq: the order is the merge's, but nothing is lost or read
  // twice.
  std::string messages;
  // Messages whose index divides by three go without a seq, which is 14 of the 40. The formula
  // makes the other numbers jump about and repeat: m1 gets 7, m2 gets 3, and m23 gets 7 again.
  for (int i = 0; i < 40; ++i) {
    if (i > 0) messages += ",";
    messages += R"({"id":"m)" + std::to_string(i) + R"(","role":"user")";
    if (i % 3 != 0) messages += R"(,"seq":)" + std::to_string((i * 7) % 11);
    messages += "}";
  }
  const ThreadPage page = readPage(R"({"messages":[)" + messages + "]}");
  std::vector<std::string> ids = idsOf(page);
  // Sorting both lists as text takes the order out of the comparison. The lists still differ if a
  // message is missing or appears twice, because the repeats are not removed.
  std::sort(ids.begin(), ids.end());
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) expected.push_back("m" + std::to_string(i));
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ids, expected);
}

TEST_F(ThreadPageReadTest, MembersThatDoNotCount) {
  struct Case {
    const char* name;
    std::string extra;
    std::optional<std::string> before;
    std::optional<std::string> cardsRevision;
    bool typing;
    bool association;
  };
  // One character past the longest cards revision accepted; the next line holds one of exactly
  // that length.
  const std::string long201(201, 'r');
  const std::string long200(200, 'r');
  // `hasMore` counts as a boolean alone: the text "no" is ignored, and `before` "b1" is then taken
  // over `nextBeforeMessageSeq` 3. A camelCase key that is present hides its snake_case twin even
  // when it holds null, so "r2" is not used as a fallback. The association contract is compared
  // with its case, and `typing` counts neither as an empty list nor as an object.
  const std::vector<Case> cases = {
      {"hasMore false drops before", R"("hasMore":false,"before":"b1")", std::nullopt,
       std::nullopt, false, false},
      {"hasMore not a boolean keeps before", R"("hasMore":"no","before":"b1",
        "nextBeforeMessageSeq":3)", "b1", std::nullopt, false, false},
      {"cardsRevision present as null hides cards_revision",
       R"("cardsRevision":null,"cards_revision":"r2")", std::nullopt, std::nullopt, false, false},
      {"cards revision of 201 characters", R"("cardsRevision":")" + long201 + "\"",
       std::nullopt, std::nullopt, false, false},
      {"typing empty, schema in upper case",
       R"("typing":[],"responseAssociationContract":"VELTO-RESPONSE-ASSOCIATION/V1")",
       std::nullopt, std::nullopt, false, false},
      {"typing an object, camelCase contract wins",
       R"("typing":{"a":1},"responseAssociationContract":"velto-response-association/v1",
        "response_association_contract":"other")",
       std::nullopt, std::nullopt, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ThreadPage page = readPage(std::string(R"({"messages":[],)") + c.extra + "}");
    EXPECT_EQ(page.before, c.before);
    EXPECT_EQ(page.cardsRevision, c.cardsRevision);
    EXPECT_EQ(page.typing, c.typing);
    EXPECT_EQ(page.supportsResponseAssociation, c.association);
  }
  // The 200 characters come back whole. An overlong revision is dropped as in the table above, not
  // cut to fit.
  EXPECT_EQ(readPage(R"({"messages":[],"cardsRevision":")" + long200 + "\"}").cardsRevision,
            long200);
}

TEST_F(ThreadPageReadTest, SharedPagesUseTheSharedReaderAndWorkMayBeOneObject) {
  // A lone `work` object is treated as a list of one. `shared` has to be the boolean `true`: the
  // text "yes" in the last read leaves the page an own one, and its message is then skipped.
  const ThreadPage page = readPage(
      std::string(R"({"shared":true,"messages":[{"id":"s1","text":"hello"}],"work":{"id":")") +
      kWork + R"(","ownerId":")" + kOwner + R"(","state":"queued"}})");
  EXPECT_TRUE(page.shared);
  ASSERT_EQ(page.messages.size(), 1u);
  EXPECT_EQ(page.messages[0].role, ThreadMessage::Role::shared);
  ASSERT_EQ(page.work.size(), 1u);
  EXPECT_EQ(page.work[0].state, "queued");
  // The own reader does not read a message without a role.
  EXPECT_THAT(readPage(R"({"shared":"yes","messages":[{"id":"s1","text":"hello"}]})").messages,
              IsEmpty());
}

// ---- The one-pass read from the answer's text

// `count` own messages m0.. (seq in order), each `{..."text":"t<i>"<extra>}`, `extra` given
// to the message at `odd` only; `tail` is written after the last one inside the list.
std::string ownMessages(int count, int odd = -1, const std::string& extra = "",
                        const std::string& tail = "") {
  // `extra` and `tail` must bring their own leading comma. For example, `ownMessages(2, 1,
  // R"(,"x":1)")` gives m0 as usual and ends m1 with `"text":"t1","x":1}`. The default `odd` of -1
  // matches no index, so no message gets `extra`.
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ",";
    const std::string n = std::to_string(i);
    out += R"({"id":"m)" + n + R"(","role":"user","seq":)" + n + R"(,"text":"t)" + n + "\"";
    if (i == odd) out += extra;
    out += "}";
  }
  return out + tail + "]";
}

TEST_F(ThreadPageReadTest, OnePassReadAgreesWithTheValueRead) {
  struct Case {
    const char* name;
    std::string json;
    // False does not mean a failed read: `readJSON` must still return the page.
    bool onePass;  // whether the page is read in one pass (else through its JSONValue whole)
    std::vector<std::string> ids;
  };
  const std::string at = R"("at":"2024-05-01T10:20:30Z")";
  const std::string user = kUser;
  const std::vector<Case> cases = {
      {"members in any order, from message to message",
       R"({"messages":[{"id":"a","role":"user","text":"x","seq":1},
                       {"seq":2,"text":"y","role":"assistant","id":"b"},
                       {"text":"z","author":{"displayName":"Kit"},"seq":3,"id":"c","role":"user"}]})",
       true, {"a", "b", "c"}},
      {"the objects in messages with their members in any order",
       R"({"messages":[{"id":"m1","role":"user","text":"x","author":{"displayName":"Kit"},)"
       R"("reactions":[{"emoji":"👍","userId":")" + user + R"(","agentId":null}],"content_blocks":)"
       R"([{"type":"image","source":{"media_type":"image/png","data":"aGk="}}]},)"
       R"({"id":"m2","role":"user","text":"y","author":{"display_name":"Kat"},)"
       R"("reactions":[{"userId":")" + user + R"(","emoji":"👍","agentId":null}],"content_blocks":)"
       R"([{"type":"image","source":{"data":"aGk=","mediaType":"image/gif"}}]}]})",
       true, {"m1", "m2"}},
      {"shared authors with their members in any order",
       R"({"shared":true,"messages":[{"id":"s1","text":"a","author":{"coreUserId":")" + user +
           R"(","name":"Ada","guest":false}},{"id":"s2","text":"b","author":{"guest":true,)"
           R"("name":"Bo","core_user_id":")" + user + R"("}}]})",
       true, {"s1", "s2"}},
      {"page members before and after the messages",
       R"({"cursor":"c1","messages":)" + ownMessages(2) + R"(,"read":[{"userId":"u1"}],"shared":false})",
       true, {"m0", "m1"}},
      {"shared after the messages reads them again as shared",
       std::string(R"({"messages":[{"id":"s1","text":"hi",)") + at + R"(}],"shared":true})",
       false, {"s1"}},
      {"shared before the messages",
       std::string(R"({"shared":true,"messages":[{"id":"s1","text":"hi",)") + at +
           R"(,"author":{"coreUserId":")" + kUser + R"(","name":"Ada"},"reactions":[{"emoji":"👍","userId":")" +
           kUser + R"(","agentId":null}]}]})",
       true, {"s1"}},
      {"a member twice in a message: the last one counts",
       R"({"messages":[{"id":"m1","role":"user","text":"first","text":"last"}]})", true, {"m1"}},
      {"a page member twice", R"({"messages":[],"messages":)" + ownMessages(1) + "}", false,
       {"m0"}},
      {"an escaped key in a message",
       R"({"messages":[{"id":"m1","role":"user","t\u0065xt":"x"}]})", false, {"m1"}},
      {"a key past ASCII in a message",
       R"({"messages":[{"id":"m1","role":"user","text":"x","tëxt":"y"}]})", false, {"m1"}},
      {"an escaped page key", R"({"m\u0065ssages":)" + ownMessages(1) + "}", false, {"m0"}},
      {"a rare member in one message of many",
       R"({"messages":)" + ownMessages(5, 2, R"(,"revision":3,"humanReceipts":[])") + "}", true,
       {"m0", "m1", "m2", "m3", "m4"}},
      {"a message read from its value mid-page: content and no text",
       R"({"messages":[{"id":"a","role":"user","text":"x"},
                       {"id":"b","role":"assistant","content":[{"type":"text","text":"from content"}]},
                       {"id":"c","role":"user","text":"z"}]})",
       true, {"a", "b", "c"}},
      {"a shared message with a reply and its preview",
       R"({"shared":true,"messages":[{"id":"s1","text":"a"},
           {"id":"s2","text":"b","replyTo":"s1","replyPreview":{"text":"a"}}]})",
       true, {"s1", "s2"}},
      {"photos in one message, some of them none",
       R"({"messages":[{"id":"m1","role":"user","text":"x","content_blocks":[)"
       R"({"type":"image","source":{"data":"aGk=","media_type":"\u00a0"}},)"
       R"({"type":"image","source":{"data":"aGk=","media_type":"\n"}},)"
       R"({"type":"image","source":{"data":""}},)"
       R"({"type":"image","source":{"data":"aGk=","mediaType":"image/gif"}}]}]})",
       true, {"m1"}},
      {"sequence numbers of every shape, whole and not",
       R"({"messages":[{"id":"a","role":"user","text":"x","seq":-5},)"
       R"({"id":"b","role":"user","text":"x","seq":-0},{"id":"c","role":"user","text":"x","seq":0},)"
       R"({"id":"d","role":"user","text":"x","seq":1.0},{"id":"e","role":"user","text":"x","seq":2 },)"
       R"({"id":"f","role":"user","text":"x","seq":3e0},{"id":"g","role":"user","text":"x","seq":"4"},)"
       R"({"id":"h","role":"user","text":"x","seq":123456789012345},)"
       R"({"id":"i","role":"user","text":"x","seq":1234567890123456},)"
       R"({"id":"j","role":"user","text":"x","seq":9007199254740993},)"
       R"({"id":"k","role":"user","text":"x","seq":4.5}]})",
       true, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}},
      {"a message of another kind of block",
       R"({"messages":[{"id":"m1","role":"user","text":"x","content_blocks":[{"type":"audio"}]}]})",
       true, {"m1"}},
      {"a reaction row of another shape",
       R"({"messages":[{"id":"m1","role":"user","text":"x","reactions":[{"emoji":1}]}]})", true,
       {}},
      // Keys are matched in place by their bytes: one a byte short, or off by one byte (in
      // each width the bytes are compared in), is another member, skipped. Read as the key
      // it is near, each would change the page.
      {"keys a byte away from the keys read",
       R"({"messages":[{"id":"m1","role":"user","text":"x","reactionz":[{"emoji":1}],)"
       R"("rEactions":[{"emoji":1}],"content_blockz":[{"type":"image","source":{"data":"aGk="}}],)"
       R"("createdAx":"2024-05-01T10:20:30Z","author":{"displayNamf":"Kit"}},)"
       R"({"id":"m2","role":"user","text":"y","author":{"displayNam":"Kat"},"content_blocks":)"
       R"([{"typf":"image","source":{"data":"aGk="}},{"type":"image","source":{"datb":"aGk="}}]}]})",
       true, {"m1", "m2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ThreadPage> onePass = readInOnePass(c.json);
    // Checked separately from the pages. `readJSON` gives the right page by either route, so a
    // one-pass read that began to decline more often would otherwise go unnoticed.
    EXPECT_EQ(onePass.has_value(), c.onePass);
    const ThreadPage expected = ThreadPage::read(JSONValue::parse(c.json), "c1");
    const ThreadPage page = ThreadPage::readJSON(c.json, "c1");
    EXPECT_EQ(page, expected);
    if (onePass) {
      EXPECT_EQ(*onePass, expected);
    }
    // The two routes could agree and both be wrong, so the surviving ids are written out. The
    // reaction row with a number for its emoji, for instance, costs the whole message and leaves
    // no ids; that is also why "rEactions" taken for "reactions" would show up as a missing m1.
    EXPECT_EQ(idsOf(page), c.ids);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ThreadPageReadTest, OnePassReadStopsAtTheBoundButChecksTheRest) {
  const int bound = static_cast<int>(ThreadPage::maximumItemsRead);
  // A message past the bound is not read, but the page is still JSON to the end.
  const std::string past = R"(,{"id":"late","role":"user","text":"late","seq":0})";
  // The late message carries seq 0, so if it were read it would sort next to m0 and leave the last
  // id as it was. The size check below is what would catch it.
  const std::string whole = R"({"messages":)" + ownMessages(bound, -1, "", past) + "}";
  const std::optional<ThreadPage> onePass = ThreadPage::readInOnePass(whole, "c1");
  ASSERT_TRUE(onePass.has_value());
  EXPECT_EQ(*onePass, ThreadPage::read(JSONValue::parse(whole), "c1"));
  ASSERT_EQ(onePass->messages.size(), static_cast<std::size_t>(bound));
  EXPECT_EQ(onePass->messages.back().id, "m" + std::to_string(bound - 1));

  // A number with a leading zero, one too large for a double, a cut-off literal and an unknown
  // escape. Each sits in an entry past the bound, so stopping the text check together with the
  // reading would let it through. The raw strings pass the backslash on to the JSON unchanged.
  for (const char* bad : {R"(,{"id":"late","n":01})", R"(,{"id":"late","n":1e400})",
                          R"(,{"id":"late","ok":tru})", R"(,{"id":"late","t":"\x"})"}) {
    SCOPED_TRACE(bad);
    const std::string json = R"({"messages":)" + ownMessages(bound, -1, "", bad) + "}";
    // The one-pass read reports bad text by giving nothing; it is `readJSON` that throws.
    EXPECT_FALSE(ThreadPage::readInOnePass(json, "c1").has_value());
    EXPECT_THROW((void)ThreadPage::readJSON(json, "c1"), DecodingError);
  }
}

TEST_F(ThreadPageReadTest, OnePassReadChecksTheMembersItDoesNotRead) {
  // A member the reader has no use for is still JSON to be checked, wherever it stands.
  for (const char* bad : {R"("n":01)", R"("n":1e400)", R"("ok":tru)", R"("gone":nul)",
                          R"("t":"\x")", R"("list":[fals])"}) {
    // Each broken member is tried in three places: directly in the message, inside a content block
    // and inside a reaction. With six members that makes 18 texts, because each nested object has
    // to check what it skips as well.
    for (const std::string& extra :
         {"," + std::string(bad),
          R"(,"content_blocks":[{"type":"text",)" + std::string(bad) + "}]",
          R"(,"reactions":[{"emoji":"x","userId":")" + std::string(kUser) + R"(",)" + bad + "}]"}) {
      SCOPED_TRACE(extra);
      // The broken member goes into m1, the middle of three messages, so sound messages stand on
      // both sides of it.
      const std::string json = R"({"messages":)" + ownMessages(3, 1, extra) + "}";
      EXPECT_FALSE(ThreadPage::readInOnePass(json, "c1").has_value());
      EXPECT_THROW((void)ThreadPage::readJSON(json, "c1"), DecodingError);
    }
  }
}

TEST_F(ThreadPageReadTest, DeeplyNestedMessagesAgreeWithTheValueRead) {
  // Around the depths the walk and the decode allow, a message read from its value (a rare
  // member) and one read from the text give the page the whole answer's value gives, or fail
  // as it does.
  const auto outcome = [](const std::function<ThreadPage()>& read) -> std::optional<ThreadPage> {
    try {
      return read();
    } catch (const DecodingError&) {
      return std::nullopt;
    }
  };
  for (const char* rare : {"", R"("revision":3,)"}) {
    // `depth` counts just the brackets under "x". The page object, the message list and the
    // message add three levels, so the text nests from 993 to 1033 deep.
    for (int depth = 990; depth <= 1030; ++depth) {
      SCOPED_TRACE(std::string(rare) + std::to_string(depth));
      const std::string json = std::string(R"({"messages":[{"id":"m1","role":"user","text":"x",)") +
                               rare + R"("x":)" + std::string(depth, '[') +
                               std::string(depth, ']') + "}]}";
      // The expected outcome is computed instead of written down, so no depth limit is fixed here:
      // the test asks that both reads change from a page to a failure at the same depth.
      const auto expected =
          outcome([&] { return ThreadPage::read(JSONValue::parse(json), "c1"); });
      EXPECT_EQ(outcome([&] { return ThreadPage::readJSON(json, "c1"); }), expected);
    }
  }
}

// ---- Sync snapshots

class ThreadSnapshotTest : public ::testing::Test {
 protected:
  ScopedContractRecorder contracts;
  // A whole-conversation page of m1..m3 (seq 1..3), a receipt and an older cursor.
  ThreadPage page = ThreadPage::read(JSONValue::parse(R"({"messages":[
      {"id":"m1","role":"user","text":"one","seq":1},
      {"id":"m2","role":"assistant","text":"two","seq":2},
      {"id":"m3","role":"user","text":"three","seq":3}],
      "read":[{"userId":"u1","upTo":"m1"}],"before":"b0","cursor":"c9"})"),
                                     "c1");

  // Changes `page` itself. The cursor, 4 by default, ends up as the `reactionCursor` of the
  // messages taken from the snapshot, and `discussion` makes the snapshot a scoped one.
  void apply(const std::string& snapshot, bool discussion = false,
             std::optional<std::int64_t> cursor = 4) {
    page.readSnapshot(JSONValue::parse(snapshot), discussion, cursor);
  }
};

TEST_F(ThreadSnapshotTest, AFailedReadLeavesThePageUnchanged) {
  const ThreadPage before = page;
  // The last snapshot fails for its repeated id, which a show page would have settled by keeping
  // the first. Its `read` and `has_older` are sound, so a reader that stored them before finding
  // the repeat would have emptied the receipts and cleared `before`. As the page stays unchanged,
  // the loop can go on using it.
  for (const char* json : {R"({})", R"({"messages":{"id":"m1"}})", R"([])",
                           R"({"messages":[{"id":"m1","role":"user"},{"id":"m1","role":"user"}],
                               "read":[],"has_older":false})"}) {
    SCOPED_TRACE(json);
    EXPECT_THAT([&] { apply(json); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable, kSnapshotFailure)));
    EXPECT_EQ(page, before);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ThreadSnapshotTest, AWholeSnapshotReplacesMessagesAndReceipts) {
  apply(R"({"messages":[{"id":"m3","role":"user","text":"three again","message_seq":3},
                        {"id":"m2","role":"assistant","text":"two"},
                        {"id":"bad","role":"system"}],
            "read":[{"user_id":"U2","up_to":"m3","up_to_seq":3,"delivered_seq":-4},
                    {"userId":7}, {"up_to":"m1"}]})");
  // m1 is gone because the snapshot does not carry it, and "bad" is skipped for its role without
  // failing the rest.
  EXPECT_EQ(idsOf(page), (std::vector<std::string>{"m3", "m2"}));
  EXPECT_EQ(page.messages[0].text, "three again");
  EXPECT_EQ(page.messages[0].reactionCursor, 4);
  EXPECT_EQ(page.messages[1].reactionCursor, 4);
  // The receipt of u1 is replaced, not merged. "U2" becomes "u2", the number 7 becomes "7", the
  // negative delivered sequence is dropped, and the row naming no user gives no receipt.
  EXPECT_THAT(page.receipts,
              ElementsAre(ThreadReceipt{"u2", "m3", 3, std::nullopt, std::nullopt},
                          ThreadReceipt{"7", std::nullopt, std::nullopt, std::nullopt,
                                        std::nullopt}));
  // The snapshot says nothing of older messages, and for a whole snapshot that clears the earlier
  // "b0".
  EXPECT_EQ(page.before, std::nullopt);
  // What the snapshot does not carry stays as the show page had it.
  EXPECT_EQ(page.cursor, "c9");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ThreadSnapshotTest, AScopedSnapshotOnlyRefreshesThePagesOwnMessages) {
  apply(R"({"messages":[{"id":"m2","role":"assistant","text":"two, edited"},
                        {"id":"m9","role":"user","text":"elsewhere"}],
            "has_older":false})",
        true);
  // m9 is not on the page, so it is ignored and not appended. m1 and m3 are missing from the
  // snapshot and stay all the same, in their old places.
  EXPECT_EQ(idsOf(page), (std::vector<std::string>{"m1", "m2", "m3"}));
  EXPECT_EQ(page.messages[1].text, "two, edited");
  EXPECT_EQ(page.messages[1].reactionCursor, 4);
  // A message the snapshot did not carry gets no cursor, since nothing newer was read for it.
  EXPECT_EQ(page.messages[0].reactionCursor, std::nullopt);
  // The same `has_older` of false would clear `before` after a whole snapshot; a scoped one leaves
  // the page's own history position alone.
  EXPECT_EQ(page.before, "b0");
  // Receipts are not spared by the scope: this snapshot lists none, so the one of u1 goes.
  EXPECT_THAT(page.receipts, IsEmpty());
}

TEST_F(ThreadSnapshotTest, OlderMessagesSetBeforeOnlyWithAWholeNumber) {
  struct Case {
    const char* name;
    const char* members;
    std::optional<std::string> before;
  };
  // Two things are needed together: `has_older` as the boolean true and `before` as a whole
  // number, which is then kept as text, 1200 giving "1200". Every other row clears the position,
  // including the one where the number is already text.
  const Case cases[] = {
      {"older with a number", R"("has_older":true,"before":1200)", "1200"},
      {"older with text", R"("has_older":true,"before":"1200")", std::nullopt},
      {"older with a fraction", R"("has_older":true,"before":12.5)", std::nullopt},
      {"older as text", R"("has_older":"true","before":1200)", std::nullopt},
      {"no older", R"("has_older":false,"before":1200)", std::nullopt},
      {"nothing said", R"("read":[])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, because the one before may have cleared it. Without this, a read
    // that left `before` untouched could pass as one that cleared it.
    page.before = "b0";
    apply(std::string(R"({"messages":[],)") + c.members + "}");
    EXPECT_EQ(page.before, c.before);
  }
}

TEST_F(ThreadSnapshotTest, SharedIdChoosesTheReader) {
  // A message without a role reads only with the shared reader.
  const std::string message = R"("messages":[{"id":"s1","text":"hi"}])";
  apply("{" + message + R"(,"shared_id":""})");
  EXPECT_EQ(idsOf(page), (std::vector<std::string>{"s1"}));
  EXPECT_EQ(page.messages[0].role, ThreadMessage::Role::shared);
  // Null counts as no shared id, so the own reader is used. It skips the message, and the one left
  // by the previous snapshot goes too, since a whole snapshot replaces the list.
  apply("{" + message + R"(,"shared_id":null})");
  EXPECT_THAT(page.messages, IsEmpty());
}

}  // namespace
}  // namespace velto
