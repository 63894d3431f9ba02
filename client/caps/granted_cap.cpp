/*
 * Turns one JSON element describing a granted cap into a GrantedCap value, or into none when a
 * part it cannot do without is missing. GrantedCap::read checks the required parts first and
 * returns early; only then do the helpers build the place, the cover lines and the operations,
 * with defaults filling the gaps. The constructor checks the id, label and space once more after
 * storing them. The remaining methods answer from the stored members alone and never go back to
 * the JSON.
 */
#include "client/caps/granted_cap.h"

#include <array>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

// Compared exactly in read: a cap run by another tool must also name a space.
constexpr std::string_view kRunTool = "velto_cap_run";
constexpr std::string_view kMemoryKind = "memory";
// The last resort for a label, used when both the label and the title are missing or blank.
constexpr std::string_view kDefaultLabel = "A cap";
constexpr std::string_view kDefaultKind = "cap";
constexpr std::string_view kOtherOrg = "another org";
constexpr std::string_view kSomeone = "someone on Velto";
constexpr std::string_view kASpace = "a space";
constexpr std::string_view kInConversation = "In your conversation with ";
constexpr std::string_view kInSpace = "In the space ";
constexpr std::string_view kGrantedToYou = "Granted to you";

// The keys of "covers" that come first, in this order; the rest follow in text order.
constexpr std::array<std::string_view, 8> kCoverKeysFirst{
    "originals", "sources", "keys", "conversations", "views", "repositories", "folders", "spaceId"};

GrantedCap::Where placeOf(JSONValueRef where) {
  const auto kind = where["kind"].string();
  if (kind == "conversation") {
    if (auto id = reading::trimmedText(where["conversationId"])) {
      return GrantedCap::Where::conversation(
          std::move(*id),
          reading::trimmedText(where["with"]["name"]).value_or(std::string(kSomeone)));
    }
  } else if (kind == "space") {
    if (auto id = reading::trimmedText(where["spaceId"])) {
      return GrantedCap::Where::space(
          std::move(*id), reading::trimmedText(where["name"]).value_or(std::string(kASpace)));
    }
  }
  return GrantedCap::Where::person();
}

// The line of one member of "covers", or none.
std::optional<std::string> coverLine(std::string_view key, const JSONValue& value) {
  // The key alone decides this line; the value is not looked at, so the raw id is not shown to the
  // person.
  if (key == "spaceId") return std::string(kASpace);
  std::string line(key);
  line += ": ";
  if (const auto text = value.string()) {
    line += *text;
    return line;
  }
  // Numbers, booleans, objects and null give no line at all.
  if (value.array() == nullptr) return std::nullopt;
  bool first = true;
  for (const JSONValue& item : reading::items(value, GrantedCap::maxCoverItemsRead)) {
    const auto text = item.string();
    // Items that are not text are skipped, and the flag rather than an index places the commas, so
    // "folders" with "/a", 7, "/b" becomes "folders: /a, /b".
    if (!text) continue;
    if (!first) line += ", ";
    line += *text;
    first = false;
  }
  return line;
}

// Works in two passes, known keys first and the others after. Members accounts, folders and
// sources come out as sources, folders, accounts. Anything but an object gives no lines.
std::vector<std::string> coversOf(JSONValueRef covers) {
  std::vector<std::string> lines;
  const JSONValue::Object* object = covers.object();
  if (object == nullptr) return lines;
  for (const std::string_view key : kCoverKeysFirst) {
    if (const JSONValue* value = object->find(key)) {
      if (auto line = coverLine(key, *value)) lines.push_back(std::move(*line));
    }
  }
  // An object's members are kept in the order of their keys' scalars, which is text order.
  const std::set<std::string_view> first(kCoverKeysFirst.begin(), kCoverKeysFirst.end());
  for (const auto& member : reading::members(covers)) {
    // Already handled by the first pass; without this skip its line would appear twice.
    if (first.contains(member.key())) continue;
    if (auto line = coverLine(member.key(), member.value())) lines.push_back(std::move(*line));
  }
  return lines;
}

