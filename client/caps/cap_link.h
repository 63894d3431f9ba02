// CapLink: the one rule by which a link that a cap answer carries (a hand-over or share link,
// a held cap's link, a template's preview or start page, a published address, a hand-off
// page) becomes a link the host may open.
//
// Not a URL parser of general use (url_parts.h) and not for in-app paths (site_path.h).
#ifndef VELTO_CLIENT_CAPS_CAP_LINK_H_
#define VELTO_CLIENT_CAPS_CAP_LINK_H_

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// A namespace of static rules; never made. Pure and thread-safe.
struct CapLink {
  CapLink() = delete;

  // Whether `text`, as it stands (nothing trimmed), is safe for the host to open: the link
  // rule's https-or-app variant (linkParts with links::httpsOrApp): "https" with a host, or
  // the app's own "velto" or "velto-debug"; schemes as written, in lower case.
  //   opens("https://velto.app/c/1") == true;  opens("javascript:alert(1)") == false
  [[nodiscard]] static bool opens(std::string_view text);

  // `text` when opens() takes it, else none.
  [[nodiscard]] static std::optional<std::string> openable(std::optional<std::string> text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_LINK_H_
