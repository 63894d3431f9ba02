/*
 * Tests two ChatAPI calls against a stub server: suggestedDestination, which asks where a draft
 * belongs, and previewAgents, which asks which agents a message would reach. For each, the tests
 * pin down the request body, the value read from a good answer, and the failure named for an
 * answer that does not fit. Arguments that break a precondition must throw UnexpectedFailure
 * before a request leaves. Answers are put together from raw JSON pieces, so a case can spoil one
 * part and keep the others valid.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_suggested_destination_request.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;
using testing::ChatAPITest;
using Destination = ChatAPI::SuggestedDestination;

constexpr const char* kSuggest = "/agent/api/v1/velto_thread_suggest_destination";
constexpr const char* kRecipients = "/agent/api/v1/velto_message_recipients";
constexpr const char* kDiscussion = "0000000a-0000-4000-8000-00000000000a";
// The same UUID as kDiscussion with its letters in upper case, for checking that discussions are
// compared as UUIDs and not as text.
constexpr const char* kUpperDiscussion = "0000000A-0000-4000-8000-00000000000A";
constexpr const char* kOther = "0000000b-0000-4000-8000-00000000000b";
constexpr const char* kAgentA = "aaaaaaaa-0000-4000-8000-00000000000a";
constexpr const char* kAgentB = "bbbbbbbb-0000-4000-8000-00000000000b";

// The answer echoing space "S1", `discussion` (JSON) and revision "r2", with `suggestion`.
std::string suggestion(const std::string& discussion, const std::string& suggestion,
                       const std::string& space = "S1") {
  return R"({"spaceId":")" + space + R"(","discussionId":)" + discussion +
         R"(,"revision":"r2","suggestion":)" + suggestion + "}";
}

// The arguments are spliced in as raw JSON, so callers bring their own quotes. That is what lets a
// case pass null or 7 as the id, or 1 where a boolean belongs.
std::string moveTo(const std::string& id, const std::string& title = R"("Launch")",
                   const std::string& clear = "false") {
  return R"({"discussionId":)" + id + R"(,"title":)" + title + R"(,"clearReplyRequired":)" + clear + "}";
}

TEST_F(ChatAPITest, SuggestedDestinations) {
  const std::string quoted = std::string("\"") + kOther + "\"";
  // The draft is in main, given as a null discussion, and the suggestion moves it to another
  // discussion. The title's outer spaces must come through untouched.
  server.on("POST", kSuggest, Reply::json(suggestion("null", moveTo(quoted, R"(" Launch ")", "true"))));
  EXPECT_EQ(api.suggestedDestination(
                {.space = "S1", .revision = "r2", .text = std::string(2000, 't'), .parent = "p1"}),
            (Destination{kOther, " Launch ", true}));
  // The parent travels as replyTo, and the discussion that was not given is left out rather than
  // sent as null. The 2000 characters are the longest text accepted; 2001 is refused in a later
  // test.
  EXPECT_EQ(server.lastRequest().body, R"({"replyTo":"p1","revision":"r2","spaceId":"S1","text":")" +
                                           std::string(2000, 't') + "\"}");

  const std::string inDiscussion = std::string("\"") + kDiscussion + "\"";
  // A null destination means main. It is a real move here because the draft sits in a discussion,
  // so the result is a Destination without an id, not an empty answer.
  server.on("POST", kSuggest, Reply::json(suggestion(inDiscussion, moveTo("null"))));
  EXPECT_EQ(api.suggestedDestination(
                {.space = "S1", .discussion = kDiscussion, .revision = "r2", .text = "t"}),
            (Destination{std::nullopt, "Launch", false}));
  EXPECT_EQ(server.lastRequest().body,
            std::string(R"({"discussionId":")") + kDiscussion + R"(","revision":"r2","spaceId":"S1","text":"t"})");

  // No suggestion is an ordinary outcome, whether the field is null or absent. The echoed
  // discussionId has no such freedom: leaving it out is refused in the next test.
  server.on("POST", kSuggest, Reply::json(suggestion("null", "null")));
  EXPECT_EQ(api.suggestedDestination({.space = "S1", .revision = "r2", .text = "t"}), std::nullopt);
  server.on("POST", kSuggest, Reply::json(R"({"spaceId":"S1","discussionId":null,"revision":"r2"})"));
  EXPECT_EQ(api.suggestedDestination({.space = "S1", .revision = "r2", .text = "t"}), std::nullopt);
}

TEST_F(ChatAPITest, SuggestionsThatDoNotFitAreRefused) {
  const std::string here = std::string("\"") + kDiscussion + "\"";
  const std::string other = std::string("\"") + kOther + "\"";
  // The failures fall in two groups. "Scope" means the answer does not echo the space, discussion
  // and revision that were asked about, with the space compared exactly, so "s1" is not "S1".
  // "Destination" means the echo fits but the suggestion is malformed or leads nowhere new: null
  // for a draft already in main, or the draft's own discussion.
  const struct {
    const char* name;
    std::string answer;
    std::optional<std::string> discussion;
    std::string failure;
  } cases[] = {
      {"the space in another case", suggestion("null", "null", "s1"), std::nullopt,
       "draft suggestion scope"},
      {"no discussion echoed", R"({"spaceId":"S1","revision":"r2"})", std::nullopt,
       "draft suggestion scope"},
      {"null while a discussion was given", suggestion("null", "null"), kDiscussion,
       "draft suggestion scope"},
      {"a discussion while none was given", suggestion(here, "null"), std::nullopt,
       "draft suggestion scope"},
      {"another revision", R"({"spaceId":"S1","discussionId":null,"revision":"r3"})", std::nullopt,
       "draft suggestion scope"},
      {"not an object", "[]", std::nullopt, "draft suggestion scope"},
      {"main suggested for a draft in main", suggestion("null", moveTo("null")), std::nullopt,
       "draft suggestion destination"},
      {"the discussion the draft is in", suggestion(here, moveTo(here)), kDiscussion,
       "draft suggestion destination"},
      // Ids are UUIDs: the same discussion in upper case is still where the draft is.
      {"the same discussion in another letter case",
       suggestion(here, moveTo(std::string("\"") + kUpperDiscussion + "\"")), kDiscussion,
       "draft suggestion destination"},
      {"a number", suggestion("null", moveTo("7")), std::nullopt, "draft suggestion destination"},
      {"not a UUID", suggestion("null", moveTo(R"("launch")")), std::nullopt,
       "draft suggestion destination"},
      {"no destination", suggestion("null", R"({"title":"T","clearReplyRequired":false})"),
       std::nullopt, "draft suggestion destination"},
      {"an empty title", suggestion("null", moveTo(other, R"("")")), std::nullopt,
       "draft suggestion destination"},
      {"clear reply as 1", suggestion("null", moveTo(other, R"("T")", "1")), std::nullopt,
       "draft suggestion destination"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Setting the route again on each pass is what gives every case its own answer.
    server.on("POST", kSuggest, Reply::json(c.answer));
    EXPECT_THAT(
        [&] {
          (void)api.suggestedDestination(
              {.space = "S1", .discussion = c.discussion, .revision = "r2", .text = "t"});
        },
        Throws<VeltoError>(IsUnreadableAnswerTo(c.failure)));
  }
}

TEST_F(ChatAPITest, SuggestionNeedsABoundedRevision) {
  // Three ways to miss the precondition: a text one character over 2000, an empty text, and an
  // empty revision.
  EXPECT_THROW((void)api.suggestedDestination(
                   {.space = "S1", .revision = "r2", .text = std::string(2001, 't')}),
               UnexpectedFailure);
  EXPECT_THROW((void)api.suggestedDestination({.space = "S1", .revision = "r2", .text = ""}),
               UnexpectedFailure);
  EXPECT_THROW((void)api.suggestedDestination({.space = "S1", .revision = "", .text = "t"}),
               UnexpectedFailure);
  // Nothing was sent, so the arguments are checked ahead of the request.
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_THAT(violationMessages(), ElementsAre("a bounded revision of this draft",
                                               "a bounded revision of this draft",
                                               "a bounded revision of this draft"));
}

TEST_F(ChatAPITest, PreviewAgentsOfAMessage) {
  // The first id arrives in upper case and is expected back in lower case, while the order of the
  // list is kept.
  server.on("POST", kRecipients,
            Reply::json(R"({"agentIds":["AAAAAAAA-0000-4000-8000-00000000000A",")" +
                        std::string(kAgentB) + R"("],"leadAgentId":")" + kAgentB + "\"}"));
  const ChatAgentGroup group =
      api.previewAgents("c1", "S1", kDiscussion, {ChatMention::person("u1")});
  EXPECT_EQ(group, (ChatAgentGroup{{kAgentA, kAgentB}, kAgentB}));
  // Person mentions go out with their kind and user id, and the group is always "agents" in these
  // requests.
  EXPECT_EQ(server.lastRequest().body,
            std::string(R"({"conversationId":"c1","discussionId":")") + kDiscussion +
                R"(","group":"agents","mentions":[{"kind":"person","userId":"u1"}],"spaceId":"S1"})");

  (void)api.previewAgents("c1", std::nullopt, std::nullopt, {});
  // Without a space or discussion those keys disappear, but an empty mentions list is still sent.
  EXPECT_EQ(server.lastRequest().body, R"({"conversationId":"c1","group":"agents","mentions":[]})");
}

TEST_F(ChatAPITest, PreviewAgentsRefusesAnswersThatNameNoGroup) {
  // An empty list, a missing list and an answer that is no object are told to the user as no
  // agents available, not as an unreadable answer. A lead given alongside an empty list does not
  // change that.
  for (const char* answer : {R"({"agentIds":[],"leadAgentId":"x"})", R"({"leadAgentId":"x"})", "[]"}) {
    SCOPED_TRACE(answer);
    server.on("POST", kRecipients, Reply::json(answer));
    EXPECT_THAT([&] { (void)api.previewAgents("c1", {}, {}, {}); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::notFound,
                                                "No agents are available in this Space.")));
  }
  std::string many;
  // Puts a comma before each id but the first. The ids are all the same, so this answer breaks the
  // rule against duplicates too; expecting "Space group preview" shows that the count is judged
  // before the identities.
  for (int i = 0; i < 1001; ++i) many += std::string(i ? "," : "") + "\"" + kAgentA + "\"";
  const struct {
    const char* name;
    std::string answer;
    std::string failure;
  } cases[] = {
      {"no lead", std::string(R"({"agentIds":[")") + kAgentA + R"("]})", "Space group preview"},
      {"1001 ids", R"({"agentIds":[)" + many + R"(],"leadAgentId":")" + kAgentA + "\"}",
       "Space group preview"},
      {"a number among the ids",
       std::string(R"({"agentIds":[")") + kAgentA + R"(",7],"leadAgentId":")" + kAgentA + "\"}",
       "Space group identities"},
      {"two ids equal once lower-cased",
       std::string(R"({"agentIds":[")") + kAgentA + R"(","AAAAAAAA-0000-4000-8000-00000000000A"],)" +
           R"("leadAgentId":")" + kAgentA + "\"}",
       "Space group identities"},
      {"a lead not among the ids",
       std::string(R"({"agentIds":[")") + kAgentA + R"("],"leadAgentId":")" + kAgentB + "\"}",
       "Space group identities"},
  };
  // "Preview" failures concern the shape of the answer, such as a missing lead or too many ids.
  // "Identities" failures concern the ids themselves: one is not text, two match once lower-cased,
  // or the lead is not in the list.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("POST", kRecipients, Reply::json(c.answer));
    EXPECT_THAT([&] { (void)api.previewAgents("c1", {}, {}, {}); },
                Throws<VeltoError>(IsUnreadableAnswerTo(c.failure)));
  }
}

TEST_F(ChatAPITest, PreviewAgentsHoldsAtMost20ValidMentions) {
  server.on("POST", kRecipients,
            Reply::json(std::string(R"({"agentIds":[")") + kAgentA + R"("],"leadAgentId":")" + kAgentA + "\"}"));
  (void)api.previewAgents("c1", {}, {}, std::vector<ChatMention>(20, ChatMention::person("u1")));
  // Forgets the accepted call with 20 mentions, so that the count of zero below speaks only for
  // the refused ones.
  server.clearRequests();
  // One mention over the limit. Repeating the same person is not what fails, since 20 copies went
  // through above.
  EXPECT_THROW((void)api.previewAgents("c1", {}, {}, std::vector<ChatMention>(21, ChatMention::person("u1"))),
               UnexpectedFailure);
  // A conversation id with a space in it is refused too.
  EXPECT_THROW((void)api.previewAgents("c 1", {}, {}, {}), UnexpectedFailure);
  // A single mention is well under the limit, so it is the mention itself that is refused here.
  EXPECT_THROW((void)api.previewAgents("c1", {}, {}, {ChatMention::agent("a1", std::nullopt)}),
               UnexpectedFailure);
  EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
