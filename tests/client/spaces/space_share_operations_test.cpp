/*
 * These tests pin the share-link operations of a space: the exact tool and JSON body each call
 * sends, the ids refused before anything is sent, and how the answer becomes a SpaceShareLink. The
 * API tests run against a fake server that records requests, and a contract recorder collects
 * broken preconditions. The last test needs neither and parses answers directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "contract/unexpected_failure.h"
#include "client/spaces/space_share_link.h"
#include "tests/client/spaces/spaces_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using testing::SpacesAPITest;
using testing::failureOf;

using Person = SpaceShareLink::Person;

TEST_F(SpacesAPITest, SendsEachShareLinkInputObject) {
  // One canned empty object answers each tool call, since this test looks at what is sent and
  // discards the results.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json("{}"));
  // Body keys are expected in alphabetical order. askFirst appears only when the caller passes it,
  // so leaving it out differs from sending false. The request id " r 1" goes out untouched, spaces
  // included.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    const char* body;
  } cases[] = {
      {"show", [&] { (void)api.shareLink("s1"); }, "velto_space_share_show", R"({"spaceId":"s1"})"},
      {"share", [&] { (void)api.share("s1"); }, "velto_space_share", R"({"spaceId":"s1"})"},
      {"share asking first", [&] { (void)api.share("s1", true); }, "velto_space_share",
       R"({"askFirst":true,"spaceId":"s1"})"},
      {"share letting in", [&] { (void)api.share("s1", false); }, "velto_space_share",
       R"({"askFirst":false,"spaceId":"s1"})"},
      {"stop", [&] { (void)api.stopShare("s1"); }, "velto_space_share_revoke", R"({"spaceId":"s1"})"},
      {"admit", [&] { (void)api.decideShare(" r 1", "s1", true); }, "velto_space_share_decide",
       R"({"admit":true,"requestId":" r 1","spaceId":"s1"})"},
      {"turn away", [&] { (void)api.decideShare("r1", "s1", false); }, "velto_space_share_decide",
       R"({"admit":false,"requestId":"r1","spaceId":"s1"})"},
  };
  expectSends(cases);

  // A space id is refused when it is empty, contains a blank or has 201 characters. A request id
  // is refused when empty. In decideShare both ids fall under one rule, so either bad id gives the
  // same phrase.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } refused[] = {
      {"show a bad space", [&] { (void)api.shareLink("s 1"); }, "a space is named by its id"},
      {"share a bad space", [&] { (void)api.share(""); }, "a space is named by its id"},
      {"stop a bad space", [&] { (void)api.stopShare(std::string(201, 's')); },
       "a space is named by its id"},
      {"decide an empty request", [&] { (void)api.decideShare("", "s1", true); },
       "someone at a space's link"},
      {"decide in a bad space", [&] { (void)api.decideShare("r1", "s 1", true); },
       "someone at a space's link"},
  };
  // Forgets the requests of the first table, so the zero count at the end speaks for the refused
  // calls alone.
  core.clearRequests();
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call));
    // The recorder keeps collecting through the loop, so the newest violation belongs to this
    // case.
    EXPECT_THAT(contracts.violations().back(),
                IsViolation(ContractKind::precondition, c.phrase,
                            "VeltoClient/space_share_operations.cpp"));
  }
  // The checks run before sending, so a refused call leaves no trace on the server.
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(SpacesAPITest, ShareLinkStatusFollowsTheAnswerUnlessSharingWasTurnedOn) {
  // A stated status is trimmed and wins over the link. Without one, the mere presence of the link
  // key means "live", even when its value is null. A blank status counts as not stated, so "  "
  // with no link gives "none".
  const struct {
    const char* name;
    const char* answer;
    const char* shown;
  } cases[] = {
      {"neither status nor link", "{}", "none"},
      {"a link without status", R"({"link":{"url":"https://v.example/j/1"}})", "live"},
      {"a null link", R"({"link":null})", "live"},
      {"a status without link", R"({"status":" paused "})", "paused"},
      {"a status with a link", R"({"status":"expired","link":{}})", "expired"},
      {"a blank status", R"({"status":"  "})", "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both tools get the same answer, so a difference in the two statuses below can come only from
    // the operation called.
    answer("velto_space_share_show", c.answer);
    answer("velto_space_share", c.answer);
    EXPECT_EQ(api.shareLink("s1").status, c.shown);
    // Turning sharing on reports "live" whatever the answer says, even for "expired".
    EXPECT_EQ(api.share("s1").status, "live");
  }
  answer("velto_space_share_show", "{}");
  // An empty answer gives the default link: no address, no asking first, no people and no QR code.
  EXPECT_EQ(api.shareLink("s1"), (SpaceShareLink{"none", std::nullopt, false, {}, std::nullopt}));
  answer("velto_space_share", R"({"status":"none"})");
  EXPECT_EQ(api.share("s1", true).status, "live");
}

TEST(SpaceShareLink, ReadsTheLinkItsPeopleAndQRCode) {
  // Ids may be strings or whole numbers. The second entry with id 7 is dropped as a repeat, and so
  // are those with a missing, blank, fractional or boolean id, and the bare string.
  const JSONValue answer = JSONValue::parse(R"({"qrPngBase64":"iVBORw==","link":{
    "url":" https://v.example/j/1 ","limits":{"askFirst":true},"qrPngBase64":"ignored",
    "people":[{"id":7},{"id":" p2 ","name":"Ann","kind":"member","status":"waiting"},
      {"id":7,"name":"Again"},{"name":"No id"},{"id":" "},{"id":1.5},{"id":true},"p3"]}})");
  // With false as the second argument the status follows the answer, and a link without a status
  // reads as live.
  const SpaceShareLink link = SpaceShareLink::read(answer, false);
  EXPECT_EQ(link.status, "live");
  EXPECT_THAT(link.url, Optional(std::string("https://v.example/j/1")));
  EXPECT_TRUE(link.askFirst);
  // The number 7 becomes the text "7". A person with only an id gets the name, kind and status
  // shown here as defaults.
  EXPECT_THAT(link.people, ElementsAre(Person{"7", "Someone", "guest", "open"},
                                       Person{"p2", "Ann", "member", "waiting"}));
  // The base64 text decodes to four bytes, the start of the PNG signature. It comes from the top
  // level of the answer, not from the copy inside the link.
  EXPECT_THAT(link.qrPNG(), Optional(ElementsAre(0x89, 'P', 'N', 'G')));

  // Only a JSON true turns askFirst on, so the string "true" leaves it off. People given as an
  // object instead of an array read as none.
  const JSONValue loose = JSONValue::parse(R"({"qrPngBase64":"not base64!",
    "link":{"limits":{"askFirst":"true"},"people":{"id":"p1"},"qrPngBase64":"iVBORw=="}})");
  const SpaceShareLink other = SpaceShareLink::read(loose, false);
  EXPECT_FALSE(other.askFirst);
  EXPECT_THAT(other.people, IsEmpty());
  // The text is kept as received and decoded only in qrPNG(), so bad base64 shows up there as no
  // image, not as a failed read.
  EXPECT_EQ(other.qrPngBase64, "not base64!");
  EXPECT_EQ(other.qrPNG(), std::nullopt);
  // A QR code found only inside the link is not used as a fallback.
  EXPECT_EQ(SpaceShareLink::read(JSONValue::parse(R"({"link":{"qrPngBase64":"iVBORw=="}})"), false)
                .qrPngBase64,
            std::nullopt);
}

}  // namespace
}  // namespace velto
