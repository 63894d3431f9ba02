/*
 * Turns link text into a code and server, or into the reason it can't be used. parse picks the
 * link form and passes its query or fragment to readItems, which requires one code and one server
 * and has readServer judge the latter. parseScanned only trims and bounds the text before parse.
 * Nothing is kept between calls, and the first failed check decides the rejection.
 */
#include "client/account/handoff_link.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {
namespace {

using Rejection = HandoffLink::Rejection;

std::string lowered(std::string_view text) {
  std::string out(text);
  text::lowercaseASCII(out);
  return out;
}

bool isCode(std::string_view code) {
  // Bytes can be counted as characters here, since the loop lets only ASCII through.
  if (code.size() < 8 || code.size() > 512) return false;
  for (char c : code) {
    if (!HandoffLink::codeAllows(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::variant<VeltoServer, Rejection> readServer(std::string_view value) {
  const auto parts = URLParts::split(value);
  if (!parts || !parts->scheme || !parts->host || parts->host->empty()) {
    return Rejection::invalidServer();
  }
  if (lowered(*parts->scheme) != "https") return Rejection::insecureServer(*parts->host);
  if (parts->user || parts->password || parts->query || parts->fragment) {
    return Rejection::invalidServer();
  }
  // VeltoServer applies its own rules to the full text, so passing the checks above is not enough.
  auto server = VeltoServer::make(value);
  if (!server || !server->isSecure()) return Rejection::invalidServer();
  return *std::move(server);
}

HandoffLink::Result readItems(const std::vector<URLQueryItem>& items) {
  // These point into `items`, which outlives their use; the counters reveal repeats that the
  // pointers alone would hide.
  const URLQueryItem* code = nullptr;
  const URLQueryItem* server = nullptr;
  int codes = 0;
  int servers = 0;
  for (const auto& item : items) {
    if (item.name == "code") {
      code = &item;
      ++codes;
    } else if (item.name == "server") {
      server = &item;
      ++servers;
    }
  }
  // A repeated item is refused even if both values are equal: two "server" items make servers 2
  // and the link incomplete, so neither is silently preferred.
  if (codes != 1 || servers != 1) return Rejection::incomplete();
  if (!code->value || !isCode(*code->value)) return Rejection::incomplete();
  if (!server->value || server->value->empty()) return Rejection::incomplete();
  auto read = readServer(*server->value);
  if (auto* rejection = std::get_if<Rejection>(&read)) return *rejection;
  // Both constructor preconditions hold by now: isCode passed the code, and readServer returns
  // only a secure server.
  return HandoffLink(*code->value, std::get<VeltoServer>(std::move(read)));
}

// Makes "/handoff//" equal "/handoff"; a path of "/" becomes empty.
std::string_view withoutTrailingSlashes(std::string_view path) {
  while (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

}  // namespace

std::string HandoffLink::Rejection::message() const {
  switch (kind) {
    case Kind::insecureServer:
      return "This code points to " + host +
             " without a secure connection, so Velto won't use it.";
    case Kind::notASignInCode:
      return "This isn't a Velto sign-in code. Scan the code Velto shows on your Mac.";
    case Kind::incomplete:
      return "This sign-in link is incomplete. Show a new code on your Mac.";
    case Kind::invalidServer:
      return "This code doesn't name a server Velto can use. Show a new code on your Mac.";
  }
  // Reached only if `kind` holds a value outside the enumeration.
  return {};
}

HandoffLink::HandoffLink(std::string code, VeltoServer server)
    : code_(std::move(code)), server_(std::move(server)) {
  VELTO_PRE(isCode(code_), "a sign-in code is 8 to 512 URL-safe characters");
  VELTO_PRE(server_.isSecure(), "a sign-in code is redeemed only over https");
}

bool HandoffLink::codeAllows(char32_t scalar) {
  return (scalar >= U'A' && scalar <= U'Z') || (scalar >= U'a' && scalar <= U'z') ||
         (scalar >= U'0' && scalar <= U'9') || scalar == U'-' || scalar == U'_' ||
         scalar == U'.' || scalar == U'~';
}

bool HandoffLink::isHandoffURL(std::string_view url) {
  const auto parts = URLParts::split(url);
  return parts && parts->scheme && lowered(*parts->scheme) == "velto" && parts->host &&
         lowered(*parts->host) == "auth";
}

HandoffLink::Result HandoffLink::parseScanned(std::string_view scanned) {
  const auto trimmed = text::trimmed(scanned);
  // Bounds the text before any URL splitting; exactly 4096 characters still pass.
  if (text::characterCount(trimmed) > 4096) return Rejection::notASignInCode();
  if (!URLParts::split(trimmed)) return Rejection::notASignInCode();
  return parse(trimmed);
}

HandoffLink::Result HandoffLink::parse(std::string_view url) {
  const auto parts = URLParts::split(url);
  if (!parts || !parts->scheme) return Rejection::notASignInCode();
  const std::string scheme = lowered(*parts->scheme);
  const auto path = withoutTrailingSlashes(parts->path);
  if (scheme == "velto") {
    const bool authHost = parts->host && lowered(*parts->host) == "auth";
    if (authHost && path == "/handoff") return readItems(queryItems(parts->query.value_or("")));
    return authHost ? Result(Rejection::incomplete()) : Result(Rejection::notASignInCode());
  }
  if (scheme == "https") {
    // The web form carries its items in the fragment, which browsers don't send when they fetch a
    // page. Without a fragment it is no sign-in code at all, unlike the app form without a query.
    if (path == "/phone" && parts->fragment) return readItems(queryItems(*parts->fragment));
    return Rejection::notASignInCode();
  }
  return Rejection::notASignInCode();
}

}  // namespace velto
