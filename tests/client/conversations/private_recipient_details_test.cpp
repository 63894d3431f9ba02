/*
 * Checks how ChatAPI asks for the private recipient details of one message and reads the answer.
 * Each test registers a canned reply on the fixture's server, makes the call, then looks at the
 * result, the request sent or the recorded violations. A bad answer ends in a VeltoError, a bad id
 * in an UnexpectedFailure before any request.
 */
#include "client/conversations/private_recipient_details.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/conversations/chat_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/conversations/chat_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Throws;
using testing::ChatAPITest;

constexpr const char* kVerify = "/agent/api/v1/velto_verify";

TEST_F(ChatAPITest, PrivateRecipientDetailsOfTheAskedMessage) {
  server.on("POST", kVerify, Reply::json(R"({"id":"Msg-1","target":{"factKey":" f1 ",
      "name":"Codex","provider":"openai","nativeSessionId":"n1","deviceId":7,
      "machineLabel":"   ","profile":"work","profileRoot":"/p"}})"));
  const PrivateRecipientDetails details = api.privateRecipientDetails("Msg-1");
  EXPECT_EQ(server.lastRequest().body, R"({"messageId":"Msg-1"})");
  // Texts are kept as sent, including the blanks around f1 and the all-blank machineLabel. The
  // numeric deviceId is read as absent instead of failing the answer.
  EXPECT_EQ(details, (PrivateRecipientDetails{"Msg-1", " f1 ", "Codex", "openai", "n1",
                                              std::nullopt, "   ", "work", "/p"}));

  server.on("POST", kVerify, Reply::json(R"({"id":"Msg-1","target":{"factKey":"f1"}})"));
  // Apart from the id, factKey is enough for a readable answer.
  EXPECT_EQ(api.privateRecipientDetails("Msg-1"),
            (PrivateRecipientDetails{"Msg-1", "f1", {}, {}, {}, {}, {}, {}, {}}));

  // The id must match the asked one exactly, letter case included, and factKey must not be empty.
  for (const char* answer : {R"({"id":"msg-1","target":{"factKey":"f1"}})",
                             R"({"id":"Msg-1","target":{"factKey":""}})", R"({"id":"Msg-1"})",
                             R"({"target":{"factKey":"f1"}})"}) {
    SCOPED_TRACE(answer);
    server.on("POST", kVerify, Reply::json(answer));
    EXPECT_THAT([&] { (void)api.privateRecipientDetails("Msg-1"); },
                Throws<VeltoError>(IsUnreadableAnswerTo("private recipient details")));
  }
}

TEST_F(ChatAPITest, PrivateRecipientDetailsNeedABoundedId) {
  server.on("POST", kVerify,
            Reply::json(R"({"id":")" + std::string(200, 'm') + R"(","target":{"factKey":"f"}})"));
  // 200 characters is the longest id accepted; 201 and the empty id are refused below.
  EXPECT_EQ(api.privateRecipientDetails(std::string(200, 'm')).factKey, "f");
  // Without this the accepted call above would count towards the zero requests expected below.
  server.clearRequests();
  EXPECT_THROW((void)api.privateRecipientDetails(std::string(201, 'm')), UnexpectedFailure);
  EXPECT_THROW((void)api.privateRecipientDetails(""), UnexpectedFailure);
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_THAT(violationMessages(), ElementsAre("a recorded private delivery id",
                                               "a recorded private delivery id"));
}

}  // namespace
}  // namespace velto
