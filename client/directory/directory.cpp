/*
 * Turns a directory answer into one Fields value and serves lookups on it. Reading passes the
 * answer's members to their row types' readers, drops repeated identities, keeps the raw answer
 * beside the parsed rows and hands everything to the constructor, which checks the result. Row
 * lookups scan the parsed lists in a fixed order, so the first match decides. The lookups for
 * waiting rows, working counts and "also" texts go back to the raw answer, and give an empty
 * result when the value was built without one.
 */
#include "client/directory/directory.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kTool = "velto_directory";
constexpr std::size_t kMaxTag = 40;
constexpr std::int64_t kMaxWorking = 100'000;
constexpr std::string_view kUnnamedSpace = "A space";

// The rows of a list member that read, first of each identity, in answer order.
template <typename Read, typename Id>
auto readRows(JSONValueRef list, Read read, Id id) {
  using Row = typename std::invoke_result_t<Read, const JSONValue&>::value_type;
  // Row is the value type of the optional that `read` returns, so a row type fits here once it has
  // a reader of that shape.
  std::vector<Row> rows;
  for (const JSONValue& element : reading::items(list)) {
    if (std::optional<Row> row = read(element)) rows.push_back(std::move(*row));
  }
  // Repeats are dropped after reading, so an element that does not read cannot claim an identity:
  // if the first "a" is malformed and the second reads, the second is kept.
  keepFirstOfEachID(rows, id);
  return rows;
}

std::vector<SpaceInvitation> readInvitations(JSONValueRef list) {
  std::vector<SpaceInvitation> invitations;
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : reading::items(list)) {
    if (element.object() == nullptr) continue;
    std::optional<std::string> id = JSONValue::readText(element["inviteId"]);
    std::optional<std::string> space = JSONValue::readText(element["spaceId"]);
    // The insert comes last, so an entry lacking either id does not use up its inviteId and a
    // later complete entry with that id is still taken.
    if (!id || !space || !seen.insert(*id).second) continue;
    std::optional<std::string> from = JSONValue::readText(element["from"]);
    // Both ids can be moved because `seen` holds its own copy of the invitation's. The sender
    // fills two arguments and is therefore copied.
    invitations.push_back(SpaceInvitation::make(
        std::move(*id), std::move(*space),
        JSONValue::readText(element["spaceName"]).value_or(std::string(kUnnamedSpace)),
        std::nullopt, from, from));
  }
  return invitations;
}

std::optional<std::vector<DirectorySection>> readSections(JSONValueRef list) {
  // None says the answer held no list of sections, which stays distinct from a list that is
  // present but empty.
  if (list.array() == nullptr) return std::nullopt;
  std::vector<DirectorySection> sections;
  std::unordered_set<std::string> seen;
  for (const JSONValue& element : reading::items(list)) {
    std::optional<DirectorySection> section = DirectorySection::read(element);
    if (section && seen.insert(section->id()).second) sections.push_back(std::move(*section));
  }
  return sections;
}

std::string lowered(std::string_view id) { return text::lowercased(id); }

}  // namespace

Directory::Directory(Fields fields) : f_(std::move(fields)) {
  VELTO_PRE(!f_.tag || reading::hasCharacters(*f_.tag, 1, kMaxTag), "a tag of 1 to 40 characters");
  VELTO_PRE(!f_.sections || idsAreDistinct(*f_.sections, [](const auto& s) { return s.id(); }),
            "each section once");
  VELTO_PRE(idsAreDistinct(f_.spaces, [](const auto& s) { return s.id(); }), "each space once");
  VELTO_PRE(idsAreDistinct(f_.people, [](const auto& p) { return p.id(); }), "each person once");
  VELTO_PRE(idsAreDistinct(f_.agentRows, [](const auto& a) { return a.id(); }), "each agent once");
  // The two cap lists are joined in a scratch copy so that a cap found in both is caught, not just
  // one repeated within a list.
  std::vector<DirectoryCap> caps = f_.liveCaps;
  caps.insert(caps.end(), f_.inactiveCaps.begin(), f_.inactiveCaps.end());
  VELTO_PRE(idsAreDistinct(caps, [](const auto& c) { return c.id(); }), "each cap once");
  VELTO_PRE(f_.capsTotal >= 0 && f_.agents >= 0 && f_.agentsWaiting >= 0,
            "counts are not negative");
  VELTO_PRE(idsAreDistinct(f_.archived, [](const auto& a) { return a.id(); }),
            "each archived row once");
  VELTO_PRE(idsAreDistinct(f_.placeable, [](const auto& p) { return p.id(); }),
            "each placeable row once");
  // Runs over the stored fields, so a guest listed under two caps is reported even when each cap's
  // own list has no repeat.
  VELTO_POST(idsAreDistinct(guests(), [](const auto& g) { return g.id(); }),
             "each guest once, under their cap");
}

