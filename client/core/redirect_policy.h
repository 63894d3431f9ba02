// RedirectPolicy: which redirects a read that follows them itself may follow, decided per
// target URL.
//
// Not the bounded read that uses it (client/core/bounded_fetch.h; its source defines this
// policy beside the same-origin test that sameOriginAs uses).
#ifndef VELTO_CLIENT_CORE_REDIRECT_POLICY_H_
#define VELTO_CLIENT_CORE_REDIRECT_POLICY_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// Decides, per target URL, whether a redirect may be followed.
//
// A value; copies share the closure. Thread safety: `allowed` must be safe to call from any
// thread, and then so is `decide`.
class RedirectPolicy {
 public:
  // Whether a redirect to the given URL (absolute, as the answer's Location resolves) may
  // be followed.
  using Allowed = std::function<bool(std::string_view url)>;

  // A policy that follows exactly the redirects `allowed` accepts. A policy always has a
  // closure: an empty `allowed` refuses every redirect.
  explicit RedirectPolicy(Allowed allowed);

  // The redirect decision: the URL to follow (the proposed one, unchanged) or none to
  // refuse, in which case the redirect answer itself is the answer. A redirect that names
  // no URL is refused.
  [[nodiscard]] std::optional<std::string> decide(std::optional<std::string_view> proposedURL) const;

  // A policy that refuses every redirect.
  [[nodiscard]] static RedirectPolicy refuseAll();
  // A policy that follows a redirect only to the origin of `url` (see sameOrigin).
  [[nodiscard]] static RedirectPolicy sameOriginAs(std::string url);

 private:
  Allowed allowed_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_REDIRECT_POLICY_H_
