// ServiceEntry: what the person typed into a way's form to connect a service (a token, a
// user name and password, their own sign-in app, the named parts of the service's host),
// and the JSON body it is sent as.
//
// Not the sending (KeysAPI::connect in keys_api.h). The values are credentials: they leave
// the client only in the body sent to the Core server, and every text form of an entry
// shows the names of its members, never their values.
#ifndef VELTO_CLIENT_KEYS_SERVICE_ENTRY_H_
#define VELTO_CLIENT_KEYS_SERVICE_ENTRY_H_

#include <iosfwd>
#include <map>
#include <string>

#include "client/core/json_value.h"
#include "client/keys/service_entry_fields.h"

namespace velto {

// What the person typed. Every field may be changed after construction; the constructor's
// trimming and check apply to what it is given. A value; equality field by field.
struct ServiceEntry {
  // Each empty when the person typed none.
  std::string token;
  std::string username;
  std::string password;
  std::string clientID;
  std::string clientSecret;
  // The values of the way's site fields, by site name (WayForm::SiteField::name).
  std::map<std::string, std::string> site;

  // Stores the five texts and every site value trimmed of white space and newlines; site
  // names stay as given. Precondition "a host's parts by their names" (every site name
  // follows WayForm::isSiteName) is reported when broken and the entry is made all the
  // same.
  explicit ServiceEntry(ServiceEntryFields fields = {});

  // The body: "token", "username", "password", "client_id", "client_secret" for the
  // fields that are not empty, and "site_" followed by the name for each site value that
  // is not empty; all strings. Nothing is trimmed or checked here.
  [[nodiscard]] JSONValue::Object body() const;

  // "ServiceEntry(" and the body's member names in ascending order joined by ", ", then
  // ")"; "ServiceEntry(empty)" for an empty body. Never a value.
  [[nodiscard]] std::string description() const;
  // The same text as description().
  [[nodiscard]] std::string debugDescription() const { return description(); }

  friend bool operator==(const ServiceEntry&, const ServiceEntry&) = default;
};

// Writes description(): what test output, logs and debuggers show of an entry.
std::ostream& operator<<(std::ostream& out, const ServiceEntry& entry);

namespace keys_internal {

// "<type>(" and the member names of `body` in ascending order joined by ", ", then ")".
[[nodiscard]] std::string namesDescription(std::string_view type, const JSONValue::Object& body);

}  // namespace keys_internal

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_SERVICE_ENTRY_H_
