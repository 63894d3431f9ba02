/*
 * Feeds JSON text to the readers of the same-domain records and compares the results with whole
 * expected values, so that a wrong field fails the test as surely as a missing record. The readers
 * share a lenient manner: text is trimmed, a flag of the wrong type reads as false, and a bad list
 * entry is dropped alone. When a field the record can't do without is missing, the whole read
 * gives an empty optional.
 */
#include "client/people/same_domain_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/people/people_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kPictureKey;

JSONValue parse(const std::string& json) { return JSONValue::parse(json); }

// Keeps the order of the list, so one comparison checks both who was kept and where they stand.
std::vector<std::string> handlesOf(const std::vector<SameDomainPerson>& people) {
  std::vector<std::string> out;
  for (const auto& person : people) out.push_back(person.handle);
  return out;
}

// Of the ten entries three survive. " ana " is trimmed, and the number 42 becomes the text "42".
// The second "ana" is dropped as a duplicate of the trimmed first one, and "mail" because its name
// is an email address. An empty, missing or 241-character handle drops its entry, as does an entry
// that is no object.
TEST(SameDomainPerson, ReadsTheListLeniently) {
  const auto people = SameDomainPerson::readList(parse(std::string(R"([
      {"handle":" ana ","name":" Ana ","picture":{"key":")") +
                                                       kPictureKey +
                                                       R"(","url":"/api/v1/pictures/p"}},
      {"handle":42,"name":"Forty-two"},
      {"handle":"ana","name":"Second Ana"},
      {"handle":"mail","name":"ana@example.com"},
      {"handle":"","name":"Empty"},
      {"handle":"short","name":"Short key",
       "picture":{"key":"AbCdEfGhIjKlMnOpQr-_0","url":"/api/v1/pictures/p"}},
      {"handle":")" + std::string(241, 'h') + R"(","name":"Too long"},
      {"name":"No handle"},
      {},
      "ana"
    ])"));
  EXPECT_THAT(handlesOf(people), ElementsAre("ana", "42", "short"));
  // The first "ana" wins over "Second Ana".
  EXPECT_EQ(people[0].name, "Ana");
  EXPECT_EQ(people[0].picture, PersonPicture::make(kPictureKey, "/api/v1/pictures/p"));
  // A picture key that doesn't pass costs the person only the picture, not the place in the list.
  EXPECT_EQ(people[2].picture, std::nullopt);
  // A lone person object isn't taken for a list of one.
  EXPECT_THAT(SameDomainPerson::readList(parse(R"({"handle":"a","name":"A"})")), IsEmpty());
}

// A listed section needs at least one readable person, so an empty list and a list whose sole
// entry has no handle both give nothing. An unproved section needs only the domain and leaves out
// people even when the answer carries them. The text "yes" for more reads as false.
TEST(SameDomainSection, ReadsListedAndUnproved) {
  const struct {
    const char* name;
    const char* answer;
    std::optional<SameDomainSection> section;
  } cases[] = {
      {"listed",
       R"({"domain":"a.example","state":"listed","more":true,)"
       R"("people":[{"handle":"h","name":"N"}]})",
       SameDomainSection{SameDomainSection::Listed{
           "a.example", {SameDomainPerson::make("h", "N", std::nullopt)}, true}}},
      {"listed, more not a boolean",
       R"({"domain":"a.example","state":"listed","more":"yes",)"
       R"("people":[{"handle":"h","name":"N"}]})",
       SameDomainSection{SameDomainSection::Listed{
           "a.example", {SameDomainPerson::make("h", "N", std::nullopt)}, false}}},
      {"listed, nobody", R"({"domain":"a.example","state":"listed","people":[]})", std::nullopt},
      {"listed, nobody readable",
       R"({"domain":"a.example","state":"listed","people":[{"name":"N"}]})", std::nullopt},
      {"unproved with people",
       R"({"domain":"a.example","state":"unproved","people":[{"handle":"h","name":"N"}]})",
       SameDomainSection{SameDomainSection::Unproved{"a.example"}}},
      {"another state", R"({"domain":"a.example","state":"open"})", std::nullopt},
      {"no domain", R"({"state":"unproved"})", std::nullopt},
      {"an array", R"([])", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameDomainSection::read(parse(c.answer)), c.section);
  }
}

