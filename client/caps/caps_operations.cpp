// The operations of CapsAPI that list, show, hold, revoke and mark caps.
#include <set>
#include <string>
#include <utility>

#include "client/caps/cap_link.h"
#include "client/caps/caps_api.h"
#include "client/core/answer_reader.h"
#include "client/core/no_input.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/waiting/stream_api.h"
#include "client/waiting/stream_filter.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// Passed to each tools.call below; uses goes through StreamAPI instead and does not hand this on.
constexpr double kTimeout = 30;

struct CapIdInput {
  std::string capId;
};
VELTO_STORED_FIELDS(CapIdInput, capId)

struct PublishInput {
  std::string capId;
  // Sent as false by unpublish, which is how velto_cap_publish is asked to take an address down.
  bool publish = false;
};
VELTO_STORED_FIELDS(PublishInput, capId, publish)

struct FavoriteInput {
  std::string capId;
  bool favorite = false;
};
VELTO_STORED_FIELDS(FavoriteInput, capId, favorite)

struct HeldIdInput {
  std::string heldId;
};
VELTO_STORED_FIELDS(HeldIdInput, heldId)

struct AddHeldInput {
  std::string url;
  std::string label;
};
VELTO_STORED_FIELDS(AddHeldInput, url, label)

// ---- Answers.

// The most held caps, callable caps and public addresses read; later ones are never read.
constexpr std::size_t kMostHeld = 1000;
constexpr std::size_t kMostCallable = 1000;
constexpr std::size_t kMostAddresses = 1000;

// The list under `key` of the answer of `tool`, cut to `max` before its elements are read
// strictly; none when the member is missing or null. A member that breaks its shape is
// VeltoError unreadable naming `tool`.
template <typename T>
std::optional<std::vector<T>> listOf(const JSONValue& answer, std::string_view key,
                                     std::size_t max, const char* tool) {
  // Only a DecodingError is turned into VeltoError here; any other exception reaches the caller
  // unchanged.
  try {
    StoredPath path;
    const AnswerReader in(answer, path);
    return in.optionalList<T>(key, max);
  } catch (const DecodingError&) {
    throw VeltoError::unreadable(tool);
  }
}

// The status stays plain text, so unpublish can hand back a value other than the one it expects.
struct StatusAnswer {
  std::string status;
};
VELTO_STORED_FIELDS(StatusAnswer, status)

struct FavoriteAnswer {
  // The id comes back with the flag so that favorite can check the answer is about the cap it
  // named.
  std::string capId;
  bool favorite = false;
};
VELTO_STORED_FIELDS(FavoriteAnswer, capId, favorite)

struct RemovedAnswer {
  bool removed = false;
};
VELTO_STORED_FIELDS(RemovedAnswer, removed)

struct AddedAnswer {
  HeldCap held;
};
VELTO_STORED_FIELDS(AddedAnswer, held)

bool isCapID(std::string_view id) { return text::hasCharacterCount(id, 1, CapsAPI::maxCapID); }

// Shared by held and addHeld, so a link reaches the caller through CapLink::openable whichever of
// them returned it. The cap is taken by value, so callers move theirs in.
HeldCap withOpenableLink(HeldCap held) {
  held.url = CapLink::openable(std::move(held.url));
  return held;
}

}  // namespace

CapList CapsAPI::list() const {
  CapList list = tools.call<CapList>("velto_list", NoInput{}, kTimeout);
  // Ids must be unique within the list. A set drops repeats, so ids a, b, a leave 2 entries
  // against 3 caps and the whole answer is refused rather than one of the twins being picked.
  std::set<std::string> ids;
  for (const CapSummary& cap : list.caps) ids.insert(cap.capId);
  if (ids.size() != list.caps.size()) throw VeltoError::unreadable("velto_list");
  return list;
}

std::vector<HeldCap> CapsAPI::held() const {
  const auto answer = tools.call<JSONValue>("velto_held_cap_list", NoInput{}, kTimeout);
  auto read = listOf<HeldCap>(answer, "held", kMostHeld, "velto_held_cap_list");
  // A missing or null list is an error here, while an empty one is a valid answer and gives an
  // empty vector.
  if (!read) throw VeltoError::unreadable("velto_held_cap_list");
  std::vector<HeldCap> held;
  held.reserve(read->size());
  for (HeldCap& cap : *read) {
    // One entry without an id fails the whole list: removeHeld needs an id of at least one
    // character, so such a cap could not be named again.
    if (cap.heldId.empty()) throw VeltoError::unreadable("velto_held_cap_list");
    held.push_back(withOpenableLink(std::move(cap)));
  }
  return held;
}

// Follows the same path as held: the raw answer is fetched, the list is cut and decoded by listOf,
// then each id is checked. No links are rewritten here.
std::vector<CallableCap> CapsAPI::callable() const {
  const auto answer = tools.call<JSONValue>("velto_caps", NoInput{}, kTimeout);
  auto caps = listOf<CallableCap>(answer, "caps", kMostCallable, "velto_caps");
  if (!caps) throw VeltoError::unreadable("velto_caps");
  for (const CallableCap& cap : *caps) {
    if (cap.capId.empty()) throw VeltoError::unreadable("velto_caps");
  }
  // The vector sits inside the optional, so a plain return would copy it; the explicit move avoids
  // that.
  return std::move(*caps);
}

