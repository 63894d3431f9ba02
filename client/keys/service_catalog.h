// ServiceCatalog: the catalog of outside services a person can connect, as the catalog tool
// answers it, with its categories, its popular services and its services grouped by
// category.
//
// Not the operation that fetches it (KeysAPI::services in keys_api.h) nor one service's
// page (service_detail.h).
#ifndef VELTO_CLIENT_KEYS_SERVICE_CATALOG_H_
#define VELTO_CLIENT_KEYS_SERVICE_CATALOG_H_

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/keys/service_summary.h"

namespace velto {

// A category of services; identified by `id`. A value.
struct ServiceCategory {
  std::string id;
  std::string title;

  friend bool operator==(const ServiceCategory&, const ServiceCategory&) = default;
};
VELTO_STORED_FIELDS(ServiceCategory, id, title)

// The services of one category, as ServiceCatalog::byCategory builds it; identified by
// `category.id`. Never read from an answer.
struct ServiceGroup {
  ServiceCategory category;
  std::vector<ServiceSummary> services;

  friend bool operator==(const ServiceGroup&, const ServiceGroup&) = default;
};

// The catalog: services and categories in the server's order. A value; equality field by
// field; safe to share between threads.
struct ServiceCatalog {
  std::vector<ServiceSummary> services;
  std::vector<ServiceCategory> categories;
  // How many services the catalog holds in all; the list may carry fewer.
  std::int64_t total = 0;
  bool assistant = true;

  ServiceCatalog() = default;
  // Holds exactly the arguments. Precondition "no more services than the catalog holds"
  // (`total` at least the number of services) is reported when broken; the catalog is
  // built all the same.
  ServiceCatalog(std::vector<ServiceSummary> services, std::vector<ServiceCategory> categories,
                 std::int64_t total, bool assistant);

  // The services marked popular, in catalog order.
  [[nodiscard]] std::vector<ServiceSummary> popular() const;

  // The services by category: first, when some service has no category, a group with the
  // id "org" titled with the categoryTitle of the first such service and holding all of
  // them; then one group per category of `categories`, in that order, holding the services
  // whose category equals its id exactly. A category with no service gets no group; a
  // service naming no listed category is in no group. Postcondition "every service at most
  // once" (the groups hold no more services than the catalog) is reported when broken and
  // the groups are returned as built.
  [[nodiscard]] std::vector<ServiceGroup> byCategory() const;

  friend bool operator==(const ServiceCatalog&, const ServiceCatalog&) = default;
};

// The answer form of the catalog: "services" (up to 1,000), "categories" (up to 1,000) and
// "total" required; "assistant" a flag, true when missing or null. Reading keeps the first
// of two categories with one id and keeps `total` as sent: data the server sent never
// fires a contract check.
template <>
struct StoredCoding<ServiceCatalog> {
  static ServiceCatalog decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_SERVICE_CATALOG_H_