// The cut to maxOperationsRead comes before the skipping, so unusable entries count towards it:
// 200 entries of which 5 have no name give 195 operations.
std::vector<GrantedCap::Operation> operationsOf(JSONValueRef operations) {
  std::vector<GrantedCap::Operation> out;
  for (const JSONValue& item :
       reading::items(operations, GrantedCap::maxOperationsRead)) {
    if (item.object() == nullptr) continue;
    auto name = reading::trimmedText(item["name"]);
    if (!name) continue;
    // The name is trimmed but the summary is kept as sent.
    out.push_back({std::move(*name), reading::string(item["summary"]).value_or("")});
  }
  return out;
}

}  // namespace

GrantedCap::GrantedCap(std::string capId, std::string label, std::string title,
                       std::string summary, std::string kind, From from,
                       std::vector<std::string> covers, std::vector<Operation> operations,
                       Where place, std::optional<std::string> space,
                       std::optional<std::string> expiresAt, std::optional<std::string> grantedAt)
    : capId(std::move(capId)),
      label(std::move(label)),
      title(std::move(title)),
      summary(std::move(summary)),
      kind(std::move(kind)),
      from(std::move(from)),
      covers(std::move(covers)),
      operations(std::move(operations)),
      place(std::move(place)),
      space(std::move(space)),
      expiresAt(std::move(expiresAt)),
      grantedAt(std::move(grantedAt)) {
  // The parameters share the members' names and have been moved from by now, so this-> is needed
  // to check the stored values.
  VELTO_PRE(!this->capId.empty() && !this->label.empty(), "a granted cap has its id and label");
  VELTO_PRE(!this->space || !this->space->empty(), "a space, by its id");
}

// The space tested is the one the cap runs through, not the place it was granted in: a memory cap
// granted in a space but run by velto_cap_run still reads here. The kind is compared as sent, so
// "Memory" does not match.
bool GrantedCap::readsHere() const noexcept { return kind == kMemoryKind && !space; }

std::string GrantedCap::whereWords() const {
  if (const auto* conversation = std::get_if<Where::Conversation>(&place.place)) {
    return std::string(kInConversation) + conversation->name;
  }
  // For a place named Trips this gives "In the space Trips". The person case has no text of its
  // own and drops to the last return.
  if (const auto* inSpace = std::get_if<Where::Space>(&place.place)) {
    return std::string(kInSpace) + inSpace->name;
  }
  return std::string(kGrantedToYou);
}

std::optional<GrantedCap> GrantedCap::read(JSONValueRef element) {
  if (element.object() == nullptr) return std::nullopt;
  auto capId = reading::trimmedText(element["capId"], maxCapID);
  if (!capId) return std::nullopt;
  // Read before the optional parts so that an element without a granter's name is dropped before
  // any lists are built.
  auto fromName = reading::trimmedText(element["from"]["name"]);
  if (!fromName) return std::nullopt;
  const auto tool = element["run"]["tool"].string();
  if (!tool) return std::nullopt;
  std::optional<std::string> space;
  if (*tool != kRunTool) {
    // Only filled for other tools, so a spaceId sent along with velto_cap_run is ignored and space
    // stays none.
    space = reading::trimmedText(element["run"]["spaceId"], maxSpaceID);
    if (!space) return std::nullopt;
  }
  // Blank text counts as missing, so the next choice is tried. A label of spaces with the title "
  // Trip " gives the label "Trip", while the title below keeps its spaces.
  auto label = reading::trimmedText(element["label"]);
  if (!label) label = reading::trimmedText(element["title"]);
  if (!label) label = std::string(kDefaultLabel);
  // Copies the label when there is no title, so it must come before the label is moved into the
  // constructor call.
  std::string title = reading::string(element["title"]).value_or(*label);
  From from{reading::trimmedText(element["from"]["userId"]), std::move(*fromName),
            reading::trimmedText(element["from"]["org"]).value_or(std::string(kOtherOrg))};
  // The order in which arguments are evaluated is not fixed, which is harmless here because each
  // move takes from a different local.
  return GrantedCap(std::move(*capId), std::move(*label), std::move(title),
                    reading::string(element["summary"]).value_or(""),
                    reading::string(element["kind"]).value_or(std::string(kDefaultKind)),
                    std::move(from), coversOf(element["covers"]),
                    operationsOf(element["operations"]), placeOf(element["where"]),
                    std::move(space), reading::string(element["expiresAt"]),
                    reading::string(element["grantedAt"]));
}

}  // namespace velto
