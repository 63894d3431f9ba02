// ServiceDetail: one service's page as the service tool answers it: the service, every way
// to connect it in full, the keys the person already holds for it (HeldServiceKey), and the
// links into the service's own site.
//
// Not the operation that fetches it (KeysAPI::service in keys_api.h) nor a way's parts
// (service_way.h).
#ifndef VELTO_CLIENT_KEYS_SERVICE_DETAIL_H_
#define VELTO_CLIENT_KEYS_SERVICE_DETAIL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/stored_form.h"
#include "client/keys/key_record.h"
#include "client/keys/service_summary.h"
#include "client/keys/service_way.h"

namespace velto {

// A key the person already holds for a service; identified by `keyId`. A value.
struct HeldServiceKey {
  std::string keyId;
  std::string handle;
  std::optional<std::string> name;
  std::optional<std::string> account;
  // The id of the way it was made through.
  std::string wayId;
  bool enabled = false;
  std::optional<KeyRecord::Status> status;
  std::optional<std::string> problem;
  std::optional<std::int64_t> tools;

  friend bool operator==(const HeldServiceKey&, const HeldServiceKey&) = default;
};
VELTO_STORED_FIELDS(HeldServiceKey, keyId, handle, name, account, wayId, enabled, status, problem,
                    tools)

// One service's page. A value; equality field by field; safe to share between threads.
struct ServiceDetail {
  ServiceSummary service;
  // In the server's order.
  std::vector<ServiceWayDetail> ways;
  std::vector<HeldServiceKey> held;

  // The first way marked recommended, or none.
  [[nodiscard]] std::optional<ServiceWayDetail> recommended() const;

  // The service's page opened at `way`: the service's `openUrl` with its whole query
  // replaced by "way=" and the way's id (percent-encoded). None without an `openUrl`, when
  // it does not parse, or when it is not an https address with a host: this is a link the
  // host opens. Precondition "one of the service's ways" (equal to one of `ways`) is
  // reported when broken and the link is built all the same.
  [[nodiscard]] std::optional<std::string> page(const ServiceWayDetail& way) const;

  // A page of the service's site at `path`, which must begin with "/" but not "//": the
  // service's `openUrl` with its path and query replaced by those of `path` (no query when
  // `path` has none; a path that does not parse is taken whole, percent-encoded). Scheme,
  // user, host, port and fragment stay. None without an `openUrl`, when it does not parse,
  // or when it is not an https address with a host.
  [[nodiscard]] std::optional<std::string> page(std::string_view path) const;

  friend bool operator==(const ServiceDetail&, const ServiceDetail&) = default;
};

// The answer form of a page: "service", "ways" and "held" required; the lists read up to
// 1,000 elements.
template <>
struct StoredCoding<ServiceDetail> {
  static ServiceDetail decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_SERVICE_DETAIL_H_
