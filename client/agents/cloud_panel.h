// CloudPanel: whether the person's assistant may answer from the cloud, who answers now (a
// computer, the cloud, or nobody yet), what the cloud has used, and the person's own coding
// sessions it can take up; with its reader, which never fails.
//
// Not the operations (AgentsAPI::cloud, setCloud and setCloudSession).
#ifndef VELTO_CLIENT_AGENTS_CLOUD_PANEL_H_
#define VELTO_CLIENT_AGENTS_CLOUD_PANEL_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// The cloud panel. A value; equality field by field. Counts are whole numbers, 0 when not
// sent or negative; texts are trimmed and refused past their bound.
struct CloudPanel {
  // One of the person's own coding sessions; identified by its fact key.
  struct Session {
    std::string factKey;  // 1 to 300 characters
    std::string label;    // 1 to 300 characters, else the fact key
    friend bool operator==(const Session&, const Session&) = default;
  };

  std::string state = "off";      // "on" or "signed_out" as sent, else "off"
  std::string choice = "default"; // "on" or "off" as sent, else "default"
  bool offered = false;
  std::optional<std::string> model;  // at most 120 characters
  std::vector<std::string> providers;  // the first 10 strings, at most 120 characters each
  std::string answering = "waiting";  // "machine" or "cloud" as sent, else "waiting"
  std::optional<std::string> waitingReason;  // at most 40 characters
  std::int64_t machinesOnline = 0;
  std::int64_t machines = 0;
  std::int64_t answeredToday = 0;  // "today"."answered"
  std::int64_t limitToday = 0;     // "today"."limit"
  std::optional<double> spentUSD;  // a number of 0 or more
  std::int64_t spentDays = 0;
  std::optional<std::string> readinessReason;  // "readiness"."reason", at most 40 characters
  std::optional<std::string> nativeSession;    // at most 300 characters
  // None unless "nativeSessions" is an array; then the sessions among its first 100
  // elements, each fact key once (the first kept).
  std::optional<std::vector<Session>> nativeSessions;

  // The panel of an answer; any value reads (a missing one gives every default).
  [[nodiscard]] static CloudPanel read(JSONValueRef json);

  friend bool operator==(const CloudPanel&, const CloudPanel&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_CLOUD_PANEL_H_
