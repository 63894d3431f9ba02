/*
 * Pins down the rules a thread message follows when it is built, edited, stored and derived from
 * message blocks. Most tests start from basic, change a few parts and pass them to
 * ThreadMessage::make, which reports broken preconditions yet still returns a message, and which
 * also normalises ids, recipients and receipts. Decoding the stored form is a different route: it
 * keeps values as written and throws on bad input. The last tests cover the static readers that
 * take loosely shaped JSON and skip entries they cannot use.
 */
#include "client/conversations/thread_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::at;

// The file name expected inside a reported violation. It is compared as text, so it has to match
// what the contract check records, not the include path above.
constexpr const char* kFile = "VeltoClient/thread_message.cpp";
constexpr const char* kUser = "0a0a0a0a-0000-4000-8000-000000000001";
constexpr const char* kAgent = "0b0b0b0b-0000-4000-8000-000000000002";

// The smallest parts that break no rule. The tests for broken rules depend on this, since any
// violation from here would show up beside the one they expect.
ThreadMessage::Parts basic() {
  ThreadMessage::Parts parts;
  parts.id = "m1";
  parts.role = ThreadMessage::Role::shared;
  return parts;
}

// Three arbitrary bytes are enough for an audio attachment in these tests; what varies between
// callers is the duration.
ChatAttachment memo(std::optional<std::int64_t> duration) {
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  return ChatAttachment::make("audio/mp4", bytes, duration);
}

// Keeps the violations in the order they were reported, which the ElementsAre checks below rely
// on.
std::vector<std::string> phrases(const ScopedContractRecorder& contracts) {
  std::vector<std::string> out;
  for (const auto& violation : contracts.violations()) out.push_back(violation.message());
  return out;
}

TEST(ThreadMessage, MakeReportsEachBrokenRuleAndStillBuilds) {
  struct Case {
    const char* phrase;
    // A plain function pointer works because the lambdas in the table capture nothing.
    void (*breakIt)(ThreadMessage::Parts&);
    const char* alsoBroken = nullptr;  // a rule the same change breaks as well
  };
  // A photo count of -1 breaks two rules, since zero images is already more than -1. The two
  // reactions differ in emoji but share one user, so the actor is what must be unique. The voice
  // memo rule appears twice because it covers both the number of attachments and their type: a
  // single PNG breaks it as well.
  const Case cases[] = {
      {"a message has an id", [](ThreadMessage::Parts& p) { p.id.clear(); }},
      {"a count of photos", [](ThreadMessage::Parts& p) { p.photos = -1; },
       "no more photos shown than it carries"},
      {"no more photos shown than it carries",
       [](ThreadMessage::Parts& p) {
         p.photos = 1;
         p.images = {ThreadImage::make("image/png", "a"), ThreadImage::make("image/png", "b")};
       }},
      {"a known revision is positive", [](ThreadMessage::Parts& p) { p.revision = 0; }},
      {"bounded unique exact reaction actors",
       [](ThreadMessage::Parts& p) {
         p.reactions = {{"👍", kUser, std::nullopt, std::nullopt, std::nullopt},
                        {"🎉", kUser, std::nullopt, std::nullopt, std::nullopt}};
       }},
      {"known reaction sequence is nonnegative",
       [](ThreadMessage::Parts& p) { p.reactionCursor = -1; }},
      {"bounded file manifests",
       [](ThreadMessage::Parts& p) { p.files = std::vector<JSONValue>(6, JSONValue("f")); }},
      {"at most one voice memo",
       [](ThreadMessage::Parts& p) { p.audios = {memo(1000), memo(2000)}; }},
      {"at most one voice memo", [](ThreadMessage::Parts& p) {
         const std::vector<std::uint8_t> png{0x89, 'P', 'N', 'G'};
         p.audios = {ChatAttachment::make("image/png", png, std::nullopt)};
       }},
  };
  for (const auto& c : cases) {
    // A fresh recorder for each case keeps violations from an earlier case out of this one's list.
    ScopedContractRecorder contracts;
    auto parts = basic();
    c.breakIt(parts);
    // Copied before the move, because parts must not be relied on afterwards. In the first case
    // this is the empty id, which shows that make reports it but does not replace it.
    const auto expectedID = parts.id;
    const auto message = ThreadMessage::make(std::move(parts));
    EXPECT_EQ(message.id, expectedID);
    if (c.alsoBroken) {
      // The order matters here: the negative count is reported before the comparison with the
      // images.
      EXPECT_THAT(phrases(contracts), ElementsAre(c.phrase, c.alsoBroken));
    } else {
      EXPECT_THAT(phrases(contracts), ElementsAre(c.phrase)) << c.phrase;
    }
    for (const auto& violation : contracts.violations()) {
      EXPECT_EQ(violation.kind(), ContractKind::precondition);
      EXPECT_EQ(violation.file(), kFile);
    }
  }
}