Directory Directory::read(const JSONValue& answer) {
  // An empty list is enough: {"people": []} reads as an empty directory, while {"tags": []} alone
  // throws.
  const bool isDirectory = answer["people"].array() != nullptr ||
                           answer["spaces"].array() != nullptr || answer["caps"].has_value();
  if (!isDirectory) throw VeltoError::unreadable(kTool);

  Fields fields;
  fields.people = readRows(answer["people"], DirectoryPerson::read,
                           [](const DirectoryPerson& p) { return p.id(); });
  fields.spaces = readRows(answer["spaces"], DirectorySpace::read,
                           [](const DirectorySpace& s) { return s.id(); });
  {
    // The same two sets pass through both calls, since the constructor requires caps and guests to
    // be distinct across the live and inactive lists together.
    std::set<std::string> capsSeen;
    std::set<std::string> guestsSeen;
    const JSONValueRef caps = answer["caps"];
    fields.liveCaps = DirectoryCap::readList(caps["live"], capsSeen, guestsSeen);
    fields.inactiveCaps = DirectoryCap::readList(caps["inactive"], capsSeen, guestsSeen);
    fields.capsTotal = reading::countOrDigits(caps["total"]);
  }
  fields.invitations = readInvitations(answer["invitations"]);
  fields.tag = reading::displayText(answer["tag"], kMaxTag);
  fields.layout = DirectoryLayout::read(answer["layout"]);
  // A member that is absent or not an object leaves the arrangement none, whereas the layout just
  // above is a plain value and is read in either case.
  if (answer["arrangement"].object() != nullptr) {
    fields.arrangement = DirectoryLayout::read(answer["arrangement"]);
  }
  fields.sections = readSections(answer["sections"]);
  fields.counts = DirectoryCounts(reading::countOrDigits(answer["counts"]["unread"]),
                                  reading::countOrDigits(answer["counts"]["needsInput"]));
  fields.coreDown = reading::flag(answer["coreDown"]);
  fields.velto = DirectoryVelto::read(answer["velto"]);
  fields.tags = readRows(answer["tags"], SpaceTagChip::read,
                         [](const SpaceTagChip& chip) { return chip.id(); });
  fields.agentRows = readRows(answer["agentRows"], DirectoryAgent::read,
                              [](const DirectoryAgent& a) { return a.id(); });
  fields.archived = readRows(answer["archived"], DirectoryArchived::read,
                             [](const DirectoryArchived& a) { return a.id(); });
  fields.earlier = readRows(answer["earlier"], DirectoryEarlier::read,
                            [](const DirectoryEarlier& e) { return e.id(); });
  fields.agents = reading::countOrDigits(answer["agents"]["count"]);
  fields.agentsWaiting = reading::countOrDigits(answer["agents"]["waiting"]);
  fields.placeable = readRows(answer["rows"], DirectoryPlaceable::read,
                              [](const DirectoryPlaceable& p) { return p.id(); });
  fields.waiting = DirectoryWaitingTotal::read(answer["waiting"]);
  // Later calls read "standingAgentsKnown", "waitingOnYou", "working" and "also" from this copy,
  // so a Directory built without it loses those answers even if its rows are complete.
  fields.answer = answer;
  return Directory(std::move(fields));
}

std::vector<DirectoryGuest> Directory::guests() const {
  std::vector<DirectoryGuest> all;
  // Pointers to the two lists let one loop walk both without copying either.
  for (const auto* caps : {&f_.liveCaps, &f_.inactiveCaps}) {
    for (const DirectoryCap& cap : *caps) all.insert(all.end(), cap.guests.begin(), cap.guests.end());
  }
  return all;
}

