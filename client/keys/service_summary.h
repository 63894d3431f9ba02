// ServiceSummary: one outside service of the catalog of connectable services, with how it
// is drawn (ServiceMark), the ways it can be connected as the catalog lists them
// (ServiceWaySummary), the sign-in and way-kind words, and the service id rule.
//
// Not the catalog as a whole (service_catalog.h) nor a way in full (service_way.h).
#ifndef VELTO_CLIENT_KEYS_SERVICE_SUMMARY_H_
#define VELTO_CLIENT_KEYS_SERVICE_SUMMARY_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// How the person signs in on a way. Read from a JSON string: a word that is not exactly one
// of the raw values (also one in another letter case) reads as `other`.
enum class ServiceSignIn { account, oauth, oauthClient, token, basic, none, other };

// What a way connects through. Read as ServiceSignIn is: an unknown word reads as `other`.
enum class ServiceWayKind { account, mcp, connector, other };

template <>
struct RawValues<ServiceSignIn> {
  static constexpr std::array values{
      RawCase{ServiceSignIn::account, "account"}, RawCase{ServiceSignIn::oauth, "oauth"},
      RawCase{ServiceSignIn::oauthClient, "oauth_client"}, RawCase{ServiceSignIn::token, "token"},
      RawCase{ServiceSignIn::basic, "basic"},     RawCase{ServiceSignIn::none, "none"},
      RawCase{ServiceSignIn::other, "other"}};
};

template <>
struct RawValues<ServiceWayKind> {
  static constexpr std::array values{
      RawCase{ServiceWayKind::account, "account"}, RawCase{ServiceWayKind::mcp, "mcp"},
      RawCase{ServiceWayKind::connector, "connector"}, RawCase{ServiceWayKind::other, "other"}};
};

// The answer form of the two words: a JSON string (another kind fails the reading); an
// unknown word reads as `other`. Written as the raw value.
template <>
struct StoredCoding<ServiceSignIn> {
  static JSONValue encode(ServiceSignIn value);
  static ServiceSignIn decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<ServiceWayKind> {
  static JSONValue encode(ServiceWayKind value);
  static ServiceWayKind decode(const JSONValue& value, StoredPath& path);
};

// How a service is drawn: a letter, and optionally a logo and a path. A value.
struct ServiceMark {
  std::string letter;
  std::optional<std::string> logo;
  std::optional<std::string> path;

  friend bool operator==(const ServiceMark&, const ServiceMark&) = default;
};
VELTO_STORED_FIELDS(ServiceMark, letter, logo, path)

// One way to connect a service, as the catalog lists it; identified by `id`. A value.
struct ServiceWaySummary {
  std::string id;
  ServiceWayKind kind = ServiceWayKind::other;
  std::string title;
  ServiceSignIn signIn = ServiceSignIn::other;
  bool recommended = false;

  friend bool operator==(const ServiceWaySummary&, const ServiceWaySummary&) = default;
};
VELTO_STORED_FIELDS(ServiceWaySummary, id, kind, title, signIn, recommended)

// One service of the catalog; identified by `id`. A value; equality field by field.
struct ServiceSummary {
  // Facts about a connector that the person's organisation wrote.
  struct OrgFacts {
    std::string connector;
    std::string writtenBy;
    std::optional<std::string> docs;
    std::optional<std::string> keptAt;
    std::optional<std::int64_t> keys;

    friend bool operator==(const OrgFacts&, const OrgFacts&) = default;
  };

  // The service id (see isID).
  std::string id;
  std::string title;
  std::string publisher;
  // The id of its category, or none for an organisation's own connector.
  std::optional<std::string> category;
  std::string categoryTitle;
  std::string summary;
  bool popular = false;
  ServiceMark mark;
  std::vector<ServiceWaySummary> ways;
  // How many keys the person holds for this service.
  std::int64_t held = 0;
  std::optional<std::vector<std::string>> accounts;
  // The address of the service's page, as sent; links are built from it by ServiceDetail.
  std::optional<std::string> openUrl;
  std::optional<OrgFacts> org;
  std::optional<bool> removable;

  // Whether `text` is a service id: the whole text matches
  // "^([a-z][a-z0-9-]{1,39}|org-[a-z][a-z0-9_-]{0,39})$" (ASCII, case-sensitive). So "ab"
  // and "org-a" are ids; "a", "a_b", "Ab", "1ab" and 41 letters are not.
  [[nodiscard]] static bool isID(std::string_view text);

  // The first way, in list order, marked recommended; none when no way is.
  [[nodiscard]] std::optional<ServiceWaySummary> recommended() const;

  friend bool operator==(const ServiceSummary&, const ServiceSummary&) = default;
};
VELTO_STORED_FIELDS(ServiceSummary::OrgFacts, connector, writtenBy, docs, keptAt, keys)

// The answer form of a service: every key by its field's name; "ways" (required) and
// "accounts" are read up to 1,000 elements.
template <>
struct StoredCoding<ServiceSummary> {
  static ServiceSummary decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_SERVICE_SUMMARY_H_
