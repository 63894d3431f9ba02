// The failure read from an arbitrary error answer: nothing crashes, and whatever the body
// holds, the failure keeps its status and has a message a person can read on one line, a
// link only of the kinds the app opens, and a retry time only when one was given.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/contract.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velto;
  using fuzz::require;
  fuzz::quietContracts();
  if (size < 2) return 0;

  // Two bytes choose the status (400 to 599, and whether a header is given); the rest is the
  // body, or a Retry-After header value, a newline, and the body.
  const int status = 400 + (data[0] % 200);
  const bool withHeader = (data[1] & 1) != 0;
  std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
  std::optional<std::string_view> header;
  if (withHeader) {
    const auto newline = rest.find('\n');
    header = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view() : rest.substr(newline + 1);
  }

  const Date now = Date(std::chrono::seconds(1714521600));
  const VeltoError e = VeltoError::fromAnswer(status, rest, header, now);
  require(e.status == status);
  require(!e.transportCode && !e.livePhase && !e.credentialFailure && !e.historyOpenFailure);
  require(!text::trimmed(e.message).empty());
  require(e.message.find('\n') == std::string::npos);
  require(text::characterCount(e.message) <= 300 ||
          e.message == VeltoError::defaultMessage(e.code));
  if (status == 401) require(e.code == VeltoError::Code::unauthorized);
  if (e.openURL) {
    require(text::startsWithASCIINoCase(*e.openURL, "https://") || text::startsWithASCIINoCase(*e.openURL, "velto:") ||
            text::startsWithASCIINoCase(*e.openURL, "velto-debug:"));
  }
  if (e.retryAfter) require(header || rest.find("retryAfter") != std::string_view::npos);
  return 0;
}
