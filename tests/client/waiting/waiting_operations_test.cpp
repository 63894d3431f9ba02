/*
 * Runs waiting.read() against a stubbed core and checks both ends of the exchange: the request
 * sent out, and the WaitingRead or VeltoError that comes back. Each test registers its reply for
 * the route before it reads. Both end by asserting that no contract violation was recorded, so a
 * bad answer from the server surfaces as an error or a tally, not as a broken precondition.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/velto_error.h"
#include "client/waiting/waiting_api.h"
#include "tests/client/waiting/waiting_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::WaitingAreaTest;

TEST_F(WaitingAreaTest, ReadsWhatWaitsFromTheWaitingRoute) {
  // card:c2 has no title, so it is left out of the items and tallied in unreadable: two sent, one
  // read, one unreadable. The count of 9 is taken as sent, not worked out from the items.
  core.on("GET", "/api/v1/waiting",
          Reply::json(R"({"groups":[{"id":"cards","title":"Cards","items":[)"
                      R"({"id":"card:c1","title":"Lunch?"},{"id":"card:c2"}]}],)"
                      R"("count":9,"truncated":true})"));
  const WaitingRead read = waiting.read();
  ASSERT_EQ(read.groups.size(), 1u);
  EXPECT_EQ(read.groups[0].id, "cards");
  ASSERT_EQ(read.groups[0].items.size(), 1u);
  EXPECT_EQ(read.groups[0].items[0].id, "card:c1");
  EXPECT_EQ(read.unreadable, 1);
  EXPECT_EQ(read.count, 9);
  EXPECT_TRUE(read.truncated);

  const RecordedRequest request = onlyRequest();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.target, "/api/v1/waiting");
  EXPECT_EQ(request.header("authorization"), "Bearer token-1");
  EXPECT_EQ(request.header("accept"), "application/json");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, PassesRefusalsOnAndRefusesAnswersWithoutGroups) {
  core.on("GET", "/api/v1/waiting", Reply::json(R"({"error":"gone"})", 404));
  EXPECT_THAT([&] { (void)waiting.read(); },
              Throws<VeltoError>(Field(&VeltoError::status, 404)));

  // Valid JSON of the wrong shape: groups is an object where a list is needed, so the whole answer
  // is refused.
  core.on("GET", "/api/v1/waiting", Reply::json(R"({"groups":{}})"));
  EXPECT_THAT([&] { (void)waiting.read(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                              "Velto's answer to GET /api/v1/waiting couldn't "
                                              "be read. This app may need an update.")));

  core.on("GET", "/api/v1/waiting", Reply::text("<html>"));
  EXPECT_THAT([&] { (void)waiting.read(); },
              Throws<VeltoError>(Field(&VeltoError::code, VeltoError::Code::unreadable)));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
