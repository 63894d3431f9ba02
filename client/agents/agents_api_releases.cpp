// The published releases of the desktop program: AgentsAPI::publishedReleases reads the
// plain-text pointers under "/dl/" on the server's origin, without a token.
#include <algorithm>
#include <exception>
#include <string>

#include "client/agents/agents_api.h"
#include "client/agents/machine_version.h"
#include "client/core/http_answer.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 10;
// A pointer holds one version; anything much longer is not one, and is not read on.
constexpr std::int64_t kMaxPointerBytes = 4096;

// The version a 200 answer's body names, trimmed; none for anything else.
std::optional<std::string> versionOf(const HTTPAnswer& answer) {
  if (answer.status != 200 || !text::isValidUTF8(answer.data)) return std::nullopt;
  const std::string_view trimmed = text::trimmed(answer.data);
  if (!MachineVersion::isVersion(trimmed)) return std::nullopt;
  return std::string(trimmed);
}

}  // namespace

std::map<std::string, std::string> AgentsAPI::publishedReleases() const {
  std::map<std::string, std::string> published;
  for (const std::string_view name : MachineVersion::pointers) {
    const std::string path = "/dl/" + std::string(name);
    try {
      HTTPRequest request = VeltoHTTP::request(tools.server().url(path), "GET", kTimeout);
      request.setHeader("Accept", "text/plain");
      request.answerBound = AnswerBound{kMaxPointerBytes, path};
      if (auto version = versionOf(tools.http().send(request, /*allowRedirects=*/true))) {
        published.emplace(name, std::move(*version));
      }
    } catch (const CancellationError&) {
      break;
    } catch (const VeltoError&) {
      // Offline, timed out, refused, redirected elsewhere: this pointer stays unread.
    } catch (const std::exception& error) {
      VELTO_FAILED(error);
    }
  }
  VELTO_POST(std::all_of(published.begin(), published.end(),
                         [](const auto& entry) { return MachineVersion::isVersion(entry.second); }),
             "only versions");
  return published;
}

}  // namespace velto