// Unlike a section, a listed page may be empty. A page of -3 is raised to 0 and the text "4" is
// read as 4. With no state, a readable offer is enough to make the answer unproved; with blank
// words there is no offer, and an unproved answer without one gives nothing. A missing mails or
// more reads as false.
TEST(SameDomainList, ReadsPagesAndTheOffer) {
  const struct {
    const char* name;
    const char* answer;
    std::optional<SameDomainList> list;
  } cases[] = {
      {"listed, empty", R"({"domain":"a.example","state":"listed","page":2,"more":true})",
       SameDomainList{SameDomainList::Listed{"a.example", {}, 2, true}}},
      {"page -3", R"({"domain":"a.example","state":"listed","page":-3})",
       SameDomainList{SameDomainList::Listed{"a.example", {}, 0, false}}},
      {"page as text", R"({"domain":"a.example","state":"listed","page":"4"})",
       SameDomainList{SameDomainList::Listed{"a.example", {}, 4, false}}},
      {"unproved",
       R"({"domain":"a.example","state":"unproved","confirm":{"words":" Confirm ","mails":true}})",
       SameDomainList{
           SameDomainList::Unproved{"a.example", SameDomainConfirm::make("Confirm", true)}}},
      {"no state, an offer", R"({"domain":"a.example","confirm":{"words":"Confirm"}})",
       SameDomainList{
           SameDomainList::Unproved{"a.example", SameDomainConfirm::make("Confirm", false)}}},
      {"neither", R"({"domain":"a.example","state":"unproved","confirm":{"words":" "}})",
       std::nullopt},
      {"no domain", R"({"state":"listed"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SameDomainList::read(parse(c.answer)), c.list);
  }
}

// Name and domain are both needed, and a name that is an email address is refused. The
// conversation is optional, and its id is trimmed.
TEST(SameDomainTarget, NeedsANameThatIsNotAnAddress) {
  EXPECT_EQ(SameDomainTarget::read(parse(
                R"({"name":"Ana","domain":"a.example","conversation":{"conversationId":" c1 "}})")),
            (SameDomainTarget{"Ana", "a.example", "c1"}));
  EXPECT_EQ(SameDomainTarget::read(parse(R"({"name":"Ana","domain":"a.example"})")),
            (SameDomainTarget{"Ana", "a.example", std::nullopt}));
  EXPECT_EQ(SameDomainTarget::read(parse(R"({"name":"ana@a.example","domain":"a.example"})")),
            std::nullopt);
  EXPECT_EQ(SameDomainTarget::read(parse(R"({"name":"Ana"})")), std::nullopt);
}

// proved is a real boolean and is kept, while "yes" for findable reads as false, so the switch
// never shows on by a misread. The offer has no mails, which gives false, and " Hi " is trimmed.
TEST(SameDomainStanding, ReadsTheSwitchAndTheOffer) {
  EXPECT_EQ(SameDomainStanding::read(parse(
                R"({"domain":"a.example","title":"Findable","sub":"By colleagues","proved":true,
                    "findable":"yes","confirm":{"words":"Confirm"},"words":" Hi "})")),
            SameDomainStanding::make("a.example", true, false, "Findable", "By colleagues",
                                     SameDomainConfirm::make("Confirm", false), "Hi"));
  // title alone isn't enough: without sub there is no standing.
  EXPECT_EQ(SameDomainStanding::read(parse(R"({"domain":"a.example","title":"Findable"})")),
            std::nullopt);
}

}  // namespace
}  // namespace velto
