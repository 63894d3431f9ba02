/*
 * Decodes JSON text into stream events and pages, and checks what makes decoding fail, what is
 * dropped and what is kept. A missing required member or a wrongly typed count throws, whereas a
 * picture or org badge that can't be read just leaves its field empty. Lists stop at a fixed
 * bound, so nothing beyond it can fail the decoding. The last tests turn to the sending side: a
 * filter reports an id of the wrong length but keeps it, and is then encoded flat beside the
 * request's other members.
 */
#include "client/waiting/stream_event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/stored_form.h"
#include "client/core/velto_time.h"
#include "client/waiting/stream_api.h"
#include "client/waiting/stream_filter.h"
#include "tests/client/waiting/waiting_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A DecodingError passes through to the caller, which the refusal test relies on.
StreamEvent eventOf(const std::string& json) {
  return StoredForm::decodeJSON<StreamEvent>(json);
}

// An open object: it ends in a comma and has no outcome, so each use must append an outcome and
// the closing brace.
constexpr const char* kBare = R"({"id":"e1","at":"2024-05-01T10:20:30Z","what":"w",)";

TEST(StreamEvent, DecodesEveryMemberUnderItsExactName) {
  const StreamEvent event = eventOf(
      R"({"id":"e1","at":"2024-05-01T10:20:30.250Z","source":"agent","what":"Sent mail",)"
      R"("outcome":"waiting","person":{"id":"p1","name":"Ada","label":"You",)"
      R"("picture":{"key":"AAAAAAAAAAAAAAAAAAAAAA","url":"/api/v1/pictures/h1"}},)"
      R"("agent":{"id":"a1"},"cap":{"id":"c1"},"key":{"id":"k1"},"space":{"id":"s1"},)"
      R"("handles":["mail"],"waiting":{"useRequestId":"u1"},"ref":{"x":1},"turnsLeft":3,)"
      R"("forPerson":{"id":"p2"},"org":{"id":"o1","name":"Acme"},"for_person":{"id":"p3"}})");
  EXPECT_EQ(event.id, "e1");
  EXPECT_EQ(event.at, "2024-05-01T10:20:30.250Z");
  EXPECT_EQ(event.source, "agent");
  EXPECT_EQ(event.what, "Sent mail");
  ASSERT_TRUE(event.person.has_value());
  EXPECT_EQ(event.person->name, "Ada");
  EXPECT_EQ(event.person->label, "You");
  EXPECT_EQ(event.person->picture,
            PersonPicture::make("AAAAAAAAAAAAAAAAAAAAAA", "/api/v1/pictures/h1"));
  EXPECT_EQ(event.agent->id, "a1");
  EXPECT_EQ(event.cap->id, "c1");
  EXPECT_EQ(event.key->id, "k1");
  EXPECT_EQ(event.space->id, "s1");
  EXPECT_THAT(*event.handles, ElementsAre("mail"));
  EXPECT_EQ(event.ref, JSONValue::parse(R"({"x":1})"));
  EXPECT_EQ(event.turnsLeft, 3);
  // The text also holds for_person with the id p3, after forPerson; p2 shows that the snake-case
  // member doesn't overwrite the field.
  EXPECT_EQ(event.forPerson->id, "p2");
  ASSERT_TRUE(event.org.has_value());
  EXPECT_EQ(event.org->value->id, "o1");
  EXPECT_TRUE(event.isWaiting());
  EXPECT_EQ(event.date(), VeltoTime::date("2024-05-01T10:20:30.250Z"));
}

