/*
 * Tests reading a cap's share link from a server answer. The helper link parses the JSON and hands
 * it to CapShareLink::read together with live, the flag by which an operation states that the link
 * is live whatever the answer says. Members that can't be used are left empty or given a default,
 * so the tests look at fields of the result and expect no failure.
 */
#include "client/caps/cap_share_link.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

CapShareLink link(const std::string& json, bool live = false) {
  const JSONValue answer = JSONValue::parse(json);
  return CapShareLink::read(answer, live);
}

TEST(CapShareLink, TakesItsStatusFromTheOperationTheAnswerOrTheLink) {
  // With live set, even a "paused" answer reads as live. Without it, a status is trimmed and used
  // unless blank, and a link member is enough for live, even when it is null.
  const struct {
    const char* json;
    bool live;
    const char* status;
  } cases[] = {
      {R"({"status":"paused","link":{}})", true, "live"},
      {R"({"link":{}})", false, "live"},
      {R"({"link":null})", false, "live"},
      {R"({})", false, "none"},
      {R"({"status":"   "})", false, "none"},
      {R"({"status":" paused "})", false, "paused"},
      {R"([1])", false, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(link(c.json, c.live).status, c.status);
  }
}

TEST(CapShareLink, ReadsTheLinkAndTheQRBesideIt) {
  // The QR text is taken from beside the link; the one inside it is ignored, as the second answer
  // shows by having no other.
  const auto read = link(R"({"qrPngBase64":"iVBO","link":{"url":" https://v.app/s ",
      "limits":{"askFirst":true},"qrPngBase64":"ignored"}})");
  EXPECT_EQ(read.url, "https://v.app/s");
  EXPECT_TRUE(read.askFirst);
  EXPECT_EQ(read.qrPngBase64, "iVBO");
  ASSERT_TRUE(read.qrPNG());
  EXPECT_EQ(read.qrPNG()->size(), 3u);

  const auto loose = link(R"js({"link":{"url":"javascript:alert(1)","limits":{"askFirst":"true"},
      "qrPngBase64":"iVBO"}})js");
  EXPECT_EQ(loose.url, std::nullopt);
  EXPECT_FALSE(loose.askFirst);
  EXPECT_EQ(loose.qrPngBase64, std::nullopt);
  EXPECT_EQ(loose.qrPNG(), std::nullopt);
}

TEST(CapShareLink, ReadsEachPersonOnceAndDropsThoseWithoutAnId) {
  // Seven entries give three people, in the order sent. The repeated i1, the blank id, the entry
  // without an id and the bare text "i9" are dropped.
  const auto read = link(R"({"link":{"people":[
      {"introductionId":"i1","name":"Ann","status":"done","entryLive":false,"spaceId":"s1",
       "lastVisitAt":"2026-03-01T10:00:00Z","waitingAgent":"a1",
       "agents":[{"id":"ag","label":"Helper"}]},
      {"introductionId":"i1","name":"Second"},
      {"introductionId":"  "},
      {"name":"No id"},
      "i9",
      {"introductionId":42,"spaceId":"has space","entryLive":0,"lastVisitAt":17},
      {"introductionId":"i3","lastVisitAt":"yesterday"}]}})");
  ASSERT_EQ(read.people.size(), 3u);
  const auto& ann = read.people[0];
  EXPECT_EQ(ann.id, "i1");
  EXPECT_EQ(ann.name, "Ann");
  EXPECT_EQ(ann.status, "done");
  EXPECT_FALSE(ann.live);
  EXPECT_EQ(ann.spaceID, "s1");
  EXPECT_TRUE(ann.lastVisitAt);
  EXPECT_EQ(ann.waitingAgent, "a1");
  ASSERT_EQ(ann.agents.size(), 1u);
  EXPECT_EQ(ann.agents[0].label, "Helper");

  // This guest shows the defaults. The number 42 becomes a text id, and the missing name and
  // status are filled in. entryLive is 0, which isn't the JSON value false, so the guest counts as
  // live. An id with a space in it and a number for a time are left empty.
  const auto& guest = read.people[1];
  EXPECT_EQ(guest.id, "42");
  EXPECT_EQ(guest.name, "A guest");
  EXPECT_EQ(guest.status, "open");
  EXPECT_TRUE(guest.live);
  EXPECT_EQ(guest.spaceID, std::nullopt);
  EXPECT_EQ(guest.lastVisitAt, std::nullopt);
  EXPECT_EQ(read.people[2].lastVisitAt, std::nullopt);
}

}  // namespace
}  // namespace velto
