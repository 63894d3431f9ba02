/*
 * Checks the reading of session messages, pages of them and the latest output of a session, along
 * with the route check. Faults are contained at different levels: a bad prepared view is dropped
 * while its message stays, an overlong machine name costs only that field, and a malformed page or
 * an output without a state throws. A message without an id is given a made one, which matters
 * because a page keeps one row for each id.
 */
#include "client/collaboration/session_messages.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/id_checks.h"
#include "tests/client/collaboration/collaboration_test_support.h"

namespace velto {
namespace {

using testing::unreadableAs;
using testing::with;
using testing::without;

// A readable view with inline words and no reply, handling, receipt or route. Each test adds or
// replaces the member it is about, so a dropped view can be traced to that member.
JSONValue viewJSON() {
  return JSONValue::parse(
      R"({"derived":true,"group":"your_agents","kind":"tell","from":{"name":"You","whose":"you"},)"
      R"("to":{"name":"Fixer","whose":"yours","machine":"Studio"},"said":"You said","line":"You to Fixer",)"
      R"("delivery":"Delivered","delivered":"yes","words":"Hello"})");
}

// The view is read through a whole message, so nullopt here means that the message was still read
// and only its view was dropped.
std::optional<SessionMessageView> view(const JSONValue& value) {
  return SessionMessage::read(JSONValue(JSONValue::Object{{"id", "m1"}, {"view", value}})).view;
}

TEST(SessionMessageView, ReadsAPreparedRow) {
  // The reply has a wordsRoute and no words, so its words are of the route kind. The note keeps
  // its outer spaces.
  const auto read = view(with(with(viewJSON(), "reply",
                                   R"({"said":"Fixer said","from":{"name":"Fixer","whose":"yours"},"wordsRoute":"/r/1"})"),
                              "handling", R"({"status":"needs_input","words":"Asked","note":"  see  "})"));
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->to.machine, "Studio");
  EXPECT_EQ(read->words, (SessionMessageWords{SessionMessageWords::Kind::words, "Hello"}));
  ASSERT_TRUE(read->reply.has_value());
  EXPECT_EQ(read->reply->words, (SessionMessageWords{SessionMessageWords::Kind::route, "/r/1"}));
  EXPECT_EQ(read->handling->status, SessionMessageStatus::needsInput);
  EXPECT_EQ(read->handling->note, "  see  ");
  // Neither member is in the JSON, so these are the defaults for an absent count and an absent
  // flag.
  EXPECT_EQ(read->moreReplies, 0);
  EXPECT_FALSE(read->read);
}

// Each case changes one member of the readable view, and that is enough to lose the view as a
// whole. This holds for nested values too: a reply without words or a handling with another status
// is not left out on its own.
TEST(SessionMessageView, DropsAViewThatBreaksARule) {
  struct Case {
    const char* name;
    JSONValue value;
  } const cases[] = {
      {"derived false", with(viewJSON(), "derived", "false")},
      {"no derived", without(viewJSON(), "derived")},
      {"another group", with(viewJSON(), "group", R"("others")")},
      {"a line of 2001", with(viewJSON(), "line", JSONValue(std::string(2001, 'l')).encoded())},
      {"moreReplies -1", with(viewJSON(), "moreReplies", "-1")},
      {"moreReplies 10001", with(viewJSON(), "moreReplies", "10001")},
      {"a receipt with two slashes", with(viewJSON(), "receipt", R"("//evil.example/r")")},
      {"words a number", with(viewJSON(), "words", "7")},
      {"a party name of 1001", with(viewJSON(), "from", R"({"name":")" + std::string(1001, 'n') + R"(","whose":"you"})")},
      {"a reply without words", with(viewJSON(), "reply", R"({"said":"s","from":{"name":"n","whose":"you"}})")},
      {"a handling of another status", with(viewJSON(), "handling", R"({"status":"paused","words":"w"})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(view(c.value), std::nullopt);
  }
  // Together with the two refused cases, this fixes the range of moreReplies at 0 to 10000, both
  // ends included.
  EXPECT_EQ(view(with(viewJSON(), "moreReplies", "10000"))->moreReplies, 10000);
  // A machine name of 501 characters is forgiven: the party stays and only its machine is left
  // out, whereas a name of 1001 characters drops the view.
  EXPECT_EQ(view(with(viewJSON(), "from", R"({"name":"n","whose":"you","machine":")" + std::string(501, 'm') + "\"}"))
                ->from.machine,
            std::nullopt);
}

// Inline words win when both are present, and the route is used once words is null. Empty words
// are still accepted as words, so the view is kept with an empty text.
TEST(SessionMessageView, ChoosesWordsOrRoute) {
  const JSONValue both = with(viewJSON(), "wordsRoute", R"("/r/2")");
  EXPECT_EQ(view(both)->words.kind, SessionMessageWords::Kind::words);
  EXPECT_EQ(view(with(both, "words", "null"))->words, (SessionMessageWords{SessionMessageWords::Kind::route, "/r/2"}));
  EXPECT_EQ(view(with(viewJSON(), "words", R"("")"))->words.text, "");

  // The receipt is a plain in-app path, so it is the elsewhere flag that removes it.
  const auto elsewhere = view(with(with(viewJSON(), "receipt", R"("/receipts/1")"), "elsewhere", "true"));
  ASSERT_TRUE(elsewhere.has_value());
  EXPECT_TRUE(elsewhere->elsewhere);
  EXPECT_EQ(elsewhere->receipt, std::nullopt);
}

TEST(SessionMessage, ReadsSnakeCaseKeysAndMakesMissingIds) {
  // The same reader takes created_at, words_route and more_replies as well as the camel-case
  // spellings.
  const JSONValue snake = JSONValue::parse(
      R"({"id":"m1","created_at":"2024-05-01T10:20:30Z","view":{"derived":true,"group":"from_you","kind":"ask",)"
      R"("from":{"name":"You","whose":"you"},"to":{"name":"F","whose":"theirs"},"said":"s","line":"l",)"
      R"("delivery":"d","delivered":"open","words_route":"/r/3","more_replies":2}})");
  const SessionMessage message = SessionMessage::read(snake);
  EXPECT_TRUE(message.createdAt.has_value());
  ASSERT_TRUE(message.view.has_value());
  EXPECT_EQ(message.view->moreReplies, 2);
  EXPECT_EQ(message.view->words.text, "/r/3");

  // A missing id and an empty one are treated alike. The made id is the 11 characters of
  // "unreadable-" followed by a 36-character UUID, 47 in total.
  const SessionMessage first = SessionMessage::read(JSONValue::parse("{}"));
  const SessionMessage second = SessionMessage::read(JSONValue::parse(R"({"id":""})"));
  ASSERT_EQ(first.id.size(), 11u + 36u);
  EXPECT_TRUE(first.id.starts_with("unreadable-"));
  EXPECT_TRUE(isUUIDString(first.id.substr(11)));
  // The made id must equal its own lower-cased copy, so its UUID has no capitals.
  EXPECT_EQ(first.id, [&] { std::string lowered = first.id; for (char& c : lowered) c = static_cast<char>(std::tolower(c)); return lowered; }());
  // If made ids could repeat, two rows without ids would be taken for one when a page removes
  // duplicates.
  EXPECT_NE(first.id, second.id);
}

// A route starts with exactly one slash and holds no "..", query, fragment, space, backslash or
// embedded scheme. The ".." rule is about whole segments, so "/a/..." passes while "/a/.." does
// not.
TEST(SessionMessages, ChecksInAppRoutes) {
  struct Case {
    const char* route;
    bool accepted;
  } const cases[] = {
      {"/inbox/abc/12", true},
      {"/", true},
      {"inbox", false},
      {"//host/x", false},
      {"/a/../b", false},
      {"/a/..", false},
      {"/a?b", false},
      {"/a#b", false},
      {"/a b", false},
      {"/a\\b", false},
      {"/go/https://x", false},
      {"/a/...", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.route);
    EXPECT_EQ(isInAppRoute(c.route), c.accepted);
  }
  // The length limit counts the leading slash: 1 + 499 = 500 characters pass and 501 do not.
  EXPECT_TRUE(isInAppRoute("/" + std::string(499, 'a')));
  EXPECT_FALSE(isInAppRoute("/" + std::string(500, 'a')));
}

// A page answer of rows with `ids`.
JSONValue pageJSON(const std::vector<std::string>& ids) {
  // The ids are placed between quotes without escaping, so callers must pass plain ones.
  std::string rows;
  for (const std::string& id : ids) rows += (rows.empty() ? "" : ",") + std::string(R"({"id":")") + id + R"(","mark":")" + id + "\"}";
  return JSONValue::parse(R"({"messages":[)" + rows + "]}");
}

// Rows m0 to m48 plus a second m3 make 50 rows, which read as 49 messages. A repeated id is
// dropped quietly and does not refuse the page.
TEST(SessionMessagePage, KeepsTheFirstRowOfAnId) {
  std::vector<std::string> ids;
  for (int i = 0; i < 49; ++i) ids.push_back("m" + std::to_string(i));
  ids.push_back("m3");
  // The cursor is passed as the JSON number 12 and comes back as the text "12".
  const SessionMessagePage page = SessionMessagePage::read(with(pageJSON(ids), "next", "12"));
  EXPECT_EQ(page.messages.size(), 49u);
  EXPECT_EQ(page.next, "12");
  EXPECT_EQ(SessionMessagePage::read(with(pageJSON({}), "next", "null")).next, std::nullopt);

  // This makes 51 rows, 50 of them with different ids, and the page is now refused.
  ids.push_back("m50");
  // A null cursor ends the list, but an empty or overlong one is an error, as is an answer without
  // "messages".
  for (const JSONValue& refused : {pageJSON(ids), JSONValue::parse("{}"), with(pageJSON({}), "next", R"("")"),
                                   with(pageJSON({}), "next", JSONValue(std::string(501, 'n')).encoded())}) {
    EXPECT_THAT([&] { (void)SessionMessagePage::read(refused); }, unreadableAs("velto_inbox_list"));
  }
}

// Only the state is required. It is trimmed, while the text is kept exactly, including its
// indentation and last newline, and is empty when absent.
TEST(SessionLatestOutput, NeedsAState) {
  const SessionLatestOutput output = SessionLatestOutput::read(
      JSONValue::parse(R"({"state":" idle ","coverage":{"snapshot":"last 40 lines"},"readAt":"2024-05-01T10:20:30Z"})"));
  EXPECT_EQ(output.text, "");
  EXPECT_EQ(output.state, "idle");
  EXPECT_EQ(output.snapshotWords, "last 40 lines");
  EXPECT_TRUE(output.readAt.has_value());
  EXPECT_EQ(SessionLatestOutput::read(JSONValue::parse(R"({"state":"s","text":"  out\n"})")).text, "  out\n");
  EXPECT_THAT([] { (void)SessionLatestOutput::read(JSONValue::parse(R"({"text":"x"})")); },
              unreadableAs("velto_session_ask"));
}

}  // namespace
}  // namespace velto