bool Directory::standingAgentsKnown() const {
  if (f_.answer) {
    // The condition tests whether a boolean is present, not its value, so an explicit false is
    // returned as false even while Core is up.
    if (const std::optional<bool> known = (*f_.answer)["standingAgentsKnown"].boolValue()) {
      return *known;
    }
  }
  return !f_.coreDown;
}

std::optional<DirectoryCap> Directory::cap(std::string_view guestID) const {
  std::optional<DirectoryCap> found;
  for (const auto* caps : {&f_.liveCaps, &f_.inactiveCaps}) {
    for (const DirectoryCap& c : *caps) {
      const bool holds = std::any_of(c.guests.begin(), c.guests.end(),
                                     [&](const DirectoryGuest& g) { return g.id() == guestID; });
      // The scan runs on after a match, and `!found` keeps a later cap from replacing the first.
      if (holds && !found) found = c;
    }
  }
  VELTO_POST(!found || std::any_of(found->guests.begin(), found->guests.end(),
                                   [&](const DirectoryGuest& g) { return g.id() == guestID; }),
             "the guest's cap");
  return found;
}

Directory::Listing Directory::listing(std::string_view key) const {
  VELTO_PRE(!key.empty(), "an archive key");
  // A row that carries an archive entry is still in its live list, so it counts as waiting, not as
  // absent.
  const auto decide = [](const std::optional<DirectoryListedArchive>& archive) {
    return archive ? Listing::waiting : Listing::listed;
  };
  for (const DirectorySpace& space : f_.spaces) {
    if (space.archiveKey == key) return decide(space.archive);
  }
  for (const DirectoryPerson& person : f_.people) {
    if (person.archiveKey == key) return decide(person.archive);
  }
  for (const DirectoryAgent& agent : f_.agentRows) {
    if (agent.archiveKey == key) return decide(agent.archive);
  }
  // Guests come last and no archive entry is consulted for them, so this branch cannot answer
  // waiting.
  for (const DirectoryGuest& guest : guests()) {
    if (guest.archiveKey == key) return Listing::listed;
  }
  return Listing::none;
}

JSONValue Directory::picturesByKey(const JSONValue& value) {
  if (const auto* items = value.array()) {  // walked whole: see the header
    JSONValue::Array out;
    out.reserve(items->size());
    for (const JSONValue& item : *items) out.push_back(picturesByKey(item));
    return JSONValue(std::move(out));
  }
  const auto* members = value.object();
  // Text, numbers and other plain values come back as they are, which ends the recursion.
  if (members == nullptr) return value;
  JSONValue::Object out;
  out.reserve(members->size());
  for (const auto& member : *members) {
    const JSONValue& inner = member.value();
    const JSONValueRef key = inner["key"];
    // {"picture": {"key": "k1", "size": 9}} becomes {"picture": {"key": "k1"}}. A "picture"
    // without a key goes down the other branch, so keyed pictures nested inside it are still cut.
    if (member.key() == "picture" && key) {
      out.insertOrAssign(member.key(), JSONValue(JSONValue::Object{{"key", *key}}));
    } else {
      out.insertOrAssign(member.key(), picturesByKey(inner));
    }
  }
  VELTO_POST(out.size() == members->size(), "the same members");
  return JSONValue(std::move(out));
}

Directory Directory::comparableReading() const {
  Fields fields = f_;
  // A person's picture is held twice, in the parsed row and in the raw answer. Both have to be
  // reduced, because equality compares both and either one left whole could make matching reads
  // look different.
  for (DirectoryPerson& person : fields.people) person = person.withPictureFromKey();
  if (fields.answer) fields.answer = picturesByKey(*fields.answer);
  return Directory(std::move(fields));
}

bool Directory::sameReading(const Directory& other) const {
  // Each call builds two reduced copies, rows and raw answer included, so the cost grows with the
  // size of the whole directory.
  return comparableReading() == other.comparableReading();
}

// ---------------------------------------------------------------------------------------
// What waits

std::vector<DirectoryWaiting> Directory::waitingOnYou() const {
  std::vector<DirectoryWaiting> rows;
  if (!f_.answer) return rows;
  std::unordered_set<std::string> keys;
  for (const JSONValue& element : reading::items((*f_.answer)["waitingOnYou"])) {
    std::optional<DirectoryWaiting> row = DirectoryWaiting::read(element);
    // A row that does not read is skipped before its key is recorded. The set copies the key, so
    // moving the row afterwards leaves the set intact.
    if (row && keys.insert(row->key).second) rows.push_back(std::move(*row));
  }
  return rows;
}

