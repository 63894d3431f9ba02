/*
 * Sends messages with stored files through ChatAPI and checks the requests the local server saw,
 * in order. For each stored file the client asks for an upload route, puts the bytes there, and
 * keeps the manifest it was given; the message goes last and names those manifests. Inline
 * attachments travel inside the message itself. If an upload fails, the chain stops there and no
 * message is sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_stored_file.h"
#include "client/core/core_client.h"
#include "client/core/velto_error.h"
#include "tests/client/conversations/chat_files_test_support.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

constexpr const char* kGeneration = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";

// A send of stored originals: each is announced and its bytes put on the server, one at a
// time and in attachment order, before the message that names them goes out.
class ChatSendFilesTest : public testing::ToolClientTest {
 protected:
  void SetUp() override {
    // The prepare answer hands out a manifest and an upload route per announced file.
    core.on("POST", testing::toolPath("velto_file_prepare"), [](const RecordedRequest& request) {
      const JSONValue input = JSONValue::parse(request.body);
      // The id is what follows the last colon of the key, so "a:b" gives "b". Without a colon,
      // find_last_of returns npos, and adding 1 wraps to 0, which takes the whole key. The
      // expected upload paths rely on this part being the stored file's own id.
      const std::string key(input["clientFileKey"].string().value_or(""));
      const std::string id = key.substr(key.find_last_of(':') + 1);
      // Echoes the hash and name it was sent, so a test can work out the expected manifest from
      // its local file.
      JSONValue file(JSONValue::Object{{"attachment_id", id},
                                       {"sha256", input["sha256"].string().value_or("")},
                                       {"name", input["name"].string().value_or("")}});
      return Reply::json(JSONValue(JSONValue::Object{
                                       {"file", file},
                                       {"uploadPath", "/api/conversations/c1/files/" + id + "/bytes"}})
                             .encoded());
    });
    // The wildcard must cover the uploadPath handed out above, or the uploads would find no route.
    core.onMatch("PUT", "/api/conversations/c1/files/*/bytes", Reply::json(R"({"ok":true})"));
    core.on("POST", testing::toolPath("velto_message_send_files"), Reply::json(R"({"turnId":"t1"})"));
  }

  // Uses the same server origin and account, "acct-1", as the api member below.
  ChatStoredFile keep(std::string_view bytes, std::string_view name) const {
    return ChatStoredFile::capture(bytes, name, "application/pdf", kGeneration, core.origin(),
                                   "acct-1", std::nullopt);
  }

  // The method and path of every request, in arrival order.
  std::vector<std::string> road() const {
    std::vector<std::string> steps;
    for (const RecordedRequest& request : core.requests()) {
      steps.push_back(request.method + " " + request.path);
    }
    return steps;
  }

  testing::ScopedFileRoot files;
  ChatAPI api{tools, CoreClient(VeltoServer::fromOrigin(core.origin()), tokens, http),
              std::string("acct-1")};
};

TEST_F(ChatSendFilesTest, OriginalsGoUpFirstAndTheMessageNamesTheirManifests) {
  const ChatStoredFile first = keep("first bytes", "a.pdf");
  const ChatStoredFile second = keep("second bytes", "b.pdf");
  // An inline photo placed between the two stored files shows that the two kinds are sorted apart
  // without upsetting the order of the files.
  const ChatAttachment photo{"image/png", "aGk=", std::nullopt, std::nullopt};
  const SendReceipt receipt = api.send({.conversationID = "c1", .key = "k1", .text = "",
                                        .attachments = {ChatAttachment::make(first), photo, ChatAttachment::make(second)}});
  EXPECT_EQ(receipt.turnID, "t1");

  const std::string put1 = "PUT /api/conversations/c1/files/" + first.id + "/bytes";
  const std::string put2 = "PUT /api/conversations/c1/files/" + second.id + "/bytes";
  EXPECT_THAT(road(), ElementsAre("POST /agent/api/v1/velto_file_prepare", put1,
                                  "POST /agent/api/v1/velto_file_prepare", put2,
                                  "POST /agent/api/v1/velto_message_send_files"));
  // Positions follow the road above: 0 and 2 prepare, 1 and 3 carry the bytes, 4 is the message.
  const std::vector<RecordedRequest> requests = core.requests();
  EXPECT_EQ(requests[1].body, "first bytes");
  EXPECT_EQ(requests[3].body, "second bytes");
  // One journey: the uploads and the send carry the same request id.
  for (const RecordedRequest& request : requests) {
    EXPECT_EQ(request.header("x-velto-request-id"), requests[4].header("x-velto-request-id"));
  }

  const JSONValue manifest1(JSONValue::Object{
      {"attachment_id", first.id}, {"sha256", first.sha256}, {"name", "a.pdf"}});
  const JSONValue manifest2(JSONValue::Object{
      {"attachment_id", second.id}, {"sha256", second.sha256}, {"name", "b.pdf"}});
  // The empty text is left out of the body. The photo goes under attachments as data, and the
  // stored files appear under files as manifests.
  EXPECT_EQ(JSONValue::parse(requests[4].body),
            JSONValue(JSONValue::Object{
                {"conversationId", "c1"},
                {"clientMessageKey", "k1"},
                {"attachments", JSONValue::parse(R"([{"mediaType":"image/png","data":"aGk="}])")},
                {"files", JSONValue(JSONValue::Array{manifest1, manifest2})}}));
}

TEST_F(ChatSendFilesTest, AFailedUploadSendsNoMessage) {
  const ChatStoredFile first = keep("first bytes", "a.pdf");
  const ChatStoredFile second = keep("second bytes", "b.pdf");
  // Takes the place of the upload route from SetUp, so the first PUT already fails.
  core.onMatch("PUT", "/api/conversations/c1/files/*/bytes",
               Reply::json(R"({"error":"unavailable"})", 503));
  try {
    (void)api.send({.conversationID = "c1", .key = "k1", .text = "see these",
                    .attachments = {ChatAttachment::make(first), ChatAttachment::make(second)}});
    // Reached when send() returns normally. ADD_FAILURE records the failure without throwing, so
    // the handler below can't swallow it.
    ADD_FAILURE() << "expected the upload's failure";
  } catch (const VeltoError& error) {
    EXPECT_EQ(error.status, 503);
  }
  // The second file isn't even prepared: files go one at a time, and the error leaves send() at
  // the first failed upload.
  EXPECT_THAT(road(), ElementsAre("POST /agent/api/v1/velto_file_prepare",
                                  "PUT /api/conversations/c1/files/" + first.id + "/bytes"));
}

}  // namespace
}  // namespace velto