TEST(StreamEvent, RefusesAnEventWithoutItsRequiredMembers) {
  // Each object breaks one rule. The first four lack id, at, what and outcome in turn; the rest
  // have a number as id, a person without an id, a quoted turnsLeft and a bare string for handles.
  // The "t" used as at is not what fails, since at is kept as text and decoding doesn't parse it.
  for (const char* json :
       {R"({"at":"t","what":"w","outcome":"o"})", R"({"id":"e","what":"w","outcome":"o"})",
        R"({"id":"e","at":"t","outcome":"o"})", R"({"id":"e","at":"t","what":"w"})",
        R"({"id":7,"at":"t","what":"w","outcome":"o"})",
        R"({"id":"e","at":"t","what":"w","outcome":"o","person":{"name":"Ada"}})",
        R"({"id":"e","at":"t","what":"w","outcome":"o","turnsLeft":"3"})",
        R"({"id":"e","at":"t","what":"w","outcome":"o","handles":"mail"})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)eventOf(json), DecodingError);
  }
}

TEST(StreamEvent, KeepsAPartyWhosePictureDoesNotRead) {
  // Only the picture is lost when it can't be read; the agent around it keeps its id, name and
  // label.
  const StreamEvent event = eventOf(std::string(kBare) +
                                    R"("outcome":"done","agent":{"id":"a1","name":"Scout",)"
                                    R"("label":"Agent","picture":{"key":"short","url":"/x"}}})");
  ASSERT_TRUE(event.agent.has_value());
  EXPECT_EQ(event.agent->id, "a1");
  EXPECT_EQ(event.agent->name, "Scout");
  EXPECT_EQ(event.agent->label, "Agent");
  EXPECT_EQ(event.agent->picture, std::nullopt);
  EXPECT_FALSE(event.isWaiting());
  // The outcome is compared with case, so "Waiting" is not the waiting state.
  EXPECT_FALSE(eventOf(std::string(kBare) + R"("outcome":"Waiting"})").isWaiting());
  // Snake-case members are not read.
  EXPECT_EQ(eventOf(std::string(kBare) + R"("outcome":"o","turns_left":3,"for_person":{"id":"p"}})")
                .turnsLeft,
            std::nullopt);
  // A badge that does not read is a field without an org, never a failure.
  EXPECT_EQ(eventOf(std::string(kBare) + R"("outcome":"o","org":"o1"})").org,
            RowOrgField{std::nullopt});
}

TEST(StreamEvent, FindsTheUseRequestItPointsTo) {
  // The id in waiting wins, and ref is used only when waiting yields no string. A number counts as
  // no id, not as an error: with 7 in waiting the result is "u2", and with numbers in both it is
  // nullopt. The spaces in " u2 " survive, so ids are not trimmed.
  const struct {
    const char* name;
    std::string members;
    std::optional<std::string> id;
  } cases[] = {
      {"waiting first", R"("waiting":{"useRequestId":"u1"},"ref":{"useRequestId":"u2"})", "u1"},
      {"ref when waiting has none", R"("waiting":{},"ref":{"useRequestId":" u2 "})", " u2 "},
      {"a number in waiting", R"("waiting":{"useRequestId":7},"ref":{"useRequestId":"u2"})",
       "u2"},
      {"waiting not an object", R"("waiting":"u1","ref":{"useRequestId":"u2"})", "u2"},
      {"numbers in both", R"("waiting":{"useRequestId":1},"ref":{"useRequestId":2})",
       std::nullopt},
      {"neither", R"("waiting":null)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(eventOf(std::string(kBare) + R"("outcome":"o",)" + c.members + "}").useRequestID(),
              c.id);
  }
}

TEST(StreamPage, ReadsTheFirstThousandEventsAndHandlesOnly) {
  // The element past each bound would not decode: it is never read.
  const std::string handles = testing::jsonArray(
      1001, [](int i) { return i < 1000 ? "\"h" + std::to_string(i) + "\"" : std::string("7"); });
  // Index 1000 has an id but no at, what or outcome, so decoding it would throw. Event 0 alone
  // carries the handles, whose element 1000 is a number.
  const std::string events = testing::jsonArray(1001, [&](int i) {
    if (i == 1000) return std::string(R"({"id":"late"})");
    return R"({"id":"e)" + std::to_string(i) + R"(","at":"t","what":"w","outcome":"o")" +
           (i == 0 ? R"(,"handles":)" + handles : std::string()) + "}";
  });
  const auto page = StoredForm::decodeJSON<StreamPage>(R"({"events":)" + events + "}");
  ASSERT_EQ(page.events.size(), 1000u);
  EXPECT_EQ(page.events.back().id, "e999");
  ASSERT_TRUE(page.events[0].handles.has_value());
  EXPECT_EQ(page.events[0].handles->size(), 1000u);
  EXPECT_EQ(page.events[0].handles->back(), "h999");
}

