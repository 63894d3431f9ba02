/*
 * Runs the DesktopAPI calls for live sessions, agents, wakes and coverage against canned JSON
 * answers. A test first sets the answer for a tool name, then makes the call, then compares the
 * result and the JSON body that was sent. The list answers mix good rows with rows that must be
 * dropped, so a single expected list pins the reading, the skipping and the order at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/home/desktop_api.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/desktop_live.cpp";

class DesktopLiveTest : public testing::ToolAPITest<DesktopAPI> {};

TEST_F(DesktopLiveTest, LiveSessionsFromSessionsThenRecipientsOnce) {
  answer("velto_session_list", R"({
      "sessions": [{"factKey": "s1", "name": "Fix login", "provider": "claude",
                    "machine": {"deviceId": "d1", "name": "Ada's Mac"}, "cwd": "/src",
                    "lastActivityAt": "t1"},
                   {"nativeSessionId": "s2", "harness": "codex", "machine": "Linux box"},
                   {"id": "", "name": "empty id"}, {"id": "s4"}],
      "recipients": [{"id": "s1", "name": "again"}, {"id": "S1", "name": "other case",
                      "machineId": "m9", "machineLabel": "Box"}]})");
  // The sessions entry wins over the recipient with the same id, and "S1" stays because ids differ
  // by case. With no name, "codex" serves as both name and provider. A machine given as plain text
  // becomes the label and leaves the device id unset. An id alone, as in s4, doesn't make a
  // session.
  EXPECT_THAT(api.liveSessions(),
              ElementsAre(LiveSession{"s1", "Fix login", "claude", "d1", "Ada's Mac", "/src", "t1"},
                          LiveSession{"s2", "codex", "codex", std::nullopt, "Linux box",
                                      std::nullopt, std::nullopt},
                          LiveSession{"S1", "other case", std::nullopt, "m9", "Box", std::nullopt,
                                      std::nullopt}));
  EXPECT_EQ(onlyBody("velto_session_list"), R"({"live":true})");
  // An answer with neither list reads as no sessions, not as an error.
  answer("velto_session_list", "{}");
  EXPECT_THAT(api.liveSessions(), IsEmpty());
}

TEST_F(DesktopLiveTest, AgentsLeaveOutRevokedAndNamelessOnes) {
  answer("velto_agent_list", R"({"agents": [
      {"id": "a1", "slug": "scout", "revoked": false, "revokedAt": null,
       "machine": {"id": "d1", "name": "Mac"}},
      {"id": "a2", "name": "Gone", "revoked": true}, {"id": "a3", "name": "Gone", "revokedAt": ""},
      {"id": "a4", "name": "Gone", "status": "revoked"}, {"id": "a5"},
      {"id": "a6", "name": "", "slug": "x"},
      {"id": "a7", "name": "Ada", "kind": "harness", "status": "idle", "machine": "d7"},
      {"id": "a1", "name": "again"}]})");
  // A null revokedAt leaves a1 in, while the empty string on a3 already counts as revoked. A
  // missing name is replaced by the slug with "@" in front, but the empty name on a6 isn't, so
  // that agent is dropped. The kind falls back to "standing".
  EXPECT_THAT(api.agents(),
              ElementsAre(DesktopAgent{"a1", "standing", "@scout", "scout", std::nullopt, "d1", "Mac"},
                          DesktopAgent{"a7", "harness", "Ada", std::nullopt, "idle", "d7",
                                       std::nullopt}));
  EXPECT_EQ(onlyBody("velto_agent_list"), "{}");
}

TEST_F(DesktopLiveTest, WakeSendsBothTextsUnchanged) {
  answer("velto_agent_wake", R"({"woken": true})");
  // Three spaces pass as a reason: the text isn't trimmed, so just the empty string is refused
  // below.
  EXPECT_EQ(api.wake("@scout", "   "), JSONValue::parse(R"({"woken": true})"));
  EXPECT_EQ(onlyBody("velto_agent_wake"), R"({"agent":"@scout","why":"   "})");
  // Forget the wake that did go out, so the refusals start from no requests.
  core.clearRequests();
  const testing::RefusedCase cases[] = {
      {"an agent of 81", [&] { (void)api.wake(std::string(81, 'a'), "why"); },
       "an agent is named by its id or @slug"},
      {"no reason", [&] { (void)api.wake("a1", ""); }, "a wake says why"},
      {"a reason of 501", [&] { (void)api.wake("a1", std::string(501, 'w')); }, "a wake says why"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(DesktopLiveTest, CoverageRowsInTheServersOrder) {
  answer("velto_coverage", R"({"sources": [
      {"source": "gmail", "key": "k", "originals": -4, "through": "t", "arriving": true},
      {"name": "notes", "originals": 3.5}, {"source": "", "name": "skipped"},
      {"source": "gmail", "originals": "7"}, {"originals": 2}]})");
  // Counts of -4, 3.5 and "7" all become 0 without losing their row. An empty source isn't
  // replaced by the name, and gmail may appear twice because rows aren't merged.
  EXPECT_THAT(api.coverage(),
              ElementsAre(SourceCoverage{"gmail", "k", 0, "t", true},
                          SourceCoverage{"notes", std::nullopt, 0, std::nullopt, false},
                          SourceCoverage{"gmail", std::nullopt, 0, std::nullopt, false}));
  EXPECT_EQ(onlyBody("velto_coverage"), "{}");
  // A proper count comes through, which shows that the zeros above come from bad values.
  answer("velto_coverage", R"({"sources": [{"source": "s", "originals": 12}]})");
  EXPECT_EQ(api.coverage().at(0).originals, 12);
}

}  // namespace
}  // namespace velto
