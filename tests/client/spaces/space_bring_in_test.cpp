/*
 * Feeds hand-written JSON to SpaceBringIn::read and checks what survives, what is dropped and
 * which defaults fill the gaps. The state text comes first, since nothing is read without it; the
 * invitations, known people and join link are then checked each by its own rules, and the last
 * test covers very long lists. Most inputs go through one helper that wraps them in braces, and
 * the tests share no state, so they can run in any order.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/spaces/space_bring_in.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

using Invited = SpaceBringIn::Invited;
using Waiting = SpaceBringIn::Waiting;

// The braces are added here, so callers pass bare members. An empty optional means read refused
// the whole object, not that one field was missing.
std::optional<SpaceBringIn> bringInOf(const std::string& members) {
  return SpaceBringIn::read(JSONValue::parse("{" + members + "}"));
}

// The state is trimmed but compared with case: " waiting " waits, while "Waiting" is read and does
// not. A blank or non-text state refuses the whole object.
TEST(SpaceBringIn, NeedsAStateTextAndWaitsOnlyForTheExactWord) {
  const struct {
    const char* state;
    std::optional<bool> waiting;  // none: nothing read
  } cases[] = {
      {R"(" waiting ")", true}, {R"("Waiting")", false}, {R"("open")", false},
      {R"(" ")", std::nullopt}, {"true", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    const auto bringIn = bringInOf(std::string(R"("state":)") + c.state);
    // Comparing optionals keeps a refused read apart from a read whose waiting is false.
    EXPECT_EQ(bringIn ? std::optional<bool>(bringIn->waiting) : std::nullopt, c.waiting);
  }
  // Well-formed neighbours don't make up for a missing state, and a null reference or an array at
  // the root gives no value instead of throwing.
  EXPECT_EQ(bringInOf(R"("invited":[],"mayShare":true,"link":{"url":"u"})"), std::nullopt);
  EXPECT_EQ(SpaceBringIn::read(JSONValueRef()), std::nullopt);
  EXPECT_EQ(SpaceBringIn::read(JSONValue::parse(R"(["state"])")), std::nullopt);
}

// A row without an email is dropped before it claims its id, so the second i1 row is kept and the
// third is the repeat. The number 7 becomes "7", while an id with an inner space or of 201
// characters is dropped. A missing name falls back to the trimmed email.
TEST(SpaceBringIn, ReadsInvitationsAndMailsOncePerInvitation) {
  const auto bringIn = bringInOf(R"("state":"open","waitingFor":" Ann ","mayShare":"true","linkOffer":"Share it",
    "invited":[
      {"inviteId":"i1","name":"No mail"},{"inviteId":"i1","email":" a@x.io "},{"inviteId":"i1","email":"b@x.io"},
      {"inviteId":7,"email":"c@x.io","name":" Cy "},{"inviteId":"i 2","email":"d@x.io"},
      {"inviteId":")" + std::string(201, 'i') + R"(","email":"e@x.io"},{},"i3"],
    "mailed":[{"email":"m@x.io"},{"email":"m@x.io"},{"email":" "},{}])");
  ASSERT_TRUE(bringIn);
  EXPECT_THAT(bringIn->invited, ElementsAre(Invited{"i1", "a@x.io", "a@x.io"}, Invited{"7", "Cy", "c@x.io"}));
  // Mailed addresses are not deduplicated, unlike invitations; only blank and missing ones go.
  EXPECT_THAT(bringIn->mailed, ElementsAre("m@x.io", "m@x.io"));
  // Two invitations and two mailed addresses make four.
  EXPECT_EQ(bringIn->askedCount(), 4);
  EXPECT_THAT(bringIn->waitingFor, Optional(std::string("Ann")));
  EXPECT_FALSE(bringIn->mayShare);
  EXPECT_THAT(bringIn->linkOffer, Optional(std::string("Share it")));
  EXPECT_EQ(bringIn->link, std::nullopt);
}

// These ids are judged by length: 200 characters pass, 201 don't, and "u 2" is accepted although
// invitation ids may not hold a space. The nameless "u 2" row doesn't claim the id, so "Spaced"
// wins over "Again".
TEST(SpaceBringIn, ReadsKnownPeopleOncePerIDByLengthAlone) {
  const std::string id200(200, 'u');
  const std::string key(22, 'k');
  const auto bringIn = bringInOf(R"("state":"open","known":[
    {"userId":")" + id200 + R"(","name":"Long","picture":{"key":")" + key + R"(","url":"/api/v1/pictures/h1"},
     "mayAddDirectly":false,"organizations":[3," Acme ",""]},
    {"userId":")" + std::string(201, 'u') + R"(","name":"Too long"},
    {"userId":"u 2"},{"userId":"u 2","name":"Spaced"},{"userId":"u 2","name":"Again"},
    {"userId":"u3","name":"Bad picture","picture":{"key":"short","url":"/api/v1/pictures/h"},"organizations":"Acme"}])");
  ASSERT_TRUE(bringIn);
  ASSERT_EQ(bringIn->known.size(), 3u);
  EXPECT_EQ(bringIn->known[0].id, id200);
  EXPECT_EQ(bringIn->known[0].picture, PersonPicture::make(key, "/api/v1/pictures/h1"));
  EXPECT_THAT(bringIn->known[0].mayAddDirectly, Optional(false));
  // Organization texts are kept exactly, spaces and empty ones included; only the number 3 is
  // dropped.
  EXPECT_THAT(bringIn->known[0].organizations, ElementsAre(" Acme ", ""));
  EXPECT_EQ(bringIn->known[1].name, "Spaced");
  EXPECT_EQ(bringIn->known[1].mayAddDirectly, std::nullopt);
  // A bad picture costs the person only the picture, not the row.
  EXPECT_EQ(bringIn->known[2].picture, std::nullopt);
  EXPECT_THAT(bringIn->known[2].organizations, IsEmpty());
}

TEST(SpaceBringIn, ReadsTheLinkOnlyWithAURLAndOnlyPeopleWhoWait) {
  EXPECT_EQ(bringInOf(R"("state":"open","link":{"people":[{"id":"p1","status":"waiting"}]})")->link, std::nullopt);
  // A person's status must match exactly and is not trimmed, unlike the state above, so "waiting "
  // drops p3. The first p1 wins, a row without an id goes, and p4 shows the defaults for name and
  // kind.
  const auto bringIn = bringInOf(R"("state":"open","linkStopped":true,"link":{"url":" https://v.example/j/1 ",
    "askFirst":"true","people":[
      {"id":"p1","status":"waiting","name":"Ann","kind":"member","namedLike":"Ann B","waitingAgent":"ag"},
      {"id":"p1","status":"waiting","name":"Again"},{"id":"p2","status":"Waiting"},{"id":"p3","status":"waiting "},
      {"status":"waiting"},{"id":"p4","status":"waiting"}]})");
  ASSERT_TRUE(bringIn && bringIn->link);
  EXPECT_EQ(bringIn->link->url, "https://v.example/j/1");
  EXPECT_FALSE(bringIn->link->askFirst);
  EXPECT_THAT(bringIn->link->waiting, ElementsAre(Waiting{"p1", "Ann", "member", "Ann B", "ag"},
                                                  Waiting{"p4", "Someone", "guest", std::nullopt, std::nullopt}));
  EXPECT_TRUE(bringIn->linkStopped);
}

TEST(SpaceBringIn, TakesOnlyAnHTTPSJoinLink) {
  const struct {
    const char* url;
    bool taken;
  } cases[] = {
      {"https://v.example/j/1?k=2", true}, {"javascript:alert(1)", false},
      {"data:text/html,hi", false},        {"http://v.example/j/1", false},
      {"HTTPS://v.example/j/1", false},    {"https:///j/1", false},
      {"/j/1", false},                     {"velto://j/1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    const auto bringIn = bringInOf(R"("state":"open","link":{"url":")" + std::string(c.url) +
                                   R"(","people":[{"id":"p1","status":"waiting"}]})");
    ASSERT_TRUE(bringIn);
    EXPECT_EQ(bringIn->link.has_value(), c.taken);
    if (bringIn->link) {
      EXPECT_EQ(bringIn->link->url, c.url);
    }
  }
}

// Of 20,000 distinct rows the first 10,000 are kept, i0 to i9999. The overflow is cut off quietly
// and does not fail the read.
TEST(SpaceBringIn, ReadsLongListsToTheirBound) {
  std::string invited;
  std::string people;
  for (int i = 0; i < 20000; ++i) {
    // The comma operator puts both appends under the one condition, so neither list starts with a
    // separator.
    if (i > 0) invited += ",", people += ",";
    invited += R"({"inviteId":"i)" + std::to_string(i) + R"(","email":"a@x.io"})";
    people += R"({"id":"p)" + std::to_string(i) + R"(","status":"waiting"})";
  }
  const auto bringIn = bringInOf(R"("state":"open","invited":[)" + invited + R"(],"link":{"url":"https://v.example/j","people":[)" +
                                 people + "]}");
  ASSERT_TRUE(bringIn && bringIn->link);
  EXPECT_EQ(bringIn->invited.size(), 10000u);
  EXPECT_EQ(bringIn->invited.back().id, "i9999");
  EXPECT_EQ(bringIn->link->waiting.size(), 10000u);
}

}  // namespace
}  // namespace velto
