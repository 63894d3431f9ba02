/*
 * Covers the check of a cap: its receipt, the questions offered for it, the answers that come
 * back, and the calls that ask, mark an answer as fine and open the guest page. The readers are
 * tested first on bare JSON, then the calls against prepared server answers. Counts tie the parts
 * together: a receipt says how many questions were asked, the answers must match that number, and
 * its open places are positions among them. Requests that break a rule are refused before sending,
 * while answers that don't fit become an unreadable error.
 */
#include "client/caps/cap_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/caps/caps_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/stop_mode.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::CapsAPITest;
using testing::failureOf;
using testing::repeated;

// Blanks around the time are there to show that it is trimmed. The counts just fit: 1 refused and
// 2 answered make the 3 asked. Other tests reuse this receipt for an exchange with three answers.
constexpr const char* kReceipt =
    R"({"checkedAt":" 2026-03-01T10:00:00Z ","asked":3,"refused":1,"answered":2,"open":[2]})";

std::optional<CapCheckReceipt> receipt(std::string_view json) {
  return CapCheckReceipt::read(JSONValue::parse(json));
}

TEST(CapCheckReceipt, ReadsItsCountsAndOpenPlaces) {
  // With 3 asked, the valid places are 0 to 2. The open list keeps 2 and 0 in the order given and
  // drops the second 2, the 5, the -1, the fraction and the text. Bad counts for refused and
  // answered become 0, and a headline of 201 characters is cut to 200.
  const auto read = receipt(
      R"({"checkedAt":"2026-03-01T10:00:00Z","asked":3,"refused":-4,"answered":"2",
          "open":[2,0,2,5,-1,1.5,"1"],"headline":")" + repeated("h", 201) + R"("})");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->refused, 0);
  EXPECT_EQ(read->answered, 0);
  EXPECT_THAT(read->open, ElementsAre(2, 0));
  EXPECT_EQ(read->toLook(), 2u);
  EXPECT_EQ(read->how, "questions");
  EXPECT_EQ(read->headline, repeated("h", 200));
  EXPECT_EQ(read->detail, "");
  EXPECT_EQ(receipt(kReceipt)->checkedAt, "2026-03-01T10:00:00Z");
  // Defaults stop at the time and the number asked: without a real time and a whole number of at
  // least 1, there is no receipt. Counts that can't be true also refuse it, as in the fourth text,
  // where 2 + 2 is more than the 3 asked.
  for (const char* json :
       {R"({"checkedAt":"2026-03-01T10:00:00Z","asked":0})", R"({"asked":1})",
        R"({"checkedAt":"yesterday","asked":1})",
        R"({"checkedAt":"2026-03-01T10:00:00Z","asked":3,"refused":2,"answered":2})",
        R"({"checkedAt":"2026-03-01T10:00:00Z","asked":1.5})"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(receipt(json), std::nullopt);
  }
}

