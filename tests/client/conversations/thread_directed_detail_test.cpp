/*
 * Checks the wording shown for one directed message, first through the functions that word a
 * single line and then through read, which joins them. A delivery receipt is first tested for
 * being bound to this message and target; only then do its effect, turn and excerpt count, and
 * otherwise the recorded state decides. Route, reading and held lines come from their own members.
 * The tables follow that path, so a row in the later tests often combines rules that the earlier
 * tests fix one at a time.
 */
#include "client/conversations/thread_directed_detail.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::at;
using Target = ThreadDirectedDetail::Target;

// Fixes the order in which effect, reason, receipt and state decide the words.
TEST(ThreadDirectedDetail, DeliveryLines) {
  struct Case {
    std::optional<std::string_view> effect;
    const char* state;
    const char* receipt;  // nullptr: no receipt
    std::optional<std::string_view> reason;
    const char* words;
  };
  // An effect wins over the state: "none" with state "delivered" still says not delivered. Within
  // "none", the reason is looked at, then the receipt's basis. Without an effect the state
  // decides, and for "delivered" the mere presence of a receipt changes the words.
  // "queued_at_owner" is worded differently as an effect and as a state. A state outside the table
  // is shown with its underscores as spaces: "held_back" becomes "held back".
  const Case cases[] = {
      {"none", "saved", "{}", "passed_by_later_message",
       "Not delivered · Velto never handed it over — send it again as a new message"},
      {std::nullopt, "not_delivered", nullptr, "expired_undelivered",
       "Not delivered · Velto never handed it over — send it again as a new message"},
      {"none", "saved", R"({"basis":"managed_never_admitted"})", std::nullopt,
       "Not delivered · never admitted — safe to resend as a new message"},
      {"none", "delivered", R"({"basis":"other"})", std::nullopt,
       "Not delivered · no input effect recorded"},
      {"accepted", "queued", "{}", std::nullopt,
       "Accepted by its session · inclusion not confirmed yet"},
      {"queued_at_owner", "saved", "{}", std::nullopt,
       "Queued with the session's controller · not included yet"},
      {"included", "saved", "{}", std::nullopt, "Included in the session"},
      {"unknown", "saved", "{}", std::nullopt, "Delivery unconfirmed · it may have reached it"},
      {std::nullopt, "delivered", nullptr, std::nullopt,
       "Delivered state recorded · receipt unavailable"},
      {std::nullopt, "delivered", "{}", std::nullopt, "Delivery receipt recorded"},
      {std::nullopt, "not_delivered", nullptr, "other", "Delivery failed"},
      {std::nullopt, "failed", nullptr, std::nullopt, "Delivery failed"},
      {std::nullopt, "unknown", nullptr, std::nullopt, "Delivery unconfirmed · acceptance unknown"},
      {std::nullopt, "queued_at_owner", nullptr, std::nullopt,
       "Queued with the session's controller · not yet delivered"},
      {std::nullopt, "superseded", nullptr, std::nullopt, "Replaced by a newer message"},
      {std::nullopt, "queued", nullptr, std::nullopt, "Waiting for delivery"},
      {std::nullopt, "pending", nullptr, std::nullopt, "Waiting for delivery"},
      {std::nullopt, "dispatching", nullptr, std::nullopt, "Waiting for delivery"},
      {std::nullopt, "delivering", nullptr, std::nullopt, "Waiting for delivery"},
      {std::nullopt, "saved", nullptr, std::nullopt, "Saved · delivery not recorded"},
      {std::nullopt, "held_back", nullptr, std::nullopt, "Inbox state: held back"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    // No receipt and an empty receipt object are different inputs here: nullptr becomes nullopt,
    // while "{}" becomes a present object with no members.
    const std::optional<JSONValue> receipt =
        c.receipt ? std::optional(JSONValue::parse(c.receipt)) : std::nullopt;
    EXPECT_EQ(ThreadDirectedDetail::deliveryLine(c.effect, c.state, receipt, c.reason), c.words);
  }
}

TEST(ThreadDirectedDetail, TurnRouteReadingAndHeldLines) {
  // Several spellings share one sentence, including in_progress and in-progress. An unlisted
  // status is not lost: it is shown after "Turn: " with its underscores turned into spaces.
  const std::pair<const char*, const char*> turns[] = {
      {"completed", "Its turn finished"}, {"failed", "Its turn failed"},
      {"interrupted", "Its turn stopped"}, {"started", "Its turn started"},
      {"running", "Its turn started"},    {"in_progress", "Its turn started"},
      {"in-progress", "Its turn started"}, {"waiting_on_tool", "Turn: waiting on tool"},
  };
  for (const auto& [status, words] : turns) {
    EXPECT_EQ(ThreadDirectedDetail::turnLine(status), words) << status;
  }

  // A non-empty detail is used as it is, and an empty one falls through to the path. The machine
  // label is joined differently for each path: " on Mini" for hook, "(Mini)" for door. A worker of
  // 3 is no string and counts as not reported. JSON null equals no route at all, but any other
  // value that is not understood, such as a string or an array, still counts as a reported route.
  const std::pair<const char*, const char*> routes[] = {
      {"null", "Route not reported by this server"},
      {R"({"detail":"Through the relay","path":"hook"})", "Through the relay"},
      {R"({"detail":"","path":"hook"})", "Reaches it through the session's own activity"},
      {R"({"path":"hook","machine_label":"Mini"})",
       "Reaches it through the session's own activity on Mini"},
      {R"({"path":"door","worker":"live","machine_label":"Mini"})",
       "Its machine is reachable now (Mini)"},
      {R"({"path":"door","worker":"live"})", "Its machine is reachable now"},
      {R"({"path":"door","worker":"asleep"})", "Waiting for its machine"},
      {R"({"path":"door","worker":3,"machine_label":"Mini"})",
       "No worker reported for its machine (Mini)"},
      {R"({"path":"relay"})", "Route reported by the server"},
      {R"({"worker":"live"})", "Route reported by the server"},
      {R"("hook")", "Route reported by the server"},
      {"[1]", "Route reported by the server"},
  };
  for (const auto& [route, words] : routes) {
    EXPECT_EQ(ThreadDirectedDetail::routeLine(JSONValue::parse(route)), words) << route;
  }
  EXPECT_EQ(ThreadDirectedDetail::routeLine(std::nullopt), "Route not reported by this server");

  const JSONValue matching = JSONValue::parse(R"({"recipient_session_id":"s1"})");
  const JSONValue bare = JSONValue::parse("{}");
  // The acknowledgment is checked before the rest, so a read time alone does not claim a reading.
  EXPECT_EQ(ThreadDirectedDetail::readingLine(true, std::nullopt, "s1"),
            "No read acknowledgment recorded");
  // An acknowledgment without a recipient id counts as a mismatch when a session id is expected,
  // just as a different id does below.
  EXPECT_EQ(ThreadDirectedDetail::readingLine(true, bare, "s1"),
            "Acknowledgment recorded · recipient identity differs");
  EXPECT_EQ(ThreadDirectedDetail::readingLine(true, matching, "s2"),
            "Acknowledgment recorded · recipient identity differs");
  EXPECT_EQ(ThreadDirectedDetail::readingLine(true, matching, "s1"),
            "Recipient reported reading · self-reported");
  // Neither a read time nor a session id to compare is given here, and the words name the missing
  // time.
  EXPECT_EQ(ThreadDirectedDetail::readingLine(false, bare, std::nullopt),
            "Acknowledgment recorded · read time unavailable");

  const JSONValue own = JSONValue::parse(R"({"persons_own_words":true})");
  // The string "yes" is not the boolean true, so this blocker is worded as the sender's message
  // and not as your own.
  const JSONValue turn =
      JSONValue::parse(R"({"persons_own_words":"yes","waits_for_session_turn":true})");
  // The second argument says whether an end to the wait is known, either as a flag or as an
  // optional date. The date itself is not put in the words; they stop at "until" so that it can be
  // shown after them.
  EXPECT_EQ(ThreadDirectedDetail::heldLine(own, true),
            "Waiting behind your earlier message · at most until");
  EXPECT_EQ(ThreadDirectedDetail::heldLine(turn, false),
            "Waiting behind an earlier message from the same sender while the session's own "
            "turn is busy");
  // A known end replaces the clause about the busy turn, although the blocker still waits for it.
  EXPECT_EQ(ThreadDirectedDetail::heldLine(turn, at("2024-05-01T10:00:00Z")),
            "Waiting behind an earlier message from the same sender · at most until");
  EXPECT_EQ(ThreadDirectedDetail::heldLine(own, std::optional<Date>()),
            "Waiting behind your earlier message");
}

TEST(ThreadDirectedDetail, TargetLabel) {
  // The name falls back to "The session", and the machine is added only when known, so the two
  // parts vary independently.
  EXPECT_EQ((Target{std::nullopt, "Scout", std::nullopt, std::nullopt, "Mini"}).label(),
            "Scout on Mini");
  EXPECT_EQ((Target{std::nullopt, std::nullopt, std::nullopt, std::nullopt, "Mini"}).label(),
            "The session on Mini");
  EXPECT_EQ(Target{}.label(), "The session");
}

TEST(ThreadDirectedDetail, BelievesOnlyABoundReceipt) {
  // This target names a session and a device, so a receipt can be held to both. The next one has
  // only the fact key, which lets rows test that key alone.
  const Target target{"fact-1", "Scout", "ns-1", "dev-1", std::nullopt};
  const Target factOnly{"fact-1", std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  const std::string native =
      R"("native":{"fact_key":"fact-1","native_session_id":"ns-1","device_id":"dev-1"})";
  // Supplies the schema and effect that a row needs to get as far as the binding rules. The extra
  // members are appended as text, so a non-empty addition must begin with a comma.
  const auto receipt = [](const std::string& effect, const std::string& more) {
    return JSONValue::parse(R"({"schema":"velto-session-delivery/v2","effect":")" + effect +
                            R"(")" + more + "}");
  };
  struct Case {
    const char* name;
    JSONValue receipt;
    std::optional<std::string> id;
    Target target;
    bool believed;
  };
  // Binding needs an id for the message and an exact match: "M1" is not "m1". A receipt without
  // message_id may pass, but one with null may not. How much native proof is needed depends on the
  // effect. "included" needs equal fact keys on both sides. "accepted" also needs the device when
  // the target has one, while "none" passes without it. A native value that is present and
  // differs, such as delivery_id "m2", refuses even "none". A fact key of 7 is ignored as if
  // absent.
  const Case cases[] = {
      {"included and bound", receipt("included", "," + native + R"(,"message_id":"m1")"), "m1",
       target, true},
      {"message id differing by case", receipt("included", "," + native + R"(,"message_id":"M1")"),
       "m1", target, false},
      {"a null message id", receipt("unknown", R"(,"message_id":null)"), "m1", target, false},
      {"no detail id", receipt("unknown", ""), std::nullopt, target, false},
      {"another schema",
       JSONValue::parse(R"({"schema":"velto-session-delivery/v1","effect":"unknown"})"), "m1",
       target, false},
      {"an effect outside the five", receipt("delivered", ""), "m1", target, false},
      {"included with a different fact key",
       receipt("included", R"(,"native":{"fact_key":"fact-2"})"), "m1", factOnly, false},
      {"included without a target fact key",
       receipt("included", R"(,"native":{"fact_key":"fact-1"})"), "m1", Target{}, false},
      {"unknown without native facts", receipt("unknown", ""), "m1", target, true},
      {"accepted, target device, no native device",
       receipt("accepted", R"(,"native":{"fact_key":"fact-1","native_session_id":"ns-1"})"),
       "m1", target, false},
      {"none, target device, no native device",
       receipt("none", R"(,"native":{"fact_key":"fact-1","native_session_id":"ns-1"})"), "m1",
       target, true},
      {"a delivery id that differs",
       receipt("none", R"(,"native":{"fact_key":"fact-1","delivery_id":"m2"})"), "m1", target,
       false},
      {"a session id under its short key",
       receipt("accepted",
               R"(,"native":{"fact_key":"fact-1","session_id":"ns-1","device_id":"dev-1"})"),
       "m1", target, true},
      {"a fact key of another kind is ignored",
       receipt("none", R"(,"native":{"fact_key":7})"), "m1", Target{}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = ThreadDirectedDetail::readSessionDelivery(c.receipt, c.id, c.target);
    // A receipt that is not believed yields no effect, so the presence of the effect stands for
    // belief.
    EXPECT_EQ(read.effect.has_value(), c.believed);
  }
  const auto turn = ThreadDirectedDetail::readSessionDelivery(
      receipt("unknown", R"(,"turn":{"status":"completed","response_excerpt":" Done "})"), "m1",
      target);
  // The excerpt keeps its surrounding spaces.
  EXPECT_EQ(turn, (ThreadDirectedDetail::SessionDelivery{"unknown", "completed", " Done "}));
}

TEST(ThreadDirectedDetail, AReceiptWithoutMembers) {
  ScopedContractRecorder contracts;
  // Each text line has words for missing data, so an empty object reads completely and without a
  // violation. Turn and held stay absent instead, since there is nothing to say about them.
  const ThreadDirectedDetail detail = ThreadDirectedDetail::read(JSONValue::parse("{}"));
  EXPECT_EQ(detail.sender, "Sender verification unavailable");
  EXPECT_EQ(detail.delivery, "Saved · delivery not recorded");
  EXPECT_EQ(detail.route, "Route not reported by this server");
  EXPECT_EQ(detail.reading, "No read acknowledgment recorded");
  EXPECT_EQ(detail.operation, "No native operation receipt recorded");
  EXPECT_EQ(detail.turn, std::nullopt);
  EXPECT_EQ(detail.held, std::nullopt);
  EXPECT_THAT(detail.technical, IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadDirectedDetail, ReadsAReceipt) {
  ScopedContractRecorder contracts;
  // The receipt is believed because its message id, fact key and session id agree with the message
  // and its target. The target has no device, so "accepted" needs none from the receipt either.
  // State "queued" together with the effect "accepted" still leaves room for a held line.
  const JSONValue value = JSONValue::parse(R"({
    "id":"m1", "author_kind":"owner_verified", "receipt_verified":true, "owner_text":"",
    "created_at":"2024-05-01T10:00:00Z", "state":"queued", "read_at":"2024-05-01T10:05:00Z",
    "read_ack":{"recipient_session_id":"ns-1"},
    "target":{"fact_key":"fact-1","name":"Scout","native_session_id":"ns-1",
              "route":{"path":"hook"}},
    "delivery_receipt":{"schema":"velto-session-delivery/v2","effect":"accepted",
                        "message_id":"m1","native":{"fact_key":"fact-1","native_session_id":"ns-1"},
                        "turn":{"status":"running","response_excerpt":"Working on it"}},
    "outcome":{"reason":"late","detail":"took long"},
    "blocked_by":{"persons_own_words":true,"holds_until":"2024-05-01T11:00:00Z"}})");
  const ThreadDirectedDetail detail = ThreadDirectedDetail::read(value);
  EXPECT_EQ(detail.sender, "From you · owner receipt verified");
  EXPECT_EQ(detail.target, (Target{"fact-1", "Scout", "ns-1", std::nullopt, std::nullopt}));
  // An empty owner text is kept as an empty string, which differs from having none.
  EXPECT_EQ(detail.ownerText, "");
  EXPECT_EQ(detail.savedAt, at("2024-05-01T10:00:00Z"));
  EXPECT_EQ(detail.delivery, "Accepted by its session · inclusion not confirmed yet");
  EXPECT_EQ(detail.turn, "Its turn started");
  EXPECT_EQ(detail.route, "Reaches it through the session's own activity");
  EXPECT_EQ(detail.reading, "Recipient reported reading · self-reported");
  EXPECT_EQ(detail.readAt, at("2024-05-01T10:05:00Z"));
  EXPECT_EQ(detail.operation, "Recorded outcome detail · execution unconfirmed");
  // Reason and detail are joined with a dot between them, reason first.
  EXPECT_EQ(detail.outcome, "late · took long");
  EXPECT_EQ(detail.answered, "Working on it");
  EXPECT_EQ(detail.held, "Waiting behind your earlier message · at most until");
  // The held words end in "until", and this field carries the moment that completes them.
  EXPECT_EQ(detail.heldUntil, at("2024-05-01T11:00:00Z"));
  // The raw parts are kept in a fixed order, receipt, acknowledgment, outcome, whatever their
  // order in the JSON. A message without them has an empty list, as checked earlier.
  EXPECT_THAT(detail.technical,
              ElementsAre(value["delivery_receipt"].copy(), value["read_ack"].copy(),
                          value["outcome"].copy()));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Runs whole messages through read, to show which parts of a receipt still count when it is not
// believed.
TEST(ThreadDirectedDetail, WordingDependsOnWhatIsBelieved) {
  struct Case {
    const char* name;
    const char* json;
    const char* delivery;
    std::optional<std::string> turn;
    std::optional<std::string> held;
    std::optional<std::string> outcome;
    std::optional<std::string> answered;
  };
  // With "settled" false, the effect "none" does not decide, so state "delivered" plus a present
  // receipt gives "Delivery receipt recorded"; with true it gives "Not delivered". The receipt for
  // m2 loses its turn and excerpt, and state "queued" decides. The receipt's reason is different:
  // it is used even from a receipt without a schema, when the outcome gives none. A held line
  // needs a waiting state and disappears once the effect is "included". An outcome with only a
  // detail is "d", without a separator.
  const Case cases[] = {
      {"none unsettled, delivered",
       R"({"id":"m1","state":"delivered","delivery_receipt":{"schema":"velto-session-delivery/v2",
           "effect":"none","settled":false}})",
       "Delivery receipt recorded", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"none settled, delivered",
       R"({"id":"m1","state":"delivered","delivery_receipt":{"schema":"velto-session-delivery/v2",
           "effect":"none","settled":true}})",
       "Not delivered · no input effect recorded", std::nullopt, std::nullopt, std::nullopt,
       std::nullopt},
      {"expired with no receipt",
       R"({"id":"m1","state":"not_delivered","outcome":{"reason":"expired_undelivered"}})",
       "Not delivered · Velto never handed it over — send it again as a new message",
       std::nullopt, std::nullopt, "expired_undelivered", std::nullopt},
      {"an unbelieved receipt's turn is ignored",
       R"({"id":"m1","state":"queued","delivery_receipt":{"schema":"velto-session-delivery/v2",
           "effect":"unknown","message_id":"m2","turn":{"status":"completed",
           "response_excerpt":"x"},"reason":"passed_by_later_message"}})",
       "Waiting for delivery", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"the receipt's reason when the outcome has none",
       R"({"id":"m1","state":"not_delivered",
           "delivery_receipt":{"reason":"passed_by_later_message"}})",
       "Not delivered · Velto never handed it over — send it again as a new message",
       std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"included makes no held line",
       R"({"id":"m1","state":"queued","delivery_receipt":{"schema":"velto-session-delivery/v2",
           "effect":"included","native":{"fact_key":"f"}},"target":{"fact_key":"f"},
           "blocked_by":{"persons_own_words":true}})",
       "Included in the session", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"a held line without an end",
       R"({"id":"m1","state":"pending","blocked_by":{"waits_for_session_turn":true}})",
       "Waiting for delivery", std::nullopt,
       "Waiting behind an earlier message from the same sender while the session's own turn "
       "is busy",
       std::nullopt, std::nullopt},
      {"a settled state makes no held line",
       R"({"id":"m1","state":"failed","blocked_by":{}})", "Delivery failed", std::nullopt,
       std::nullopt, std::nullopt, std::nullopt},
      {"only an outcome detail; own excerpt of spaces",
       R"({"state":"saved","outcome":{"detail":"d"},"response_excerpt":"  "})",
       "Saved · delivery not recorded", std::nullopt, std::nullopt, "d", "  "},
      {"sender agent, status outside the table",
       R"({"id":"m1","author_kind":"agent","delivery_receipt":{"schema":"velto-session-delivery/v2",
           "effect":"unknown","turn":{"status":"on_hold"}}})",
       "Delivery unconfirmed · it may have reached it", "Turn: on hold", std::nullopt,
       std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ThreadDirectedDetail detail = ThreadDirectedDetail::read(JSONValue::parse(c.json));
    EXPECT_EQ(detail.delivery, c.delivery);
    EXPECT_EQ(detail.turn, c.turn);
    EXPECT_EQ(detail.held, c.held);
    // No row gives holds_until, so the end must be absent even where there is a held line.
    EXPECT_EQ(detail.heldUntil, std::nullopt);
    EXPECT_EQ(detail.outcome, c.outcome);
    EXPECT_EQ(detail.answered, c.answered);
  }
  // Verification needs the JSON boolean: the string "true" leaves the sender unverified, even with
  // an author kind of "owner_verified".
  EXPECT_EQ(ThreadDirectedDetail::read(
                JSONValue::parse(R"({"author_kind":"owner_verified","receipt_verified":"true"})"))
                .sender,
            "Sender verification unavailable");
  EXPECT_EQ(ThreadDirectedDetail::read(JSONValue::parse(R"({"author_kind":"agent"})")).sender,
            "From an agent");
  // A null route on the receipt object is present and hides the target's route.
  EXPECT_EQ(ThreadDirectedDetail::read(
                JSONValue::parse(R"({"route":null,"target":{"route":{"path":"hook"}}})"))
                .route,
            "Route not reported by this server");
}

}  // namespace
}  // namespace velto
