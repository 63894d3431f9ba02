/*
 * Reads the server's loosely shaped JSON about a managed agent into plain values. ManagedAnswer's
 * decode is the outermost entry: it takes the agent object, then hands the managed part to
 * ManagedState::read and the setup part to ManagedSetup::read. Both go through ManagedWait::list,
 * which reads waits and, inside them, next steps. Below decode, a part that breaks its rule is
 * dropped or replaced by a default while its siblings are kept. Nothing is shared between calls; a
 * wait's id is what removes repeats, both within one list and when ManagedAnswer::waiting joins
 * two.
 */
#include "client/agents/managed_state.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/member_lookup.h"
#include "client/core/id_checks.h"
#include "client/core/site_path.h"
#include "client/core/text.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {
namespace {

using reading::firstPresent;
using reading::isString;
using agents_internal::keepEachOnce;
using agents_internal::sentStrings;

// The words accepted as a cap ceiling. ManagedState::read compares them exactly, so a word not
// listed here leaves the default "ask" in place.
constexpr std::string_view kCapCeilings[] = {"ask", "reads", "full", "evolving"};

// A string trimmed, when something is left.
std::optional<std::string> trimmedOf(JSONValueRef value) { return reading::trimmedText(value); }

// Reads one item, or none when any of its three members fails. An over-long title is cut, but an
// over-long change drops the item, because the change is the identity by which repeats are found
// and a cut one could match another item.
std::optional<ManagedTakenOn::Item> takenOnItem(JSONValueRef value) {
  if (!value.object()) return std::nullopt;
  const auto change = value["change"].string();
  if (!change || !reading::hasCharacters(*change, 1, 200) || change->find(' ') != std::string_view::npos) {
    return std::nullopt;
  }
  auto title = reading::cutTrimmedText(value["title"], 300);
  const auto at = agents_internal::agentTimeOf(value["at"]);
  if (!title || !at) return std::nullopt;
  return ManagedTakenOn::Item{std::string(*change), std::move(*title), *at};
}

}  // namespace

ManagedNext ManagedNext::make(std::optional<std::string> words, std::optional<std::string> link,
                              std::optional<std::string> step) {
  // A link that isLink refuses doesn't count as saying something, yet it is still stored beside
  // words or a step. That is why url tests the link again instead of relying on this check.
  VELTO_PRE(words || (link && isLink(*link)) || step, "a next step says something");
  return ManagedNext{std::move(words), std::move(link), std::move(step)};
}

bool ManagedNext::isLink(std::string_view text) { return isSitePath(text) || webLink(text).has_value(); }

std::optional<std::string> ManagedNext::url(const VeltoServer& server) const {
  if (!link) return std::nullopt;
  // The path is appended to the origin as it stands, with no separator added between them.
  if (isSitePath(*link)) return server.origin() + *link;
  return webLink(*link);
}

std::optional<ManagedNext> ManagedNext::read(JSONValueRef value) {
  if (value.string()) {
    auto text = trimmedOf(value);
    if (!text) return std::nullopt;
    // The link test runs on the trimmed text, so surrounding blanks don't turn a link into words.
    // A plain sentence fails it and becomes words.
    if (isLink(*text)) return ManagedNext{std::nullopt, std::move(text), std::nullopt};
    return ManagedNext{std::move(text), std::nullopt, std::nullopt};
  }
  if (!value.object()) return std::nullopt;
  ManagedNext next;
  // The second name is used when the first isn't a string, not when it is blank. {"words": 5,
  // "text": "Hi"} gives "Hi", while {"words": " ", "text": "Hi"} gives no words. The link below
  // follows the same rule.
  next.words = value["words"].string() ? trimmedOf(value["words"]) : trimmedOf(value["text"]);
  next.link = value["url"].string() ? trimmedOf(value["url"]) : trimmedOf(value["openUrl"]);
  // A refused link is removed alone, so the words and the step survive it. This must come before
  // the emptiness test, or an object holding just a bad link would be returned with nothing in it.
  if (next.link && !isLink(*next.link)) next.link.reset();
  next.step = trimmedOf(value["step"]);
  if (!next.words && !next.link && !next.step) return std::nullopt;
  return next;
}

std::string ManagedWait::id() const {
  std::string nextWords;
  // Words win over the link, and the step is not part of the id: two waits that differ in the step
  // alone count as the same wait. Reason "needs_key" with no words and a next link "/setup" gives
  // "needs_key||/setup".
  if (next) nextWords = next->words ? *next->words : next->link.value_or("");
  return reason + "|" + words.value_or("") + "|" + nextWords;
}

