/*
 * Checks the AgentsAPI calls that read, change and check the work of one computer, using the same
 * fake server as the other API tests. A call sends the device id it was given, and the page that
 * comes back must name that same device.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/work_view.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

constexpr const char* kFile = "VeltoClient/agents_api_work.cpp";
constexpr const char* kUpper = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char* kLower = "0f8fad5b-d9cb-469f-a165-70867728950e";

using ComputerWorkTest = testing::AgentsAPITest;

// The request carries the upper-case id unchanged while the page names it in lower case, so the
// two are matched without letter case. One page serves all four tools.
TEST_F(ComputerWorkTest, SendsTheDeviceAsGivenAndReadsItsPage) {
  const std::string page = std::string(R"({"deviceId":")") + kLower + R"(","computer":"Studio"})";
  for (const char* tool : {"velto_computer_work", "velto_computer_work_set", "velto_computer_tool_velto",
                           "velto_computer_check"}) {
    answer(tool, page);
  }
  const std::string device = kUpper;
  // An absent model in a Thinking change is sent as null, whereas the absent second value of an
  // APIKey change leaves no key in the body.
  const testing::SendCase cases[] = {
      {"work", [&] { EXPECT_EQ(api.computerWork(kUpper).computer, "Studio"); }, "velto_computer_work",
       R"({"deviceId":")" + device + R"("})"},
      {"a thinking change", [&] { (void)api.setComputerWork(kUpper, {WorkChange::Thinking{"codex", std::nullopt, "low"}}); },
       "velto_computer_work_set",
       R"({"deviceId":")" + device + R"(","tools":[{"effort":"low","harness":"codex","model":null}]})"},
      {"an API key", [&] { (void)api.setComputerWork(kUpper, {WorkChange::APIKey{true, std::nullopt}}); },
       "velto_computer_work_set", R"({"apiKey":{"allowed":true},"deviceId":")" + device + R"("})"},
      {"Velto in a tool", [&] { (void)api.toolVelto(kUpper, "Claude", "keep_edit"); }, "velto_computer_tool_velto",
       R"({"act":"keep_edit","deviceId":")" + device + R"(","harness":"Claude"})"},
      {"check", [&] { (void)api.checkComputerWork(kUpper); }, "velto_computer_check",
       R"({"deviceId":")" + device + R"("})"},
  };
  expectSends(cases);
}

// Another device, an id that is no UUID and a missing id are refused alike, so a page is not shown
// for the wrong computer.
TEST_F(ComputerWorkTest, APageOfAnotherComputerOrNoneIsUnreadable) {
  for (const char* body : {R"({"deviceId":"aaaaaaaa-1111-2222-3333-444444444444"})", R"({"deviceId":"studio"})", "{}"}) {
    SCOPED_TRACE(body);
    answer("velto_computer_check", body);
    EXPECT_THAT([&] { (void)api.checkComputerWork(kUpper); }, testing::throwsUnreadable("velto_computer_check"));
  }
}

// The toolVelto cases use a valid device, so the empty harness or the unlisted act is what gets
// refused.
TEST_F(ComputerWorkTest, RefusesBrokenCallsWithoutSending) {
  const testing::RefusedCase cases[] = {
      {"not a UUID", [&] { (void)api.computerWork("studio"); }, "a computer by its device id"},
      {"change not a UUID", [&] { (void)api.setComputerWork("s", {WorkChange::AutoConnect{true}}); },
       "a computer by its device id"},
      {"check not a UUID", [&] { (void)api.checkComputerWork(""); }, "a computer by its device id"},
      {"no harness", [&] { (void)api.toolVelto(kLower, "", "connect"); }, "a computer and a tool"},
      {"another act", [&] { (void)api.toolVelto(kLower, "codex", "remove"); }, "one of the four"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