TEST(ThreadMessage, MakeAcceptsTheEdgesOfItsRules) {
  ScopedContractRecorder contracts;
  auto parts = basic();
  // Carrying three photos while showing one is fine; the rule only forbids showing more than are
  // carried.
  parts.photos = 3;
  parts.images = {ThreadImage::make("image/png", "a")};
  parts.reactionCursor = 0;
  parts.audios = {memo(1000)};
  // Five files pass, while six are reported in the test above.
  parts.files = std::vector<JSONValue>(5, JSONValue("f"));
  // One person's own reaction and their agent's are different actors.
  parts.reactions = {{"👍", kUser, std::nullopt, std::nullopt, std::nullopt},
                     {"👍", kUser, kAgent, std::nullopt, std::nullopt}};
  (void)ThreadMessage::make(std::move(parts));
  auto many = basic();
  // The padded counter gives each reaction its own user, so uniqueness holds and only the bound on
  // the number of reactions can fail.
  for (int i = 0; i < 1001; ++i) {
    char user[40];
    std::snprintf(user, sizeof user, "0a0a0a0a-0000-4000-8000-%012d", i);
    many.reactions.push_back({"👍", user, std::nullopt, std::nullopt, std::nullopt});
  }
  // Checked before the second make, so the violation expected below can come only from the
  // oversized list.
  EXPECT_THAT(phrases(contracts), IsEmpty());
  (void)ThreadMessage::make(std::move(many));
  EXPECT_THAT(phrases(contracts), ElementsAre("bounded unique exact reaction actors"));
}

TEST(ThreadMessage, MakeNormalisesAuthorRecipientsAndReceipts) {
  auto parts = basic();
  parts.authorID = "ABC-Def";
  // Lowercasing gives b, a, a; removing the repeat and sorting leaves a, b.
  parts.intendedHumanRecipients = std::vector<std::string>{"b", "A", "a"};
  // Two receipts for the same person, each holding a different one of the two times. They merge
  // into a single receipt with both times and a lowercase id.
  parts.humanReceipts = std::vector<ThreadHumanReceipt>{
      {"U1", at("2024-05-01T10:00:00Z"), std::nullopt},
      {"U1", std::nullopt, at("2024-05-01T11:00:00Z")}};
  const auto message = ThreadMessage::make(std::move(parts));
  EXPECT_EQ(message.authorID, "abc-def");
  EXPECT_EQ(message.intendedHumanRecipients, (std::vector<std::string>{"a", "b"}));
  ASSERT_TRUE(message.humanReceipts);
  EXPECT_THAT(*message.humanReceipts,
              ElementsAre(ThreadHumanReceipt{"u1", at("2024-05-01T10:00:00Z"),
                                             at("2024-05-01T11:00:00Z")}));
  // Lists that were not given stay absent instead of turning into empty ones, so unknown and empty
  // remain distinct.
  EXPECT_EQ(ThreadMessage::make(basic()).humanReceipts, std::nullopt);
  EXPECT_EQ(ThreadMessage::make(basic()).intendedHumanRecipients, std::nullopt);
}

