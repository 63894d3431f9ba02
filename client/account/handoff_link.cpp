#include "client/account/handoff_link.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using Rejection = HandoffLink::Rejection;

// The parts of a URL text, split without resolving anything.
struct URLParts {
  std::optional<std::string> scheme;
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<std::string> host;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

char lowerASCII(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerASCII(c);
  return out;
}

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `c` may stand in a URL text as written (printable ASCII other than space and the
// characters RFC 3986 never allows unescaped).
bool urlCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte <= 0x20 || byte >= 0x7f) return false;
  switch (c) {
    case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
      return false;
    default:
      return true;
  }
}

// Splits a URL text into its parts; none when it holds a character a URL cannot hold, a
// malformed scheme or a port that is not digits.
std::optional<URLParts> splitURL(std::string_view text) {
  for (char c : text) {
    if (!urlCharacter(c)) return std::nullopt;
  }
  URLParts parts;
  std::string_view rest = text;
  if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
    parts.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const auto mark = rest.find('?'); mark != std::string_view::npos) {
    parts.query = std::string(rest.substr(mark + 1));
    rest = rest.substr(0, mark);
  }
  const auto colon = rest.find(':');
  const auto slash = rest.find('/');
  if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash)) {
    const auto scheme = rest.substr(0, colon);
    if (scheme.empty() || !isAlpha(scheme.front())) return std::nullopt;
    for (char c : scheme) {
      if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    parts.scheme = std::string(scheme);
    rest = rest.substr(colon + 1);
  }
  if (rest.starts_with("//")) {
    rest = rest.substr(2);
    const auto end = rest.find('/');
    std::string_view authority = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
      const auto userInfo = authority.substr(0, at);
      authority = authority.substr(at + 1);
      const auto split = userInfo.find(':');
      parts.user = std::string(userInfo.substr(0, split));
      if (split != std::string_view::npos) parts.password = std::string(userInfo.substr(split + 1));
    }
    std::string_view host = authority;
    std::string_view port;
    if (authority.starts_with('[')) {
      const auto close = authority.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      host = authority.substr(0, close + 1);
      const auto after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') return std::nullopt;
        port = after.substr(1);
      }
    } else if (const auto portColon = authority.find(':'); portColon != std::string_view::npos) {
      host = authority.substr(0, portColon);
      port = authority.substr(portColon + 1);
    }
    for (char c : port) {
      if (!isDigit(c)) return std::nullopt;
    }
    parts.host = std::string(host);
  }
  parts.path = std::string(rest);
  return parts;
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  const char lower = lowerASCII(c);
  return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

// The percent-decoded text, or none for a broken escape or bytes that are not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (!text::isValidUTF8(out)) return std::nullopt;
  return out;
}

struct Item {
  std::string name;
  std::optional<std::string> value;
};

// The name=value items of a query or fragment: split at "&", empty pieces dropped, each
// piece at its first "="; a name that does not decode stays as written, a value that does
// not decode is no value. "+" stays "+".
std::vector<Item> itemsOf(std::string_view text) {
  std::vector<Item> items;
  std::size_t start = 0;
  while (start <= text.size()) {
    const auto amp = text.find('&', start);
    const auto piece = text.substr(start, amp == std::string_view::npos ? amp : amp - start);
    if (!piece.empty()) {
      const auto equals = piece.find('=');
      const auto name = piece.substr(0, equals);
      Item item{percentDecoded(name).value_or(std::string(name)), std::nullopt};
      if (equals != std::string_view::npos) item.value = percentDecoded(piece.substr(equals + 1));
      items.push_back(std::move(item));
    }
    if (amp == std::string_view::npos) break;
    start = amp + 1;
  }
  return items;
}

bool isCode(std::string_view code) {
  if (code.size() < 8 || code.size() > 512) return false;
  for (char c : code) {
    if (!HandoffLink::codeAllows(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::variant<VeltoServer, Rejection> readServer(std::string_view value) {
  const auto parts = splitURL(value);
  if (!parts || !parts->scheme || !parts->host || parts->host->empty()) {
    return Rejection::invalidServer();
  }
  if (lowered(*parts->scheme) != "https") return Rejection::insecureServer(*parts->host);
  if (parts->user || parts->password || parts->query || parts->fragment) {
    return Rejection::invalidServer();
  }
  auto server = VeltoServer::make(value);
  if (!server || !server->isSecure()) return Rejection::invalidServer();
  return *std::move(server);
}

HandoffLink::Result readItems(const std::vector<Item>& items) {
  const Item* code = nullptr;
  const Item* server = nullptr;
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
  if (codes != 1 || servers != 1) return Rejection::incomplete();
  if (!code->value || !isCode(*code->value)) return Rejection::incomplete();
  if (!server->value || server->value->empty()) return Rejection::incomplete();
  auto read = readServer(*server->value);
  if (auto* rejection = std::get_if<Rejection>(&read)) return *rejection;
  return HandoffLink(*code->value, std::get<VeltoServer>(std::move(read)));
}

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
  const auto parts = splitURL(url);
  return parts && parts->scheme && lowered(*parts->scheme) == "velto" && parts->host &&
         lowered(*parts->host) == "auth";
}

HandoffLink::Result HandoffLink::parseScanned(std::string_view scanned) {
  const auto trimmed = text::trimmed(scanned);
  if (text::characterCount(trimmed) > 4096) return Rejection::notASignInCode();
  if (!splitURL(trimmed)) return Rejection::notASignInCode();
  return parse(trimmed);
}

HandoffLink::Result HandoffLink::parse(std::string_view url) {
  const auto parts = splitURL(url);
  if (!parts || !parts->scheme) return Rejection::notASignInCode();
  const std::string scheme = lowered(*parts->scheme);
  const auto path = withoutTrailingSlashes(parts->path);
  if (scheme == "velto") {
    const bool authHost = parts->host && lowered(*parts->host) == "auth";
    if (authHost && path == "/handoff") return readItems(itemsOf(parts->query.value_or("")));
    return authHost ? Result(Rejection::incomplete()) : Result(Rejection::notASignInCode());
  }
  if (scheme == "https") {
    if (path == "/phone" && parts->fragment) return readItems(itemsOf(*parts->fragment));
    return Rejection::notASignInCode();
  }
  return Rejection::notASignInCode();
}

}  // namespace velto
