// ServiceEntryFields: what the person typed into the form of a service's way, the fields a
// ServiceEntry is made from, built with designated initialisers:
// `ServiceEntry({.token = token, .site = {{"zone", "eu"}}})`.
//
// Not the entry itself (service_entry.h), which trims what it is given and makes the body.
#ifndef VELTO_CLIENT_KEYS_SERVICE_ENTRY_FIELDS_H_
#define VELTO_CLIENT_KEYS_SERVICE_ENTRY_FIELDS_H_

#include <map>
#include <string>

namespace velto {

// The entry as typed; each field empty when the person typed none. The values are
// credentials. A plain value.
struct ServiceEntryFields {
  std::string token = {};
  std::string username = {};
  std::string password = {};
  std::string clientID = {};
  std::string clientSecret = {};
  // The values of the way's site fields, by site name (WayForm::SiteField::name).
  std::map<std::string, std::string> site = {};
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_SERVICE_ENTRY_FIELDS_H_
