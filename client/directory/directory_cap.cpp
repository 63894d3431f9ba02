/*
 * Turns directory JSON into checked values: caps with their guests, earlier conversations and
 * archived rows. Each reader gives none when a field that identifies the entry is missing,
 * replaces other missing fields with a default or leaves them empty, and then calls a constructor
 * that reports broken rules through check. The cap readers also share two sets owned by the
 * caller, which carry the ids already taken from one cap to the next and from one list to the
 * next, so the order of reading decides which duplicate is kept.
 */
#include "client/directory/directory_cap.h"

#include <cstdint>
#include <unordered_set>

#include "client/core/answer_reading.h"
#include "client/directory/directory_fields.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

namespace f = directory_fields;
constexpr std::string_view kFile = "VeltoClient/DirectoryRows";
// The limit passed along when an archived row's space id is read; the guest and earlier readers
// take their space ids through readText without it.
constexpr std::size_t kMaxSpaceID = 40;
constexpr std::size_t kMaxVersion = 80;

// An absent key passes, because the rows that use this may have no archive key; a key that is
// present must be archivable.
bool archivableOrNone(const std::optional<std::string>& key) {
  return !key || DirectoryRowKey::isArchivable(*key);
}

}  // namespace

DirectoryGuest::DirectoryGuest(std::string spaceID_, std::string introductionID_,
                               std::optional<std::string> conversationID_, std::string name_,
                               std::int64_t unread_, std::int64_t waiting_,
                               std::optional<std::string> preview_, std::optional<Date> lastAt_,
                               bool live_, bool quiet_, std::optional<std::string> archiveKey_)
    : spaceID(std::move(spaceID_)),
      introductionID(std::move(introductionID_)),
      conversationID(std::move(conversationID_)),
      name(std::move(name_)),
      unread(unread_),
      waiting(waiting_),
      preview(std::move(preview_)),
      lastAt(lastAt_),
      live(live_),
      quiet(quiet_),
      archiveKey(std::move(archiveKey_)) {
  // The rules are tested on the members, since the string parameters were already moved from in
  // the initializer list.
  check(ContractKind::precondition, !spaceID.empty() && !introductionID.empty() && !name.empty(),
        "a guest, by their space", kFile, __LINE__);
  check(ContractKind::precondition, unread >= 0 && waiting >= 0, "counts are not negative",
        kFile, __LINE__);
  check(ContractKind::precondition, archivableOrNone(archiveKey), "an archive key", kFile,
        __LINE__);
}

// The first matching state wins, so a guest with live false and preview "Hello" reads "Access
// ended", and a quiet guest who has a preview shows the preview.
std::string DirectoryGuest::line() const {
  std::string words;
  if (!live) {
    words = "Access ended";
  } else if (preview) {
    words = *preview;
  } else if (quiet) {
    words = "Opened the link, said nothing yet";
  } else {
    words = "Guest";
  }
  // Only the preview branch can break this, when a guest holds a present but empty preview; the
  // other branches give fixed words.
  check(ContractKind::postcondition, !words.empty(), "words", kFile, __LINE__);
  return words;
}

// The space and introduction ids are required and have no fallback. A missing name becomes "A
// guest", which meets the constructor's rule that a name is not empty.
std::optional<DirectoryGuest> DirectoryGuest::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  std::optional<std::string> space = JSONValue::readText(value["spaceId"]);
  if (!space) return std::nullopt;
  std::optional<std::string> introduction = JSONValue::readText(value["introductionId"]);
  if (!introduction) return std::nullopt;
  return DirectoryGuest(
      std::move(*space), std::move(*introduction), JSONValue::readText(value["conversationId"]),
      JSONValue::readText(value["name"]).value_or("A guest"),
      reading::countOrDigits(value["unread"]), reading::countOrDigits(value["waiting"]),
      JSONValue::readText(value["preview"]), reading::time(value["lastAt"]),
      reading::flag(value["live"]), reading::flag(value["quiet"]),
      f::archiveKey(value["archiveKey"]));
}

