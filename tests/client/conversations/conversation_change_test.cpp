/*
 * Checks how a server-sent event becomes a ConversationChange and how a change yields its cards
 * revision. The table test passes events to read and compares the whole optional result, so an
 * event that cannot be used shows up as std::nullopt rather than as an exception. The other tests
 * take changes from read, from plain initialisation or from make, and look at cardsRevision and at
 * the contract report for an empty kind.
 */
#include "client/conversations/conversation_change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/server_sent_event.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

ServerSentEvent event(std::optional<std::string> id, std::string name, std::string data) {
  return ServerSentEvent(std::move(id), std::move(name), std::move(data));
}

// The event name picks the shape. "history" keeps the event id and skips the data; "cards" keeps
// the whole object as data and drops the id, as with "9" below; "message" and "update" take kind,
// turn, inner data and seq from the JSON, where seq 7 becomes the text "7".
TEST(ConversationChange, ReadsEachEventShape) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    ServerSentEvent event;
    std::optional<ConversationChange> expected;
  };
  // Shared by the two length cases: 200 characters are accepted, and the refused case adds one
  // more r inside the JSON literal to reach 201.
  const std::string revision200(200, 'r');
  const Case cases[] = {
      {"history ignores its data", event("41", "history", "not json"),
       ConversationChange{"history", std::nullopt, JSONValue(), "41"}},
      {"history without an id", event(std::nullopt, "history", "{}"),
       ConversationChange{"history", std::nullopt, JSONValue(), std::nullopt}},
      {"cards with a whole-number revision", event("9", "cards", R"({"revision":12})"),
       ConversationChange{"cards", std::nullopt, JSONValue::parse(R"({"revision":12})"),
                          std::nullopt}},
      {"cards with a revision of 200 characters",
       event(std::nullopt, "cards", R"({"revision":")" + revision200 + R"("})"),
       ConversationChange{"cards", std::nullopt,
                          JSONValue::parse(R"({"revision":")" + revision200 + R"("})"),
                          std::nullopt}},
      {"cards with a revision of 201 characters",
       event(std::nullopt, "cards", R"({"revision":")" + revision200 + R"(r"})"), std::nullopt},
      {"cards with a blank revision", event(std::nullopt, "cards", R"({"revision":"  "})"),
       std::nullopt},
      {"cards that are not an object", event(std::nullopt, "cards", "[12]"), std::nullopt},
      {"Cards is another name", event(std::nullopt, "Cards", R"({"revision":1})"), std::nullopt},
      {"turn_id wins over turnId",
       event(std::nullopt, "message", R"({"kind":"turn","turn_id":"a","turnId":"b","seq":7})"),
       ConversationChange{"turn", "a", JSONValue(), "7"}},
      {"a blank turn_id falls to turnId",
       event(std::nullopt, "message", R"({"kind":"turn","turn_id":" ","turnId":"b"})"),
       ConversationChange{"turn", "b", JSONValue(), std::nullopt}},
      {"a kind of spaces is held as sent",
       event(std::nullopt, "update", R"({"kind":"  ","data":[1]})"),
       ConversationChange{"  ", std::nullopt, JSONValue(JSONValue::Array{1}), std::nullopt}},
      {"no kind", event(std::nullopt, "message", R"({"turn_id":"a"})"), std::nullopt},
      {"an empty kind", event(std::nullopt, "message", R"({"kind":""})"), std::nullopt},
      {"a kind that is a number", event(std::nullopt, "message", R"({"kind":3})"), std::nullopt},
      {"data that is not JSON", event(std::nullopt, "message", "{kind"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ConversationChange::read(c.event), c.expected);
  }
  // Refused events must not count as contract violations, because malformed server data is an
  // ordinary result of read.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ConversationChange, CardsRevision) {
  const auto cards = ConversationChange::read(event(std::nullopt, "cards", R"({"revision":12})"));
  ASSERT_TRUE(cards);
  // The revision was sent as the number 12 and comes back as text.
  EXPECT_EQ(cards->cardsRevision(), "12");
  // A change that names the kind "cards" itself carries its revision in its inner data.
  const auto named = ConversationChange::read(event(
      std::nullopt, "message", R"({"kind":"cards","revision":1,"data":{"revision":" r7 "}})"));
  ASSERT_TRUE(named);
  // The outer revision 1 is passed over, and the spaces around the inner "r7" are trimmed.
  EXPECT_EQ(named->cardsRevision(), "r7");
  // The kind is checked first: a "turn" has no cards revision even though its data holds one.
  EXPECT_EQ((ConversationChange{"turn", std::nullopt, JSONValue::parse(R"({"revision":1})"),
                                std::nullopt})
                .cardsRevision(),
            std::nullopt);
  // Data must be an object; a bare string gives no revision, even one that reads like a number.
  EXPECT_EQ((ConversationChange{"cards", std::nullopt, JSONValue("12"), std::nullopt})
                .cardsRevision(),
            std::nullopt);
}

// Unlike read, which answers std::nullopt, make reports the empty kind as a broken precondition
// and still returns a change with the other values in place. The recorder has to exist before the
// call so that it catches the report.
TEST(ConversationChange, MakeReportsAnEmptyKind) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(ConversationChange::make("", "t", JSONValue(), std::nullopt).turnID, "t");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                 "a change has a kind",
                                                 "VeltoClient/conversation_change.cpp")));
}

}  // namespace
}  // namespace velto
