// A cap's share link and its introductions, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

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

constexpr const char* kFile = "VeltoClient/cap_share_operations.cpp";

TEST_F(CapsAPITest, ReadsAndMakesAShareLink) {
  // Showing a link keeps the status of the answer, and without a link member there is no url.
  answer("velto_cap_share_show", R"({"status":"paused"})");
  const CapShareLink shown = api.shareLink("c1");
  EXPECT_EQ(lastBody("velto_cap_share_show"), R"({"capId":"c1"})");
  EXPECT_EQ(shown.status, "paused");
  EXPECT_EQ(shown.url, std::nullopt);

  // The answer says "none", yet the result is live: a successful share makes the link live by
  // itself, whatever status comes back with it.
  answer("velto_cap_share",
         R"({"status":"none","link":{"url":"https://v.app/s/1","people":[{"introductionId":"i"}]}})");
  const CapShareLink made = api.share("c1");
  EXPECT_EQ(lastBody("velto_cap_share"), R"({"capId":"c1"})");
  EXPECT_EQ(made.status, "live");
  EXPECT_EQ(made.url, "https://v.app/s/1");
  EXPECT_EQ(made.people.size(), 1u);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // The server made a link but sent no address the host may open: reported, and returned.
  answer("velto_cap_share", R"({"link":{"url":"javascript:x","limits":{"askFirst":true}}})");
  const CapShareLink broken = api.share("c1");
  EXPECT_TRUE(broken.askFirst);
  EXPECT_EQ(broken.url, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // The answer set above still stands, so this repeats the same broken case.
  testing::expectNoStop([&] { (void)api.share("c1"); });
}

TEST_F(CapsAPITest, StopsTheLinkAndDecidesIntroductions) {
  answer("velto_cap_share_revoke", R"({"revoked":true})");
  answer("velto_cap_share_end", R"({"ended":true})");
  answer("velto_cap_share_decide", R"({"ok":true})");
  // An id of 40 characters is still accepted, while the refusal test further down uses 41.
  const std::string id40 = repeated("i", 40);
  // The calls are stored and run in the loop below. They capture by reference, which holds because
  // api and id40 outlive the table. body is a std::string, since one row builds it from id40.
  const struct {
    const char* name;
    std::function<JSONValue()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"stop", [&] { return api.stopShare("c1"); }, "velto_cap_share_revoke", R"({"capId":"c1"})"},
      {"end", [&] { return api.endIntroduction(id40); }, "velto_cap_share_end",
       R"({"introductionId":")" + id40 + R"("})"},
      {"refuse", [&] { return api.decideIntroduction("i1", false); }, "velto_cap_share_decide",
       R"({"admit":false,"introductionId":"i1"})"},
      {"admit", [&] { return api.decideIntroduction("i1", true); }, "velto_cap_share_decide",
       R"({"admit":true,"introductionId":"i1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue answered = c.call();
    // The server's answer is handed back as JSON, so an object here shows that it came through.
    EXPECT_TRUE(answered.object());
    EXPECT_EQ(lastBody(c.tool), c.body);
  }
}

TEST_F(CapsAPITest, RemovesTheAgentOfTheFirstGuestOfThatIntroduction) {
  const std::string intro = "i1";
  // Two guests share the introduction i1. The first in the list, g1, is the one whose agent is
  // removed; g0 belongs to another introduction and g2 comes after the match.
  answer("velto_space_guests", R"({"guests":[
      {"guestId":"g0","introductionId":"other","name":"A"},
      {"guestId":"g1","introductionId":")" + intro + R"(","name":"B"},
      {"guestId":"g2","introductionId":")" + intro + R"(","name":"C"}]})");
  answer("velto_space_guest_remove", R"({"note":"Removed."})");
  EXPECT_EQ(api.removeGuestAgent("s1", intro, "a1"), "Removed.");
  // Removal takes two steps: the guest list is fetched to turn the introduction id into a guest
  // id, and then the removal is sent with that guestId. The size is asserted first because both
  // entries are indexed.
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, testing::toolPath("velto_space_guests"));
  EXPECT_EQ(requests[1].body, R"({"agentId":"a1","guestId":"g1","spaceId":"s1"})");

  // Any introduction id that is not empty is asked about.
  core.clearRequests();
  // endIntroduction turns down an id of 41 characters, but here even 300 pass the check. The id is
  // looked for in the guest list, which still has the answer from above, and no guest matches.
  const auto gone =
      failureOf<VeltoError>([&] { (void)api.removeGuestAgent("s1", repeated("i", 300), "a1"); });
  ASSERT_TRUE(gone);
  EXPECT_EQ(gone->code, VeltoError::Code::notFound);
  EXPECT_EQ(gone->message, "That guest isn't here any more.");
  EXPECT_EQ(gone->status, 404);
  EXPECT_EQ(gone->reason, std::nullopt);
  // The one request is the guest list. Without a matching guest no removal is sent, so the 404
  // above comes from the search and not from an answer to the removal.
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_F(CapsAPITest, RefusesShareArgumentsBeforeSending) {
  // One phrase covers all three ids, so a violation doesn't tell which of them was wrong. The rows
  // show that the space id may not contain a space and that the other two may not be empty.
  const char* agent = "an agent of a guest, by their ids";
  // Each row breaks one argument and gives the phrase its violation must carry. Results are cast
  // to void because the calls are expected to fail before giving one.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"share of 41", [&] { (void)api.share(repeated("c", 41)); }, "a cap is named by its id"},
      {"show empty", [&] { (void)api.shareLink(""); }, "a cap is named by its id"},
      {"stop empty", [&] { (void)api.stopShare(""); }, "a cap is named by its id"},
      {"end of 41", [&] { (void)api.endIntroduction(repeated("i", 41)); },
       "an introduction, by its id"},
      {"decide empty", [&] { (void)api.decideIntroduction("", true); },
       "an introduction, by its id"},
      {"space with a space", [&] { (void)api.removeGuestAgent("s 1", "i", "a"); }, agent},
      {"no introduction", [&] { (void)api.removeGuestAgent("s1", "", "a"); }, agent},
      {"no agent", [&] { (void)api.removeGuestAgent("s1", "i", ""); }, agent},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
