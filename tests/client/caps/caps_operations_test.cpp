/*
 * Runs the CapsAPI operations against the fake Core server and checks both ends: the JSON body a
 * call sends and what the call makes of the reply. A test first sets the reply for a tool, then
 * calls the operation, then looks at the recorded request, the returned value or the thrown
 * VeltoError. Three outcomes are kept apart: a bad argument is refused with nothing sent, a reply
 * that cannot be read throws unreadable, and a change that went differently comes back as the
 * server told it.
 */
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

// The source file that a refused argument's contract violation must name;
// expectRefusedBeforeSending takes it along with the phrase of each case.
constexpr const char* kFile = "VeltoClient/caps_operations.cpp";

// An event of the activity stream about `cap` (none when empty).
std::string event(const std::string& id, const std::string& cap) {
  std::string json = R"({"id":")" + id + R"(","at":"2026-01-01T00:00:00Z","what":"used","outcome":"ok")";
  // The cap member is left out, not written with an empty id: uses() accepts an event that names
  // no cap but refuses one that names another cap.
  if (!cap.empty()) json += R"(,"cap":{"id":")" + cap + R"("})";
  return json + "}";
}

// Gives the tools of the two argument tests a readable reply, so that a call which gets as far as
// sending does not fail for want of an answer. The replies are small but not arbitrary:
// velto_org_show gets by with {}, while velto_show_cap needs a url that is not empty.
void answerEveryTool(CapsAPITest& test, FakeCoreServer& core) {
  (void)test;
  core.on("POST", testing::toolPath("velto_list"), Reply::json(R"({"caps":[]})"));
  core.on("POST", testing::toolPath("velto_held_cap_list"), Reply::json(R"({"held":[]})"));
  core.on("POST", testing::toolPath("velto_caps"), Reply::json(R"({"caps":[]})"));
  core.on("POST", testing::toolPath("velto_org_show"), Reply::json(R"({})"));
  core.on("POST", testing::toolPath("velto_show_cap"),
          Reply::json(R"({"cap":{"url":"https://v.app/c"}})"));
  core.on("POST", testing::toolPath("velto_stream_list"), Reply::json(R"({"events":[]})"));
  core.on("POST", testing::toolPath("velto_revoke"), Reply::json(R"({"revoked":true})"));
  core.on("POST", testing::toolPath("velto_cap_publish"),
          Reply::json(R"({"status":"unpublished"})"));
  core.on("POST", testing::toolPath("velto_cap_favorite"),
          Reply::json(R"({"capId":"c1","favorite":true})"));
  core.on("POST", testing::toolPath("velto_held_cap_remove"), Reply::json(R"({"removed":true})"));
  core.on("POST", testing::toolPath("velto_held_cap_add"),
          Reply::json(R"({"held":{"heldId":"h1","label":"L"}})"));
}

// Bodies are compared as text, so key order counts: members come out alphabetically, label before
// url although addHeld takes the link first. Ids go out as given, " c" with its space, while
// addHeld trims both arguments, so "  L  " is sent as "L".
TEST_F(CapsAPITest, SendsEachOperationsExactInput) {
  answerEveryTool(*this, core);
  const std::string id40 = repeated("c", 40);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"list", [&] { (void)api.list(); }, "velto_list", "{}"},
      {"held", [&] { (void)api.held(); }, "velto_held_cap_list", "{}"},
      {"callable", [&] { (void)api.callable(); }, "velto_caps", "{}"},
      {"public caps", [&] { (void)api.publicCaps(); }, "velto_org_show", "{}"},
      {"hand-over, 40 characters", [&] { (void)api.handOver(id40); }, "velto_show_cap",
       R"({"capId":")" + id40 + R"("})"},
      {"hand-over, a leading space kept", [&] { (void)api.handOver(" c"); }, "velto_show_cap",
       R"({"capId":" c"})"},
      {"uses", [&] { (void)api.uses("c1", 100); }, "velto_stream_list",
       R"({"capId":"c1","limit":100})"},
      {"revoke", [&] { (void)api.revoke("c1"); }, "velto_revoke", R"({"capId":"c1"})"},
      {"unpublish", [&] { (void)api.unpublish("c1"); }, "velto_cap_publish",
       R"({"capId":"c1","publish":false})"},
      {"favorite", [&] { (void)api.favorite("c1", true); }, "velto_cap_favorite",
       R"({"capId":"c1","favorite":true})"},
      {"remove held", [&] { (void)api.removeHeld("h1"); }, "velto_held_cap_remove",
       R"({"heldId":"h1"})"},
      {"add held, trimmed", [&] { (void)api.addHeld(" \nhttps://v.app/c\t", "  L  "); },
       "velto_held_cap_add", R"({"label":"L","url":"https://v.app/c"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.call();
    // Read straight after its own call, because two cases share velto_show_cap and the later body
    // would hide the earlier one.
    EXPECT_EQ(lastBody(c.tool), c.body);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Tries each limit one step outside: ids of 41, pages of 0 and 101, a link of 2,001 and a label of
// 121. A label of three spaces is refused too, as nothing is left of it once trimmed.
TEST_F(CapsAPITest, RefusesBadArgumentsBeforeSending) {
  answerEveryTool(*this, core);
  const std::string id41 = repeated("c", 41);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"empty id", [&] { (void)api.handOver(""); }, "a cap is named by its id"},
      {"41 characters", [&] { (void)api.revoke(id41); }, "a cap is named by its id"},
      {"40 emoji and one", [&] { (void)api.favorite(repeated("😀", 41), true); },
       "a cap is named by its id"},
      {"uses of 0", [&] { (void)api.uses("c1", 0); }, "a page of 1 to 100 uses"},
      {"uses of 101", [&] { (void)api.uses("c1", 101); }, "a page of 1 to 100 uses"},
      {"held id empty", [&] { (void)api.removeHeld(""); }, "a held cap is named by its id"},
      {"label of spaces", [&] { (void)api.addHeld("https://v.app/c", "   "); },
       "a link and a label"},
      {"link of 2,001", [&] { (void)api.addHeld(repeated("u", 2001), "L"); },
       "a link and a label"},
      {"label of 121", [&] { (void)api.addHeld("u", repeated("l", 121)); }, "a link and a label"},
  };
  expectRefusedBeforeSending(cases, kFile);
  // The bounds themselves go out.
  (void)api.handOver(repeated("😀", 40));
  (void)api.addHeld(repeated("u", 2000), repeated("l", 120));
  // One request for each of the two calls above. Length is counted in characters, not bytes: 40
  // emoji take 160 bytes in UTF-8 and still go out, while 41 are refused.
  EXPECT_EQ(core.requestCount(), 2u);
}

TEST_F(CapsAPITest, ReadsTheListsAndRefusesWhatTheyMayNotHold) {
  answer("velto_list", R"({"caps":[{"capId":"a","state":"active"},{"capId":"b","state":"x"}]})");
  EXPECT_EQ(api.list().caps.size(), 2u);
  // A link that may not be opened costs the held cap its url, not its place in the list: the
  // javascript: element is kept with url nullopt.
  answer("velto_held_cap_list",
         R"({"held":[{"heldId":"h","label":"L","url":"https://v.app/h"},
                     {"heldId":"i","label":"M","url":"javascript:void"}]})");
  const auto held = api.held();
  ASSERT_EQ(held.size(), 2u);
  EXPECT_EQ(held[0].url, "https://v.app/h");
  EXPECT_EQ(held[1].url, std::nullopt);
  // The ftp url is not used as the address; it is built from publicName and name instead, giving
  // "@acme/notes".
  answer("velto_org_show",
         R"({"publicCaps":[{"id":"p","name":"notes","capId":"c","status":"live",
                            "url":"ftp://x/notes","publicName":"acme"}]})");
  const auto addresses = api.publicCaps();
  ASSERT_EQ(addresses.size(), 1u);
  EXPECT_EQ(addresses[0].address(), "@acme/notes");

  // Here one bad element spoils the whole answer instead of being skipped: a repeated capId, a
  // missing state, an empty id. For velto_revoke, leaving out revoked is enough.
  const struct {
    const char* tool;
    const char* json;
    std::function<void()> call;
  } unreadable[] = {
      {"velto_list", R"({"caps":[{"capId":"a","state":"s"},{"capId":"a","state":"t"}]})",
       [&] { (void)api.list(); }},
      {"velto_list", R"({"caps":[{"capId":"a"}]})", [&] { (void)api.list(); }},
      {"velto_held_cap_list", R"({"held":[{"heldId":"","label":"L"}]})", [&] { (void)api.held(); }},
      {"velto_caps", R"({"caps":[{"capId":""}]})", [&] { (void)api.callable(); }},
      {"velto_org_show", R"({"publicCaps":[{"id":"p","name":"n","capId":"","status":"s"}]})",
       [&] { (void)api.publicCaps(); }},
      {"velto_show_cap", R"({"cap":{"url":""}})", [&] { (void)api.handOver("c1"); }},
      {"velto_revoke", R"({"alsoRevoked":[]})", [&] { (void)api.revoke("c1"); }},
  };
  for (const auto& c : unreadable) {
    SCOPED_TRACE(c.json);
    answer(c.tool, c.json);
    const auto error = failureOf<VeltoError>(c.call);
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                     VeltoError::unreadable(c.tool).message));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// With a limit of 2, an event of c1 and one without a cap make a good page. Three events exceed
// the limit and an event of c2 belongs elsewhere; both make the answer unreadable, and nothing is
// cut or filtered.
TEST_F(CapsAPITest, KeepsOnlyAPageOfThatCapsUses) {
  answer("velto_stream_list",
         "{\"events\":[" + event("e1", "c1") + "," + event("e2", "") + "]}");
  const auto uses = api.uses("c1", 2);
  ASSERT_EQ(uses.size(), 2u);
  EXPECT_EQ(uses[1].id, "e2");

  for (const std::string& events :
       {event("e1", "c1") + "," + event("e2", "c1") + "," + event("e3", "c1"),
        event("e1", "c2")}) {
    SCOPED_TRACE(events);
    answer("velto_stream_list", "{\"events\":[" + events + "]}");
    const auto error = failureOf<VeltoError>([&] { (void)api.uses("c1", 2); });
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                     VeltoError::unreadable("velto_stream_list").message));
  }
}

