/*
 * Reads an owner's consultation settings strictly, from the outside in: the top-level answer is
 * checked first, then the policy with its limits and serving choice, then each route. Most broken
 * rules throw through unreadable, so no partly filled settings come back; only a few extras at the
 * end are read leniently. Limits and serving choices can also be written back in the wire form
 * their readers accept. Routes reuse the serving reader, so a route and an explicit choice follow
 * the same id rules.
 */
#include "client/collaboration/collaboration_settings.h"

#include <array>
#include <set>
#include <utility>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/conversations/chat_stored_file.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {
namespace {

using collaboration_internal::positiveWhole;
using collaboration_internal::unreadable;

constexpr std::string_view kSeparator = " \u00B7 ";

// Readers pair this count with a check of each expected member, which together rule out unknown
// extra members.
bool hasMembers(JSONValueRef value, std::size_t count) {
  const JSONValue::Object* object = value.object();
  return object != nullptr && object->size() == count;
}

// A route text: a string that is not blank, within `max` bytes untrimmed, with no control
// character; kept untrimmed.
std::string routeText(JSONValueRef value, std::string_view key, std::size_t max) {
  const auto text = value[key].string();
  if (!text || text::trimmed(*text).empty() || text->size() > max || hasControlCharacter(*text)) {
    unreadable("consultation route " + std::string(key));
  }
  return std::string(*text);
}

// A member that must be present: null gives none, else positiveWhole within `max`.
std::optional<std::int64_t> nullableWhole(JSONValueRef value, std::int64_t max, std::string_view name) {
  // Callers test that the member is present before calling, so a missing one is refused and only a
  // sent null means no value.
  if (value.isNull()) return std::nullopt;
  const auto whole = positiveWhole(value, max);
  if (!whole) unreadable(name);
  return whole;
}

}  // namespace

