/*
 * Checks how template cards, offers and gallery pages are read from JSON, and what the two gallery
 * lookups send. Reading is lenient: a broken card, link or count is dropped or given a default
 * while the rest is kept. Both api.gallery() and api.madeWith() go through the tool
 * velto_cap_gallery; the first sends search words and the second a key id. Arguments out of bounds
 * fail before a request is made, so these tests compare the fake server's request count before and
 * after.
 */
#include "client/caps/template_gallery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/caps/caps_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::CapsAPITest;
using testing::failureOf;
using testing::repeated;

// Cards are compared by id and in order, so a lost, repeated or moved card shows in one
// expectation.
std::vector<std::string> ids(const std::vector<TemplateCard>& cards) {
  std::vector<std::string> out;
  for (const auto& card : cards) out.push_back(card.id);
  return out;
}

// Texts are trimmed and dropped when nothing remains. Numbers count by value and not by spelling,
// so 7.0 gives "7", while 2.5 is dropped and so is 1e16, although it is whole.
TEST(JsonStrings, KeepsTrimmedTextsAndWholeNumbers) {
  const auto items =
      JSONValue::parse(R"([" a ",2,2.5,true,null,"","   ",1e16,7.0,-3,[1],{"a":1}])");
  EXPECT_THAT(jsonStrings(*items.array()), ElementsAre("a", "2", "7", "-3"));
}

TEST(TemplateCard, ReadsACardAndItsLinksLeniently) {
  const auto card = TemplateCard::read(JSONValue::parse(
      R"({"id":42,"title":" Tea ","ready":"true","keys":["gmail",1],"previewUrl":"https://v.app/t"})"));
  ASSERT_TRUE(card);
  EXPECT_EQ(card->id, "42");
  EXPECT_EQ(card->title, "Tea");
  // The text "true" is not the boolean, so the card isn't ready.
  EXPECT_FALSE(card->ready);
  EXPECT_THAT(card->keys, ElementsAre("gmail", "1"));
  EXPECT_EQ(card->previewURL, "https://v.app/t");
  // A bad link costs the card its preview and nothing else. Plain http is refused along with the
  // script link and the text that is no address.
  for (const char* link : {"not a url", "javascript:alert(1)", "http://v.app/t"}) {
    SCOPED_TRACE(link);
    auto json = JSONValue::parse(R"({"id":"t","title":"T"})");
    json.object()->insertOrAssign("previewUrl", link);
    const auto read = TemplateCard::read(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->previewURL, std::nullopt);
  }
  // Without an id or a title there is nothing to show, so the whole card is dropped. A fractional
  // id is no id.
  for (const char* json : {R"({"id":"t"})", R"({"id":"t","title":"  "})",
                           R"({"id":4.5,"title":"T"})", R"({})", R"("t")"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(TemplateCard::read(JSONValue::parse(json)), std::nullopt);
  }
  // An offer needs a start link on top of what a card needs, since opening it is its whole use.
  // Here a missing or data: link drops the offer, where a card would merely lose its preview.
  EXPECT_EQ(TemplateOffer::read(JSONValue::parse(R"({"id":"t","title":"T"})")), std::nullopt);
  EXPECT_EQ(TemplateOffer::read(
                JSONValue::parse(R"({"id":"t","title":"T","startUrl":"data:text/html,x"})")),
            std::nullopt);
  EXPECT_EQ(TemplateOffer::read(
                JSONValue::parse(R"({"id":"t","title":"T","startUrl":"https://v.app/s"})"))
                ->openURL,
            "https://v.app/s");
}

// A template is shown once, at its first place: "A2" loses to "A", and "b" under connect is
// dropped because ready has it. The card without an id goes too.
TEST(TemplateGallery, ShowsEachTemplateOnceAndCountsAllMatches) {
  const auto gallery = TemplateGallery::read(JSONValue::parse(R"({
      "q":" tea ","categories":["Home",3],"all":true,
      "ready":[{"id":"a","title":"A"},{"id":"a","title":"A2"},{"id":"b","title":"B"}],
      "connect":[{"id":"b","title":"B2"},{"id":"c","title":"C"},{"title":"no id"}]})"));
  EXPECT_EQ(gallery.query, "tea");
  EXPECT_THAT(gallery.categories, ElementsAre("Home", "3"));
  EXPECT_THAT(ids(gallery.ready), ElementsAre("a", "b"));
  EXPECT_EQ(gallery.ready[0].title, "A");
  EXPECT_THAT(ids(gallery.connect), ElementsAre("c"));
  // The answer gives no total, so it is the number of cards kept, 2 ready and 1 to connect, and
  // not the 6 that were sent.
  EXPECT_EQ(gallery.total, 3);
  EXPECT_FALSE(gallery.more());
  EXPECT_TRUE(gallery.all);

  // The total never falls below the cards shown: with one card, -3 and null both read as 1 and
  // nothing more is to come. A total of 40, as number or text, leaves more to fetch.
  const struct {
    const char* total;
    std::int64_t read;
    bool more;
  } totals[] = {{"-3", 1, false}, {"40", 40, true}, {R"("40")", 40, true}, {"null", 1, false}};
  for (const auto& c : totals) {
    SCOPED_TRACE(c.total);
    const auto read = TemplateGallery::read(JSONValue::parse(
        std::string(R"({"ready":[{"id":"a","title":"A"}],"total":)") + c.total + "}"));
    EXPECT_EQ(read.total, c.read);
    EXPECT_EQ(read.more(), c.more);
  }
  // An answer that is no object reads as an empty gallery, not as a failure.
  EXPECT_EQ(TemplateGallery::read(JSONValue::parse("[1]")), TemplateGallery{});
}

// Used for the search test below, whose bounds are checked in this file.
constexpr const char* kFile = "VeltoClient/cap_library.cpp";

// Words are trimmed and left out when blank, but an empty category is still sent, so the two are
// not treated alike. The "all" member is sent only when true. The body is compared as text, with
// its members in alphabetical order.
TEST_F(CapsAPITest, SearchesTheGalleryWithTheWordsGiven) {
  answer("velto_cap_gallery", R"({"ready":[{"id":"a","title":"A"}]})");
  const struct {
    const char* name;
    std::optional<std::string> query;
    std::optional<std::string> category;
    bool all;
    std::string body;
  } cases[] = {
      {"trimmed words", "  tea  ", std::nullopt, false, R"({"q":"tea"})"},
      {"only spaces", "   ", std::nullopt, false, "{}"},
      {"empty category, all", std::nullopt, "", true, R"({"all":true,"category":""})"},
      {"bounds", repeated("q", 200), repeated("c", 60), false,
       R"({"category":")" + repeated("c", 60) + R"(","q":")" + repeated("q", 200) + R"("})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(ids(api.gallery({.query = c.query, .category = c.category, .all = c.all}).ready), ElementsAre("a"));
    EXPECT_EQ(lastBody("velto_cap_gallery"), c.body);
  }
  // The rows above have already sent requests, so the refusals are measured from here and not from
  // zero.
  const std::size_t sent = core.requestCount();
  // One character over each bound, with the other value absent: 201 for the words and 61 for the
  // category, against the 200 and 60 that passed above.
  for (const auto& [query, category] :
       {std::pair{std::optional(repeated("q", 201)), std::optional<std::string>()},
        std::pair{std::optional<std::string>(), std::optional(repeated("c", 61))}}) {
    EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.gallery({.query = query,
                                                                      .category = category}); }));
  }
  EXPECT_EQ(core.requestCount(), sent);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "short words and a category",
                                      kFile),
                          IsViolation(ContractKind::precondition, "short words and a category",
                                      kFile)));
}

