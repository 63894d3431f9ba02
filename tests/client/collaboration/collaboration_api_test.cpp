/*
 * Checks the reading half of CollaborationAPI: single reads, the first, further and followed pages
 * built on them, and the resources of one context. A scripted list tool answers every request, and
 * the tests compare the exact body sent, the refusal of arguments out of range and the handling of
 * bad answers. The answer's scope has to match the scope asked for, so the scripted answers are
 * chosen or built to fit each request. All calls go to the same tool, which is why replacing its
 * answer partway through a test changes every call after it.
 */
#include "client/collaboration/collaboration_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tests/client/collaboration/collaboration_test_support.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::Throws;
using testing::kCapID;
using testing::kContextID;
using testing::kSpaceID;

constexpr const char* kFile = "VeltoClient/collaboration_api.cpp";
constexpr const char* kList = "velto_collaboration_list";
constexpr const char* kFleet = R"({"kind":"fleet"})";
// The UUID is written out here and must stay equal to kSpaceID, because a page whose scope differs
// from the one asked for is refused.
constexpr const char* kSpace = R"({"kind":"space","sharedId":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})";

using CollaborationAPITest = testing::ToolAPITest<CollaborationAPI>;

// An empty complete snapshot page of `scope` (its wire form).
std::string pageAnswer(const std::string& scope = kFleet) {
  // A complete page carries no nextCursor, and "returned" has to equal the number of participants
  // and changes, here 0. The scope is spliced in as JSON text, not as a quoted string.
  return R"({"schema":"velto-collaboration/v1","asOf":"2024-05-01T10:20:30Z","cursor":"c1","mode":"snapshot",)"
         R"("participants":[],"changes":[],"read":{"complete":true,"returned":0},"coverage":{},"scope":)" +
         scope + "}";
}