TEST(StreamTimes, ReadsInternetDateTimesWithOrWithoutAFraction) {
  // An offset is taken off to reach UTC: 12:20:30.123+02:00 becomes 10:20:30.123Z. A fraction may
  // have a single digit, so .5 is 500 ms. Text in another form, such as an offset without its
  // colon or a month 13, gives nullopt and doesn't throw.
  const struct {
    const char* text;
    std::optional<Date> date;
  } cases[] = {
      {"2024-05-01T10:20:30Z", VeltoTime::date("2024-05-01T10:20:30Z")},
      {"2024-05-01T10:20:30.5Z", VeltoTime::date("2024-05-01T10:20:30.500Z")},
      {"2024-05-01T12:20:30.123+02:00", VeltoTime::date("2024-05-01T10:20:30.123Z")},
      {"2024-05-01T05:20:30-05:00", VeltoTime::date("2024-05-01T10:20:30Z")},
      {"2024-05-01", std::nullopt},
      {"2024-05-01T10:20:30+0200", std::nullopt},
      {" 2024-05-01T10:20:30Z", std::nullopt},
      {"2024-05-01 10:20:30Z", std::nullopt},
      {"2024-13-01T10:20:30Z", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StreamTimes::date(c.text), c.date);
  }
}

TEST(StreamFilter, ReportsAnIDLongerThanFortyCharacters) {
  // Has to exist before the filters do, because a filter reports while it is being constructed.
  ScopedContractRecorder contracts;
  const StreamFilter kindOnly({.kind = "cap.used"});
  const StreamFilter longest({.capId = std::string(40, 'c')});
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const StreamFilter tooLong({.capId = std::string(41, 'c')});
  // An empty id breaks the same rule as one of 41 characters, hence two equal violations; a member
  // left out, as in kindOnly, breaks nothing.
  const StreamFilter empty({.spaceId = ""});
  EXPECT_EQ(tooLong.capId, std::string(41, 'c'));
  const auto broken = IsViolation(ContractKind::precondition,
                                  "a filter names an id of up to 40 characters",
                                  "VeltoClient/stream_filter.cpp");
  EXPECT_THAT(contracts.violations(), ElementsAre(broken, broken));
}

TEST(StreamAPIInput, EncodesFlatWithAbsentMembersLeftOut) {
  EXPECT_EQ(StoredForm::encodeJSON(StreamAPI::Input{}), "{}");
  // The values after the filter are before, after, waitMs and limit, in that order. The first two
  // are both strings, so swapping them would still compile.
  StreamAPI::Input full{StreamFilter({.capId = "c", .keyId = "k", .agentId = "a", .personId = "p",
                                      .spaceId = "s", .kind = "x"}), "b", "f", 15000, 5};
  EXPECT_EQ(StoredForm::encodeJSON(full),
            R"({"after":"f","agentId":"a","before":"b","capId":"c","keyId":"k","kind":"x",)"
            R"("limit":5,"personId":"p","spaceId":"s","waitMs":15000})");
  const JSONValue encoded = StoredForm::encode(full);
  for (const auto key : StreamAPI::Input::keys) {
    EXPECT_TRUE(encoded.object()->contains(key)) << key;
  }
  // With the loop above, equal sizes mean that no member is encoded without being listed in keys.
  EXPECT_EQ(encoded.object()->size(), StreamAPI::Input::keys.size());
}

}  // namespace
}  // namespace velto