CollaborationConsultationLimits CollaborationConsultationLimits::read(JSONValueRef value) {
  // One row ties a wire key to its inclusive range and the field it fills, so a new limit needs a
  // row here and a matching entry in wire().
  struct Bound {
    std::string_view key;
    std::int64_t least;
    std::int64_t most;
    std::int64_t CollaborationConsultationLimits::*field;
  };
  static constexpr std::array<Bound, 5> bounds{{
      {"maximum_duration_ms", 1, 120'000, &CollaborationConsultationLimits::durationMS},
      {"maximum_sdk_turns", 1, 1, &CollaborationConsultationLimits::turns},
      {"maximum_output_tokens", 1, 8192, &CollaborationConsultationLimits::outputTokens},
      {"maximum_concurrent_per_recipient", 1, 2, &CollaborationConsultationLimits::concurrent},
      {"maximum_admissions_per_30_minutes", 1, 32, &CollaborationConsultationLimits::admissions},
  }};
  CollaborationConsultationLimits limits;
  for (const Bound& bound : bounds) {
    const auto number = value[bound.key].intValue();
    // Both ends are allowed: 2 concurrent consultations pass and 3 are refused. The turns row has
    // equal ends, so only 1 passes.
    if (!number || *number < bound.least || *number > bound.most) {
      unreadable("consultation execution limits");
    }
    limits.*bound.field = *number;
  }
  // All five keys were found above, so a larger count can only come from an extra member. Sizing
  // the check from the table keeps the two in step.
  if (!hasMembers(value, bounds.size())) unreadable("consultation execution limits");
  return limits;
}

JSONValue CollaborationConsultationLimits::wire() const {
  return JSONValue(JSONValue::Object{
      {"maximum_duration_ms", durationMS},
      {"maximum_sdk_turns", turns},
      {"maximum_output_tokens", outputTokens},
      {"maximum_concurrent_per_recipient", concurrent},
      {"maximum_admissions_per_30_minutes", admissions},
  });
}

CollaborationConsultationServing CollaborationConsultationServing::read(JSONValueRef value) {
  const auto kind = value["kind"].string();
  // The exact count matters: an inherit choice that also carries a device id is refused, not read
  // with the id ignored.
  if (kind == "inherit" && hasMembers(value, 1)) return {};
  if (kind == "explicit_profile" && hasMembers(value, 4)) {
    const auto device = value["device_id"].string();
    const auto route = value["route_id"].string();
    const auto revision = value["route_revision"].string();
    // The revision must be exactly 64 lower-case hex characters; upper-case digits are refused,
    // not folded.
    if (device && isUUIDString(*device) && route && isUUIDString(*route) && revision &&
        revision->size() == 64 && !containsNonLowercaseHex(*revision)) {
      return explicitProfile(std::string(*device), std::string(*route), std::string(*revision));
    }
  }
  unreadable("consultation serving choice");
}

// Neither UUIDs nor hex text contain a colon, so for choices that were read the joined parts
// cannot run together and give two different choices the same key.
std::string CollaborationConsultationServing::key() const {
  if (inherit) return "inherit";
  return deviceID + ":" + routeID + ":" + routeRevision;
}

JSONValue CollaborationConsultationServing::wire() const {
  if (inherit) return JSONValue(JSONValue::Object{{"kind", "inherit"}});
  return JSONValue(JSONValue::Object{
      {"kind", "explicit_profile"},
      {"device_id", deviceID},
      {"route_id", routeID},
      {"route_revision", routeRevision},
  });
}

CollaborationConsultationRoute CollaborationConsultationRoute::read(JSONValueRef value) {
  // Stands in JSON null for an absent member, which the serving reader then refuses because it is
  // not a string.
  const auto member = [&](std::string_view key) {
    const auto copy = value[key].copy();
    return copy ? *copy : JSONValue(nullptr);
  };
  CollaborationConsultationRoute route;
  // The route carries more members than the four the serving reader allows, so a fresh object with
  // exactly those four is built for it.
  route.serving = CollaborationConsultationServing::read(JSONValue(JSONValue::Object{
      {"kind", "explicit_profile"},
      {"device_id", member("device_id")},
      {"route_id", member("route_id")},
      {"route_revision", member("route_revision")},
  }));
  route.deviceLabel = routeText(value, "device_label", 320);
  route.profile = routeText(value, "profile_id", 1200);
  route.account = routeText(value, "account_ref", 2048);
  route.model = routeText(value, "model", 800);
  const JSONValueRef effort = value["effort"];
  // Null means the route has no effort; any other value must be a string of 1 to 320 bytes, or the
  // route is refused.
  if (!effort.isNull()) {
    const auto text = effort.string();
    if (!text || !collaboration_internal::hasBytes(*text, 1, 320)) unreadable("consultation effort");
    route.effort = std::string(*text);
  }
  const auto selected = value["selected"].boolValue();
  if (!selected) unreadable("consultation route selection");
  route.selected = *selected;
  const JSONValueRef reported = value["reported_policy_revision"];
  // Absent and null differ here: an absent revision refuses the route, while null is kept as none.
  if (!reported) unreadable("consultation route policy revision");
  route.reportedPolicyRevision = nullableWhole(
      reported, collaboration_internal::kLargestExactWhole, "consultation route policy revision");
  return route;
}

// Joins device, profile, account and model in that order, adding the effort only when there is
// one: "Mac · p · a · m · high", or "Mac · p · a · m" without it.
std::string CollaborationConsultationRoute::label() const {
  std::string joined = deviceLabel;
  for (const std::string* part : {&profile, &account, &model}) {
    joined += kSeparator;
    joined += *part;
  }
  if (effort) {
    joined += kSeparator;
    joined += *effort;
  }
  return joined;
}

CollaborationConsultationPolicy CollaborationConsultationPolicy::read(JSONValueRef value) {
  const auto enabled = value["enabled"].boolValue();
  const JSONValueRef hard = value["hard_root_token_limit"];
  const JSONValueRef daily = value["daily_token_target"];
  // The five members tested for presence are the five counted, so any other member refuses the
  // policy. The two token members must be sent even when they hold null.
  if (!hasMembers(value, 5) || !enabled || !value["limits"] || !value["serving"] || !hard || !daily) {
    unreadable("consultation policy");
  }
  CollaborationConsultationPolicy policy;
  policy.enabled = *enabled;
  policy.hardRootTokenLimit = nullableWhole(hard, 65'536, "consultation token target");
  policy.dailyTokenTarget =
      nullableWhole(daily, collaboration_internal::kLargestExactWhole, "consultation token target");
  policy.limits = CollaborationConsultationLimits::read(value["limits"]);
  policy.serving = CollaborationConsultationServing::read(value["serving"]);
  return policy;
}

CollaborationSettings CollaborationSettings::read(const JSONValue& json) {
  const auto owner = json["owner_id"].string();
  const auto enabled = json["enabled"].boolValue();
  const auto revision = positiveWhole(json["policy_revision"]);
  const JSONValueRef inventory = json["route_inventory"];
  // One element past the bound is enough to tell a list that is too long.
  const auto routes = reading::items(inventory["routes"], 257);
  const auto complete = inventory["coverage"]["complete"].boolValue();
  // An inventory whose routes are not a list is refused, while an empty list passes. The bound is
  // 256 routes, so a 257th read above triggers the refusal.
  if (json["schema"].string() != schema || !owner || !isUUIDString(*owner) || !enabled ||
      !revision || !json["consultation"] ||
      inventory["schema"].string() != "velto-collaboration-route-inventory/v2" ||
      inventory["routes"].array() == nullptr || routes.size() > 256 || !complete) {
    unreadable("owner consultation settings; update or refresh required");
  }
  CollaborationSettings settings;
  settings.ownerID = std::string(*owner);
  settings.enabled = *enabled;
  settings.revision = *revision;
  settings.consultation = CollaborationConsultationPolicy::read(json["consultation"]);
  std::set<std::string> ids;
  for (const JSONValue& element : routes) {
    settings.routes.push_back(CollaborationConsultationRoute::read(element));
    ids.insert(settings.routes.back().id());
  }
  // A set keeps one copy of each id, so a repeat makes it smaller than the list: three routes with
  // two sharing an id give 2 against 3 and are refused.
  if (ids.size() < settings.routes.size()) unreadable("consultation route identities");
  // Coverage must be stated, but false is accepted and passed on, so a reader of the settings has
  // to check it before taking the routes as the full list.
  settings.routesComplete = *complete;
  settings.presetWords = reading::stringOfLength(json["presetWords"], 1, 500);
  settings.runInMyApps = reading::flag(json["run_in_my_apps"]);
  // Kept optional, so an answer that leaves this out stays distinct from one that says false.
  settings.runInMyAppsDecided = json["run_in_my_apps_decided"].boolValue();
  return settings;
}

}  // namespace velto
