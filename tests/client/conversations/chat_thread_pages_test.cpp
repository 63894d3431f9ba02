/*
 * Drives ChatAPI::thread and ChatAPI::threadFacts against the fake Core server, checking both the
 * JSON that goes out and the page that comes back. A call without a `before` cursor combines a
 * show answer with a sync answer, while an older page and the facts rest on the show answer alone.
 * Each test registers its answers before calling, because the call blocks until they arrive, and
 * then inspects the requests the server recorded. The failure tests pin which of the two requests
 * decides the error, and which arguments are refused before sending.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;

constexpr const char* kShow = "velto_conversation_show";
constexpr const char* kSync = "velto_conversation_sync";
// Carries m1, which the snapshots below leave out, and the cursor b1, so a result shows whether it
// was taken from this page or from a snapshot.
constexpr const char* kShowAnswer = R"({"messages":[
    {"id":"m1","role":"user","text":"one","seq":1},
    {"id":"m2","role":"assistant","text":"two","seq":2}],"before":"b1"})";

// Keeps the page's order, so ElementsAre checks the sequence of messages as well as which ones are
// there.
std::vector<std::string> idsOf(const ThreadPage& page) {
  std::vector<std::string> ids;
  for (const ThreadMessage& message : page.messages) ids.push_back(message.id);
  return ids;
}

class ChatThreadPagesTest : public testing::ToolClientTest {
 protected:
  // The body of the one request that went to `tool`.
  [[nodiscard]] JSONValue bodyTo(std::string_view tool) const {
    // The newest page sends show and sync together, so their arrival order is not fixed: the body
    // is found by path, not by position.
    std::vector<JSONValue> bodies;
    for (const RecordedRequest& request : core.requests()) {
      if (request.path == testing::toolPath(tool)) bodies.push_back(JSONValue::parse(request.body));
    }
    // EXPECT_EQ lets the function go on, so with no matching request it must return a default
    // JSONValue instead of indexing an empty vector.
    EXPECT_EQ(bodies.size(), 1U) << tool;
    return bodies.empty() ? JSONValue() : bodies[0];
  }

  // Declared before both ChatAPI members, whose initializers use it. The two clients differ only
  // in the account, which the sync needs.
  CoreClient coreClient{VeltoServer::fromOrigin(core.origin()), tokens, http};
  ChatAPI api{tools, coreClient, std::string("acct-1")};
  ChatAPI withoutAccount{tools, coreClient, std::nullopt};
};

// Uses the client without an account: if an older page also tried to sync, it would be refused.
// The limit of 200 is the highest one accepted.
TEST_F(ChatThreadPagesTest, AnOlderPageIsTheShowPageAlone) {
  answer(kShow, kShowAnswer);
  const ThreadPage page = withoutAccount.thread({.conversationID = "c1", .before = "b0",
                                                 .limit = 200});
  EXPECT_EQ(JSONValue::parse(onlyBody(kShow)),
            JSONValue::parse(R"({"conversationId":"c1","before":"b0","limit":200})"));
  EXPECT_EQ(page, ThreadPage::read(JSONValue::parse(kShowAnswer), "c1"));
}

// The snapshot replaces the shown list instead of being merged into it: show gives m1 and m2, the
// snapshot gives m2 and m3, and the page is m2 and m3. Its cursor lands in each checked message's
// reactionCursor, and 0 is a valid cursor, not a missing one.
TEST_F(ChatThreadPagesTest, TheNewestPageAppliesTheSnapshotAtItsCursor) {
  answer(kShow, kShowAnswer);
  answer(kSync, R"({"cursor":0,"snapshot":{"messages":[
      {"id":"m2","role":"assistant","text":"two, edited"},
      {"id":"m3","role":"user","text":"three"}]}})");
  const ThreadPage page = api.thread({.conversationID = "c1"});
  EXPECT_EQ(bodyTo(kShow), JSONValue::parse(R"({"conversationId":"c1"})"));
  const JSONValue sync = bodyTo(kSync);
  EXPECT_EQ(sync["action"].string(), "changes");
  EXPECT_EQ(sync["expectedAccount"].string(), "acct-1");
  EXPECT_THAT(idsOf(page), ElementsAre("m2", "m3"));
  EXPECT_EQ(page.messages[0].text, "two, edited");
  EXPECT_EQ(page.messages[0].reactionCursor, 0);
  EXPECT_EQ(page.before, std::nullopt) << "the snapshot says nothing older";
}

// Here the snapshot may only update messages the show page already has. m2 takes the edited text,
// m9 is dropped because it was not shown, m1 stays although the snapshot lacks it, and the older
// cursor b1 survives.
TEST_F(ChatThreadPagesTest, ADiscussionPageOnlyRefreshesItsOwnMessages) {
  answer(kShow, kShowAnswer);
  answer(kSync, R"({"cursor":5,"snapshot":{"messages":[
      {"id":"m2","role":"assistant","text":"two, edited"},
      {"id":"m9","role":"user","text":"elsewhere"}]}})");
  const ThreadPage page = api.thread({.conversationID = "c1", .limit = 20, .discussionID = "d1"});
  EXPECT_EQ(bodyTo(kShow),
            JSONValue::parse(R"({"conversationId":"c1","limit":20,"discussionId":"d1"})"));
  EXPECT_THAT(idsOf(page), ElementsAre("m1", "m2"));
  EXPECT_EQ(page.messages[1].text, "two, edited");
  EXPECT_EQ(page.before, "b1");
}

// The cursor is a text, which would be unreadable next to a snapshot. Without a snapshot it is not
// looked at, so the call succeeds with the show page unchanged.
TEST_F(ChatThreadPagesTest, WithoutASnapshotTheShowPageStands) {
  answer(kShow, kShowAnswer);
  answer(kSync, R"({"cursor":"not read","changes":[]})");
  EXPECT_EQ(api.thread({.conversationID = "c1"}), ThreadPage::read(JSONValue::parse(kShowAnswer), "c1"));
}

// The loop covers a negative number, a fraction, a number written as text and a missing cursor.
// The snapshot itself is well formed each time, so only the cursor can cause the failure.
TEST_F(ChatThreadPagesTest, ASnapshotNeedsAWholeCursorOfAtLeastZero) {
  answer(kShow, kShowAnswer);
  for (const char* cursor : {R"("cursor":-1,)", R"("cursor":2.5,)", R"("cursor":"3",)", ""}) {
    SCOPED_TRACE(cursor);
    answer(kSync, std::string("{") + cursor + R"("snapshot":{"messages":[]}})");
    EXPECT_THAT([&] { (void)api.thread({.conversationID = "c1"}); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to conversation snapshot cursor couldn't be read. This app "
                    "may need an update.")));
  }
  // A null snapshot is a snapshot: it reaches the snapshot reader, which cannot read it.
  answer(kSync, R"({"cursor":1,"snapshot":null})");
  // The cursor 1 is valid, so the error must name the snapshot answer and not its cursor.
  // Comparing the message is what tells the two apart, since both have the code unreadable.
  EXPECT_THAT([&] { (void)api.thread({.conversationID = "c1"}); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  VeltoError::unreadable(ThreadPage::snapshotAnswer).message)));
}

TEST_F(ChatThreadPagesTest, TheShowFailureComesFirstThenTheSyncs) {
  struct Case {
    const char* name;
    Reply show;
    Reply sync;
    VeltoError::Code code;
  };
  // The codes differ between show and sync so the winner is visible: with 404 and 403 together,
  // the show's notFound comes out. A show that arrives but can't be read counts as a show failure
  // too; its sync answer of {} has no snapshot and therefore raises nothing itself.
  const Case cases[] = {
      {"both fail", Reply::json(R"({"error":"not_found"})", 404),
       Reply::json(R"({"error":"forbidden"})", 403), VeltoError::Code::notFound},
      {"the show is unreadable", Reply::json(R"({"messages":{}})"), Reply::json("{}"),
       VeltoError::Code::unreadable},
      {"only the sync fails", Reply::json(kShowAnswer), Reply::json(R"({"error":"x"})", 403),
       VeltoError::Code::notAllowed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core.on("POST", testing::toolPath(kShow), c.show);
    core.on("POST", testing::toolPath(kSync), c.sync);
    try {
      (void)api.thread({.conversationID = "c1"});
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "expected a failure";
    } catch (const VeltoError& error) {
      EXPECT_EQ(error.code, c.code);
    }
  }
}

// The account is needed for the sync alone. An older page and the facts send no sync, so the same
// client may use both.
TEST_F(ChatThreadPagesTest, WithoutAnAccountOnlyTheNewestPageIsRefused) {
  answer(kShow, kShowAnswer);
  EXPECT_THAT([&] { (void)withoutAccount.thread({.conversationID = "c1"}); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unauthorized,
                  "Connect an account before synchronizing this conversation.")));
  EXPECT_NO_THROW((void)withoutAccount.thread({.conversationID = "c1", .before = "b1"}));
  EXPECT_NO_THROW((void)withoutAccount.threadFacts("c1"));
}

// The show answer offers the cursor b1, yet it is not followed. Two calls make two requests in
// total, which also proves that neither call sent a sync.
TEST_F(ChatThreadPagesTest, FactsAskForOneMessageAndNeverAnOlderPage) {
  answer(kShow, kShowAnswer);
  (void)api.threadFacts("c1", "d1");
  EXPECT_EQ(JSONValue::parse(lastBody(kShow)),
            JSONValue::parse(R"({"conversationId":"c1","limit":1,"discussionId":"d1"})"));
  (void)api.threadFacts("c1");
  EXPECT_EQ(JSONValue::parse(lastBody(kShow)),
            JSONValue::parse(R"({"conversationId":"c1","limit":1})"));
  EXPECT_EQ(core.requestCount(), 2U);
}

// The limits 0 and 201 sit just outside the accepted range of 1 to 200. The second comes with a
// `before` cursor, so the range is seen to hold for older pages as well as the newest. An id may
// be neither empty nor contain a space.
TEST_F(ChatThreadPagesTest, BrokenArgumentsThrowBeforeSending) {
  struct Case {
    const char* phrase;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"a conversation is named by its id", [&] { (void)api.thread({.conversationID = ""}); }},
      {"a page of 1 to 200", [&] { (void)api.thread({.conversationID = "c1", .limit = 0}); }},
      {"a page of 1 to 200", [&] { (void)api.thread({.conversationID = "c1", .before = "b1",
                                                     .limit = 201}); }},
      {"a scoped conversation", [&] { (void)api.threadFacts("c 1"); }},
  };
  expectRefusedBeforeSending(cases, "chat_thread_pages.cpp");
}

}  // namespace
}  // namespace velto