// Of the four cards only "a" and "c" say they are ready; a missing flag counts as not ready. Offer
// "p" has no start link and "q" no title, which leaves "o".
TEST_F(CapsAPITest, ReadsWhatAKeyMakesPossible) {
  answer("velto_cap_gallery",
         R"({"key":{"service":"Gmail"},
             "cards":[{"id":"a","title":"A","ready":true},{"id":"b","title":"B"},
                      {"id":"c","title":"C","ready":true},{"id":"d","title":"D","ready":false}],
             "offers":[{"id":"o","title":"O","startUrl":"https://v.app/s"},
                       {"id":"p","title":"P"},{"id":"q","startUrl":"https://v.app/q"}]})");
  const auto made = api.madeWith("k1");
  EXPECT_EQ(lastBody("velto_cap_gallery"), R"({"keyId":"k1"})");
  EXPECT_EQ(made.service, "Gmail");
  EXPECT_THAT(ids(made.cards), ElementsAre("a", "c"));
  ASSERT_EQ(made.offers.size(), 1u);
  EXPECT_EQ(made.offers[0].id(), "o");

  answer("velto_cap_gallery", R"({"cards":[]})");
  // With no service named, a general wording stands in, so a sentence built from it still reads
  // well.
  EXPECT_EQ(api.madeWith("k1").service, "this connection");

  // Four ready cards make the answer unreadable. The first answer also listed four cards and
  // passed with two of them ready, so it is the ready ones that count.
  answer("velto_cap_gallery",
         R"({"cards":[{"id":"a","title":"A","ready":true},{"id":"b","title":"B","ready":true},
                      {"id":"c","title":"C","ready":true},{"id":"d","title":"D","ready":true}]})");
  const auto error = failureOf<VeltoError>([&] { (void)api.madeWith("k1"); });
  ASSERT_TRUE(error);
  // The expected message comes from the same factory as the error, so a change of wording there
  // doesn't break this test.
  EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                   VeltoError::unreadable("velto_cap_gallery").message));
  // An answer with too many cards is the server's fault and records no violation. This stands
  // before the refused key ids, which are the caller's fault.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const std::size_t sent = core.requestCount();
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.madeWith(""); }));
  // A key id of 41 characters is refused like an empty one, and neither reaches the server.
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.madeWith(repeated("k", 41)); }));
  EXPECT_EQ(core.requestCount(), sent);
}

}  // namespace
}  // namespace velto