TEST(ThreadMessage, GroupDirectionIsCompleteOnlyWhenSound) {
  struct Case {
    const char* name;
    bool group;
    std::vector<std::string> sessions;
    std::vector<std::string> ids;
    bool complete;
  };
  // Sessions and ids here are distinct and equal in number, so that the case built from them can
  // be refused only for having twenty-one sessions.
  std::vector<std::string> many(21), manyIDs(21);
  for (int i = 0; i < 21; ++i) {
    many[i] = "agent:s" + std::to_string(i) + ":main";
    manyIDs[i] = "m" + std::to_string(i);
  }
  // A sound session has at least three pieces between colons, none of them empty, and is not a
  // handle starting with @. So a:b:c:d passes, while a:b: fails on its empty third piece. Sessions
  // and ids must also pair up one to one without repeats. The last case shows that being a group
  // is not part of this check.
  const Case cases[] = {
      {"sound group", true, {"agent:scout:main", "agent:ada:main"}, {"m1", "m2"}, true},
      {"four pieces count as three", true, {"a:b:c:d"}, {"m1"}, true},
      {"repeated session", true, {"agent:scout:main", "agent:scout:main"}, {"m1", "m2"}, false},
      {"handle session", true, {"@scout:x:y"}, {"m1"}, false},
      {"two pieces", true, {"agent:scout"}, {"m1"}, false},
      {"trailing colon", true, {"a:b:"}, {"m1"}, false},
      {"twenty-one sessions", true, many, manyIDs, false},
      {"counts differ", true, {"a:b:c", "d:e:f"}, {"m1"}, false},
      {"repeated id", true, {"a:b:c", "d:e:f"}, {"m1", "m1"}, false},
      {"empty id", true, {"a:b:c"}, {""}, false},
      {"no sessions", true, {}, {}, false},
      {"not a group but sound", false, {"a:b:c"}, {"m1"}, true},
  };
  for (const auto& c : cases) {
    auto parts = basic();
    parts.directedGroup = c.group;
    // The caller claims completeness in each case, and make withdraws the claim when the lists are
    // not sound.
    parts.directedGroupComplete = true;
    parts.recipientSessions = c.sessions;
    parts.directedIDs = c.ids;
    EXPECT_EQ(ThreadMessage::make(std::move(parts)).directedGroupComplete, c.complete) << c.name;
  }
  // The lists are sound but the claim was not made, and the result stays false: make can take
  // completeness away but does not grant it.
  auto refused = basic();
  refused.recipientSessions = {"a:b:c"};
  refused.directedIDs = {"m1"};
  EXPECT_FALSE(ThreadMessage::make(std::move(refused)).directedGroupComplete);
}

TEST(ThreadMessage, DirectedIDsDependOnTheGroup) {
  // For a group, the list itself counts: the empty id and the repeated m1 are dropped, and the
  // order of the rest is kept.
  auto group = basic();
  group.directedGroup = true;
  group.directedIDs = {"m1", "", "m1", "m2"};
  EXPECT_THAT(ThreadMessage::make(std::move(group)).directedIDs, ElementsAre("m1", "m2"));
  // Outside a group the single directedID decides. It replaces whatever the list held, and without
  // it the list ends up empty.
  auto single = basic();
  single.directedID = "m9";
  single.directedIDs = {"m1", "m2"};
  EXPECT_THAT(ThreadMessage::make(std::move(single)).directedIDs, ElementsAre("m9"));
  auto none = basic();
  none.directedIDs = {"m1"};
  EXPECT_THAT(ThreadMessage::make(std::move(none)).directedIDs, IsEmpty());
}