std::optional<ManagedWait> ManagedWait::read(JSONValueRef value) {
  if (value.string()) {
    auto reason = trimmedOf(value);
    if (!reason) return std::nullopt;
    return ManagedWait{std::move(*reason), std::nullopt, std::nullopt};
  }
  if (!value.object()) return std::nullopt;
  // "code" is read when "reason" isn't a string; a blank "reason" string still wins and makes the
  // whole wait unreadable.
  auto reason = trimmedOf(value["reason"].string() ? value["reason"] : value["code"]);
  if (!reason) return std::nullopt;
  // Unreadable words or an unreadable next step leave their member empty; the wait itself stands
  // on its reason.
  return ManagedWait{std::move(*reason), trimmedOf(value["words"]), ManagedNext::read(value["next"])};
}

std::vector<ManagedWait> ManagedWait::list(JSONValueRef value) {
  auto waits = agents_internal::readEachOnce(value, &read, [](const ManagedWait& wait) { return wait.id(); });
  // Serves the check below: insert reports false for an id already in the set, so all_of fails at
  // the first repeat.
  std::set<std::string> ids;
  VELTO_POST(std::all_of(waits.begin(), waits.end(), [&](const ManagedWait& wait) { return ids.insert(wait.id()).second; }),
             "each wait once");
  return waits;
}

std::optional<ManagedTakenOn> ManagedTakenOn::read(JSONValueRef value) {
  if (!value.object()) return std::nullopt;
  const auto days = value["days"].intValue();
  const auto count = reading::whole(value["count"]);
  // Days or a count out of range reject the whole value, whereas a bad item further down costs
  // just that item.
  if (!days || *days < 1 || *days > 31 || !count) return std::nullopt;
  ManagedTakenOn taken{*days, *count, {}};
  for (const JSONValue& element : JSONValue::readItems(value["items"], maxItems)) {
    if (auto item = takenOnItem(element)) taken.items.push_back(std::move(*item));
  }
  keepEachOnce(taken.items, [](const Item& item) { return item.change; });
  // Runs after repeats are removed, so that they don't inflate the count. A count of 1 with three
  // distinct items becomes 3; a count of 50 with twenty items stays 50, since the items may be a
  // part of what was counted.
  taken.count = std::max<std::int64_t>(taken.count, static_cast<std::int64_t>(taken.items.size()));
  VELTO_POST(taken.items.size() <= static_cast<std::size_t>(maxItems), "the count and at most the newest twenty");
  return taken;
}

std::optional<AgentComputerAccess> AgentComputerAccess::read(JSONValueRef value) {
  if (!value.object()) return std::nullopt;
  const auto kind = value["kind"].string();
  if (!kind) return std::nullopt;
  // Returns before the other members are looked at, so a device or harness sent along with a
  // restricted access is not kept.
  if (*kind == "restricted") return AgentComputerAccess{};
  if (*kind != "full") return std::nullopt;
  const auto device = reading::stringOfLength(firstPresent(value, "deviceId", "device_id"), 1, 64);
  const auto harness = value["harness"].string();
  // Full access without a usable device or a known harness is read as no access at all, never as a
  // full access with gaps.
  if (!device || !harness || (*harness != "claude" && *harness != "codex")) return std::nullopt;
  AgentComputerAccess access;
  access.full = true;
  access.deviceID = text::lowercased(*device);
  access.computer = trimmedOf(value["computer"]);
  access.harness = std::string(*harness);
  // A missing or unknown duration reads as "until_off"; it is not a reason to refuse the access.
  access.lasts = isString(value["lasts"], "week") ? "week" : "until_off";
  access.endsAt = reading::string(firstPresent(value, "endsAt", "ends_at"));
  VELTO_POST(access.deviceID && access.harness, "full computer access names its computer and harness");
  return access;
}

