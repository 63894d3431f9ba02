// Built with nothing but `c++ main.cpp $(pkg-config --cflags --libs velto-client)`, and
// again with --static, against the installed tree (tests/install/run_consumer.sh), so that
// every library the code uses must come from the pkg-config file: reads JSON, calls a tool
// and a Core route through the API root (its header alone) on a loopback port where nothing
// listens, asks for a photo's conversion and keeps an item in the secret store.
// Argument: a folder the program may write in. Run with no session bus named.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "client/account/secret_store.h"
#include "client/conversations/chat_portable_image.h"
#include "client/core/access_token_provider.h"
#include "client/core/curl_transport.h"
#include "client/core/json_value.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"

namespace {

class FixedToken final : public velto::AccessTokenProvider {
 public:
  std::string accessToken() override { return "token"; }
  std::string renewAccessToken(const std::string&) override { return "token"; }
};

bool holds(bool fact, const char* what) {
  if (!fact) std::fprintf(stderr, "pkg-config consumer: %s failed\n", what);
  return fact;
}

// Whether the call failed as a request nobody answered.
bool callUnanswered() {
  const velto::ToolClient tools({.server = velto::VeltoServer::fromOrigin("http://127.0.0.1:1"),
                                 .tokens = std::make_shared<FixedToken>(),
                                 .http = velto::VeltoHTTP(velto::VeltoHTTP::Options{})});
  try {
    (void)tools.call<velto::JSONValue>("velto_directory");
  } catch (const velto::VeltoError& error) {
    return !error.status.has_value();
  }
  return false;
}

// Whether a Core route asked through the root's own member failed as a request nobody
// answered: velto_api.h alone makes every member of the root usable.
bool routeUnanswered() {
  const velto::VeltoAPI api({.server = velto::VeltoServer::fromOrigin("http://127.0.0.1:1"),
                             .tokens = std::make_shared<FixedToken>(),
                             .http = velto::VeltoHTTP(velto::VeltoHTTP::Options{})});
  try {
    (void)api.core.boundedGet("/api/v1/me", {}, {}, 1024);
  } catch (const velto::VeltoError& error) {
    return !error.status.has_value() && api.progressClock != nullptr;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const auto json = velto::JSONValue::parse(R"({"name":"velto","sides":[3,4]})");
  bool ok = holds(json["name"].string() == "velto", "reading JSON");
  ok &= holds(callUnanswered(), "a tool call to a closed port");
  ok &= holds(routeUnanswered(), "a Core route through the API root to a closed port");
  ok &= holds(!velto::ChatPortableImage::portable("not a photo", "note.png"),
              "leaving a small photo unconverted");
  ok &= holds(velto::SecretStore::secretService() == nullptr, "finding no Secret Service");
  const auto store = velto::SecretStore::files(std::filesystem::path(argv[1]) / "keychain");
  const velto::SecretItemName item{.service = "velto", .account = "consumer"};
  ok &= holds(store->add(item, "kept") == velto::SecretStatus::success &&
                  store->copy(item).data == "kept",
              "keeping a secret item");
  std::puts(ok ? "pkg-config consumer: ok" : "pkg-config consumer: failed");
  return ok ? 0 : 1;
}
