/*
 * Builds a grant from JSON or from ready-made fields. VeltoGrant::read goes member by member and
 * gives up as soon as a member that decides what is granted is unreadable. Source::read does the
 * same for one account, and its failure sinks the whole grant. A scope or review that cannot be
 * read only leaves its field empty, and reviewSupported then answers for the gap. make and read
 * both end in the same rule check, which reports a broken rule but does not hold the grant back.
 */
#include "client/access/velto_grant.h"

#include <algorithm>
#include <utility>

#include "client/access/internal/access_email.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestID = 64;
constexpr std::size_t kLongestShown = 200;
constexpr std::size_t kLongestResource = 36;
constexpr std::size_t kLongestAccount = 254;
constexpr std::size_t kLongestCardID = 64;
constexpr std::size_t kLongestConversationID = 210;

// The member under `first`, or, only when the object has no member under it at all, the
// member under `second`.
JSONValueRef either(JSONValueRef json, std::string_view first, std::string_view second) {
  // A null under `first` still counts as present: {"keyId": null, "key_id": "X"} gives the null,
  // and "X" is not looked at.
  const JSONValueRef value = json[first];
  return value ? value : json[second];
}

bool holdsEveryRule(const VeltoGrant& grant) {
  // The memberwise maker states the rules; the reader states them on what it built.
  bool holds =
      VELTO_PRE(reading::hasCharacters(grant.id, 1, kLongestID), "a grant is named by its id");
  // `&=` evaluates its right side even after an earlier rule has failed, so one call checks all
  // the rules; `&&` would stop at the first broken one.
  holds &= VELTO_PRE(grant.resources.size() <= VeltoGrant::maximumResources &&
                         grant.sources.size() <= VeltoGrant::maximumSources,
                     "bounded resources and sources, as init(json:) reads them");
  holds &= VELTO_PRE(grant.desiredOperations.size() <= VeltoGrant::maximumOperations,
                     "bounded requested operations");
  bool prepared = true;
  if (grant.action == VeltoGrant::Action::sources) {
    const bool unpreparedState = grant.state == VeltoGrant::State::pending ||
                                 grant.state == VeltoGrant::State::denied ||
                                 grant.state == VeltoGrant::State::expired;
    // Pending with needsPreparation, no sources and "email.read" desired holds. The same request
    // in state allowed does not, nor does one that carries both needsPreparation and a source.
    prepared = (!grant.needsPreparation && !grant.sources.empty()) ||
               (grant.needsPreparation && grant.sources.empty() &&
                !grant.desiredOperations.empty() && unpreparedState);
  }
  holds &= VELTO_PRE(prepared, "only an unprepared request may omit sources");
  return holds;
}

}  // namespace

const std::set<std::string, std::less<>>& VeltoGrant::knownOperations() {
  // A function-local static is built once, on first use, even when several threads arrive
  // together, and the reference stays good until the program ends.
  static const std::set<std::string, std::less<>> operations{
      "calendar.read",   "email.read",      "notes.read",
      "calendar.create", "calendar.update", "calendar.invite"};
  return operations;
}

VeltoGrant VeltoGrant::make(VeltoGrant fields) {
  static_cast<void>(holdsEveryRule(fields));
  if (fields.action == Action::tools) fields.reviewRequired = true;
  return fields;
}

std::optional<VeltoGrant::Source> VeltoGrant::Source::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  const auto keyID = JSONValue::readText(either(json, "keyId", "key_id"));
  if (!keyID || !tool_access_internal::isKeyULID(*keyID)) return std::nullopt;
  // The account keeps its outer spaces, while the key id above and the operation names below are
  // trimmed before they are checked.
  auto accountID = reading::sentText(either(json, "accountId", "account_id"), kLongestAccount);
  if (!accountID) return std::nullopt;
  // One past the bound is enough to know the list is too long.
  const auto operations = reading::items(json["operations"], VeltoGrant::maximumOperations + 1);
  if (operations.empty() || operations.size() > VeltoGrant::maximumOperations) {
    return std::nullopt;
  }
  Source source{.keyID = *keyID, .accountID = std::move(*accountID), .operations = {}};
  for (const JSONValue& item : operations) {
    // Entries that are not texts are dropped here and caught by the count below.
    const auto name = JSONValue::readText(item);
    if (!name) continue;
    if (!knownOperations().contains(*name)) return std::nullopt;
    // Names are compared after trimming, so "email.read" and " email.read " are one name twice and
    // refuse the source.
    if (std::find(source.operations.begin(), source.operations.end(), *name) !=
        source.operations.end()) {
      return std::nullopt;
    }
    source.operations.push_back(*name);
  }
  // ["email.read", 5] has two items but leaves one name, so the counts differ and the source is
  // refused.
  if (source.operations.size() != operations.size()) return std::nullopt;
  return source;
}

