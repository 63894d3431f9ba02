// The one rule for in-app paths that readers take from the server's answers: a path on the
// server's own site that the host may open without leaving that origin.
//
// Not for building paths the client sends (url_encoding.h, VeltoServer::url) and not for
// links to other sites. Pure, thread-safe, never throws.
#ifndef VELTO_CLIENT_CORE_SITE_PATH_H_
#define VELTO_CLIENT_CORE_SITE_PATH_H_

#include <string_view>

namespace velto {

// Whether `path` is a path on the server's own site: it begins with exactly one "/" (not
// "//" nor "/\", which a browser reads as another host) and holds no control character
// (general category Cc; a tab or line feed counts, since URL parsers drop them and could
// then see "//"). Nothing is trimmed; the empty text fails.
//   isSitePath("/agents/computer/1") == true;  isSitePath("//evil.example") == false
[[nodiscard]] bool isSitePath(std::string_view path);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_SITE_PATH_H_
