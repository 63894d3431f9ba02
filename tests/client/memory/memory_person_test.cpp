/*
 * Decodes small JSON texts into people and compares what their fields and helper methods then say.
 * Single-person cases go through readPerson, while the wrappers PeopleRead and PersonReviewed are
 * decoded directly, because they are strict where a person is lenient. A badly typed optional
 * field on a person is read as absent, zero or false, but a broken wrapper or a missing id throws
 * DecodingError. The tests share no state, so they can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/memory_person.h"
#include "contract/raw_value.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

MemoryPerson readPerson(const std::string& json) {
  return StoredForm::decodeJSON<MemoryPerson>(json);
}

// The flag and the state are two independent ways to say yes: close false with state "close" still
// counts as close, and added true with state "tracked" still counts as added. A flag must be a
// real boolean, so the string "true" does nothing by itself, and states match by exact case, so
// "Close" is not close.
TEST(MemoryPerson, ReadsCloseRemovedAndAddedFromFlagsOrState) {
  const struct {
    const char* json;
    bool close, removed, added;
  } cases[] = {
      {R"({"id":"p","close":false,"state":"close"})", true, false, false},
      {R"({"id":"p","close":true})", true, false, false},
      {R"({"id":"p","removed":"true"})", false, false, false},
      {R"({"id":"p","removed":"true","state":"removed"})", false, true, false},
      {R"({"id":"p","added":"yes","state":"added"})", false, false, true},
      {R"({"id":"p","added":true,"state":"tracked"})", false, false, true},
      {R"({"id":"p","added":false})", false, false, false},
      {R"({"id":"p","state":"Close"})", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const MemoryPerson person = readPerson(c.json);
    EXPECT_EQ(person.isClose(), c.close);
    EXPECT_EQ(person.isRemoved(), c.removed);
    EXPECT_EQ(person.added, c.added);
  }
  // isRemoved() is false for both an absent flag and a false one, so the field itself is checked:
  // a string leaves it empty instead of turning it into false.
  EXPECT_EQ(readPerson(R"({"id":"p","removed":"true"})").removed, std::nullopt);
}

// Unusable items in the weekly list become 0 and keep their place, so later weeks do not shift.
// For the two counts, a negative number becomes 0 but a fraction becomes none. Once activity is an
// object, correspondence is ignored even for a count the object lacks: inboundCount 2.5 gives
// none, not the 9 beside it. With 9e15 a weekly item becomes 0 and a count becomes none.
TEST(MemoryPerson, ReadsWeeklyActivityAndCounts) {
  const struct {
    const char* name;
    const char* json;
    std::vector<std::int64_t> weekly;
    std::optional<std::int64_t> wrote, theyWrote;
  } cases[] = {
      {"a list, each item a count or 0", R"({"id":"p","activity":[3,-2,1.5,"4",null,{},4]})",
       {3, 0, 0, 0, 0, 0, 4}, std::nullopt, std::nullopt},
      {"an object wins over the correspondence",
       R"({"id":"p","activity":{"weekly":[1,2],"outboundCount":5,"inboundCount":-1},
           "correspondence":{"outboundCount":9,"inboundCount":9}})",
       {1, 2}, 5, 0},
      {"an object without its list",
       R"({"id":"p","activity":{"weekly":"1,2","inboundCount":2.5},"correspondence":{"inboundCount":9}})",
       {}, std::nullopt, std::nullopt},
      {"a list beside the correspondence",
       R"({"id":"p","activity":[1],"correspondence":{"outboundCount":9,"inboundCount":"3"}})", {1},
       9, std::nullopt},
      {"neither", R"({"id":"p"})", {}, std::nullopt, std::nullopt},
      {"a correspondence that is not an object", R"({"id":"p","correspondence":[9]})", {},
       std::nullopt, std::nullopt},
      {"a count of 9e15 is none", R"({"id":"p","activity":[9e15],"correspondence":{"outboundCount":9e15}})",
       {0}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryPerson person = readPerson(c.json);
    EXPECT_EQ(person.weekly, c.weekly);
    EXPECT_EQ(person.wrote, c.wrote);
    EXPECT_EQ(person.theyWrote, c.theyWrote);
  }
  // The total is taken after unusable items became 0: 3 + 0 + 0 + 0 + 4 = 7.
  EXPECT_EQ(readPerson(R"({"id":"p","activity":[3,-2,1.5,"x",4]})").activityTotal(), 7);
  EXPECT_EQ(readPerson(R"({"id":"p"})").activityTotal(), 0);
}

TEST(MemoryPerson, ActivityTotalSaturatesAtTheLargestInteger) {
  constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
  MemoryPerson person;
  person.id = "p";
  // 1100 weeks of just under 9e15 add up to about 9.9e18, past the 64-bit limit of about 9.22e18,
  // so a plain signed sum would overflow, which is undefined behaviour.
  person.weekly.assign(1100, 8'999'999'999'999'999);
  EXPECT_EQ(person.activityTotal(), most);
  // This sum lands exactly on the limit without passing it; the next one stops one short, which
  // shows that the cap does not set in early.
  person.weekly = {most - 1, 1};
  EXPECT_EQ(person.activityTotal(), most);
  person.weekly = {most - 2, 1};
  EXPECT_EQ(person.activityTotal(), most - 1);
}

TEST(MemoryPerson, ReadsTitleEmailAndAccount) {
  const struct {
    const char* json;
    std::string title;
    std::optional<std::string> email;
    bool onVelto;
  } cases[] = {
      {R"({"id":"p@x.org","name":"  ","contact":"","addresses":["a@x.org"],"veltoAccount":false})",
       "p@x.org", "", true},
      {R"({"id":"p@x.org","name":" Ann ","addresses":[],"veltoAccount":null})", "Ann", "p@x.org",
       false},
      {R"({"id":"p","addresses":[3,"a@x.org","b@x.org"],"veltoAccount":{}})", "p", "a@x.org", true},
      {R"({"id":" p ","name":7,"contact":4,"addresses":"a@x.org"})", " p ", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const MemoryPerson person = readPerson(c.json);
    EXPECT_EQ(person.title(), c.title);
    EXPECT_EQ(person.email(), c.email);
    EXPECT_EQ(person.onVelto, c.onVelto);
  }
  // Trimming belongs to title(); the stored name keeps its spaces. The address list drops the
  // number but keeps the empty string.
  const MemoryPerson person = readPerson(R"({"id":"p","name":" Ann ","addresses":[3,"a",""]})");
  EXPECT_EQ(person.name, " Ann ");
  EXPECT_THAT(*person.addresses, ElementsAre("a", ""));
}

// One bad entry spoils the whole list: {"id":"a"} followed by 7 throws and does not return one
// person. The core is the people array and a string id in each entry.
TEST(PeopleRead, FailsAsAWholeOnlyForItsCore) {
  const char* unreadable[] = {
      R"({})",
      R"({"people":null})",
      R"({"people":{}})",
      R"({"people":[{"id":"a"},7]})",
      R"({"people":[{"name":"Ann"}]})",
      R"({"people":[{"id":3}]})",
  };
  for (const char* json : unreadable) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<PeopleRead>(json), DecodingError);
  }
  EXPECT_THAT(StoredForm::decodeJSON<PeopleRead>(R"({"people":[]})").people, IsEmpty());
  // A wrong type outside the core costs only that field, so the person is still returned.
  EXPECT_EQ(StoredForm::decodeJSON<PeopleRead>(R"({"people":[{"id":"a","close":"x"}]})")
                .people.at(0)
                .close,
            std::nullopt);
}

// Both fields may be missing, but a present one must be well formed. So "yes" for recorded throws
// here, although the same kind of mistake in a person's own flag is only dropped.
TEST(PersonReviewed, ReadsRecordedAndThePersonStrictly) {
  const auto reviewed =
      StoredForm::decodeJSON<PersonReviewed>(R"({"recorded":false,"person":{"id":"a"}})");
  // An optional equals false only when it holds false, so this also tells a recorded refusal from
  // a missing answer.
  EXPECT_EQ(reviewed.recorded, false);
  EXPECT_EQ(reviewed.person->id, "a");
  EXPECT_EQ(StoredForm::decodeJSON<PersonReviewed>("{}"), PersonReviewed{});
  EXPECT_THROW((void)StoredForm::decodeJSON<PersonReviewed>(R"({"recorded":"yes"})"), DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<PersonReviewed>(R"({"person":{"name":"A"}})"),
               DecodingError);
}

// The wire spelling is "not_close", and the enumerator's own spelling is refused. "add" is no
// PersonReview value either; that action is sent by addPerson instead.
TEST(PersonReview, TakesExactlyItsRawValues) {
  EXPECT_EQ(fromRawValue<PersonReview>("not_close"), PersonReview::notClose);
  EXPECT_EQ(fromRawValue<PersonReview>("notClose"), std::nullopt);
  EXPECT_EQ(fromRawValue<PersonReview>("add"), std::nullopt);
  EXPECT_EQ(rawValue(PersonReview::notClose), "not_close");
}

}  // namespace
}  // namespace velto