// An unwelcome answer to a change is still a result: throwing would hide that the server has
// already acted. The status text comes back with its case untouched, "Unpublished", and the
// recorder stays empty.
TEST_F(CapsAPITest, ReturnsWhatTheServerDidWhenAChangeIsNotAsAsked) {
  const struct {
    const char* tool;
    const char* json;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      // The server has acted: what it says happened comes back, and nothing stops.
      {"velto_revoke", R"({"revoked":false})",
       [&] { EXPECT_FALSE(api.revoke("c1").revoked); }, "the cap was revoked"},
      {"velto_cap_publish", R"({"status":"Unpublished"})",
       [&] { EXPECT_EQ(api.unpublish("c1"), "Unpublished"); }, "the address is down"},
      {"velto_cap_favorite", R"({"capId":"c1","favorite":false})",
       [&] { EXPECT_FALSE(api.favorite("c1", true)); }, "the cap is a favorite exactly as asked"},
      {"velto_cap_favorite", R"({"capId":"c2","favorite":true})",
       [&] { EXPECT_TRUE(api.favorite("c1", true)); }, "the cap is a favorite exactly as asked"},
      {"velto_held_cap_remove", R"({"removed":false})",
       [&] { EXPECT_FALSE(api.removeHeld("h1")); }, "the held cap is forgotten"},
      {"velto_held_cap_add", R"({"held":{"heldId":"","label":"L"}})",
       [&] { EXPECT_EQ(api.addHeld("u", "L").heldId, ""); }, "the cap kept has an id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    answer(c.tool, c.json);
    // Cleared for each case so that the count of 1 and the last path belong to this call alone.
    // Both are checked before expectNoStop gets the same call, since another run would send
    // another request.
    core.clearRequests();
    c.call();
    EXPECT_EQ(core.requestCount(), 1u);
    EXPECT_EQ(core.lastRequest().path, testing::toolPath(c.tool));
    testing::expectNoStop(c.call);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(CapsAPITest, PassesTheToolClientsFailuresThrough) {
  core.on("POST", testing::toolPath("velto_revoke"),
          Reply::json(R"({"error":"nope","message":"No."})", 403));
  const auto error = failureOf<VeltoError>([&] { (void)api.revoke("c1"); });
  ASSERT_TRUE(error);
  // A refusal with status 403 must keep its own meaning; reporting it as unreadable would blame
  // the form of the answer.
  EXPECT_NE(error->code, VeltoError::Code::unreadable);
}

}  // namespace
}  // namespace velto
