/*
 * Turns a directory answer into a page of sessions and words those sessions for display.
 * SessionDirectoryPage::read checks the frame of the answer, then passes each element to
 * SessionDirectorySession::read, which has SessionDeliveryFacts::read take the message counts. A
 * broken frame, an unreadable session or a repeated key throws for the whole page, while optional
 * members of a session fall back or stay empty. The wording methods and recipient work only from
 * the fields that reading stored.
 */
#include "client/collaboration/session_directory.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// waitingWords also spells these characters inside its own literals, so a change here has to be
// made there too.
constexpr std::string_view kSeparator = " \u00B7 ";
// Bounds the server's memory note and, through the postcondition in SessionDirectoryPage::read,
// the built-in note as well.
constexpr std::size_t kLongestNote = 600;

std::optional<std::string> textOf(JSONValueRef value) { return JSONValue::readText(value); }

std::optional<std::string> either(std::optional<std::string> first, std::optional<std::string> second) {
  return first ? std::move(first) : std::move(second);
}

// Whether a managed binding's "driveId" decides: a string not blank after trimming, or a
// whole number below 9e15 in magnitude.
bool decidesDrive(JSONValueRef drive) {
  // A string is settled here alone: a blank one answers false without reaching the number test.
  if (const auto text = drive.string()) return !text::trimmed(*text).empty();
  return drive.intValue().has_value();
}

// The last component of a folder path ("/a/b/" gives "b", "/" gives "/").
std::string lastComponent(std::string_view path) {
  // For "/a/b/" the last other character is at 3, so kept is "/a/b", its last slash is at 2 and
  // "b" remains. A path without a slash comes back whole.
  const std::size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return path.empty() ? std::string() : std::string("/");
  const std::string_view kept = path.substr(0, end + 1);
  const std::size_t slash = kept.rfind('/');
  return std::string(slash == std::string_view::npos ? kept : kept.substr(slash + 1));
}

// An id of more than 16 characters as its first 8, "…" and its last 4.
std::string shortID(std::string_view id) {
  // Lengths are counted in characters but the cut is made in bytes. For 20 characters, allButTail
  // covers the first 16, and its byte size is where the last 4 begin, so no multi-byte character
  // is split.
  const std::size_t count = text::characterCount(id);
  if (count <= 16) return std::string(id);
  const std::string_view head = text::prefixCharacters(id, 8);
  const std::string_view allButTail = text::prefixCharacters(id, count - 4);
  return std::string(head) + "\u2026" + std::string(id.substr(allButTail.size()));
}

// The separator depends on the text so far, not on the position, so an empty first part leaves no
// leading separator.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& part : parts) {
    if (!out.empty()) out += kSeparator;
    out += part;
  }
  return out;
}

}  // namespace

std::optional<std::string_view> sessionActivityLine(SessionActivity activity) {
  switch (activity) {
    case SessionActivity::background:
      return "A background command is running";
    case SessionActivity::needsApproval:
      return "Needs your approval where it runs";
    case SessionActivity::needsInput:
      return "Has a question where it runs";
    // Covers working, idle and unknown. An activity added to the enum shows no words until it gets
    // a case here.
    default:
      return std::nullopt;
  }
}

SessionDirectoryQuery SessionDirectoryQuery::make(SessionDirectoryView view, std::optional<std::string> query,
                                                  std::optional<std::string> machine,
                                                  std::optional<std::string> repo, std::int64_t limit) {
  VELTO_PRE(limit >= 1 && limit <= 200, "a directory page holds 1 to 200 sessions");
  // An absent text skips its test and an empty one passes, since the lower bound is 0.
  VELTO_PRE(!query || reading::hasCharacters(*query, 0, 200), "a bounded search");
  VELTO_PRE((!machine || reading::hasCharacters(*machine, 0, 1000)) &&
                (!repo || reading::hasCharacters(*repo, 0, 1000)),
            "bounded machine and project filters");
  return {view, std::move(query), std::move(machine), std::move(repo), limit};
}