std::optional<std::int64_t> Directory::waitingCount() const {
  std::optional<std::int64_t> result;
  if (f_.waiting) {
    // A total in the answer decides alone: when it says unknown the result is none, and the rows
    // are not added up in its place.
    if (f_.waiting->known) result = f_.waiting->count;
  } else if (!f_.coreDown) {
    // Rows counting 2 and 3 give 5, and no rows give 0, a known count, not none.
    std::int64_t sum = 0;
    for (const DirectoryWaiting& row : waitingOnYou()) {
      // Each row count is below 9e15 but their number is not bounded: hold at the largest.
      if (__builtin_add_overflow(sum, row.count, &sum)) {
        // On overflow the builtin leaves the wrapped value in `sum`, so it has to be overwritten,
        // and the loop must stop before another row is added.
        sum = INT64_MAX;
        break;
      }
    }
    result = sum;
  }
  VELTO_POST(!result || *result >= 0, "a count, or unknown");
  return result;
}

std::optional<std::int64_t> Directory::workingCount() const {
  std::optional<std::int64_t> result;
  if (f_.answer) {
    const JSONValueRef working = (*f_.answer)["working"];
    const std::optional<std::int64_t> count = working["count"].intValue();
    // Comparing the optional with true rejects a missing "known" as well as a false one. A count
    // of 100,000 passes and 100,001 gives none.
    if (working.object() != nullptr && working["known"].boolValue() == true && count &&
        *count >= 0 && *count <= kMaxWorking) {
      result = count;
    }
  }
  VELTO_POST(!result || *result >= 0, "a count");
  return result;
}

std::int64_t Directory::waitingContaining(std::string_view conversationID,
                                          const std::optional<std::string>& copy) const {
  VELTO_PRE(!conversationID.empty(), "a conversation, by its id");
  const std::string first = lowered(conversationID);
  const std::optional<std::string> second =
      copy ? std::optional<std::string>(lowered(*copy)) : std::nullopt;
  const auto wanted = [&](const std::optional<std::string>& id) {
    if (!id) return false;
    const std::string candidate = lowered(*id);
    // Without a copy, `second` is an empty optional, which equals no string, so only the first id
    // can match.
    return candidate == first || candidate == second;
  };
  // The first row holding the conversation ends the search even when its count is 0. Adding up
  // matches instead would count a conversation twice when it has both its own row and a row in
  // waitingOnYou.
  const auto result = [&]() -> std::int64_t {
    if (f_.velto && wanted(f_.velto->conversationID)) return f_.velto->waiting;
    for (const DirectoryAgent& agent : f_.agentRows) {
      if (wanted(agent.conversationID)) return agent.waiting;
    }
    for (const DirectoryPerson& person : f_.people) {
      if (wanted(person.conversationID)) return person.waiting;
    }
    for (const DirectorySpace& space : f_.spaces) {
      if (wanted(space.row.conversationID)) return space.row.tally.waiting;
    }
    for (const DirectoryGuest& guest : guests()) {
      if (wanted(guest.conversationID)) return guest.waiting;
    }
    for (const DirectoryWaiting& row : waitingOnYou()) {
      // Other kinds of waiting row may name the same conversation, but they are passed over here.
      if (row.kind == "conversation" && wanted(row.conversationID)) return row.count;
    }
    return 0;
  }();
  VELTO_POST(result >= 0, "a count");
  return result;
}

std::optional<std::string> Directory::also(std::string_view spaceID) const {
  VELTO_PRE(!spaceID.empty(), "a space");
  if (!f_.answer) return std::nullopt;
  for (const JSONValue& element : reading::items((*f_.answer)["spaces"])) {
    const auto* object = element.object();
    if (object == nullptr || object->empty()) continue;
    // The first element with this id settles the answer, so if it has no "also" text the result is
    // none and later elements are not tried. A missing id equals no space.
    if (JSONValue::readText(element["spaceId"]) == spaceID) {
      return JSONValue::readText(element["also"]);
    }
  }
  return std::nullopt;
}

}  // namespace velto
