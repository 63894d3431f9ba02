// The operations of CapsAPI on where a cap stands and on its proposed new versions: reading
// the standing, reviewing a version, trying an operation out, and applying or discarding.
#include <set>
#include <string>
#include <utility>

#include "client/caps/cap_change_review.h"
#include "client/caps/cap_standing.h"
#include "client/caps/cap_try_outcome.h"
#include "client/caps/caps_api.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::size_t kLongestVersion = 40;
constexpr std::size_t kLongestOperation = 40;

// Takes the cap id first, whereas change(), useChange() and discardChange() take the version id
// first. Both are strings, so swapped arguments would still compile.
JSONValue versionInput(const std::string& capId, const std::string& versionID) {
  return JSONValue::Object{{"capId", capId}, {"versionId", versionID}};
}

// Stops at the first repeated key; an empty list counts as distinct. The set holds its own copies
// of the keys, so `key` may return a temporary.
template <typename T, typename Key>
bool distinct(const std::vector<T>& list, Key key) {
  std::set<std::string> seen;
  for (const T& element : list) {
    if (!seen.insert(key(element)).second) return false;
  }
  return true;
}

}  // namespace

CapStanding CapsAPI::standing(const std::string& capId) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, maxCapID), "a cap is named by its id");
  const JSONValue answer =
      tools.call<JSONValue>("velto_cap_show", JSONValue(JSONValue::Object{{"capId", capId}}), kTimeout);
  const JSONValueRef cap = answer["cap"];
  std::optional<Date> held;
  // Without a readable text `held` stays empty, and the rest of the standing is still read.
  if (const auto text = JSONValue::readText(cap["publishHeld"])) held = VeltoTime::date(*text);
  auto changes = CapChangeWaiting::list(cap["changes"]);
  auto forms = CapTryForm::list(cap["tryForms"]);
  // Both checks have to come before the return below, which moves the two lists away and leaves
  // nothing to compare.
  VELTO_ENSURE(distinct(changes, [](const CapChangeWaiting& c) { return c.versionID; }),
                    "each change once");
  VELTO_ENSURE(distinct(forms, [](const CapTryForm& f) { return f.operation; }),
                    "each operation once");
  return CapStanding(std::move(changes), std::move(forms), CapPublishOffer::read(cap["publish"]),
                     held, CapCheck::read(cap["check"]));
}

// Makes the full velto_cap_show call, with its checks, and keeps only the changes. A caller that
// also needs the forms or the publish offer gets them from one standing() call instead of two.
std::vector<CapChangeWaiting> CapsAPI::changesWaiting(const std::string& capId) const {
  return standing(capId).changes;
}

CapChangeReview CapsAPI::change(const std::string& versionID, const std::string& capId) const {
  VELTO_REQUIRE(!versionID.empty() && !capId.empty(), "a change to a cap");
  const JSONValue answer =
      tools.call<JSONValue>("velto_cap_change_show", versionInput(capId, versionID), kTimeout);
  // The change and its try forms are sibling members of the answer, so the review is put together
  // from both.
  auto review = CapChangeReview::read(answer["change"], answer["tryForms"]);
  if (!review) throw VeltoError::unreadable("velto_cap_change_show");
  // A readable review of another version is refused, so a review returned from here carries the id
  // that useChange() or discardChange() would then be given.
  if (review->versionID != versionID) {
    throw reading::refuse("velto_cap_change_show", "change", "the change asked for");
  }
  return std::move(*review);
}

CapTryOutcome CapsAPI::tryOut(const std::string& capId, const std::optional<std::string>& versionID,
                              const std::string& operation, const JSONValue::Object& input) const {
  VELTO_REQUIRE(text::hasCharacterCount(capId, 1, maxCapID), "a cap is named by its id");
  // No version at all is allowed, but a given one needs 1 to 40 characters, so an empty string
  // does not stand for "no version".
  VELTO_REQUIRE(!versionID || text::hasCharacterCount(*versionID, 1, kLongestVersion),
                     "a change is named by its version");
  VELTO_REQUIRE(text::hasCharacterCount(operation, 1, kLongestOperation), "an operation of the cap");
  JSONValue::Object body{{"capId", capId}, {"operation", operation}, {"input", input}};
  // The member is left out of the body when no version is given, not sent as null.
  if (versionID) body.insertOrAssign("versionId", *versionID);
  const JSONValue answer =
      tools.call<JSONValue>("velto_cap_try", JSONValue(std::move(body)), kTimeout);
  auto outcome = CapTryOutcome::read(answer);
  if (!outcome) throw VeltoError::unreadable("velto_cap_try");
  return std::move(*outcome);
}

// Returns the server's answer uninterpreted. A CapStanding read earlier is a plain value that this
// call does not touch, so it has to be read again to show the result.
JSONValue CapsAPI::useChange(const std::string& versionID, const std::string& capId) const {
  VELTO_REQUIRE(!versionID.empty() && !capId.empty(), "a change to a cap");
  return tools.call<JSONValue>("velto_cap_change_apply", versionInput(capId, versionID), kTimeout);
}

JSONValue CapsAPI::discardChange(const std::string& versionID, const std::string& capId) const {
  VELTO_REQUIRE(!versionID.empty() && !capId.empty(), "a change to a cap");
  return tools.call<JSONValue>("velto_cap_change_discard", versionInput(capId, versionID),
                               kTimeout);
}

}  // namespace velto
