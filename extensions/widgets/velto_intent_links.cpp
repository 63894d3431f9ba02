/*
 * Builds app link strings and keeps one pending link for the whole process behind a mutex. The
 * place overload takes a row of the place table and hands it to the host, path and query overload,
 * which checks and encodes it. open() compares a link's scheme with a fresh scheme() before
 * storing it.
 */
#include "extensions/widgets/velto_intent_links.h"

#include <mutex>

#include "client/core/url_encoding.h"
#include "client/people/bundle.h"
#include "contract/check.h"

namespace velto {
namespace {

// Built on first use, so a call made during another file's static initialisation still finds a
// live mutex.
std::mutex& pendingLock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::string>& pendingLink() {
  static std::optional<std::string> link;
  return link;
}

bool isHostName(std::string_view host) {
  if (host.empty()) return false;
  for (const char c : host) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

std::string VeltoIntentLinks::scheme() {
  const Bundle bundle = Bundle::main();
  const auto value = bundle.infoValue(schemeKey).string();
  if (value && (*value == "velto" || *value == "velto-debug")) return std::string(*value);
  return "velto";
}

std::optional<std::string> VeltoIntentLinks::link(std::string_view host, std::string_view path,
                                                  const std::vector<URLQueryItem>& query) {
  // The empty test comes first because front() on an empty view is undefined.
  const bool rooted = path.empty() || path.front() == '/';
  VELTO_PRE(!host.empty() && rooted, "a host and a path from its root");
  if (!isHostName(host) || !rooted) {
    VELTO_FAILED(VeltoIntentError(std::string(host)));
    return std::nullopt;
  }
  std::string url = scheme() + "://" + std::string(host) + percentEncodePath(path);
  for (std::size_t i = 0; i < query.size(); ++i) {
    url += i == 0 ? '?' : '&';
    url += percentEncodeQueryComponent(query[i].name);
    // An item without a value adds its bare name, with no "=".
    if (query[i].value) url += '=' + percentEncodeQueryComponent(*query[i].value);
  }
  return url;
}

std::optional<std::string> VeltoIntentLinks::link(VeltoPlace place) {
  const PlaceLink& row = VeltoPlaces::link(place);
  return link(row.host, row.path, row.query);
}

std::optional<std::string> VeltoIntentLinks::askVelto() { return link(VeltoPlace::askVelto); }

std::optional<std::string> VeltoIntentLinks::voiceAssistantSettings() {
  return link(VeltoPlace::voiceAssistants);
}

void VeltoIntentLinks::open(const std::optional<std::string>& link) {
  if (!link) return;
  const std::size_t colon = link->find(':');
  // Without the npos test the bare text "velto" could pass, since substr(0, npos) is the whole
  // string.
  const bool onScheme = colon != std::string::npos && link->substr(0, colon) == scheme();
  if (!VELTO_PRE(onScheme, "a link on this build's scheme")) return;
  const std::lock_guard guard(pendingLock());
  // A later link replaces an earlier one; there is no queue.
  pendingLink() = *link;
}

// Returns a copy made under the lock, and reading does not clear the link.
std::optional<std::string> VeltoIntentLinks::pending() {
  const std::lock_guard guard(pendingLock());
  return pendingLink();
}

void VeltoIntentLinks::resetPendingForTesting() {
  const std::lock_guard guard(pendingLock());
  pendingLink().reset();
}

}  // namespace velto
