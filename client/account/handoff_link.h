// HandoffLink: reads a scanned code or an opened link that hands a sign-in over from the
// Mac to a phone (the app link velto://auth/handoff?code=...&server=... or a web link
// https://.../phone#code=...&server=...) into the one-time code and the server that redeems
// it, or into a rejection whose message a person can read.
//
// Not a redeemer: nothing here sends the code; the host app shows `server` before it signs
// in, and redeems only over https on that server. Nothing is thrown or logged.
#ifndef VELTO_CLIENT_ACCOUNT_HANDOFF_LINK_H_
#define VELTO_CLIENT_ACCOUNT_HANDOFF_LINK_H_

#include <string>
#include <string_view>
#include <variant>

#include "client/core/velto_server.h"

namespace velto {

// A value: equal when code and server are equal. Thread safety: immutable once built.
class HandoffLink {
 public:
  // Why a text or link is not a usable hand-off link. Equatable; `message()` is what the
  // person reads.
  struct Rejection {
    enum class Kind { insecureServer, notASignInCode, incomplete, invalidServer };

    Kind kind = Kind::notASignInCode;
    // The host as the link gives it; only for insecureServer.
    std::string host;

    // The rejection of a server named without https; `host` as the link gives it.
    [[nodiscard]] static Rejection insecureServer(std::string host) {
      return {Kind::insecureServer, std::move(host)};
    }
    // The rejection of a text or link that is no hand-off link at all.
    [[nodiscard]] static Rejection notASignInCode() { return {Kind::notASignInCode, {}}; }
    // The rejection of a hand-off link without exactly one good code and one server.
    [[nodiscard]] static Rejection incomplete() { return {Kind::incomplete, {}}; }
    // The rejection of a server value that names no usable https origin.
    [[nodiscard]] static Rejection invalidServer() { return {Kind::invalidServer, {}}; }

    // The words of the rejection, as the person reads them.
    [[nodiscard]] std::string message() const;

    friend bool operator==(const Rejection&, const Rejection&) = default;
  };

  // Either a link or why there is none.
  using Result = std::variant<HandoffLink, Rejection>;

  // Builds a link from both values unchanged. Preconditions "a sign-in code is 8 to 512
  // URL-safe characters" and "a sign-in code is redeemed only over https" are reported only.
  HandoffLink(std::string code, VeltoServer server);

  // Reads a scanned text: trimmed of white space and newlines; over 4096 characters or not
  // a URL gives notASignInCode; otherwise parse() of it.
  [[nodiscard]] static Result parseScanned(std::string_view scanned);

  // Reads a URL text in either link form. Scheme and host compare lower-cased, the path as
  // written with trailing "/" removed. Another scheme or host gives notASignInCode; the app
  // link's host with another path gives incomplete. Exactly one "code" (8 to 512 allowed
  // characters) and one non-empty "server" are required (else incomplete); the server must
  // be https with no user, password, query or fragment and pass VeltoServer's rules (http
  // gives insecureServer naming its host, anything else invalidServer).
  [[nodiscard]] static Result parse(std::string_view url);

  // Whether `url`'s scheme is "velto" and its host "auth" (any case); the path is not read.
  [[nodiscard]] static bool isHandoffURL(std::string_view url);

  // Whether `scalar` may appear in a code: ASCII letters, digits, "-", "_", "." and "~".
  [[nodiscard]] static bool codeAllows(char32_t scalar);

  // The one-time sign-in code.
  [[nodiscard]] const std::string& code() const& noexcept { return code_; }
  const std::string& code() const&& = delete;  // would dangle
  // The server that redeems it; show it to the person before signing in.
  [[nodiscard]] const VeltoServer& server() const& noexcept { return server_; }
  const VeltoServer& server() const&& = delete;  // would dangle

  friend bool operator==(const HandoffLink&, const HandoffLink&) = default;

 private:
  std::string code_;
  VeltoServer server_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_HANDOFF_LINK_H_
