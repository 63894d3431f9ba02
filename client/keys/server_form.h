// ServerForm: a server of the Model Context Protocol to connect by its address, as the
// person filled in the form (address, name, how to sign in, a token, headers, arguments,
// their own sign-in app), and the JSON body it is sent as.
//
// Not the sending (KeysAPI::connect in keys_api.h). The values are credentials: they leave
// the client only in the body sent to the Core server, and every text form of a form shows
// the names of its members, never their values.
#ifndef VELTO_CLIENT_KEYS_SERVER_FORM_H_
#define VELTO_CLIENT_KEYS_SERVER_FORM_H_

#include <array>
#include <iosfwd>
#include <map>
#include <string>

#include "client/core/json_value.h"
#include "client/keys/server_form_fields.h"
#include "contract/raw_value.h"

namespace velto {

// A server to connect. Every field may be changed after construction; the constructor's
// trimming and check apply to what it is given. A value; equality field by field.
struct ServerForm {
  // How the client signs in to the server; `automatic` is the raw value "auto".
  using Auth = ServerFormAuth;

  std::string url;
  // The name to show, or empty.
  std::string title;
  Auth auth = Auth::automatic;
  // A bearer token, or empty.
  std::string token;
  // Request headers to send to the server, by name.
  std::map<std::string, std::string> headers;
  // Named arguments for the server.
  std::map<std::string, std::string> arguments;
  // The id of the person's own sign-in app, or empty.
  std::string clientID;
  std::string clientSecret;
  std::string scope;

  // Stores `url`, `title`, `token`, `clientID`, `clientSecret` and `scope` trimmed of
  // white space and newlines; keeps only the headers and arguments whose name is not empty
  // once spaces and tabs are trimmed (names and values kept as given). Precondition "an
  // address and a title the route takes" (`url` at most 2,000 characters and `title` at
  // most 80, as given) is reported when broken and the form is made all the same.
  explicit ServerForm(ServerFormFields fields);

  // The body: "url" and "auth" always; "title" when not empty; "token" when not empty and
  // the form signs in at all (`auth` is not none: a form that signs in with nothing sends
  // no token); "headers" and "arguments" as objects of strings when they have entries;
  // "oauthClient" {"clientId", "clientSecret", "scope"} (each present, even empty) when
  // `clientID` is not empty.
  [[nodiscard]] JSONValue::Object body() const;

  // "ServerForm(" and the body's member names in ascending order joined by ", ", then ")".
  // Never a value.
  [[nodiscard]] std::string description() const;
  // The same text as description().
  [[nodiscard]] std::string debugDescription() const { return description(); }

  friend bool operator==(const ServerForm&, const ServerForm&) = default;
};

template <>
struct RawValues<ServerForm::Auth> {
  using T = ServerForm::Auth;
  static constexpr std::array values{RawCase{T::automatic, "auto"}, RawCase{T::none, "none"},
                                     RawCase{T::bearer, "bearer"}, RawCase{T::headers, "headers"}};
};

// Writes description(): what test output, logs and debuggers show of a form.
std::ostream& operator<<(std::ostream& out, const ServerForm& form);

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_SERVER_FORM_H_
