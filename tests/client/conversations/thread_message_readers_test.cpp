/*
 * Checks the two roads from message JSON to a ThreadMessage: readShared for messages of a shared
 * conversation and readOwn for those of the person's own. Both refuse a message without a usable
 * ID or with unreadable reactions, and otherwise drop a bad part and keep the rest. Many members
 * have a camel and a snake spelling, and which key decides when both are there differs from member
 * to member. The later tests cover the key lookup beneath the readers, and that rarer members and
 * each kind of content block still reach the message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/thread_message.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::at;

constexpr const char* kUser = "0a0a0a0a-0000-4000-8000-000000000001";
// Spelled in capitals; the tests expect the lower-case form from each ID read out of it.
constexpr const char* kUpper = "0A0A0A0A-0000-4000-8000-0000000000AB";
constexpr const char* kAgent = "0b0b0b0b-0000-4000-8000-000000000002";

// Gives nothing when the reader refuses the message. Text that is not JSON fails earlier, in the
// parse.
std::optional<ThreadMessage> shared(const std::string& json) {
  const JSONValue value = JSONValue::parse(json);
  return ThreadMessage::readShared(value);
}

// Unlike a shared message, one read here needs a role of its own, so the JSON in these tests names
// one.
std::optional<ThreadMessage> own(const std::string& json) {
  const JSONValue value = JSONValue::parse(json);
  return ThreadMessage::readOwn(value);
}

// A voice memo block of 1 second ("AAEC" is three bytes).
const std::string kAudio =
    R"({"type":"audio","duration_ms":1000,"source":{"type":"base64","media_type":"audio/mp4","data":"AAEC"}})";

TEST(ThreadMessageReaders, ListsAreCutAtTheHouseBound) {
  // Makes twice as many elements as the bound, so a reader that doesn't cut is plainly told from
  // one that does.
  const auto list = [](const std::function<std::string(int)>& element) {
    std::string items = "[";
    for (int i = 0; i < 20'000; ++i) items += (i > 0 ? "," : "") + element(i);
    return items + "]";
  };
  // Pads the number to the twelve digits of the last group, so 42 ends in "000000000042". Distinct
  // IDs matter: repeats might be merged and make the list shorter for another reason than the
  // bound.
  const auto uuid = [](int i) {
    const std::string digits = std::to_string(i);
    return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
  };
  const struct {
    const char* name;
    std::string member;
    std::function<std::size_t(const ThreadMessage&)> read;
  } cases[] = {
      {"intended recipients",
       R"("intendedHumanRecipients":)" +
           list([&](int i) { return "\"" + uuid(i) + "\""; }),
       [](const ThreadMessage& m) { return m.intendedHumanRecipients->size(); }},
      {"human receipts",
       R"("humanReceipts":)" + list([&](int i) {
         return R"({"userId":")" + uuid(i) + R"(","readAt":"2024-05-01T11:00:00Z"})";
       }),
       [](const ThreadMessage& m) { return m.humanReceipts ? m.humanReceipts->size() : 0; }},
  };
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto message = shared(R"({"id":"m1","role":"user","text":"hi",)" + c.member + "}");
    ASSERT_TRUE(message.has_value());
    // Lists past the bound are cut and the message still reads. Reactions behave otherwise: too
    // many of them give no list at all.
    EXPECT_EQ(c.read(*message), 10'000u);
  }
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ThreadMessageReaders, SharedMessagesNeedAnIDAndReadableReactions) {
  struct Case {
    const char* name;
    std::string json;
    bool reads;
  };
  // Reactions may be absent, but a null or a text under that key refuses the whole message. The ID
  // must hold more than spaces.
  const Case cases[] = {
      {"plain", R"({"id":"m1"})", true},
      {"blank id", R"({"id":"   "})", false},
      {"no id", R"({"text":"hi"})", false},
      {"reactions a string", R"({"id":"m1","reactions":"x"})", false},
      {"reactions null", R"({"id":"m1","reactions":null})", false},
      {"not an object", R"(["m1"])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(shared(c.json).has_value(), c.reads) << c.name;
  // A number serves as an ID and is kept as its text.
  EXPECT_EQ(shared(R"({"id":42})")->id, "42");
  EXPECT_EQ(shared(R"({"id":"m1"})")->role, ThreadMessage::Role::shared);
}

TEST(ThreadMessageReaders, SharedMessageFields) {
  ScopedContractRecorder contracts;
  // One message with many members at once, in mixed spellings, with good and bad values side by
  // side. A bad value must cost just its own field, so each check below also shows that its
  // neighbours did no harm.
  const auto message = shared(std::string(R"({"id":"m1","text":"  hi ","at":"2024-05-01T10:20:30Z",)") +
                              R"("seq":"7","revision":"7","author":{"core_user_id":")" + kUpper +
                              R"(","name":" Ann ","guest":true},"agent":{"slug":"@@scout@","id":")" +
                              kUpper + R"("},"replyTo":"m0","reply_preview":{"author":"Bo","text":"x"},)"
                              R"("client_message_key":" k1 ","rootId":")" + kUpper +
                              R"(","threadReplyCount":null,"thread_reply_count":3,"threadUnread":-1,)"
                              R"("intended_human_recipients":[{"user_id":"B"},"A",5],)"
                              R"("humanReceipts":[{"userId":")" + kUser + R"(","readAt":"2024-05-01T11:00:00Z"},{"userId":"nope"}],)"
                              R"("access":[],"askOwner":[],"content_blocks":[)" + kAudio + "," + kAudio + "]}");
  ASSERT_TRUE(message);
  // The text keeps its outer spaces, while the author's name and the client key below are trimmed.
  EXPECT_EQ(message->text, "  hi ");
  EXPECT_EQ(message->at, at("2024-05-01T10:20:30Z"));
  // Whole numbers may come as text: "7" is read as 7 here and for the revision.
  EXPECT_EQ(message->seq, 7);
  EXPECT_EQ(message->revision, 7);
  EXPECT_EQ(message->authorID, "0a0a0a0a-0000-4000-8000-0000000000ab");
  EXPECT_EQ(message->authorName, "Ann");
  EXPECT_TRUE(message->authorGuest);
  // The "@" signs around the slug are taken off and one is put in front, so "@@scout@" becomes
  // "@scout".
  EXPECT_EQ(message->agent, "@scout");
  EXPECT_EQ(message->agentID, "0a0a0a0a-0000-4000-8000-0000000000ab");
  EXPECT_EQ(message->clientKey, "k1");
  EXPECT_EQ(message->threadRootID, "0a0a0a0a-0000-4000-8000-0000000000ab");
  EXPECT_EQ(message->threadReplyCount, std::nullopt);  // the first present key decides
  // A negative count is no count, rather than zero.
  EXPECT_EQ(message->threadUnread, std::nullopt);
  EXPECT_EQ(message->replyPreview, ThreadReplyPreview::shown("Bo", "x"));
  // Recipients may be plain texts or objects with an ID. They come out in lower case and sorted,
  // so "B" before "A" gives "a", "b", and the number 5 is dropped.
  EXPECT_EQ(message->intendedHumanRecipients, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(message->humanReceipts);
  // The second receipt has no proper user ID and no time; it is dropped without spoiling the
  // first.
  EXPECT_EQ(message->humanReceipts->size(), 1u);
  EXPECT_EQ(message->audios.size(), 1u);  // two memos, the first kept
  // An empty list of access lines or offers reads as absent, not as a list with nothing in it.
  EXPECT_EQ(message->accessLines, std::nullopt);
  EXPECT_EQ(message->askOwnerOffers, std::nullopt);
  EXPECT_EQ(message->photos, 0);
  // No receipt details from the server: the fallback names the object recipients.
  ASSERT_TRUE(message->receiptInfo);
  EXPECT_EQ(message->receiptInfo->recipients.size(), 1u);
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(ThreadMessageReaders, SharedAgentTextRevisionAndCounts) {
  struct Case {
    const char* name;
    std::string json;
    std::optional<std::string> agent;
    std::optional<std::int64_t> revision;
    std::optional<std::int64_t> replies;
  };
  // An agent given as a text is kept as it stands, leading space included. In an object the name
  // wins over the slug. A revision must be above zero to count, and reply_count is used when the
  // thread reply count is not there.
  const Case cases[] = {
      {"agent string untrimmed", R"({"id":"m","agent":" Scout"})", " Scout", std::nullopt,
       std::nullopt},
      {"agent name wins over slug", R"({"id":"m","agent":{"name":"Ada","slug":"ada"}})", "Ada",
       std::nullopt, std::nullopt},
      {"lone @ slug", R"({"id":"m","agent":{"slug":"@"}})", "@", std::nullopt, std::nullopt},
      {"revision 0", R"({"id":"m","revision":0})", std::nullopt, std::nullopt, std::nullopt},
      {"reply count fallback", R"({"id":"m","reply_count":4})", std::nullopt, std::nullopt, 4},
      {"negative count", R"({"id":"m","threadReplyCount":-1})", std::nullopt, std::nullopt,
       std::nullopt},
  };
  for (const auto& c : cases) {
    const auto message = shared(c.json);
    ASSERT_TRUE(message) << c.name;
    EXPECT_EQ(message->agent, c.agent) << c.name;
    EXPECT_EQ(message->revision, c.revision) << c.name;
    EXPECT_EQ(message->threadReplyCount, c.replies) << c.name;
  }
  // A text of the wrong kind becomes empty and does not refuse the message.
  EXPECT_EQ(shared(R"({"id":"m","text":5})")->text, "");
  // The root must be a UUID, while the message's own ID need not be.
  EXPECT_EQ(shared(R"({"id":"m","rootId":"not-a-uuid"})")->threadRootID, std::nullopt);
  EXPECT_EQ(shared(R"({"id":"m","replyPreview":{"author":"Bo","text":"x"}})")->replyPreview,
            std::nullopt);  // no reply target, no preview
}

TEST(ThreadMessageReaders, SharedRoutingKeysAreRewrittenBeforeReading) {
  // The routing comes under its snake key alone and must still fill veltoRouting. Its inner keys
  // are those that the camel form uses.
  const auto message = shared(
      R"({"id":"m","velto_routing":{"schema":"velto-contextual-routing/v1","revision":1,)"
      R"("state":"queued","recipients":[],"canCorrect":false}})");
  ASSERT_TRUE(message);
  ASSERT_TRUE(message->veltoRouting);
  EXPECT_EQ(message->veltoRouting->revision, 1);
}

// A shared message is read on a quicker road when it has none of the rarer members. Each of
// them, on its own, must still reach the message, and read as it does beside another rarer
// member that changes nothing ("revision" 0 is not a revision; "thread_unread" -1 no count).
TEST(ThreadMessageReaders, EachRarerSharedMemberIsReadOnItsOwn) {
  ScopedContractRecorder contracts;
  // The common part of each message below, without its braces, so that read can add a member after
  // it. It must hold none of the rarer members, or the plain message would no longer take the
  // quicker road.
  const std::string core = R"("id":"m1","text":"hi","author":{"name":"Ann","userId":")" +
                           std::string(kUser) + R"("},"seq":3)";
  const std::string user = kUser;
  const std::string agent = kAgent;
  const std::string receipts =
      R"({"schema":"velto/shared-message-receipt/v2","observedAt":"2024-05-01T10:20:30Z",)"
      R"("recipients":[{"coreUserId":")" + user + R"(","name":"Ana","lines":["Delivered"]}]})";
  const std::string communication =
      R"({"schema":"velto-communication/v1","audience":"conversation","replyTarget":)"
      R"({"kind":"session","label":"Ana's session","ownerId":")" + user + R"("}})";
  const std::string routing =
      R"({"schema":"velto-contextual-routing/v1","revision":1,"state":"queued",)"
      R"("recipients":[],"canCorrect":false})";
  const std::string group = R"({"lead_agent_id":")" + agent +
                            R"(","lead_version":2,"coverage":"complete","contributions":[]})";
  const std::string artifact =
      R"([{"kind":"artifact","artifactId":")" + agent + R"(","artifactVersionId":")" + user +
      R"(","title":"Plan"}])";
  // Each row is one complete member, without a leading comma, and members with two spellings have
  // a row for each. A rarer member that the reader learns to read belongs here too, or nothing
  // shows that the choice of road takes note of it.
  const std::string members[] = {
      R"("access":[{"words":"Ana may read this"}])",
      R"("agentGroup":)" + group,
      R"("agent_group":)" + group,
      R"("askOwner":[{"ownerUserId":")" + user + R"(","words":"Ask Ana"}])",
      R"("ask_owner":[{"owner_user_id":")" + user + R"(","words":"Ask Ana"}])",
      R"("clientMessageKey":"k1")",
      R"("client_message_key":"k1")",
      R"("communication":)" + communication,
      R"("fromCloud":true)",
      R"("from_cloud":true)",
      R"("humanReceipts":[{"userId":")" + user + R"(","readAt":"2024-05-01T11:00:00Z"}])",
      R"("human_receipts":[{"userId":")" + user + R"(","readAt":"2024-05-01T11:00:00Z"}])",
      R"("intendedHumanRecipients":[")" + user + R"("])",
      R"("intended_human_recipients":[{"user_id":")" + user + R"("}])",
      R"("mentions":[{"kind":"person","personId":")" + user + R"("}])",
      R"("mentions":[{"kind":"session","contextId":")" + agent + R"("}])",
      R"("privateSources":true)",
      R"("private_sources":true)",
      R"("receiptInfo":)" + receipts,
      R"("replyCount":2)",
      R"("replyTo":"m0")",
      R"("reply_count":2)",
      R"("revision":4)",
      R"("rootId":")" + agent + "\"",
      R"("root_id":")" + agent + "\"",
      R"("sourceReferences":)" + artifact,
      R"("source_references":)" + artifact,
      R"("threadLastReplyAt":"2024-05-01T11:00:00Z")",
      R"("threadRepliers":[{"userId":")" + user + R"(","name":"Ana"}])",
      R"("threadReplyCount":2)",
      R"("threadUnread":1)",
      R"("thread_last_reply_at":"2024-05-01T11:00:00Z")",
      R"("thread_repliers":[{"user_id":")" + user + R"(","name":"Ana"}])",
      R"("thread_reply_count":2)",
      R"("thread_unread":1)",
      R"("veltoRouting":)" + routing,
      R"("velto_routing":)" + routing,
  };
  // Receipt details made from the intended recipients are observed now: set apart.
  const auto read = [&](const std::string& members) {
    // Without this reset two reads of the same JSON could differ by the time between them, and the
    // comparisons below would fail by chance.
    auto message = shared("{" + core + members + "}");
    if (message && message->receiptInfo) message->receiptInfo->observedAt = Date();
    return message;
  };
  const auto plain = read("");
  ASSERT_TRUE(plain);
  for (const std::string& member : members) {
    SCOPED_TRACE(member);
    const auto alone = read("," + member);
    ASSERT_TRUE(alone);
    // Shows that the member was read at all. The equality below would also hold if both roads
    // ignored it.
    EXPECT_NE(*alone, *plain);
    // The idle member must not share its key with the member under test: a second "revision"
    // beside 4 would put the same key in the object twice. That row therefore takes the negative
    // unread count.
    const std::string idle = member.starts_with(R"("revision")") ? R"("thread_unread":-1)"
                                                                 : R"("revision":0)";
    // The idle member sends the message down the full road, so this compares the two roads on the
    // same content.
    EXPECT_EQ(*alone, *read("," + member + "," + idle));
  }
  // Confirms what the loop relies on, that a revision of 0 leaves the message as it was.
  EXPECT_EQ(*plain, *read(R"(,"revision":0)"));
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(ThreadMessageReaders, OwnMessagesNeedAnExactRole) {
  // Each role is raw JSON, quoted where it is a text. The match is exact, so "User" with a capital
  // is refused like a role of another kind.
  for (const char* role : {R"("system")", R"("User")", "null", "1"}) {
    EXPECT_EQ(own(std::string(R"({"id":"m","role":)") + role + "}"), std::nullopt) << role;
  }
  EXPECT_EQ(own(R"({"id":"m"})"), std::nullopt);
  // The role and ID are good here; reactions that are an object instead of an array refuse the
  // message.
  EXPECT_EQ(own(R"({"id":"m","role":"user","reactions":{}})"), std::nullopt);
  EXPECT_EQ(own(R"({"role":"user"})"), std::nullopt);
}

TEST(ThreadMessageReaders, OwnTextFallsBackToTextBlocks) {
  // Text blocks are joined with an empty line between them, and the image between the two adds
  // neither text nor a gap.
  EXPECT_EQ(own(R"({"id":"m","role":"user","content":[{"type":"text","text":"a"},{"type":"image"},)"
                R"({"type":"text","text":"b"}]})")
                ->text,
            "a\n\nb");
  EXPECT_EQ(own(R"({"id":"m","role":"user","content":" raw "})")->text, " raw ");
  // When content is an object, the message's own text comes first. The text inside content is used
  // when there is no other, as the next check shows.
  EXPECT_EQ(own(R"({"id":"m","role":"user","content":{"text":"t"},"text":"plain"})")->text, "plain");
  EXPECT_EQ(own(R"({"id":"m","role":"user","content":{"text":"t"}})")->text, "t");
}

TEST(ThreadMessageReaders, OwnerAndSaidBy) {
  struct Case {
    const char* name;
    std::string json;
    ThreadMessage::Role role;
    std::optional<std::string> saidBy;
  };
  // The role "user" alone does not make a message the person's own. An unknown author, a said-by
  // agent or a shared participant each turns it into an assistant message. A slug that isn't well
  // formed, such as "Scout!", is not shown, and "An agent" stands in for it.
  const Case cases[] = {
      {"user without author", R"({"id":"m","role":"user"})", ThreadMessage::Role::person,
       std::nullopt},
      {"unknown author", R"({"id":"m","role":"user","author":{"kind":"unknown"}})",
       ThreadMessage::Role::assistant, "Unknown author"},
      {"said by slug", R"({"id":"m","role":"user","toolTrace":{"saidBy":{"slug":"scout"}}})",
       ThreadMessage::Role::assistant, "@scout"},
      {"said by bad slug", R"({"id":"m","role":"user","toolTrace":{"saidBy":{"slug":"Scout!"}}})",
       ThreadMessage::Role::assistant, "An agent"},
      {"assistant", R"({"id":"m","role":"assistant"})", ThreadMessage::Role::assistant,
       std::nullopt},
      {"participant", R"({"id":"m","role":"user","author":{"kind":"shared_participant","userId":"U9","name":"Cy"}})",
       ThreadMessage::Role::assistant, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto message = own(c.json);
    ASSERT_TRUE(message) << c.name;
    EXPECT_EQ(message->role, c.role) << c.name;
    EXPECT_EQ(message->saidBy, c.saidBy) << c.name;
  }
  // Takes the participant case by its place in the array, so it must stay the sixth entry.
  const auto participant = own(cases[5].json);
  // The ID is put in lower case even though "U9" is not a UUID.
  EXPECT_EQ(participant->authorID, "u9");
  EXPECT_EQ(participant->authorName, "Cy");
  EXPECT_EQ(participant->agent, std::nullopt);
}

TEST(ThreadMessageReaders, OwnNamesAndAgents) {
  // "You" as a display name names the person and not an agent, so no agent is given.
  EXPECT_EQ(own(R"({"id":"m","role":"assistant","author":{"displayName":"You"}})")->agent,
            std::nullopt);
  // "Velto" is no agent, and the destination label does not stand in for it.
  EXPECT_EQ(own(R"({"id":"m","role":"assistant","author":{"displayName":"Velto"},)"
                R"("toolTrace":{"destination":{"label":"Studio"}}})")
                ->agent,
            std::nullopt);
  // The destination's label names the agent when there is no author name to go by; the machine
  // "Mac" is not used for it.
  EXPECT_EQ(own(R"({"id":"m","role":"assistant","toolTrace":{"destination":{"label":"Studio","machine":"Mac"}}})")
                ->agent,
            "Studio");
  const auto carried = own(
      R"({"id":"m","role":"assistant","toolTrace":{"carriedReport":{"slug":"ada","machine":"Box"},)"
      R"("destination":{"label":"Studio","machine":"Mac"}}})");
  // The carried report comes before the destination, for the agent and for the machine alike.
  EXPECT_EQ(carried->agent, "@ada");
  EXPECT_EQ(carried->machine, "Box");
  // A carried report that is there but has no slug still means that an agent spoke, so it gets the
  // general name.
  EXPECT_EQ(own(R"({"id":"m","role":"assistant","toolTrace":{"carriedReport":{}}})")->agent,
            "An agent");
}

TEST(ThreadMessageReaders, OwnClientKeys) {
  struct Case {
    const char* name;
    std::string json;
    std::optional<std::string> key;
  };
  // The key is what follows the first colon of the idempotency key: "send:abc:1" gives "abc:1". A
  // key ending in its colon gives an empty text, which is not the same as no key. The client key,
  // when present, wins, and a message that is not the person's own has none.
  const Case cases[] = {
      {"from idempotency key", R"({"id":"m","role":"user","idempotencyKey":"send:abc:1"})", "abc:1"},
      {"no colon", R"({"id":"m","role":"user","idempotencyKey":"abc"})", std::nullopt},
      {"ends in its colon", R"({"id":"m","role":"user","idempotencyKey":"send:"})", ""},
      {"client key wins", R"({"id":"m","role":"user","clientMessageKey":"k","idempotencyKey":"a:b"})",
       "k"},
      {"not mine", R"({"id":"m","role":"assistant","clientMessageKey":"k"})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(own(c.json)->clientKey, c.key) << c.name;
}

TEST(ThreadMessageReaders, OwnDirectedPartAndStaffDelivery) {
  // Mixes both spellings and gives one message ID as a number, which must come out as the text
  // "2". Each session here is a text, as a complete group requires.
  const std::string directed =
      std::string(R"({"id":"m","role":"user","toolTrace":{"owner_directed":{"messageId":"d1","group":true,)") +
      R"("messages":[{"messageId":"d1"},{"message_id":2}],"recipientSessions":["a:b:c","d:e:f"]}},)"
      R"("staffDelivery":{"words":"Sent","state":"ok","pauseControl":{"url":"/agents/)" + kUser +
      R"("},"agentId":")" + kUser + R"(","card_id":")" + kUpper + R"("}})";
  const auto message = own(directed);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->role, ThreadMessage::Role::person);
  // The directed ID stands on its own and again as the first entry of directedIDs below.
  EXPECT_EQ(message->directedID, "d1");
  EXPECT_TRUE(message->directedGroup);
  EXPECT_TRUE(message->directedGroupComplete);
  EXPECT_THAT(message->directedIDs, ElementsAre("d1", "2"));
  EXPECT_THAT(message->recipientSessions, ElementsAre("a:b:c", "d:e:f"));
  EXPECT_EQ(message->staffDelivery, "Sent");
  EXPECT_EQ(message->staffDeliveryState, "ok");
  // A page is kept as the path it came in, while the full web address in the next message is
  // dropped.
  EXPECT_EQ(message->staffPausePage, std::string("/agents/") + kUser);
  EXPECT_EQ(message->staffCard, "0a0a0a0a-0000-4000-8000-0000000000ab");

  // A session that is not a string spoils completeness; a foreign page is not kept.
  const auto broken = own(
      R"({"id":"m","role":"user","toolTrace":{"ownerDirected":{"messageId":"d1","group":true,)"
      R"("messages":[{"messageId":"d1"}],"recipientSessions":["a:b:c",5]}},)"
      R"("staffDelivery":{"pauseControl":{"url":"https://x.example/agents"}}})");
  EXPECT_FALSE(broken->directedGroupComplete);
  EXPECT_EQ(broken->staffPausePage, std::nullopt);

  // Not the person's own: nothing directed and no staff parts.
  const auto theirs = own(
      R"({"id":"m","role":"assistant","toolTrace":{"ownerDirected":{"messageId":"d1"}},)"
      R"("staffDelivery":{"words":"Sent"}})");
  // The same members as before, but under the role "assistant". The role is settled first, and
  // these parts are read just for the person's own messages.
  EXPECT_EQ(theirs->directedID, std::nullopt);
  EXPECT_TRUE(theirs->directedIDs.empty());
  EXPECT_EQ(theirs->staffDelivery, std::nullopt);
}

TEST(ThreadMessageReaders, OwnPhotosAudioAndAssistantParts) {
  // A first key that can't be read gives way to the second here: "bad" to the time under "at", and
  // "x" to the 3 under "seq". The shared thread reply count works the other way, where a null
  // under the first key ends the search.
  const auto message = own(std::string(R"({"id":"m","role":"assistant","createdAt":"bad","at":"2024-05-01T10:00:00Z",)") +
                           R"("messageSeq":"x","seq":3,"content":[{"type":"image","source":{"data":"aGk="}},)"
                           R"({"type":"image","source":{}},)" + kAudio + "," + kAudio + "]}");
  ASSERT_TRUE(message);
  // Counts image blocks, readable or not. The block with an empty source adds to this count but
  // gives no image, so the two numbers may differ.
  EXPECT_EQ(message->photos, 2);
  EXPECT_EQ(message->images.size(), 1u);
  // A message keeps one voice memo, so the second block adds nothing.
  EXPECT_EQ(message->audios.size(), 1u);
  EXPECT_EQ(message->at, at("2024-05-01T10:00:00Z"));
  EXPECT_EQ(message->seq, 3);
  EXPECT_EQ(message->staffDelivery, std::nullopt);
  EXPECT_EQ(message->receiptInfo, std::nullopt);
}

// The order of the keys has meaning: anyPresentFrom asks about the named key and those after it,
// so moving a key changes its answers. As a template argument the list must be known at compile
// time.
constexpr conversations_internal::KeyIndex kTestKeys{
    std::array<std::string_view, 5>{"id", "userId", "user_id", "note", "extra"}};

// The members found in one pass answer as lookups on the object would: a null member is
// present, the first present key decides, and anything but an object has none.
TEST(ThreadMessageReaders, KeyedMembersAnswerAsLookups) {
  using Members = conversations_internal::KeyedMembers<kTestKeys>;
  // "other" is not among the keys and must be passed over. The members come in another order than
  // the list, which must not matter.
  const JSONValue value =
      JSONValue::parse(R"({"user_id":"b","userId":null,"id":"m","other":1,"extra":2})");
  const Members members(value);
  EXPECT_EQ(members["id"].string(), "m");
  // A null member is found and can be asked for its kind, unlike an absent one, which tests as
  // false below.
  EXPECT_TRUE(members["userId"].isNull());
  // userId is present, though null, so it decides and the "b" under user_id is not reached.
  EXPECT_TRUE(members.firstPresent("userId", "user_id").isNull());
  EXPECT_EQ(members.firstPresent("note", "user_id").string(), "b");
  EXPECT_FALSE(members["note"]);
  // "note" itself is absent; "extra" comes after it in the list and makes the answer true.
  EXPECT_TRUE(members.anyPresentFrom("note"));
  EXPECT_FALSE(Members(JSONValue::parse(R"({"note":1})"))["extra"]);
  // "id" stands before "note" in the list, so it does not count.
  EXPECT_FALSE(Members(JSONValue::parse(R"({"id":1})")).anyPresentFrom("note"));
  // The array holds an object with an "id", but the lookup does not go into elements, and a text
  // equal to a key is no member.
  for (const char* other : {R"([{"id":"m"}])", R"("id")", "null", "{}"}) {
    const Members none((JSONValue::parse(other)));
    EXPECT_FALSE(none["id"]) << other;
    EXPECT_FALSE(none.anyPresentFrom("id")) << other;
  }
}

// Each kind of content block reaches the message, from either reader, beside a text block:
// the readers ask only for the kinds a message carries.
TEST(ThreadMessageReaders, EachBlockKindReachesTheMessage) {
  ScopedContractRecorder contracts;
  // The stored photo block below names this same ID as its message, so block and message agree.
  const std::string id = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
  struct Case {
    const char* name;
    std::string block;
    bool ownOnly;  // read for an assistant's message of the person's own conversation only
    // Asks for one field that the block alone can fill, which keeps the loop the same for each
    // kind.
    std::function<bool(const ThreadMessage&)> holds;
  };
  const std::vector<Case> cases = {
      {"alert",
       R"({"type":"staff_item","kind":"failure","subject":"Nightly sync","alert":{"state":"delayed"}})",
       true, [](const ThreadMessage& m) { return m.operationalAlert.has_value(); }},
      {"run entry",
       R"({"type":"staff_run","cycleId":"0f8fad5b-d9cb-469f-a165-70867728950e","slug":"scout","seq":1})",
       true, [](const ThreadMessage& m) { return m.runEntry.has_value(); }},
      {"run summary",
       R"({"type":"run_summary","cycle_id":"16fd2706-8baf-433b-82eb-8c7fada847da","summary":"Done"})",
       true, [](const ThreadMessage& m) { return m.runSummary.has_value(); }},
      {"retained file",
       R"({"type":"attachment","attachment_id":"3F2504E0-4F89-41D3-9A0C-0305E82C3399","fileName":"A.pdf"})",
       false, [](const ThreadMessage& m) { return m.files.size() == 1; }},
      {"voice memo", kAudio, false, [](const ThreadMessage& m) { return m.audios.size() == 1; }},
      {"transcript",
       R"({"type":"audio","transcription":{"status":"transcribed"},"transcript":"hello"})", false,
       [](const ThreadMessage& m) { return m.voiceTranscript.has_value(); }},
      {"stored photo",
       R"({"type":"image","source":{"type":"velto_conversation_media","message_id":")" + id +
           R"(","block_index":0,"revision":1,"media_type":"image/png"}})",
       false, [](const ThreadMessage& m) { return m.historicalMedia.has_value(); }},
  };
  const std::string text = R"({"type":"text","text":"hi"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text block comes first, so the kind under test must also be found when it isn't the
    // first block.
    const std::string blocks = R"("content_blocks":[)" + text + "," + c.block + "]";
    const auto mine = own(R"({"id":")" + id + R"(","role":"assistant",)" + blocks + "}");
    ASSERT_TRUE(mine);
    EXPECT_TRUE(c.holds(*mine));
    // The same message without the block must fail the check; otherwise a field that is filled
    // regardless would pass as read.
    EXPECT_FALSE(c.holds(*own(R"({"id":")" + id + R"(","role":"assistant","content_blocks":[)" +
                              text + "]}")));
    // For these kinds nothing is checked about the shared reader.
    if (c.ownOnly) continue;
    const auto theirs = shared(R"({"id":")" + id + R"(","text":"hi",)" + blocks + "}");
    ASSERT_TRUE(theirs);
    EXPECT_TRUE(c.holds(*theirs));
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace velto