DirectoryCap::DirectoryCap(std::string capID_, std::string title_,
                           std::optional<std::string> label_, std::string state_,
                           bool favorite_, std::vector<DirectoryGuest> guests_)
    : capID(std::move(capID_)),
      title(std::move(title_)),
      label(std::move(label_)),
      state(std::move(state_)),
      favorite(favorite_),
      guests(std::move(guests_)) {
  check(ContractKind::precondition, !capID.empty() && !title.empty() && !state.empty(),
        "a cap, by id, title and state", kFile, __LINE__);
  // The set holds views into the strings of the guests member, so that vector must not change
  // while the set is in use.
  std::unordered_set<std::string_view> spaces;
  bool once = true;
  // Once a repeat is found, the && stops further inserts and the result stays false: spaces a, b,
  // a fail at the third guest.
  for (const DirectoryGuest& guest : guests) once = once && spaces.insert(guest.spaceID).second;
  check(ContractKind::precondition, once, "each guest once", kFile, __LINE__);
}

// Adds the space id of each guest it keeps to guestsSeen, even if the caller then discards the
// cap. Missing or malformed guests leave a cap with an empty list; only a missing cap id rejects
// it.
std::optional<DirectoryCap> DirectoryCap::read(JSONValueRef value,
                                               std::set<std::string>& guestsSeen) {
  if (value.object() == nullptr) return std::nullopt;
  std::optional<std::string> id = JSONValue::readText(value["capId"]);
  if (!id) return std::nullopt;
  std::vector<DirectoryGuest> guests;
  if (value["guests"].array() != nullptr) {
    for (const JSONValue& element : reading::items(value["guests"])) {
      std::optional<DirectoryGuest> guest = DirectoryGuest::read(element);
      // A guest already listed under an earlier cap is skipped here, so the first cap read keeps
      // them. This also upholds the constructor's rule of each guest once within a cap.
      if (guest && guestsSeen.insert(guest->spaceID).second) guests.push_back(std::move(*guest));
    }
  }
  return DirectoryCap(std::move(*id), JSONValue::readText(value["title"]).value_or("A cap"),
                      JSONValue::readText(value["label"]),
                      JSONValue::readText(value["state"]).value_or("active"),
                      reading::flag(value["favorite"]), std::move(guests));
}

std::vector<DirectoryCap> DirectoryCap::readList(JSONValueRef value,
                                                std::set<std::string>& capsSeen,
                                                std::set<std::string>& guestsSeen) {
  std::vector<DirectoryCap> caps;
  if (value.array() == nullptr) return caps;
  for (const JSONValue& element : reading::items(value)) {
    if (element.object() == nullptr) continue;
    const std::optional<std::string> id = JSONValue::readText(element["capId"]);
    // The id is tested before the full read because that read records guests. If c1 came twice and
    // the second copy alone held guest g9, reading it would mark g9 as seen and then drop it,
    // hiding g9 from later caps.
    if (!id || capsSeen.contains(*id)) continue;
    if (std::optional<DirectoryCap> cap = read(element, guestsSeen)) {
      // The id is recorded only once a cap was really read, so a failed entry does not block a
      // later one with the same id.
      capsSeen.insert(*id);
      caps.push_back(std::move(*cap));
    }
  }
  return caps;
}

DirectoryEarlier::DirectoryEarlier(std::string conversationID_, bool shared_,
                                   std::optional<std::string> capID_,
                                   std::optional<std::string> state_,
                                   std::optional<std::string> spaceID_, std::string title_,
                                   std::optional<std::string> sub_)
    : conversationID(std::move(conversationID_)),
      shared(shared_),
      capID(std::move(capID_)),
      state(std::move(state_)),
      spaceID(std::move(spaceID_)),
      title(std::move(title_)),
      sub(std::move(sub_)) {
  // A space id is allowed only on a shared conversation and may not be empty; a shared
  // conversation without a space is valid.
  check(ContractKind::precondition,
        !conversationID.empty() && !title.empty() && (!spaceID || (shared && !spaceID->empty())),
        "a conversation, named", kFile, __LINE__);
}

std::optional<DirectoryEarlier> DirectoryEarlier::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  std::optional<std::string> id = JSONValue::readText(value["conversationId"]);
  if (!id) return std::nullopt;
  bool shared = false;
  std::optional<std::string> space;
  // A kind of "space" needs a space id or the entry is dropped. "shared" sets the flag alone, and
  // any other or absent kind leaves the conversation unshared. A spaceId sent with those kinds is
  // ignored, which keeps the constructor's rule.
  const std::optional<std::string_view> kind = value["kind"].string();
  if (kind == "space") {
    space = JSONValue::readText(value["spaceId"]);
    if (!space) return std::nullopt;
    shared = true;
  } else if (kind == "shared") {
    shared = true;
  }
  return DirectoryEarlier(std::move(*id), shared, JSONValue::readText(value["capId"]),
                          JSONValue::readText(value["state"]), std::move(space),
                          JSONValue::readText(value["title"]).value_or("Conversation"),
                          JSONValue::readText(value["sub"]));
}