// Values at rest are left out of the body: a wait of 0, described false and older false send no
// key at all. The rows for the page methods fix which limit and flags each one picks.
TEST_F(CollaborationAPITest, SendsEachReadsInput) {
  const CollaborationScope fleet = CollaborationScope::fleet();
  const CollaborationScope space = CollaborationScope::space(kSpaceID);
  const std::string longest(CollaborationPage::longestCursor, 'c');
  // One handler serves both scopes by looking for the word "space" in the request body. That works
  // because no fleet request in the table contains it; a cursor with that word would get the wrong
  // scope back.
  core.on("POST", testing::toolPath(kList), [&](const RecordedRequest& request) {
    return Reply::json(pageAnswer(request.body.find("space") != std::string::npos ? kSpace : kFleet));
  });
  // Without a cursor, morePage asks for older entries with limit 100, and described only for the
  // fleet; the row with a cursor has limit 25 and neither flag. Following from the start sends the
  // same body as the first page and drops the wait of 5000, since a wait is sent only together
  // with a cursor. Walking from the start sends the plain limit of 25 instead.
  const testing::SendCase cases[] = {
      {"read",
       [&] { (void)api.read({.scope = fleet, .waitMS = 0, .described = false, .older = false, .limit = 1}); },
       kList,
       std::string(R"({"limit":1,"scope":)") + kFleet + "}"},
      {"read with everything",
       [&] {
         (void)api.read(
             {.scope = space, .cursor = "cur", .waitMS = 15000, .described = true, .older = true, .limit = 100});
       },
       kList,
       std::string(R"({"cursor":"cur","described":true,"limit":100,"older":true,"scope":)") + kSpace +
           R"(,"waitMs":15000})"},
      {"read with the longest cursor",
       [&] {
         (void)api.read(
             {.scope = fleet, .cursor = longest, .waitMS = 0, .described = false, .older = false, .limit = 5});
       },
       kList,
       R"({"cursor":")" + longest + R"(","limit":5,"scope":)" + kFleet + "}"},
      {"first page", [&] { (void)api.firstPage(fleet); }, kList,
       std::string(R"({"described":true,"limit":50,"scope":)") + kFleet + "}"},
      {"more after a cursor", [&] { (void)api.morePage(space, "c9"); }, kList,
       std::string(R"({"cursor":"c9","limit":25,"scope":)") + kSpace + "}"},
      {"older of a space", [&] { (void)api.morePage(space, std::nullopt); }, kList,
       std::string(R"({"limit":100,"older":true,"scope":)") + kSpace + "}"},
      {"older of the fleet", [&] { (void)api.morePage(fleet, std::nullopt); }, kList,
       std::string(R"({"described":true,"limit":100,"older":true,"scope":)") + kFleet + "}"},
      {"follow from the start", [&] { (void)api.followPage(fleet, std::nullopt, 5000, false); }, kList,
       std::string(R"({"described":true,"limit":50,"scope":)") + kFleet + "}"},
      {"follow walking", [&] { (void)api.followPage(fleet, std::nullopt, 0, true); }, kList,
       std::string(R"({"limit":25,"scope":)") + kFleet + "}"},
      {"follow a cursor", [&] { (void)api.followPage(fleet, "w1", 15000, false); }, kList,
       std::string(R"({"cursor":"w1","limit":25,"scope":)") + kFleet + R"(,"waitMs":15000})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The accepted ranges are a limit of 1 to 100 and a wait of 0 to 15000, and the rows stand just
// outside them. An empty cursor is refused and is not the same as no cursor, which means reading
// from the start.
TEST_F(CollaborationAPITest, RefusesBrokenReadsWithoutSending) {
  const CollaborationScope fleet = CollaborationScope::fleet();
  // One byte above the limit that the sending test accepts, so the two tests together pin the
  // bound from both sides.
  const std::string tooLong(CollaborationPage::longestCursor + 1, 'c');
  const testing::RefusedCase cases[] = {
      {"limit 0",
       [&] { (void)api.read({.scope = fleet, .waitMS = 0, .described = false, .older = false, .limit = 0}); },
       "an authorized scope and bounded watch"},
      {"limit 101",
       [&] { (void)api.read({.scope = fleet, .waitMS = 0, .described = false, .older = false, .limit = 101}); },
       "an authorized scope and bounded watch"},
      {"wait 15001",
       [&] { (void)api.read({.scope = fleet, .waitMS = 15001, .described = false, .older = false, .limit = 1}); },
       "an authorized scope and bounded watch"},
      {"a negative wait", [&] { (void)api.followPage(fleet, "c", -1, false); }, "an authorized scope and bounded watch"},
      {"an invalid scope", [&] { (void)api.firstPage(CollaborationScope::cap("cap")); }, "an authorized scope and bounded watch"},
      {"an empty cursor",
       [&] {
         (void)api.read({.scope = fleet, .cursor = "", .waitMS = 0, .described = false, .older = false, .limit = 1});
       },
       "a bounded opaque continuation"},
      {"a cursor too long", [&] { (void)api.morePage(fleet, tooLong); }, "a bounded opaque continuation"},
      {"resources after 16001 bytes", [&] { (void)api.resources(fleet, kContextID, std::string(16001, 'r')); },
       "exact resource continuation custody"},
      {"resources after nothing", [&] { (void)api.resources(fleet, kContextID, ""); }, "exact resource continuation custody"},
      {"resources of no UUID", [&] { (void)api.resources(fleet, "ctx", "r"); }, "exact resource continuation custody"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

// A first read that asks for described entries may be refused with 422. firstPage then asks again
// with the plain form, limit 25 and no described flag, and returns that page.
TEST_F(CollaborationAPITest, FirstPageFallsBackAfterARefusedFirstRead) {
  std::atomic<int> calls = 0;  // counted on the server's thread
  core.on("POST", testing::toolPath(kList), [&](const RecordedRequest&) {
    // Only the first request after a reset of the counter is refused. Any later one gets a good
    // page, so a fallback has something to succeed with.
    return ++calls == 1 ? Reply::json(R"({"error":"bad_input"})", 422) : Reply::json(pageAnswer());
  });
  EXPECT_EQ(api.firstPage(CollaborationScope::fleet()).cursor, "c1");
  const auto requests = core.requests();
  // The size is asserted first because the next line indexes the second request.
  ASSERT_THAT(requests, SizeIs(2));
  EXPECT_EQ(requests[1].body, std::string(R"({"limit":25,"scope":)") + kFleet + "}");

  // Resetting the counter makes the next request the refused one again.
  calls = 0;
  // followPage does not hand back a fallback page. It reports the refused read as nullopt,
  // although a second plain request would have been answered with cursor c1.
  EXPECT_EQ(api.followPage(CollaborationScope::fleet(), std::nullopt, 0, false), std::nullopt);
}

// The fallback is for a refused input, not for every failure: a 404 reaches the caller with its
// own code.
TEST_F(CollaborationAPITest, FirstReadPassesOnOtherFailures) {
  core.on("POST", testing::toolPath(kList), Reply::json(R"({"error":"gone"})", 404));
  EXPECT_THAT([&] { (void)api.firstRead(CollaborationScope::fleet()); },
              Throws<VeltoError>(::testing::Field(&VeltoError::code, VeltoError::Code::notFound)));
  // The page is well formed but belongs to the space, so asking for the fleet must end in an
  // unreadable scope and not in a page of the wrong view.
  answer(kList, pageAnswer(kSpace));
  EXPECT_THAT([&] { (void)api.firstPage(CollaborationScope::fleet()); },
              testing::unreadableAs("collaboration view scope"));
}

// A resource page answer for the fleet about `context` with `count` resources.
std::string resourceAnswer(const std::string& context, int count, const std::string& mode = "resource_page") {
  // The elements get the paths p0, p1 and so on. The counts are kept consistent with a known total
  // of 300, so 257 resources leave 43 remaining and such an answer is wrong only in its length.
  std::string resources;
  for (int i = 0; i < count; ++i) resources += (i ? "," : "") + std::string(R"({"repoId":"r","path":"p)") + std::to_string(i) + "\"}";
  return R"({"schema":"velto-collaboration/v1","mode":")" + mode + R"(","scope":{"kind":"fleet"},)"
         R"("resourcePage":{"contextId":")" + context + R"(","resources":[)" + resources +
         R"(],"read":{"complete":false,"knownTotal":300,"remaining":)" + std::to_string(300 - count) +
         R"(,"overflow":false,"nextCursor":"n2"}}})";
}

TEST_F(CollaborationAPITest, ReadsAContextsResources) {
  // The answer spells the context in upper case, and it still has to be accepted for kContextID.
  answer(kList, resourceAnswer("6F9619FF-8B86-D011-B42D-00C04FC964FF", 2));
  const CollaborationResources read = api.resources(CollaborationScope::fleet(), kContextID, "r1");
  // The resource cursor and context travel under their own keys, apart from the cursor of the page
  // itself, with a fixed limit of 25.
  EXPECT_EQ(onlyBody(kList), std::string(R"({"limit":25,"resourceContextId":")") + kContextID +
                                 R"(","resourceCursor":"r1","scope":)" + kFleet + "}");
  ASSERT_THAT(read.resources, SizeIs(2));
  EXPECT_EQ(read.resources[1].path, "p1");
  EXPECT_EQ(read.read.nextCursor, "n2");

  // Each answer breaks one thing: 257 resources are too many, the mode is not that of a resource
  // page, or the context is a valid UUID but not the one asked for.
  for (const std::string& refused : {resourceAnswer(kContextID, 257), resourceAnswer(kContextID, 1, "snapshot"),
                                     resourceAnswer("b3bb0b3e-3d35-4c7b-8bde-7c5a7a3a2e11", 1)}) {
    answer(kList, refused);
    EXPECT_THAT([&] { (void)api.resources(CollaborationScope::fleet(), kContextID, "r1"); },
                testing::unreadableAs("collaboration resource page"));
  }
  // This answer would be accepted for the fleet. Asking for a cap makes its fixed fleet scope the
  // only thing that does not match.
  answer(kList, resourceAnswer(kContextID, 1));
  EXPECT_THAT([&] { (void)api.resources(CollaborationScope::cap(kCapID), kContextID, "r1"); },
              testing::unreadableAs("collaboration resource page"));
}

}  // namespace
}  // namespace velto