std::vector<PublicCapAddress> CapsAPI::publicCaps() const {
  const auto answer = tools.call<JSONValue>("velto_org_show", NoInput{}, kTimeout);
  // Unlike held and callable, a missing or null list is accepted and means there are no public
  // addresses.
  std::vector<PublicCapAddress> addresses =
      listOf<PublicCapAddress>(answer, "publicCaps", kMostAddresses, "velto_org_show")
          .value_or(std::vector<PublicCapAddress>{});
  for (PublicCapAddress& address : addresses) {
    if (address.id.empty() || address.capId.empty()) {
      throw VeltoError::unreadable("velto_org_show");
    }
    // The link is replaced in place, which is why the loop takes each address by non-const
    // reference.
    address.url = CapLink::openable(std::move(address.url));
  }
  return addresses;
}

CapHandOver CapsAPI::handOver(const std::string& capId) const {
  VELTO_REQUIRE(isCapID(capId), "a cap is named by its id");
  // The link is never empty: the decoding takes only links the host may open.
  return tools.call<CapHandOver>("velto_show_cap", CapIdInput{capId}, kTimeout);
}

// Fetches a single page of stream events filtered by cap, then checks the answer against the
// request, since the filter itself is applied by the server.
std::vector<StreamEvent> CapsAPI::uses(const std::string& capId, std::int64_t limit) const {
  VELTO_REQUIRE(isCapID(capId), "a cap is named by its id");
  VELTO_REQUIRE(limit >= 1 && limit <= maxUses, "a page of 1 to 100 uses");
  StreamFilter filter;
  filter.capId = capId;
  StreamPage page = StreamAPI{tools}.page(filter, std::nullopt, limit);
  // The limit is at least 1 by the rule above, so the cast keeps its value. With a limit of 10, an
  // answer of 11 events is refused, not cut.
  if (page.events.size() > static_cast<std::size_t>(limit)) {
    throw VeltoError::unreadable("velto_stream_list");
  }
  for (const StreamEvent& event : page.events) {
    // An event that names no cap passes; one that names a different cap refuses the whole page, so
    // uses of another cap are never shown as this one's.
    if (event.cap && event.cap->id != capId) {
      throw reading::refuse("velto_stream_list", "events", "the uses of the cap asked for");
    }
  }
  return std::move(page.events);
}

// A false flag in the answer does not throw, so callers must look at the returned value to know
// the outcome.
CapRevoked CapsAPI::revoke(const std::string& capId) const {
  VELTO_REQUIRE(isCapID(capId), "a cap is named by its id");
  CapRevoked revoked = tools.call<CapRevoked>("velto_revoke", CapIdInput{capId}, kTimeout);
  // The server has acted: what it says happened is returned, a broken rule reported.
  if (!revoked.revoked) reading::reportBrokenRule("velto_revoke", "revoked", "the cap was revoked");
  return revoked;
}

std::string CapsAPI::unpublish(const std::string& capId) const {
  VELTO_REQUIRE(isCapID(capId), "a cap is named by its id");
  auto answer = tools.call<StatusAnswer>("velto_cap_publish", PublishInput{capId, false}, kTimeout);
  // Any other status is reported and still returned, because the request has already been carried
  // out or turned down by the server.
  if (answer.status != "unpublished") {
    reading::reportBrokenRule("velto_cap_publish", "status", "the address is down");
  }
  return std::move(answer.status);
}

// Sets the mark to the given state rather than flipping it, so repeating a call asks for the same
// result. The return value is the server's flag: asking for true and being told false reports a
// broken rule and returns false.
bool CapsAPI::favorite(const std::string& capId, bool on) const {
  VELTO_REQUIRE(isCapID(capId), "a cap is named by its id");
  const auto answer =
      tools.call<FavoriteAnswer>("velto_cap_favorite", FavoriteInput{capId, on}, kTimeout);
  // Both parts must match: the right flag for another cap's id also breaks the rule.
  if (answer.capId != capId || answer.favorite != on) {
    reading::reportBrokenRule("velto_cap_favorite", "favorite",
                              "the cap is a favorite exactly as asked");
  }
  return answer.favorite;
}

// Takes the heldId of a kept cap, not its capId, and so is bounded by maxHeldID instead of the cap
// id limit.
bool CapsAPI::removeHeld(const std::string& heldId) const {
  VELTO_REQUIRE(text::hasCharacterCount(heldId, 1, maxHeldID), "a held cap is named by its id");
  const auto answer =
      tools.call<RemovedAnswer>("velto_held_cap_remove", HeldIdInput{heldId}, kTimeout);
  if (!answer.removed) {
    reading::reportBrokenRule("velto_held_cap_remove", "removed", "the held cap is forgotten");
  }
  return answer.removed;
}

HeldCap CapsAPI::addHeld(std::string_view url, std::string_view label) const {
  // Trimming comes before the length rule, so the spaces around a text do not count: " Trip "
  // counts as 4 characters, and a label of spaces alone breaks the rule.
  const std::string_view link = text::trimmed(url);
  const std::string_view name = text::trimmed(label);
  VELTO_REQUIRE(text::hasCharacterCount(link, 1, maxHeldURL) && text::hasCharacterCount(name, 1, maxHeldLabel),
                     "a link and a label");
  // The trimmed texts are views, so they are copied into strings that the input owns for the call.
  auto answer = tools.call<AddedAnswer>(
      "velto_held_cap_add", AddHeldInput{std::string(link), std::string(name)}, kTimeout);
  // held throws on an empty id, but here it is only reported: the add has already been made, and
  // throwing would hide that from the caller.
  if (answer.held.heldId.empty()) {
    reading::reportBrokenRule("velto_held_cap_add", "heldId", "the cap kept has an id");
  }
  return withOpenableLink(std::move(answer.held));
}

}  // namespace velto