std::optional<SessionDeliveryFacts> SessionDeliveryFacts::read(JSONValueRef value) {
  if (!value || value.isNull()) return std::nullopt;
  SessionDeliveryFacts facts;
  for (const JSONValue& element : reading::items(value["states"])) {
    if (!reading::isFilledObject(element)) continue;
    // A negative count from the server reads as 0, so the counts never break their rule.
    const std::int64_t count = std::max<std::int64_t>(0, element["count"].intValue().value_or(0));
    const auto state = element["state"].string();
    // Counts are assigned, not added, so if a state is listed twice the later count stands. Other
    // states change nothing.
    if (state == "queued") facts.queued = count;
    if (state == "unknown") facts.unknown = count;
    if (state == "delivered") facts.delivered = count;
  }
  // The sum is used only when "open" has no whole number: queued 2 and unknown 1 give 3, while a
  // sent 0 stays 0. Delivered messages are not part of it.
  facts.open = std::max<std::int64_t>(0, value["open"].intValue().value_or(facts.queued + facts.unknown));
  facts.leftForHook = std::max<std::int64_t>(0, value["leftForHook"].intValue().value_or(0));
  facts.passiveExpired = std::max<std::int64_t>(0, value["passiveExpired"].intValue().value_or(0));
  facts.oldestAt = reading::time(value["oldest"]["createdAt"]);
  facts.oldestID = textOf(value["oldest"]["id"]);
  VELTO_POST(facts.unknown >= 0 && facts.queued >= 0 && facts.open >= 0,
             "delivery counts are never negative");
  return facts;
}

std::optional<SessionDirectorySession> SessionDirectorySession::read(const JSONValue& value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto factKey = textOf(value["factKey"]);
  if (!factKey) return std::nullopt;
  SessionDirectorySession session;
  session.displayName = either(textOf(value["displayName"]), textOf(value["name"])).value_or(*factKey);
  session.provider = either(textOf(value["harness"]), textOf(value["provider"]))
                         .value_or(std::string(unknownProvider));
  session.machine = textOf(value["machineLabel"]);
  session.nativeSessionID = textOf(value["nativeSessionId"]);
  session.parentFactKey = textOf(value["parent"]["parentFactKey"]);
  session.workspace = either(textOf(value["repoRoot"]), textOf(value["cwd"]));

  const JSONValueRef presence = value["presence"];
  session.presence = presence["state"].string() == "observed" ? "observed" : "unknown";
  session.presenceFreshness = std::string(presence["freshness"].string().value_or("unobserved"));
  session.observedAt = reading::time(presence["observedAt"]);
  // Without an activity object the field stays empty. With one, a missing or unrecognised state
  // becomes unknown, so the two cases remain distinct.
  if (const JSONValueRef activity = presence["activity"]; activity.object() != nullptr) {
    const auto state = activity["state"].string();
    session.activity =
        (state ? fromRawValue<SessionActivity>(*state) : std::nullopt).value_or(SessionActivity::unknown);
  }

  session.nameProvenance = value["nameProvenance"].copy();
  session.route = value["route"].copy();
  const auto work = reading::items(value["work"]);
  session.work.assign(work.begin(), work.end());
  // The whole value is kept because recipient later reads "profile" from it, which has no field of
  // its own.
  session.evidence = value;
  session.lastOutputExcerpt = textOf(value["lastOutputExcerpt"]);
  session.lastActivityAt = reading::time(value["lastActivityAt"]);

  // The first managed observation whose drive decides supplies both the drive and the binding, so
  // the two belong together. This flag, rather than driveID, controls the fallback below.
  bool decided = false;
  for (const JSONValue& observation : reading::items(value["nativeObservations"]["observations"])) {
    if (!reading::isFilledObject(observation)) continue;
    const JSONValueRef managed = observation["managed"];
    if (!managed || !reading::isFilledObject(managed) || !decidesDrive(managed["driveId"])) continue;
    session.driveID = textOf(managed["driveId"]);
    session.bindingID = textOf(managed["bindingId"]);
    decided = true;
    break;
  }
  // The route's drive comes without a binding, so roleWords calls such a session "Managed".
  if (!decided) session.driveID = textOf(value["route"]["owner"]["driveId"]);
  session.delivery = SessionDeliveryFacts::read(value["delivery"]);
  // Moved last because the displayName fallback above still copies from it.
  session.factKey = std::move(*factKey);
  return session;
}

std::optional<std::string> SessionDirectorySession::roleWords() const {
  if (!driveID) return std::nullopt;
  const bool lead = bindingID && bindingID->starts_with("lead:");
  return std::string(lead ? "Lead" : "Managed") + std::string(kSeparator) + *driveID;
}

bool SessionDirectorySession::workerLive() const {
  return route && (*route)["worker"].string() == "live";
}

