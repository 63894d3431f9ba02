// Server origins from arbitrary text, and URLs built on them from arbitrary paths: nothing
// crashes, every server read is an origin of printable ASCII that reads back as itself, and
// a URL either stays on its server or is refused. Seeds: fuzz/corpus/velto_server/.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/velto_server.h"
#include "contract/contract.h"
#include "contract/unexpected_failure.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velto;
  using fuzz::require;
  // Broken rules are expected here (bad paths); keep them out of the log.
  fuzz::quietContracts();

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  // The first line is the address; the rest, when there is one, a path to build.
  const auto newline = input.find('\n');
  const std::string_view address = input.substr(0, newline);

  (void)VeltoServer::isOrigin(address);
  const std::optional<VeltoServer> server = VeltoServer::make(input);
  const std::optional<VeltoServer> firstLine = VeltoServer::make(address);
  for (const auto& s : {server, firstLine}) {
    if (!s) continue;
    const std::string& origin = s->origin();
    require(VeltoServer::isOrigin(origin));
    require(VeltoServer::make(origin) == s);
    require(origin.starts_with("https://") || (origin.starts_with("http://") && s->isLoopback()));
    require(!s->host().empty());
    // An origin is printable ASCII, so no C string consumer cuts it short.
    for (const char c : origin) {
      const auto byte = static_cast<unsigned char>(c);
      require(byte > 0x20 && byte < 0x7f);
    }
    require(s->integrations() == origin + "/integrations");
  }
  if (!firstLine || newline == std::string_view::npos) return 0;

  const std::string_view rest = input.substr(newline + 1);
  const auto tab = rest.find('\t');
  const std::string_view path = rest.substr(0, tab);
  const std::optional<std::string_view> fragment =
      tab == std::string_view::npos ? std::nullopt : std::optional(rest.substr(tab + 1));
  try {
    const std::string url = firstLine->url(path, {{std::string(path), std::string(path)}}, fragment);
    const std::string& origin = firstLine->origin();
    require(url.size() > origin.size() && url.starts_with(origin) && url[origin.size()] == '/');
    for (const char c : url) {
      const auto byte = static_cast<unsigned char>(c);
      require(byte > 0x20 && byte < 0x7f);
    }
  } catch (const UnexpectedFailure&) {
    // Refused: a bad path is never built.
  }
  return 0;
}