TEST(ThreadMessage, ListViewsHoldNoneForEmptyLists) {
  // The getters return an empty list when the field is absent, and setting an empty list clears
  // the field. That leaves one way to represent nothing, so an empty list is not stored.
  auto message = ThreadMessage::make(basic());
  EXPECT_THAT(message.access(), IsEmpty());
  message.setAccess({ThreadAccess::make("waiting", "Asked Ann", std::nullopt, std::nullopt)});
  EXPECT_EQ(message.accessLines->size(), 1u);
  message.setAccess({});
  EXPECT_EQ(message.accessLines, std::nullopt);
  // This is a copy, so changing it has no effect on the message until it is passed back to the
  // setter.
  auto ids = message.personMentions();
  ids.push_back(kUser);
  message.setPersonMentions(ids);
  EXPECT_THAT(message.personMentions(), ElementsAre(kUser));
  ids.clear();
  message.setPersonMentions(ids);
  EXPECT_EQ(message.personMentionIDs, std::nullopt);
  message.setSessionMentions({});
  message.setAskOwner({});
  EXPECT_EQ(message.sessionMentionIDs, std::nullopt);
  EXPECT_EQ(message.askOwnerOffers, std::nullopt);
}

// A message with every one of its fields set.
ThreadMessage everyField() {
  // Fields that belong to the parts go through make, so their values must already satisfy its
  // rules. The rest are set on the finished message below. A new stored field needs a value here,
  // or the round trip will not exercise it.
  auto parts = basic();
  parts.role = ThreadMessage::Role::person;
  parts.text = "Hello";
  parts.at = at("2024-05-01T10:20:30.123Z");
  parts.seq = 42;
  parts.authorID = kUser;
  parts.authorName = "Ann";
  parts.agent = "@scout";
  parts.machine = "Studio";
  parts.replyTo = "m0";
  // Must be at least the number of images set further down, which is one.
  parts.photos = 2;
  parts.clientKey = "k1";
  parts.directedID = "d1";
  parts.directedGroup = true;
  // Stays true only because the two ids and the two sessions below pair up.
  parts.directedGroupComplete = true;
  parts.directedIDs = {"d1", "d2"};
  parts.recipientSessions = {"agent:a:main", "agent:b:main"};
  parts.receiptInfo = ThreadMessageReceiptInfo{at("2024-05-01T10:00:00Z"),
                                               at("2024-05-01T10:00:00Z"),
                                               {{kUser, "Ann", {"Delivered"}}},
                                               "note"};
  // Read from JSON, not built directly, so a text the reader refuses would leave the field empty.
  // The round trip test asserts that both this and veltoRouting are present for that reason.
  parts.communication = ThreadCommunication::read(JSONValue::parse(
      std::string(R"({"schema":"velto-communication/v1","audience":"conversation",)"
                  R"("replyTarget":{"kind":"session","label":"L","ownerId":")") +
      kUser + "\"}}"));
  parts.veltoRouting = ThreadVeltoRouting::read(JSONValue::parse(
      R"({"schema":"velto-contextual-routing/v1","revision":3,"state":"queued",)"
      R"("recipients":[],"can_correct":true})"));
  parts.evidence.workspace = "repo";
  parts.evidence.agentSlug = "scout";
  parts.images = {ThreadImage::make("image/png", "aGk=")};
  parts.intendedHumanRecipients = std::vector<std::string>{kUser};
  parts.revision = 3;
  parts.humanReceipts =
      std::vector<ThreadHumanReceipt>{{kUser, at("2024-05-01T10:00:00Z"), std::nullopt}};
  parts.audios = {memo(1500)};
  parts.files = {JSONValue::parse(R"({"type":"attachment","attachment_id":"x"})")};
  parts.authorGuest = true;
  parts.reactions = {{"👍", kUser, kAgent, "Ann", "Scout"}};
  parts.reactionCursor = 9;
  auto message = ThreadMessage::make(std::move(parts));
  // From here on fields are assigned after make, so its checks and normalising do not touch them.
  message.operationalAlert = ThreadOperationalAlert{"Mail", "needs_you", at("2024-05-01T09:00:00Z"),
                                                    "Sign in again"};
  message.runEntry = ThreadRunEntry{"c1", "scout", 4, "Studio"};
  message.runSummary = ThreadRunSummary{kUser, kAgent, "Did it", {"card-1"}, 2};
  message.saidBy = "@scout";
  message.staffDelivery = "Sent to Scout";
  message.staffDeliveryState = "delivered";
  message.staffDeliveryDisposition = "accepted";
  message.staffDeliveryHandling = "queued";
  message.staffCard = kAgent;
  message.staffPausePage = "/agents";
  message.setAccess({ThreadAccess::make("waiting", "Asked Ann", "Ann was told",
                                        at("2024-05-01T09:30:00Z"))});
  message.setAskOwner({ThreadAskOwner::make(kUser, "Ann", "Ask Ann")});
  message.setSessionMentions({kAgent});
  message.setPersonMentions({kUser});
  message.agentID = kAgent;
  message.replyPreview = ThreadReplyPreview::shown("Ann", "earlier");
  message.threadRootID = kUser;
  message.groupStatus = ChatGroupStatus{kAgent, 1, "complete", "m1", {{kAgent, "Scout", "selected", "ok"}}};
  message.threadReplyCount = 3;
  message.threadUnread = 1;
  message.threadLastReplyAt = at("2024-05-02T00:00:00Z");
  message.threadRepliers = std::vector<ThreadReplier>{{kUser, "Ann", kAgent, "Scout"}};
  message.historicalMedia = std::vector<ConversationMedia>{{kUser, 0, 1, "image/png", std::nullopt}};
  message.voiceTranscript = ThreadVoiceTranscript::words("hi there");
  return message;
}

