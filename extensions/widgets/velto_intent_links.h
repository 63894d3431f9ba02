// VeltoIntentLinks: app links on the app's own scheme ("velto", or "velto-debug" for a
// debug build, as the program's information names it), built for a place or a host, path
// and query; and the link the open-place intent last asked the app to open.
//
// Not a URL parser. Links are built through the client's percent-encoding.
#ifndef VELTO_EXTENSIONS_WIDGETS_VELTO_INTENT_LINKS_H_
#define VELTO_EXTENSIONS_WIDGETS_VELTO_INTENT_LINKS_H_

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/velto_server.h"
#include "extensions/widgets/velto_place.h"

namespace velto {

// A link that could not be formed, by its host.
class VeltoIntentError : public std::exception {
 public:
  explicit VeltoIntentError(std::string host) : host(std::move(host)) {}
  [[nodiscard]] const char* what() const noexcept override { return "an app link not formed"; }

  std::string host;
};

// Static operations. scheme() and the builders are pure but for reading the program's
// information, and safe on any thread; open() and pending() are serialised by one lock.
struct VeltoIntentLinks {
  VeltoIntentLinks() = delete;

  // The information key naming the scheme.
  static constexpr std::string_view schemeKey = "VeltoURLScheme";

  // The app's scheme: the main bundle's value for schemeKey when it is exactly "velto" or
  // "velto-debug", else "velto". Read on every call.
  [[nodiscard]] static std::string scheme();

  // The link "<scheme>://<host><path>[?<query>]": the path percent-encoded by segment, the
  // query names and values percent-encoded, "?" only with items. Precondition "a host and a
  // path from its root" (host not empty, path empty or from "/"), reported only. A link
  // that cannot be formed (a host that is not ASCII letters, digits, "-" and ".", or a path
  // not from "/") is reported as an unexpected VeltoIntentError and gives none.
  [[nodiscard]] static std::optional<std::string> link(std::string_view host,
                                                       std::string_view path,
                                                       const std::vector<URLQueryItem>& query);

  // The link of `place` (VeltoPlaces::link).
  [[nodiscard]] static std::optional<std::string> link(VeltoPlace place);
  // The link of the place askVelto: host "message", item target=velto.
  [[nodiscard]] static std::optional<std::string> askVelto();
  // The link of the place voiceAssistants: host "settings", path "/assistants".
  [[nodiscard]] static std::optional<std::string> voiceAssistantSettings();

  // Records `link` as the pending link when it is on this build's scheme; none does
  // nothing. Precondition "a link on this build's scheme" (reported; nothing recorded).
  static void open(const std::optional<std::string>& link);
  // The link last recorded by open(), or none.
  [[nodiscard]] static std::optional<std::string> pending();
  // Forgets the pending link. For tests.
  static void resetPendingForTesting();
};

}  // namespace velto

#endif  // VELTO_EXTENSIONS_WIDGETS_VELTO_INTENT_LINKS_H_