std::optional<std::string> SessionDirectorySession::waitingWords() const {
  if (!delivery) return std::nullopt;
  std::vector<std::string> parts;
  if (delivery->open >= 1) {
    std::string waiting = delivery->open == 1 ? std::string("1 message waiting")
                                              : std::to_string(delivery->open) + " messages waiting";
    // Unconfirmed delivery outranks queued: open 3, unknown 1 and queued 2 read "3 messages
    // waiting · delivery unconfirmed".
    if (delivery->unknown > 0) {
      waiting += " \u00B7 delivery unconfirmed";
    } else if (delivery->queued > 0) {
      waiting += " \u00B7 queued";
    }
    parts.push_back(std::move(waiting));
  }
  // Independent of the open count, so expired context messages are reported even when nothing is
  // waiting.
  if (delivery->passiveExpired > 0) {
    parts.push_back(delivery->passiveExpired == 1
                        ? std::string("1 context message expired before delivery")
                        : std::to_string(delivery->passiveExpired) +
                              " context messages expired before delivery");
  }
  if (parts.empty()) return std::nullopt;
  return joined(parts);
}

std::optional<ChatRecipient> SessionDirectorySession::recipient() const {
  // A key that is too long gives no recipient instead of a shortened one, which would no longer be
  // this session's key.
  if (!reading::hasCharacters(factKey, 0, ChatRecipient::maximumValue)) return std::nullopt;
  std::string label = machine ? displayName + " on " + *machine : displayName;
  std::vector<std::string> parts;
  // The placeholder is for display in place of a provider and is left out of the detail.
  if (provider != unknownProvider) parts.push_back(provider);
  if (machine) parts.push_back(*machine);
  if (workspace) parts.push_back(lastComponent(*workspace));
  if (const auto profile = evidence["profile"].string()) parts.emplace_back(*profile);
  if (nativeSessionID) parts.push_back("session " + shortID(*nativeSessionID));
  return ChatRecipient::make(factKey, std::move(label), joined(parts));
}

SessionDirectoryPage SessionDirectoryPage::read(const JSONValue& json, std::int64_t limit) {
  // One element past the limit is enough to tell a page that holds too many.
  const auto sessions =
      reading::items(json["sessions"], limit < reading::kListBound ? limit + 1 : reading::kListBound);
  const auto count = static_cast<std::int64_t>(sessions.size());
  const JSONValueRef read = json["read"];
  const auto matched = read["matched"].intValue();
  // "matched" may exceed the sessions on the page but not fall below them: with 50 sessions, 120
  // passes and 49 is refused. An empty page with 0 matched is valid.
  if (json["schema"].string() != "velto-session-directory/v1" || json["schemaVersion"].intValue() != 1 ||
      json["sessions"].array() == nullptr || limit < 0 || count > limit || !read || !matched ||
      *matched < count) {
    collaboration_internal::unreadable("session directory");
  }
  SessionDirectoryPage page;
  std::set<std::string> keys;
  for (const JSONValue& element : sessions) {
    auto session = SessionDirectorySession::read(element);
    // The empty test must come first, since the key is read through the optional. The set keeps
    // its own copy of the key, so the session can still be moved into the page.
    if (!session || !keys.insert(session->factKey).second) {
      collaboration_internal::unreadable("session directory identities");
    }
    page.sessions.push_back(std::move(*session));
  }
  page.matched = *matched;
  page.nextCursor = textOf(read["nextCursor"]);
  page.readAt = reading::time(json["readAt"]);
  page.coverage = json["coverage"].copy().value_or(JSONValue(nullptr));
  page.scope = json["scope"].copy().value_or(JSONValue(nullptr));

  const JSONValueRef memory = json["memory"];
  // Either sign is enough to report memory as down. Otherwise memoryNote stays empty, and its
  // presence is what tells a caller about the outage.
  if (memory && !memory.isNull() &&
      (memory["memoryAvailable"].boolValue() == false || memory["code"].string() == "memory_unavailable")) {
    const auto note = textOf(memory["note"]);
    // A server note over the bound is replaced, not cut: one of 601 characters gives way to the
    // built-in note.
    page.memoryNote = note && reading::hasCharacters(*note, 1, kLongestNote) ? *note
                                                                             : std::string(builtInMemoryNote);
    VELTO_POST(reading::hasCharacters(*page.memoryNote, 1, kLongestNote), "a short note that memory is down");
  }
  return page;
}

}  // namespace velto