std::optional<VeltoGrant> VeltoGrant::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  VeltoGrant grant;

  const auto id = reading::displayText(json["id"], kLongestID);
  if (!id) return std::nullopt;
  grant.id = *id;

  const auto action = JSONValue::readText(json["action"]);
  // The word must be one listed in RawValues: "sources.use" gives Action::sources, and an unlisted
  // word refuses the grant.
  const auto actionCase = action ? fromRawValue<Action>(*action) : std::nullopt;
  if (!actionCase) return std::nullopt;
  grant.action = *actionCase;
  const auto state = JSONValue::readText(json["state"]);
  const auto stateCase = state ? fromRawValue<State>(*state) : std::nullopt;
  if (!stateCase) return std::nullopt;
  grant.state = *stateCase;

  // Unlike sources, a long list is cut and not refused: of 120 entries at most 100 are looked at,
  // and an unreadable one is skipped without a replacement.
  for (const JSONValue& item : reading::items(json["resources"], maximumResources)) {
    if (auto resource = reading::displayText(item, kLongestResource)) {
      grant.resources.push_back(std::move(*resource));
    }
  }

  if (json["sources"].array() != nullptr) {
    // One past the bound is enough to know the list is too long.
    const auto sources = reading::items(json["sources"], maximumSources + 1);
    if (sources.size() > maximumSources) return std::nullopt;
    for (const JSONValue& item : sources) {
      std::optional<Source> source = Source::read(item);
      if (!source) return std::nullopt;
      // The key alone decides, so two sources with the same key are refused even when their
      // accounts differ.
      const bool repeated = std::any_of(grant.sources.begin(), grant.sources.end(),
                                        [&](const Source& s) { return s.keyID == source->keyID; });
      if (repeated) return std::nullopt;
      grant.sources.push_back(std::move(*source));
    }
  }

  grant.needsPreparation = reading::flag(either(json, "needsPreparation", "needs_preparation"));

  const JSONValueRef scope = json["scope"];
  const JSONValueRef review = json["review"];
  grant.toolScope = VeltoToolScope::read(scope);
  grant.review = VeltoGrantReview::read(review);

  if (grant.action == Action::tools) {
    grant.reviewRequired = true;
  } else {
    // These look at the raw JSON, not at toolScope and review, so a stamp that could not be read
    // still demands a review. A scope version of 1, or none, demands nothing; 2 does, and so does
    // a version that is no whole number, because an empty intValue also differs from 1.
    const JSONValueRef scopeVersion = scope["version"];
    const auto laterVersion = either(json, "scope_version", "scopeVersion").intValue();
    grant.reviewRequired =
        either(json, "review_required", "reviewRequired").boolValue() == true ||
        (scope.object() != nullptr && scopeVersion && scopeVersion.intValue() != 1) ||
        review.object() != nullptr || (laterVersion && *laterVersion > 1);
  }

  if (const JSONValueRef listed = either(json, "desiredOperations", "desired_operations");
      listed.array() != nullptr) {
    const auto desired = reading::items(listed, maximumOperations + 1);
    if (desired.size() > maximumOperations) return std::nullopt;
    for (const JSONValue& item : desired) {
      // Exact names: no trimming here, unlike a source's operations.
      const auto name = item.string();
      if (!name || !knownOperations().contains(*name)) return std::nullopt;
      if (std::find(grant.desiredOperations.begin(), grant.desiredOperations.end(), *name) !=
          grant.desiredOperations.end()) {
        return std::nullopt;
      }
      grant.desiredOperations.emplace_back(*name);
    }
  }

  // The pairing that holdsEveryRule reports is enforced here by returning none. It needs the
  // sources, the flag and the desired operations, so it has to follow all three. Grants for other
  // actions pass whatever the flag says.
  if (grant.action == Action::sources) {
    if (grant.needsPreparation) {
      if (!grant.sources.empty() || grant.desiredOperations.empty() ||
          grant.state == State::allowed || grant.state == State::revoked) {
        return std::nullopt;
      }
    } else if (grant.sources.empty()) {
      return std::nullopt;
    }
  }

  // From here on nothing refuses the grant; a member that cannot be read leaves its field empty.
  grant.requester = reading::cutDisplayText(json["requester"], kLongestShown);
  grant.requesterEmail =
      access_internal::emailText(either(json, "requesterEmail", "requester_email"));
  grant.audience = reading::cutDisplayText(json["audience"], kLongestShown);
  grant.duration = JSONValue::readText(json["duration"]);
  grant.expiresAt = reading::time(either(json, "expiresAt", "expires_at"));
  grant.boundExpiresAt = reading::time(either(json, "boundExpiresAt", "bound_expires_at"));
  grant.cardID = reading::displayText(either(json, "cardId", "card_id"), kLongestCardID);
  grant.conversationID = reading::displayText(either(json, "conversationId", "conversation_id"),
                                              kLongestConversationID);
  grant.capKind = JSONValue::readText(either(json, "capKind", "cap_kind"));

  static_cast<void>(holdsEveryRule(grant));
  return grant;
}

bool VeltoGrant::everything() const {
  // The entry must be exactly "*"; it may stand among other entries and in any position.
  return std::find(resources.begin(), resources.end(), "*") != resources.end();
}

bool VeltoGrant::reviewSupported() const {
  // One half is not enough: a tools grant with a readable scope but no readable stamp gives false.
  return !reviewRequired || (toolScope.has_value() && review.has_value());
}

}  // namespace velto