DirectoryArchived::DirectoryArchived(
    std::optional<std::string> rowKey_, std::optional<std::string> kind_, std::string title_,
    std::optional<std::string> sub_, std::optional<std::string> conversationID_,
    std::optional<std::string> spaceID_, std::optional<std::string> agentID_,
    std::optional<std::string> agentConversationID_, std::int64_t unread_, std::int64_t news_,
    bool markedUnread_, std::optional<Date> lastAt_, std::optional<Date> archivedAt_,
    std::optional<std::string> archiveVersion_)
    : rowKey(std::move(rowKey_)),
      kind(std::move(kind_)),
      title(std::move(title_)),
      sub(std::move(sub_)),
      conversationID(std::move(conversationID_)),
      spaceID(std::move(spaceID_)),
      agentID(std::move(agentID_)),
      agentConversationID(std::move(agentConversationID_)),
      unread(unread_),
      news(news_),
      markedUnread(markedUnread_),
      lastAt(lastAt_),
      archivedAt(archivedAt_),
      archiveVersion(std::move(archiveVersion_)) {
  check(ContractKind::precondition, !title.empty(), "an archived row is named", kFile, __LINE__);
  check(ContractKind::precondition, archivableOrNone(rowKey), "an archive key", kFile, __LINE__);
  // Together with the next check, this lets a row have a key, a conversation or a space, or a key
  // with one of the other two, but never both a conversation and a space.
  check(ContractKind::precondition, rowKey || conversationID || spaceID,
        "an archive key, or what it was archived by", kFile, __LINE__);
  check(ContractKind::precondition, !(conversationID && spaceID),
        "at most one of a conversation and a space", kFile, __LINE__);
  check(ContractKind::precondition, unread >= 0 && news >= 0, "counts are not negative", kFile,
        __LINE__);
}

// The row key comes first, then the conversation, then the space. The title is reached only when
// all three are absent, a state the constructor reports.
std::string DirectoryArchived::id() const {
  if (rowKey) return *rowKey;
  if (conversationID) return *conversationID;
  if (spaceID) return *spaceID;
  return title;
}

// Both counts are required to be non-negative, so the sum can only overflow upward; 5 unread and 3
// news give 8.
std::int64_t DirectoryArchived::newCount() const {
  std::int64_t sum = 0;
  // Counts come from the server; a sum past the 64-bit range stays at its largest.
  if (__builtin_add_overflow(unread, news, &sum)) return INT64_MAX;
  return sum;
}

std::optional<DirectoryArchived> DirectoryArchived::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  std::optional<std::string> title = JSONValue::readText(value["title"]);
  if (!title) return std::nullopt;
  std::optional<std::string> key = f::archiveKey(value["rowKey"]);
  std::optional<std::string> conversation = f::conversationID(value["conversationId"]);
  std::optional<std::string> space;
  // The space id is read only when no conversation was found, so a row sent with both keeps the
  // conversation and satisfies the constructor.
  if (!conversation) space = reading::displayText(value["spaceId"], kMaxSpaceID);
  if (!conversation && !space && !key) return std::nullopt;
  std::optional<std::string> kind = JSONValue::readText(value["kind"]);
  // An absent kind differs from all four words too, so it takes the same path as an unknown one.
  // The kind then comes from the key's text before the first colon, "person:42" giving "person",
  // or stays none without a key. This has to happen before the key is moved into the constructor
  // call below.
  if (kind != "space" && kind != "person" && kind != "agent" && kind != "guest") {
    kind.reset();
    if (key) kind = key->substr(0, key->find(':'));
  }
  std::optional<std::string> version = reading::displayText(value["archiveVersion"], kMaxVersion);
  return DirectoryArchived(
      std::move(key), std::move(kind), std::move(*title), JSONValue::readText(value["sub"]),
      std::move(conversation), std::move(space), JSONValue::readText(value["agentId"]),
      f::conversationID(value["agentConversationId"]), reading::countOrDigits(value["unread"]),
      reading::countOrDigits(value["news"]), reading::flag(value["markedUnread"]),
      reading::time(value["lastAt"]), reading::time(value["archivedAt"]), std::move(version));
}

}  // namespace velto