std::optional<ManagedState> ManagedState::read(JSONValueRef value) {
  if (!value.object()) return std::nullopt;
  auto word = value["state"].string() ? trimmedOf(value["state"]) : std::nullopt;
  if (!word) return std::nullopt;
  ManagedState state;
  state.state = std::move(*word);
  state.authorityRevision = firstPresent(value, "authorityRevision", "authority_revision").intValue();
  state.orgID = trimmedOf(firstPresent(value, "orgId", "org_id"));
  const JSONValueRef readiness = value["readiness"];
  // Needs both a literal true and the trimmed word "active", so the state has to be stored before
  // this line. A missing "readiness" or a "ready" that isn't a boolean counts as not ready.
  state.ready = readiness["ready"].boolValue() == std::optional<bool>(true) && state.state == "active";
  state.waiting = ManagedWait::list(readiness["waiting"]);
  // One element is enough to tell whether the list is empty, hence the bound of 1.
  state.hasProtocolPermissions =
      !reading::items(firstPresent(value, "protocolPermissions", "protocol_permissions"), 1).empty();
  for (const JSONValue& element : reading::items(firstPresent(value, "protocolRequests", "protocol_requests"))) {
    // Requests in another status are passed over, and so is a pending one without a UUID or an
    // operation.
    if (!element.object() || !isString(element["status"], "pending")) continue;
    const auto id = reading::lowercasedUUIDAsSent(element["id"]);
    auto operation = trimmedOf(element["operation"]);
    if (id && operation) state.protocolRequests.push_back({*id, std::move(*operation)});
  }
  state.savedRequests = ManagedWait::list(firstPresent(value, "savedRequests", "saved_requests"));
  state.setupRevision = value["setup"]["revision"].intValue();
  state.setupStep = trimmedOf(value["setup"]["step"]);
  state.events = sentStrings(value["events"]);
  state.access = AgentComputerAccess::read(value["access"]);
  state.restrictedHarnesses = sentStrings(firstPresent(value, "restricted_harnesses", "restrictedHarnesses"));
  // Keeps the first eight in their order and drops the rest.
  if (state.restrictedHarnesses.size() > static_cast<std::size_t>(maxRestrictedHarnesses)) {
    state.restrictedHarnesses.resize(maxRestrictedHarnesses);
  }
  const JSONValueRef machine = value["machine"];
  // Without a UUID for the device the machine stays unset; it is not turned into "anywhere", so
  // callers can tell that nothing was said.
  if (const auto device = reading::lowercasedUUIDAsSent(firstPresent(machine, "deviceId", "device_id"))) {
    state.machine = ManagedMachine::on(*device, machine["required"].boolValue() == std::optional<bool>(true));
  }
  if (const auto ceiling = firstPresent(value, "capCeiling", "cap_ceiling").string()) {
    // The match is exact, without trimming or folding case: "full" is stored, while "Full" leaves
    // "ask".
    for (const std::string_view word : kCapCeilings) {
      if (*ceiling == word) state.capCeiling = std::string(word);
    }
  }
  state.takenOn = ManagedTakenOn::read(firstPresent(value, "takenOn", "taken_on"));
  VELTO_POST(!state.ready || state.state == "active", "only an active agent is ready");
  return state;
}

ManagedSetup ManagedSetup::read(JSONValueRef value) {
  return ManagedSetup{value["revision"].intValue(), trimmedOf(value["step"]), ManagedWait::list(value["waiting"]),
                      ManagedNext::read(value["next"])};
}

std::optional<std::string> ManagedAnswer::id() const {
  // An "agentId" that is an empty string still wins; "id" is used when "agentId" isn't a string.
  const auto text = agent["agentId"].string() ? agent["agentId"].string() : agent["id"].string();
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::optional<std::string> ManagedAnswer::slug() const {
  const auto text = agent["slug"].string();
  if (!text) return std::nullopt;
  std::string_view slug = *text;
  // Removes a single sign: "@trips" gives "trips" and "@@trips" gives "@trips". handle puts one
  // back, so "trips" and "@trips" lead to the same handle.
  if (slug.starts_with('@')) slug.remove_prefix(1);
  return std::string(slug);
}

std::optional<std::string> ManagedAnswer::handle() const {
  const auto text = slug();
  if (!text || text->empty()) return std::nullopt;
  return "@" + *text;
}

std::optional<std::int64_t> ManagedAnswer::revision() const {
  // Presence decides, not the value, so a setup revision of 0 is returned and the agent's is not
  // consulted.
  return setup.revision ? setup.revision : agent["revision"].intValue();
}

std::vector<ManagedWait> ManagedAnswer::waiting() const {
  std::vector<ManagedWait> waits = setup.waiting;
  if (managed) waits.insert(waits.end(), managed->waiting.begin(), managed->waiting.end());
  // Each list is already free of repeats, but the same wait can stand in both. Appending the
  // managed state's waits last makes the setup's copy the one that stays.
  keepEachOnce(waits, [](const ManagedWait& wait) { return wait.id(); });
  return waits;
}

ManagedAnswer StoredCoding<ManagedAnswer>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  ManagedAnswer answer;
  // Read first because "managed" below may fall back on this object.
  answer.agent = in.required<JSONValue>("agent");
  if (!answer.agent.object()) path.fail(DecodingError::Kind::dataCorrupted, "agent", "an agent object");
  const JSONValueRef managed = in.member("managed");
  // The fallback is for a missing or null member. A "managed" that is present but unreadable gives
  // no state, even when the agent carries a readable one.
  answer.managed = ManagedState::read(managed && !managed.isNull() ? managed : answer.agent["managed"]);
  answer.setup = ManagedSetup::read(in.member("setup"));
  answer.replayed = in.optional<bool>("replayed").value_or(false);
  return answer;
}

}  // namespace velto
