// The one rule by which a URL text a reader took from the server becomes a link the host may
// open: https with a host, in the variant a reader names (http as well, the app's own link
// schemes, a query or fragment refused, the scheme in any letter case).
//
// Not a URL reader (url_parts.h) and not for in-app paths (site_path.h). Pure, thread-safe,
// never throws.
#ifndef VELTO_CLIENT_CORE_WEB_LINK_H_
#define VELTO_CLIENT_CORE_WEB_LINK_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/url_parts.h"

namespace velto {

// What a link may be beyond "https" (exactly, in lower case) with a host that isURLHost
// takes. A value; readers pass one of the named variants below.
struct LinkRule {
  bool http = false;            // the scheme "http" as well
  bool appSchemes = false;      // the app's own "velto:" and "velto-debug:" links
  bool queryOrFragment = true;  // a query or a fragment
  bool anyLetterCase = false;   // the scheme compared without letter case
};

// The named variants of LinkRule.
namespace links {
// https only, scheme as written: the default.
inline constexpr LinkRule https{};
// https only, the scheme in any letter case.
inline constexpr LinkRule httpsAnyCase{.anyLetterCase = true};
// http or https, the scheme in any letter case.
inline constexpr LinkRule webAnyCase{.http = true, .anyLetterCase = true};
// https, or the app's own link schemes.
inline constexpr LinkRule httpsOrApp{.appSchemes = true};
// An https page: no query and no fragment.
inline constexpr LinkRule httpsPage{.queryOrFragment = false};
}  // namespace links

// The parts of `text` when `rule` lets the host open it: it splits (URLParts::split), its
// scheme is "https" (or "http" where the rule allows) with a non-empty host, or "velto" or
// "velto-debug" with something after the ":" where the rule allows (a host not needed);
// without a query or fragment
// where the rule says so. None otherwise.
[[nodiscard]] std::optional<URLParts> linkParts(std::string_view text,
                                                const LinkRule& rule = links::https);

// `text`, unchanged, when linkParts takes it under `rule`; none otherwise and for no text.
//   webLink("https://ex.com/a") == "https://ex.com/a";  webLink("HTTPS://ex.com") == none
[[nodiscard]] std::optional<std::string> webLink(std::optional<std::string_view> text,
                                                 const LinkRule& rule = links::https);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_WEB_LINK_H_
