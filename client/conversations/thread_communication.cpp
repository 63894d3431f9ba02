/*
 * Reads a reply's communication record, words it as one line and stores it. The reader first
 * settles the required parts, any of which can refuse the whole record, and then fills the
 * optional parts through small helpers that each return none on their own failure. The note is
 * worked out from the finished record alone, so it comes out the same after storing and loading.
 * Storing uses the shared field list, with one correction for a null provenance.
 */
#include "client/conversations/thread_communication.h"

#include <algorithm>
#include <array>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"

namespace velto {

using conversations_internal::isString;

namespace {

constexpr std::size_t kMaximumLabel = 320;
constexpr std::size_t kMaximumReason = 80;
// This is a closed list: a routing state outside it drops the routing part, and replyNote then
// goes on to the unavailable code.
constexpr std::array<std::string_view, 5> kRoutingStates{"native", "input", "held", "available",
                                                         "velto"};

// The schema, the state and the reason are each required; a time that does not read only leaves
// `observedAt` empty.
std::optional<ThreadCommunication::Routing> readRouting(JSONValueRef routing) {
  if (!isString(routing["schema"], ThreadCommunication::routingSchema)) return std::nullopt;
  auto state = JSONValue::readText(routing["state"]);
  if (!state || std::find(kRoutingStates.begin(), kRoutingStates.end(), *state) ==
                    kRoutingStates.end()) {
    return std::nullopt;
  }
  auto reason = reading::displayText(routing["reason"], kMaximumReason);
  if (!reason) return std::nullopt;
  return ThreadCommunication::Routing{std::move(*state), std::move(*reason),
                                      reading::time(routing["observedAt"])};
}

// Only the state is required, and its word is kept whatever it is, unlike the routing state. Each
// other member may be none without affecting the rest.
std::optional<ThreadCommunication::Delivery> readDelivery(JSONValueRef delivery) {
  auto state = JSONValue::readText(delivery["state"]);
  if (!state) return std::nullopt;
  return ThreadCommunication::Delivery{
      std::move(*state),
      reading::time(delivery["savedAt"]),
      reading::time(delivery["includedAt"]),
      reading::time(delivery["readAt"]),
      JSONValue::readText(delivery["publicationHeld"]),
      JSONValue::readText(delivery["waitingReason"]),
      JSONValue::readText(delivery["messageId"]),
  };
}

std::optional<ThreadCommunication::Handling> readHandling(JSONValueRef handling) {
  auto action = JSONValue::readText(handling["action"]);
  if (!action) return std::nullopt;
  return ThreadCommunication::Handling{std::move(*action), JSONValue::readText(handling["note"]),
                                       reading::time(handling["at"])};
}

// Any state but "proposed" yields no hand-off, so a record read from the server never carries one
// in another stage.
std::optional<ThreadCommunication::Handoff> readHandoff(JSONValueRef handoff) {
  if (!isString(handoff["state"], "proposed")) return std::nullopt;
  auto label = JSONValue::readText(handoff["label"]);
  if (!label) return std::nullopt;
  return ThreadCommunication::Handoff{"proposed", std::move(*label)};
}

}  // namespace

std::optional<ThreadCommunication> ThreadCommunication::read(JSONValueRef json) {
  // Everything up to the owner id can end the read, and the record is created only after that, so
  // a half-filled one is never returned.
  if (!reading::isFilledObject(json)) return std::nullopt;
  if (!isString(json["schema"], schema) || !isString(json["audience"], "conversation")) {
    return std::nullopt;
  }
  const JSONValueRef target = json["replyTarget"];
  if (!target) return std::nullopt;
  const auto kind = target["kind"].string();
  // The kind is matched exactly, so "Session" is refused along with unknown kinds.
  if (!kind || (*kind != "session" && *kind != "standing_agent")) return std::nullopt;
  auto label = reading::displayText(target["label"], kMaximumLabel);
  if (!label) return std::nullopt;
  auto ownerID = reading::uuid(target["ownerId"]);
  if (!ownerID) return std::nullopt;

  ThreadCommunication record;
  record.replyLabel = std::move(*label);
  record.replyKind = std::string(*kind);
  record.replyOwnerID = std::move(*ownerID);
  record.originMessageID = JSONValue::readText(json["originMessageId"]);
  record.unavailable = JSONValue::readText(json["unavailable"]);
  record.routingStopped = reading::flag(json["routingStopped"]);
  // The provenance is taken over without checks, and a null sent by the server stays distinct from
  // a missing member; decode below relies on that difference.
  record.nameProvenance = target["nameProvenance"].copy();
  // The case is left as sent here, whereas the owner id above is lower-cased, so the two must not
  // be compared byte by byte.
  record.workReference = conversations_internal::uuidKeepingCase(json["workReference"]);
  record.routing = readRouting(json["routing"]);
  record.delivery = readDelivery(json["delivery"]);
  record.handling = readHandling(json["handling"]);
  record.handoff = readHandoff(json["handoff"]);
  return record;
}

// The first matching rule wins, so the order of the tests is part of the result; moving one
// changes the words shown for records that match several.
std::optional<std::string> ThreadCommunication::replyNote() const {
  if (routingStopped) return "routing stopped";
  if (routing) {
    const std::string& state = routing->state;
    const std::string& reason = routing->reason;
    // These two states decide before any reason is looked at: "available" with reason
    // "velto_fair_share" still gives the fallback line.
    if (state == "available") return "Velto fallback available \u00B7 pickup unconfirmed";
    if (state == "velto") return "Velto fallback admitted";
    // The reasons come before the "held" test, so a held reply with reason
    // "fallback_not_authorized" shows the authorization line, not the custody one.
    if (reason == "fallback_not_authorized") return "Velto fallback not authorized";
    if (reason == "velto_fair_share") return "Message sent. Velto is at its request limit.";
    if (reason == "native_route_refused") return "Message sent. Velto could not take the request.";
    // A "native", "input" or "held" state with none of the reasons above reaches this test; only
    // "held" stops here, and the other two fall through to the unavailable code.
    if (state == "held") return "reply held \u00B7 original custody retained";
  }
  if (unavailable) {
    if (*unavailable == "exact_origin_unobserved") return "exact origin unknown";
    if (*unavailable == "managed_by_existing_controller") {
      return "This execution is managed by its existing controller";
    }
    if (*unavailable == "managed_binding_unconfirmed") {
      return "original execution custody unconfirmed";
    }
    // An unknown code still gets words, so a new one from the server shows a general line instead
    // of nothing.
    return "reply destination unavailable";
  }
  return std::nullopt;
}

// Encoding and decoding share one field list, so a new member of the record must be added to
// VELTO_STORED_FIELDS or it is lost when stored.
JSONValue StoredCoding<ThreadCommunication>::encode(const ThreadCommunication& record) {
  return stored_form_internal::encodeRecord(
      record, veltoStoredFields(std::type_identity<ThreadCommunication>{}));
}

ThreadCommunication StoredCoding<ThreadCommunication>::decode(const JSONValue& value,
                                                              StoredPath& path) {
  ThreadCommunication record = stored_form_internal::decodeRecord<ThreadCommunication>(
      value, path, veltoStoredFields(std::type_identity<ThreadCommunication>{}));
  // The generated decoding reads a null member as none; a null provenance was sent as such.
  const JSONValueRef provenance = value["nameProvenance"];
  // Both tests matter: an absent member must stay none, and only a member that is present and null
  // becomes a null provenance. Without this step a record holding null would not equal itself
  // after a round trip.
  if (provenance && provenance->isNull()) record.nameProvenance = JSONValue();
  return record;
}

}  // namespace velto
