#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include "client/core/task.h"
#include "client/home/desktop_api.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::Field;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

constexpr const char* kFile = "VeltoClient/desktop_jump_targets.cpp";

using Kind = JumpTarget::Kind;

std::optional<JumpTarget> readTarget(const std::string& json, Kind kind) {
  return JumpTarget::read(JSONValue::parse(json), kind);
}

class DesktopJumpTargetsTest : public testing::ToolAPITest<DesktopAPI> {};

TEST_F(DesktopJumpTargetsTest, RegisterPushSendsTheTokenAsGiven) {
  answer("velto_push_register", R"({"ok": true})");
  const std::string upper(64, 'A');
  const std::string longest(500, '0');
  const testing::SendCase cases[] = {
      {"an upper-case token", [&] { (void)api.registerPush(upper, std::nullopt, false); },
       "velto_push_register", R"({"provider":"apns","token":")" + upper + R"("})"},
      {"clearing in the sandbox", [&] { (void)api.registerPush("ab12", "sandbox", true); },
       "velto_push_register",
       R"({"clear":true,"environment":"sandbox","provider":"apns","token":"ab12"})"},
      {"500 digits in production", [&] { (void)api.registerPush(longest, "production", false); },
       "velto_push_register",
       R"({"environment":"production","provider":"apns","token":")" + longest + R"("})"},
  };
  expectSends(cases);
  core.clearRequests();
  const testing::RefusedCase refused[] = {
      {"a space", [&] { (void)api.registerPush("ab 12", std::nullopt, false); }, "an APNs token in hex"},
      {"a g", [&] { (void)api.registerPush("abg", std::nullopt, false); }, "an APNs token in hex"},
      {"empty", [&] { (void)api.registerPush("", std::nullopt, false); }, "an APNs token in hex"},
      {"501 digits", [&] { (void)api.registerPush(std::string(501, 'f'), std::nullopt, false); },
       "an APNs token in hex"},
      {"Production", [&] { (void)api.registerPush("ab", "Production", false); },
       "one of Apple's two gateways"},
  };
  expectRefusedBeforeSending(refused, kFile);
}

TEST_F(DesktopJumpTargetsTest, JumpTargetsJoinTheThreeListsInOrder) {
  answer("velto_conversation_list", R"({"conversations": [
      {"id": "x1", "title": " Plans ", "waiting": 2}, {"id": "x1", "title": "again"},
      {"id": "x2", "name": "Trip", "preview": ""}, {"id": "x3", "title": "  "}, {"title": "t"}]})");
  answer("velto_agent_list", R"({"agents": [
      {"id": "x1", "slug": "scout", "status": "idle"}, {"id": "a2", "name": "Gone", "revoked": true},
      {"id": "a3", "name": "Scout", "slug": "scout"}]})");
  answer("velto_list", R"({"caps": [{"capId": "c1", "label": "Mail", "handle": "h"}]})");
  const JumpTargets gathered = api.jumpTargets();
  EXPECT_THAT(gathered.targets,
              ElementsAre(JumpTarget{Kind::conversation, "x1", "Plans", "2 waiting"},
                          JumpTarget{Kind::conversation, "x2", "Trip", ""},
                          JumpTarget{Kind::agent, "x1", "@scout", "idle"},
                          JumpTarget{Kind::agent, "a3", "Scout", "@scout"},
                          JumpTarget{Kind::cap, "c1", "Mail", "h"}));
  EXPECT_EQ(gathered.failure, std::nullopt);
  EXPECT_EQ(core.requestCount(), 3u);
  for (const RecordedRequest& request : core.requests()) EXPECT_EQ(request.body, "{}");

  answer("velto_conversation_list", "{}");
  answer("velto_agent_list", R"({"agents": []})");
  answer("velto_list", R"({"caps": {}})");
  EXPECT_EQ(api.jumpTargets(), JumpTargets{});
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(DesktopJumpTargetsTest, JumpTargetsKeepWhatWasReadWithTheFirstFailure) {
  answer("velto_conversation_list", R"({"conversations": [{"id": "x1", "title": "Plans"}]})");
  core.on("POST", testing::toolPath("velto_agent_list"),
          Reply::json(R"({"error": "not_allowed"})", 403));
  core.on("POST", testing::toolPath("velto_list"), Reply::json(R"({"error": "gone"})", 404));
  JumpTargets gathered = api.jumpTargets();
  EXPECT_THAT(gathered.targets, ElementsAre(Field(&JumpTarget::id, "x1")));
  ASSERT_TRUE(gathered.failure);
  EXPECT_EQ(gathered.failure->code, VeltoError::Code::notAllowed);

  answer("velto_agent_list", R"({"agents": []})");
  gathered = api.jumpTargets();
  ASSERT_TRUE(gathered.failure);
  EXPECT_EQ(gathered.failure->code, VeltoError::Code::notFound);
}

TEST_F(DesktopJumpTargetsTest, ACancelledCallerGetsWhatWasReadAndNoFailure) {
  answer("velto_conversation_list", R"({"conversations": [{"id": "x1", "title": "Plans"}]})");
  core.on("POST", testing::toolPath("velto_agent_list"), Reply::json("{}").delayed(60s));
  core.on("POST", testing::toolPath("velto_list"), Reply::json("{}").delayed(60s));
  std::promise<JumpTargets> result;
  auto outcome = result.get_future();
  auto caller = spawn([&] { result.set_value(api.jumpTargets()); });
  ASSERT_TRUE(core.waitForRequests(3, 5s));
  caller.cancel();
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready) << "the reads were not cancelled";
  const JumpTargets gathered = outcome.get();
  EXPECT_EQ(gathered.failure, std::nullopt);
  EXPECT_THAT(gathered.targets, Each(Field(&JumpTarget::kind, Kind::conversation)));
  caller.get();
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(JumpTarget, ReadsTheDetailByKind) {
  struct Case {
    const char* name;
    std::string json;
    Kind kind;
    std::optional<JumpTarget> target;
  };
  const Case cases[] = {
      {"a conversation with 0 waiting", R"({"id": "x", "title": "T", "waiting": 0})",
       Kind::conversation, JumpTarget{Kind::conversation, "x", "T", std::nullopt}},
      {"an agent by its slug alone", R"({"id": "a", "slug": "scout"})", Kind::agent,
       JumpTarget{Kind::agent, "a", "@scout", std::nullopt}},
      {"an agent named by its handle", R"({"id": "a", "name": "@scout", "slug": "scout",
       "status": "busy"})", Kind::agent, JumpTarget{Kind::agent, "a", "@scout", "busy"}},
      {"a cap by its state", R"({"id": "c", "title": "Mail", "state": "on", "handle": "h"})",
       Kind::cap, JumpTarget{Kind::cap, "c", "Mail", "on"}},
      {"a cap with no detail", R"({"capId": "c", "title": "Mail"})", Kind::cap,
       JumpTarget{Kind::cap, "c", "Mail", std::nullopt}},
      {"an id kept untrimmed", R"({"id": " c ", "title": "t"})", Kind::cap,
       JumpTarget{Kind::cap, " c ", "t", std::nullopt}},
      {"a blank title", R"({"id": "c", "title": " "})", Kind::cap, std::nullopt},
      {"a title that is a number", R"({"id": "c", "title": 3})", Kind::cap, std::nullopt},
      {"no id", R"({"title": "t"})", Kind::cap, std::nullopt},
      {"an empty id", R"({"id": "", "capId": "c", "title": "t"})", Kind::cap, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readTarget(c.json, c.kind), c.target);
  }
}

}  // namespace
}  // namespace velto