TEST(ThreadMessage, StoredFormRoundTripsEveryField) {
  const auto message = everyField();
  ASSERT_TRUE(message.communication);
  ASSERT_TRUE(message.veltoRouting);
  testing::expectRoundTrip(message);
  const JSONValue stored = JSONValue::parse(StoredForm::encodeJSON(message));
  // Thirty fields come from the parts, counting evidence once, and twenty-four are set afterwards.
  // The number has to change together with everyField when a stored field is added or removed.
  EXPECT_EQ(stored.object()->size(), 54u);
  EXPECT_EQ(stored["role"].string(), "person");
  EXPECT_EQ(stored["veltoRouting"]["state"].string(), "queued");
}

TEST(ThreadMessage, StoredFormLeavesOutNoneAndKeepsValuesAsStored) {
  const auto message = ThreadMessage::make(basic());
  const JSONValue stored = JSONValue::parse(StoredForm::encodeJSON(message));
  EXPECT_FALSE(stored["threadUnread"]);
  // These are the fields written even for the barest message; absent optionals add no key.
  EXPECT_EQ(stored.object()->size(), 14u);

  std::string json = StoredForm::encodeJSON(message);
  // Inserts just before the closing brace. Neither key was written for this message, so no
  // duplicate arises. The decoded author id stays ABC, where make would have lowercased it, and an
  // explicit null reads the same as a missing key.
  json.insert(json.size() - 1, R"(,"authorID":"ABC","threadUnread":null)");
  const auto decoded = StoredForm::decodeJSON<ThreadMessage>(json);
  EXPECT_EQ(decoded.authorID, "ABC");
  EXPECT_EQ(decoded.threadUnread, std::nullopt);

  JSONValue::Object object = *stored.object();
  // A role that is not known must fail to decode and must not fall back to some default.
  object.insertOrAssign("role", JSONValue("system"));
  EXPECT_THROW((void)StoredForm::decodeJSON<ThreadMessage>(StoredForm::encodeJSON(JSONValue(object))),
               DecodingError);
  JSONValue::Object noPhotos;
  // Copies all entries but one, leaving photos as the only possible cause of the error.
  for (const auto& [key, value] : *stored.object()) {
    if (key != "photos") noPhotos.insertOrAssign(key, value);
  }
  // Caught by hand because the kind of error matters, not just that something was thrown.
  try {
    (void)StoredForm::decodeJSON<ThreadMessage>(StoredForm::encodeJSON(JSONValue(noPhotos)));
    ADD_FAILURE() << "decoded without photos";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
  }
}

