/*
 * Turns the credentials and site values a person entered into the members of a request body, and
 * describes them by name alone. The constructor trims each value, so one of nothing but white
 * space becomes empty and body() leaves it out. The description is made from body(), hence it
 * lists what would be sent. namesDescription is shared with ServerForm.
 */
#include "client/keys/service_entry.h"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "client/core/text.h"
#include "client/keys/service_way.h"
#include "contract/check.h"

namespace velto {

namespace {

bool namesTheHostsParts(const std::map<std::string, std::string>& site) {
  // True for an empty map, so an entry without site parts passes.
  return std::all_of(site.begin(), site.end(),
                     [](const auto& entry) { return WayForm::isSiteName(entry.first); });
}

}  // namespace

namespace keys_internal {

std::string namesDescription(std::string_view type, const JSONValue::Object& body) {
  std::vector<std::string> names;
  for (const auto& [name, value] : body) names.emplace_back(name);
  // Sorting fixes the order of the text whatever order the body holds its members in.
  std::sort(names.begin(), names.end());
  std::string out(type);
  out += "(";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i];
  }
  return out + ")";
}

}  // namespace keys_internal

ServiceEntry::ServiceEntry(ServiceEntryFields fields)
    : token(std::string(text::trimmed(fields.token))),
      username(std::string(text::trimmed(fields.username))),
      password(std::string(text::trimmed(fields.password))),
      clientID(std::string(text::trimmed(fields.clientID))),
      clientSecret(std::string(text::trimmed(fields.clientSecret))) {
  VELTO_PRE(namesTheHostsParts(fields.site), "a host's parts by their names");
  // Names are stored exactly as given; just the values are trimmed.
  for (auto& [name, value] : fields.site) this->site.emplace(name, std::string(text::trimmed(value)));
}

JSONValue::Object ServiceEntry::body() const {
  JSONValue::Object body;
  // Pairs each name used in the body with its field, such as "client_id" with clientID. The
  // pointers refer to this object's members, which avoids copying credentials just to test them
  // for emptiness.
  const std::pair<const char*, const std::string*> fields[] = {
      {"token", &token},         {"username", &username},           {"password", &password},
      {"client_id", &clientID}, {"client_secret", &clientSecret}};
  for (const auto& [name, value] : fields) {
    if (!value->empty()) body.insertOrAssign(name, *value);
  }
  for (const auto& [name, value] : site) {
    // The prefix keeps site parts apart from the credentials above: a part named "token" would go
    // out as "site_token" and not overwrite "token".
    if (!value.empty()) body.insertOrAssign("site_" + name, value);
  }
  return body;
}

std::string ServiceEntry::description() const {
  const JSONValue::Object members = body();
  // Without this case an entry with nothing to send would read "ServiceEntry()".
  if (members.size() == 0) return "ServiceEntry(empty)";
  return keys_internal::namesDescription("ServiceEntry", members);
}

std::ostream& operator<<(std::ostream& out, const ServiceEntry& entry) {
  return out << entry.description();
}

}  // namespace velto