TEST(CapCheck, ReadsItsLeadQuestionsAndGuests) {
  // Suggestions are trimmed, made unique and limited to max: "a" is kept, " a " repeats it, 7
  // becomes "7", and with max at 2 there is no room for "b" and "c". Guests follow other rules:
  // the repeated g1 stays, one without an id is dropped, and a blank or non-text name becomes "A
  // guest".
  const auto check = CapCheck::read(JSONValue::parse(
      R"({"lead":")" + repeated("l", 700) + R"(","forms":"true","guestPage":" /g ",
          "questions":{"max":2,"suggested":["a"," a ",7,"b","c"],
                       "guests":[{"id":"g1","who":""},{"who":"no id"},{"id":3,"who":true},{},
                                 {"id":"g1","who":"Ann"}],"refused":"  "}})"));
  ASSERT_TRUE(check);
  // The text has 700 characters and is cut at 600, not refused.
  EXPECT_EQ(check->lead, repeated("l", 600));
  // The text "true" is not a true value, whereas guestPage is given as a path and read as a yes or
  // no.
  EXPECT_FALSE(check->forms);
  EXPECT_TRUE(check->guestPage);
  ASSERT_TRUE(check->questions);
  EXPECT_THAT(check->questions->suggested, ElementsAre("a", "7"));
  EXPECT_THAT(check->questions->guests,
              ElementsAre(CapCheck::Guest{"g1", "A guest"}, CapCheck::Guest{"3", "A guest"},
                          CapCheck::Guest{"g1", "Ann"}));
  EXPECT_EQ(check->questions->refused, std::nullopt);

  // A whole max is brought into 1 to 20, so 0 gives 1 and 50 gives 20; a fraction or a missing one
  // gives 5. A "suggested" key is enough for the questions to exist even when it is null, but an
  // empty guest list alone gives none.
  const struct {
    const char* questions;
    std::optional<std::int64_t> max;
  } maxima[] = {{R"({"max":0})", 1}, {R"({"max":50})", 20}, {R"({"max":2.5})", 5},
                {R"({"suggested":null})", 5}, {R"({"guests":[]})", std::nullopt}};
  for (const auto& c : maxima) {
    SCOPED_TRACE(c.questions);
    const auto read = CapCheck::read(
        JSONValue::parse(std::string(R"({"lead":"L","questions":)") + c.questions + "}"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->questions ? std::optional(read->questions->max) : std::nullopt, c.max);
  }
  // The lead is required: without it nothing is read, even with forms set to true.
  EXPECT_EQ(CapCheck::read(JSONValue::parse(R"({"receipt":{},"forms":true})")), std::nullopt);
}

TEST(CapCheckAsked, NeedsOneAnswerPerQuestionAsked) {
  // The receipt says 3 were asked, so three entries are needed. The last one is the number 5,
  // which still takes its place as a failed answer with empty texts. Dropping it would leave two
  // answers for three questions.
  const auto asked = CapCheckAsked::read(JSONValue::parse(
      std::string(R"({"capId":"c","who":"Ann","check":)") + kReceipt +
      R"(,"answers":[{"question":"q","text":"t","verdict":{"kind":"ok","words":"Fine","why":"w"}},
                     {"question":"q2"}, 5]})"));
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->answers[0], (CapCheckAsked::Answer{"q", "t", "ok", "Fine", "w"}));
  EXPECT_EQ(asked->answers[2], (CapCheckAsked::Answer{"", "", "failed", "Didn't work", ""}));
  const auto other = *receipt(R"({"checkedAt":"2026-03-02T10:00:00Z","asked":1})");
  // Swaps the receipt and leaves the answers as they are. The new receipt says 1 asked beside
  // three answers, so the counts are compared on reading and not here.
  const auto replaced = asked->with(other);
  EXPECT_EQ(replaced.check, other);
  EXPECT_EQ(replaced.answers, asked->answers);
  // Two answers against the 3 asked in the receipt, so nothing is read.
  EXPECT_EQ(CapCheckAsked::read(JSONValue::parse(std::string(R"({"capId":"c","check":)") +
                                                 kReceipt + R"(,"answers":[1,2]})")),
            std::nullopt);
}

// The refusals of ask, fine and guestPage are all expected from this source.
constexpr const char* kFile = "VeltoClient/cap_check_operations.cpp";

