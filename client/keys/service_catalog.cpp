/*
 * Holds a list of services with their categories, filters and groups it, and reads it from a JSON
 * answer. Grouping works on copies and leaves the catalog unchanged. It matches services to
 * categories by id, which is why decoding drops repeated category ids.
 */
#include "client/keys/service_catalog.h"

#include <set>
#include <string_view>
#include <utility>

#include "client/core/answer_reader.h"
#include "client/keys/internal/list_bound.h"
#include "contract/check.h"

namespace velto {

namespace {

using keys_internal::kListBound;

// The group of the services without a category: an organisation's own connectors.
constexpr std::string_view kOrgGroup = "org";

}  // namespace

ServiceCatalog::ServiceCatalog(std::vector<ServiceSummary> services,
                               std::vector<ServiceCategory> categories, std::int64_t total,
                               bool assistant)
    : services(std::move(services)),
      categories(std::move(categories)),
      total(total),
      assistant(assistant) {
  // The parameters share the members' names and `services` has already been moved from, so
  // `this->` is needed to count the stored list.
  VELTO_PRE(this->total >= static_cast<std::int64_t>(this->services.size()),
            "no more services than the catalog holds");
}

std::vector<ServiceSummary> ServiceCatalog::popular() const {
  std::vector<ServiceSummary> out;
  for (const auto& service : services) {
    if (service.popular) out.push_back(service);
  }
  return out;
}

std::vector<ServiceGroup> ServiceCatalog::byCategory() const {
  std::vector<ServiceGroup> groups;
  std::vector<ServiceSummary> unfiled;
  for (const auto& service : services) {
    if (!service.category) unfiled.push_back(service);
  }
  if (!unfiled.empty()) {
    // The title must be copied out before the next line moves `unfiled` into the group.
    ServiceCategory org{std::string(kOrgGroup), unfiled.front().categoryTitle};
    groups.push_back(ServiceGroup{std::move(org), std::move(unfiled)});
  }
  for (const auto& category : categories) {
    ServiceGroup group{category, {}};
    for (const auto& service : services) {
      // An absent category never equals an id, so a service already placed in the "org" group
      // cannot match here, even if a listed category has the id "org".
      if (service.category == category.id) group.services.push_back(service);
    }
    if (!group.services.empty()) groups.push_back(std::move(group));
  }
  std::size_t grouped = 0;
  for (const auto& group : groups) grouped += group.services.size();
  // A catalog built by hand may repeat a category id. With three services, one unfiled and two in
  // a category listed twice, the sum is 1 + 2 + 2 = 5, which is more than 3, and the check reports
  // it.
  VELTO_POST(grouped <= services.size(), "every service at most once");
  return groups;
}

ServiceCatalog StoredCoding<ServiceCatalog>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  // Starting from the default constructor and filling the fields avoids the precondition of the
  // other constructor, so a `total` smaller than the list is kept without a report.
  ServiceCatalog catalog;
  catalog.services = in.list<ServiceSummary>("services", kListBound);
  std::set<std::string, std::less<>> seen;
  for (auto& category : in.list<ServiceCategory>("categories", kListBound)) {
    // The set takes its own copy of the id before the category is moved; `second` is false for an
    // id seen earlier, and that category is skipped.
    if (seen.insert(category.id).second) catalog.categories.push_back(std::move(category));
  }
  catalog.total = in.required<std::int64_t>("total");
  catalog.assistant = in.optional<bool>("assistant").value_or(true);
  return catalog;
}

}  // namespace velto
