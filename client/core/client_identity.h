// Who reports: the catalog surface, the app's version and build, its source commit and the
// install id. The HTTP client stamps it into the x-velto-client and x-velto-install headers
// and the journey reporter puts it at the head of every report batch.
//
// Not where it is installed or sent: that is the HTTP client's and the reporter's job.
#ifndef VELTO_CLIENT_CORE_CLIENT_IDENTITY_H_
#define VELTO_CLIENT_CORE_CLIENT_IDENTITY_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The host app's information keys ("CFBundleShortVersionString", "CFBundleVersion",
// "VeltoBuildCommit", ...) with their values as the host passes them.
using BundleInfo = std::map<std::string, JSONValue, std::less<>>;

// A value record, equal when all fields are equal; cheap to copy.
struct ClientIdentity {
  // A word of `JourneyCatalog::surfaces`; `currentSurface` for this build.
  std::string surface;
  // The cleaned marketing version; "unknown" when nothing usable was given.
  std::string version;
  // The cleaned build number; "unknown" when nothing usable was given.
  std::string build;
  // The cleaned source commit; none when nothing usable was given.
  std::optional<std::string> commit;
  // The install's UUID in lower case.
  std::string install;

  // The surface of this build of the client: "mac".
  static constexpr std::string_view currentSurface = "mac";
  // The platform word of this build in the performance trace lines: "macos". Changed
  // together with `currentSurface`.
  static constexpr std::string_view currentPlatform = "macos";

  // An identity from the given words. Version, build and commit are cleaned (`cleaned`);
  // a version or build that cleaning empties becomes "unknown", such a commit none; the
  // install is stored in lower case, the surface unchanged. Checks, reported but never
  // stopping the identity from being made: precondition "a catalog surface, not " and the
  // surface; precondition "the install is a UUID"; postcondition "the client value fits the
  // servers' bound" (`client()` at most 128 characters).
  [[nodiscard]] static ClientIdentity make(std::string_view surface, std::string_view version,
                                           std::string_view build,
                                           std::optional<std::string_view> commit,
                                           std::string_view install);

  // The identity of the running app: `currentSurface`; version from the bundle key
  // "CFBundleShortVersionString", build from "CFBundleVersion", commit from
  // "VeltoBuildCommit"; the given install. A key that is missing or whose value is not a
  // string gives "unknown" for version and build and no commit. Then as `make`.
  [[nodiscard]] static ClientIdentity current(std::string_view install, const BundleInfo& bundle);

  // One identity word cleaned so the header value keeps its shape: trimmed of white space
  // and newlines; then only characters that are one ASCII scalar and neither white space,
  // a control character, "(", ")" nor ";" are kept; then cut to 48 characters. None when
  // nothing is left.
  [[nodiscard]] static std::optional<std::string> cleaned(std::string_view word);

  // The x-velto-client header value: surface "/" version " (" build, then "; " commit when
  // there is one, then ")". Example: "mac/1.4.0 (812; 3f9c2e1)".
  [[nodiscard]] std::string client() const;

  friend bool operator==(const ClientIdentity&, const ClientIdentity&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_CLIENT_IDENTITY_H_