TEST_F(CapsAPITest, AsksACapQuestionsAndReadsItsAnswers) {
  answer("velto_cap_try",
         R"({"capId":"c1","check":{"checkedAt":"2026-03-01T10:00:00Z","asked":2},
             "answers":[{"question":"a"},{"question":"b"}]})");
  const auto asked = api.ask("c1", {"a", "b"}, std::string("g1"));
  EXPECT_EQ(lastBody("velto_cap_try"), R"({"capId":"c1","guest":"g1","questions":["a","b"]})");
  EXPECT_EQ(asked.answers.size(), 2u);
  (void)api.ask("c1", {"a", "b"});
  // Without a guest the key is left out, not sent as null.
  EXPECT_EQ(lastBody("velto_cap_try"), R"({"capId":"c1","questions":["a","b"]})");

  // Each answer fails against what was sent. The first is for another cap. The second agrees with
  // itself, one asked and one answer, but two questions were sent. The third has no receipt.
  for (const char* json :
       {R"({"capId":"c2","check":{"checkedAt":"2026-03-01T10:00:00Z","asked":2},"answers":[1,2]})",
        R"({"capId":"c1","check":{"checkedAt":"2026-03-01T10:00:00Z","asked":1},"answers":[1]})",
        R"({"capId":"c1","answers":[1,2]})"}) {
    SCOPED_TRACE(json);
    answer("velto_cap_try", json);
    const auto error = failureOf<VeltoError>([&] { (void)api.ask("c1", {"a", "b"}); });
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                     VeltoError::unreadable("velto_cap_try").message));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(CapsAPITest, RefusesQuestionsAndMarksItCannotSend) {
  // One to five questions may go out, each with 1 to 4,000 characters. The guest page is stricter
  // about the id than ask, which takes the plain "c" in the rows above: it wants a ULID, 26
  // upper-case characters from an alphabet that has no I. The last three rows break the case, the
  // alphabet and the length in turn.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"six questions", [&] { (void)api.ask("c", {"1", "2", "3", "4", "5", "6"}); },
       "one to five questions"},
      {"no questions", [&] { (void)api.ask("c", {}); }, "one to five questions"},
      {"an empty question", [&] { (void)api.ask("c", {"a", ""}); }, "one to five questions"},
      {"4,001 characters", [&] { (void)api.ask("c", {repeated("q", 4001)}); },
       "one to five questions"},
      {"a cap id of 41", [&] { (void)api.ask(repeated("c", 41), {"a"}); },
       "a cap is named by its id"},
      {"place -1", [&] { (void)api.fine("c", "t", -1); }, "an answer of a cap's check"},
      {"no check time", [&] { (void)api.fine("c", "", 0); }, "an answer of a cap's check"},
      {"lower-case ULID", [&] { (void)api.guestPage("01arz3ndektsv4rrffq69g5fav"); },
       "a cap is named by its id"},
      {"ULID with an I", [&] { (void)api.guestPage("01ARZ3NDEKTSV4RRFFQ69G5FAI"); },
       "a cap is named by its id"},
      {"ULID of 25", [&] { (void)api.guestPage("01ARZ3NDEKTSV4RRFFQ69G5FA"); },
       "a cap is named by its id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(CapsAPITest, MarksAnAnswerFineAndReturnsTheNewReceipt) {
  // There is no capId in this answer, and fine doesn't need one: it reads just the receipt under
  // "check". Place 2 was marked and is no longer among the open ones.
  answer("velto_cap_try",
         R"({"check":{"checkedAt":"2026-03-01T10:00:00Z","asked":3,"open":[0]}})");
  EXPECT_THAT(api.fine("c1", "2026-03-01T10:00:00Z", 2).open, ElementsAre(0));
  EXPECT_EQ(lastBody("velto_cap_try"),
            R"({"capId":"c1","fine":{"answer":2,"checkedAt":"2026-03-01T10:00:00Z"}})");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Still open: the receipt comes back, the broken rule is reported, and nothing stops.
  EXPECT_THAT(api.fine("c1", "t", 0).open, ElementsAre(0));
  EXPECT_THAT(contracts.violations(), IsEmpty());
  testing::expectNoStop([&] { (void)api.fine("c1", "t", 0); });

  // A receipt without its time doesn't read, so there is nothing to return and the call fails.
  answer("velto_cap_try", R"({"check":{"asked":3}})");
  const auto error = failureOf<VeltoError>([&] { (void)api.fine("c1", "t", 0); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, VeltoError::Code::unreadable);
}

TEST_F(CapsAPITest, OpensTheGuestPageThroughABrowserHandOff) {
  const std::string ulid = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
  // Only the link is handed back; the code and the end time stay behind. The page to open is sent
  // as a path built around the id, which is why the id must have the strict form.
  answer("velto_handoff_create",
         R"({"url":"https://v.app/h/abc","code":"abcdefgh","expiresAt":"2026-03-01T10:00:00Z"})");
  EXPECT_EQ(api.guestPage(ulid), "https://v.app/h/abc");
  EXPECT_EQ(lastBody("velto_handoff_create"),
            R"({"next":"/caps/mine/01ARZ3NDEKTSV4RRFFQ69G5FAV/preview","to":"browser"})");

  // The rest of the answer is unchanged, so the scheme alone makes it unreadable. A velto link is
  // fine for a built-in key but not here, where the page opens in a browser.
  answer("velto_handoff_create",
         R"({"url":"velto://auth/x","code":"abcdefgh","expiresAt":"2026-03-01T10:00:00Z"})");
  const auto error = failureOf<VeltoError>([&] { (void)api.guestPage(ulid); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, VeltoError::Code::unreadable);
}

}  // namespace
}  // namespace velto