TEST(ThreadMessageReceiptInfo, FromIntendedRecipientsReadsObjectsOnly) {
  const Date now = at("2024-05-01T12:00:00Z");
  // Passes a fixed time, which the result must report as its observedAt.
  const auto read = [&](const std::string& json) {
    return ThreadMessageReceiptInfo::fromIntendedRecipients(JSONValue::parse(json), now);
  };
  // The first key holds a string, not a list, so the second key is used. Of its six entries, 7,
  // the empty object and the numeric id are skipped. Ids are lowercased, a missing name falls back
  // to the id as originally written, and a given name keeps its spaces. The repeated U2 is kept,
  // so this reader does not remove duplicates.
  const auto info = read(
      R"({"intendedHumanRecipients":"x","intended_human_recipients":[{"user_id":"U1"},)"
      R"({"userId":"U2","name":"  Bo "},7,{},{"userId":3},{"userId":"U2"}]})");
  ASSERT_TRUE(info);
  EXPECT_EQ(info->observedAt, now);
  // Left empty here, while details read from a receipt document set it to the same time as
  // observedAt.
  EXPECT_EQ(info->veltoDiagnosticsObservedAt, std::nullopt);
  EXPECT_EQ(info->coverageNote, std::string(ThreadMessageReceiptInfo::humanCoverageNote));
  using Recipient = ThreadMessageReceiptInfo::Recipient;
  EXPECT_THAT(info->recipients,
              ElementsAre(Recipient{"u1", "U1", {"Human client delivery unconfirmed"}},
                          Recipient{"u2", "  Bo ", {"Human client delivery unconfirmed"}},
                          Recipient{"u2", "U2", {"Human client delivery unconfirmed"}}));
  // A list of plain strings has no usable objects, so the result is absent, not a value without
  // recipients.
  EXPECT_EQ(read(R"({"intendedHumanRecipients":["u1","u2"]})"), std::nullopt);
  EXPECT_EQ(read(R"({})"), std::nullopt);
  EXPECT_EQ(read(R"([])"), std::nullopt);
  EXPECT_EQ(read(R"({"intendedHumanRecipients":[]})"), std::nullopt);
}

TEST(ThreadMessage, BlockTextsSkipOnlyBlocksOfAnotherNamedType) {
  // A missing type, or one that is not a string such as 7, does not exclude a block; only a
  // different type name does. The text itself must be a string, and it is kept untrimmed even when
  // empty.
  const auto texts = ThreadMessage::blockTexts(testing::blocks(
      R"([{"type":"text","text":" a "},{"type":"image","text":"b"},{"text":"c"},)"
      R"({"type":7,"text":"d"},"e",{"type":"text","text":1},{},{"type":"text","text":""}])"));
  EXPECT_THAT(texts, ElementsAre(" a ", "c", "d", ""));
}

TEST(ThreadMessage, DirectedMessageIDsFallBackWhenTheFirstKeyGivesNothing) {
  // Whole numbers become text, so 12 and -4 are accepted while 3.5 is not. Strings are trimmed,
  // and a blank messageId lets message_id supply b. The second a stays in the result; repeats are
  // removed only later, when make builds a group message.
  const auto ids = ThreadMessage::directedMessageIDs(testing::blocks(
      R"([{"messageId":12},{"messageId":" a "},{"messageId":"  ","message_id":"b"},)"
      R"({"message_id":3.5},{},"c",{"messageId":-4},{"messageId":"a"}])"));
  EXPECT_THAT(ids, ElementsAre("12", "a", "b", "-4", "a"));
}

}  // namespace
}  // namespace velto
