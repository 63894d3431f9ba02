/*
 * Reads one service's page from a JSON answer, picks its recommended way and builds links into the
 * service's site. Both page() overloads take the parsed address from servicePage(), replace parts
 * of it and turn it back into text, so neither yields a link when that address is missing or
 * refused. Each then parses its own result again to check what it built.
 */
#include "client/keys/service_detail.h"

#include <algorithm>

#include "client/core/answer_reader.h"
#include "client/core/url_encoding.h"
#include "client/keys/internal/list_bound.h"
#include "client/core/url_parts.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {

namespace {

// The parts of the service's page address, when it is a link the host may open.
std::optional<URLParts> servicePage(const ServiceSummary& service) {
  if (!service.openUrl) return std::nullopt;
  return linkParts(*service.openUrl);
}

}  // namespace

std::optional<ServiceWayDetail> ServiceDetail::recommended() const {
  const auto found =
      std::find_if(ways.begin(), ways.end(), [](const auto& way) { return way.recommended; });
  // Decoding does not demand a recommended way, so callers must handle none. When several are
  // marked, the earliest in the list wins.
  if (found == ways.end()) return std::nullopt;
  return *found;
}

std::optional<std::string> ServiceDetail::page(const ServiceWayDetail& way) const {
  VELTO_PRE(std::find(ways.begin(), ways.end(), way) != ways.end(), "one of the service's ways");
  auto address = servicePage(service);
  if (!address) return std::nullopt;
  // Assigning the query drops whatever `openUrl` carried there, while its path stays.
  address->query = "way=" + percentEncodeQueryComponent(way.id);
  auto link = address->text();
  VELTO_POST(!link || URLParts::split(*link)->query.value_or("").starts_with("way="),
             "the way as its query");
  return link;
}

std::optional<std::string> ServiceDetail::page(std::string_view path) const {
  // A path opening with "//" would be read as naming a host of its own, so it is refused along
  // with relative and empty paths.
  if (!path.starts_with('/') || path.starts_with("//")) return std::nullopt;
  auto address = servicePage(service);
  if (!address) return std::nullopt;
  const std::optional<std::string> host = address->host;
  if (const auto target = URLParts::split(path)) {
    // Just these two parts are taken over, which keeps the service's own host. For "/keys?tab=1"
    // the path becomes "/keys" and the query "tab=1"; for "/keys" the old query is cleared.
    address->path = target->path;
    address->query = target->query;
  } else {
    address->path = percentEncodePath(path);
    // The whole text has become the path, so the query of `openUrl` must not trail behind it.
    address->query.reset();
  }
  auto link = address->text();
  VELTO_POST(!link || URLParts::split(*link)->host == host, "on the service page's origin");
  return link;
}

ServiceDetail StoredCoding<ServiceDetail>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  ServiceDetail detail;
  detail.service = in.required<ServiceSummary>("service");
  detail.ways = in.list<ServiceWayDetail>("ways", keys_internal::kListBound);
  detail.held = in.list<HeldServiceKey>("held", keys_internal::kListBound);
  return detail;
}

}  // namespace velto
