// CollaborationSettings: the owner's collaboration settings as velto_collaboration_settings
// answers them — the enabled flag, the consultation policy (limits, serving choice and token
// targets), the inventory of consultation routes, preset words and the run-in-my-apps
// choice — with their strict readers and the wire forms of limits and serving.
//
// Not for reading or changing them on the server (CollaborationAPI::settings and
// patchSettings). Every reader fails the whole value with VeltoError unreadable naming the
// piece that broke a rule. Counts of texts are UTF-8 bytes unless said.
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_SETTINGS_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_SETTINGS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// What one consultation may spend. Compared field by field.
struct CollaborationConsultationLimits {
  std::int64_t durationMS = 1;    // "maximum_duration_ms", 1 to 120000
  std::int64_t turns = 1;         // "maximum_sdk_turns", exactly 1
  std::int64_t outputTokens = 1;  // "maximum_output_tokens", 1 to 8192
  std::int64_t concurrent = 1;    // "maximum_concurrent_per_recipient", 1 to 2
  std::int64_t admissions = 1;    // "maximum_admissions_per_30_minutes", 1 to 32

  // The limits of an object of exactly these five members, each a whole number in its
  // range. Throws VeltoError unreadable "consultation execution limits" otherwise.
  [[nodiscard]] static CollaborationConsultationLimits read(JSONValueRef value);
  // The five members as JSON numbers.
  [[nodiscard]] JSONValue wire() const;

  friend bool operator==(const CollaborationConsultationLimits&,
                         const CollaborationConsultationLimits&) = default;
};

// How consultations are served: inherited, or on one explicit profile of a device's route.
// Equal when both inherit or both name equal texts.
struct CollaborationConsultationServing {
  bool inherit = true;
  std::string deviceID;       // a UUID in any case, as sent
  std::string routeID;        // a UUID in any case, as sent
  std::string routeRevision;  // 64 lower-case hexadecimal digits

  // {"kind": "inherit"} alone gives inherit; {"kind": "explicit_profile", "device_id",
  // "route_id", "route_revision"} of exactly four members with UUID ids and a revision of 64
  // lower-case hex digits gives an explicit profile. Throws VeltoError unreadable
  // "consultation serving choice" otherwise.
  [[nodiscard]] static CollaborationConsultationServing read(JSONValueRef value);
  // The explicit profile of a device's route, the texts stored unchanged.
  [[nodiscard]] static CollaborationConsultationServing explicitProfile(std::string deviceID, std::string routeID,
                                                                        std::string routeRevision) {
    return {false, std::move(deviceID), std::move(routeID), std::move(routeRevision)};
  }
  // "inherit", or the device id, route id and route revision joined by ":".
  [[nodiscard]] std::string key() const;
  // The wire form the reader accepts.
  [[nodiscard]] JSONValue wire() const;

  friend bool operator==(const CollaborationConsultationServing&,
                         const CollaborationConsultationServing&) = default;
};

// One route a consultation can run on, identified by its serving's key.
struct CollaborationConsultationRoute {
  CollaborationConsultationServing serving;  // always an explicit profile
  std::string deviceLabel;                   // "device_label", route text of 320 bytes
  std::string profile;                       // "profile_id", route text of 1200 bytes
  std::string account;                       // "account_ref", route text of 2048 bytes
  std::string model;                         // "model", route text of 800 bytes
  std::optional<std::string> effort;         // "effort", 1 to 320 bytes or null
  bool selected = false;                     // "selected"
  std::optional<std::int64_t> reportedPolicyRevision;  // "reported_policy_revision" or null

  // The route in `value`. Throws VeltoError unreadable: the serving's failure; "consultation
  // route <key>" for a route text that is not a string, is blank, is over its bound or holds
  // a control character; "consultation effort"; "consultation route selection";
  // "consultation route policy revision".
  [[nodiscard]] static CollaborationConsultationRoute read(JSONValueRef value);
  [[nodiscard]] std::string id() const { return serving.key(); }
  // The device label, profile, account, model and effort when present, joined by " · ".
  [[nodiscard]] std::string label() const;

  friend bool operator==(const CollaborationConsultationRoute&,
                         const CollaborationConsultationRoute&) = default;
};

// The consultation policy: an object of exactly five members.
struct CollaborationConsultationPolicy {
  bool enabled = false;                         // "enabled"
  std::optional<std::int64_t> hardRootTokenLimit;  // "hard_root_token_limit", 1 to 65536 or null
  std::optional<std::int64_t> dailyTokenTarget;    // "daily_token_target", 1 to 2^53 - 1 or null
  CollaborationConsultationLimits limits;       // "limits"
  CollaborationConsultationServing serving;     // "serving"

  // The policy in `value`. Throws VeltoError unreadable "consultation policy" (not exactly
  // five members, "enabled" not a boolean, a member missing), "consultation token target",
  // and the failures of the limits and serving readers.
  [[nodiscard]] static CollaborationConsultationPolicy read(JSONValueRef value);

  friend bool operator==(const CollaborationConsultationPolicy&,
                         const CollaborationConsultationPolicy&) = default;
};

// The owner's collaboration settings. Compared field by field.
struct CollaborationSettings {
  std::string ownerID;                     // "owner_id", a UUID as sent
  bool enabled = false;                    // "enabled"
  std::int64_t revision = 1;               // "policy_revision", 1 to 2^53 - 1
  CollaborationConsultationPolicy consultation;         // "consultation"
  std::vector<CollaborationConsultationRoute> routes;  // "route_inventory"."routes", <= 256
  bool routesComplete = false;             // "route_inventory"."coverage"."complete"
  std::optional<std::string> presetWords;  // "presetWords", 1 to 500 characters
  bool runInMyApps = false;                // "run_in_my_apps"
  std::optional<bool> runInMyAppsDecided;  // "run_in_my_apps_decided"

  static constexpr std::string_view schema = "velto-collaboration-settings/v2";

  // The settings of one answer. Throws VeltoError unreadable "owner consultation settings;
  // update or refresh required" (schema, owner, enabled, revision, a missing consultation,
  // the route inventory's schema, routes over 256, coverage), the policy's and routes'
  // failures, and "consultation route identities" when two routes share an id.
  [[nodiscard]] static CollaborationSettings read(const JSONValue& json);

  friend bool operator==(const CollaborationSettings&, const CollaborationSettings&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_SETTINGS_H_
