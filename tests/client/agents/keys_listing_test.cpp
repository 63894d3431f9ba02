/*
 * Runs the keys listing end to end: a stubbed answer on a local server goes through KeysAPI and
 * its tool client, and comes back as keys and computers. It checks the request that was sent as
 * well as the values read. The rules for single lines have their own tests; what matters here is
 * that they still hold when the listing is read as a whole, and that one bad line doesn't cost the
 * rest.
 */
#include "client/agents/keys_listing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/curl_transport.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/keys/keys_api.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The listing as the keys operation reads it from the loopback fake Core server: the status
// lines of its keys and its computers, hostile paths and a repeated device included.
TEST(KeysListing, ReadsConnectionLinesAndComputersFromTheListingAnswer) {
  ScopedContractRecorder contracts;
  FakeCoreServer core;
  // The reply has to be registered before list() is called, since that call sends the request at
  // once.
  core.on("POST", "/agent/api/v1/velto_keys", Reply::json(R"({
      "keys":[
        {"handle":"mail","connection":{"group":"accounts","name":"Mail",
          "status":{"words":"Needs you","tone":"warn"},
          "fix":{"words":"Sign in again","path":"//evil.example/login"}}},
        {"handle":"drive","connection":{"group":"accounts","name":"Drive",
          "status":{"words":"Fine","tone":"Good"}}}],
      "computers":[
        {"device":"Laptop","name":"Work laptop","status":{"words":"Online","tone":"ok"},
         "path":"/agents/computer/1","keyIds":["mail",7]},
        {"device":"Desk","name":"Desk","status":{"words":"Away","tone":"muted"},
         "path":"/\\evil.example"},
        {"device":"Laptop","name":"Again","status":{"words":"Online","tone":"ok"}}]})"));
  const std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  const VeltoHTTP http{VeltoHTTP::Options{}};
  const KeysAPI api{ToolClient({.server = VeltoServer::fromOrigin(core.origin()),
                                .tokens = tokens,
                                .http = http})};

  const KeysListing listing = api.list();

  const RecordedRequest request = core.lastRequest();
  EXPECT_EQ(request.method, "POST");
  // The client asks for detail by itself; the test passes no arguments.
  EXPECT_EQ(request.body, R"({"detail":true})");
  ASSERT_EQ(listing.keys.size(), 2u);
  ASSERT_TRUE(listing.keys[0].connection.has_value());
  // The path with two leading slashes is dropped and the words stay, so the user still learns what
  // to do.
  EXPECT_EQ(listing.keys[0].connection->fix, (ConnectionFix{"Sign in again", std::nullopt}));
  EXPECT_EQ(listing.keys[0].connection->status.tone, ConnectionStatus::Tone::warn);
  // "Good" isn't a known tone, so drive loses its connection but stays in the list of keys.
  EXPECT_EQ(listing.keys[1].connection, std::nullopt);
  ASSERT_TRUE(listing.computers.has_value());
  // Three computers were sent. The second Laptop is dropped while reading, so the first one's name
  // and path are the ones checked below.
  ASSERT_EQ(listing.computers->size(), 2u);
  const ComputerConnection& laptop = (*listing.computers)[0];
  EXPECT_EQ(laptop.name, "Work laptop");
  EXPECT_EQ(laptop.path, "/agents/computer/1");
  // A numeric key id is turned into text, so it can be compared with handles.
  EXPECT_THAT(laptop.keyIDs, ElementsAre("mail", "7"));
  EXPECT_EQ(laptop.use, "Stays on it");
  // After JSON unescaping this path is a slash and a backslash followed by a host name, and it is
  // refused.
  EXPECT_EQ((*listing.computers)[1].path, std::nullopt);
  // The repeated device is removed before the listing is built; otherwise its constructor would
  // have reported it here.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
