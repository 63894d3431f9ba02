/*
 * Reads a setup draft into a review a person can decide on, and refuses the whole draft when a
 * part the decision rests on is missing, repeated or contradictory. The helpers above Review::read
 * each read one kind of element; allOf makes a single bad element fail its list. Review::read
 * fills one Review from top to bottom, and the order counts: the decision is checked against the
 * sections, readiness is settled by the needs before the computer rules use it, and needsUnlock
 * relies on the full access warning. Presentation, card and organization are optional extras that
 * do not refuse the draft.
 */
#include "client/agents/agent_setup_review.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/raw_value.h"

namespace velto {
namespace {

using Review = AgentSetupReview;

// The most elements of any one list of a draft; a longer list makes the draft unreadable,
// since every element of most lists must read.
constexpr std::size_t kListBound = 10'000;
// Character limits of a card: the long one is for the job, the short one for its name, time,
// place, title and asks.
constexpr std::size_t kShortCard = 2'000;
constexpr std::size_t kLongCard = 40'000;

std::optional<std::string> display(JSONValueRef json) { return JSONValue::readText(json); }

// The elements of an array of at most kListBound elements (one more is read to tell a longer
// one); none for anything else and for a longer array.
std::optional<std::span<const JSONValue>> boundedArray(JSONValueRef json) {
  if (json.array() == nullptr) return std::nullopt;
  const auto items = reading::items(json, static_cast<std::int64_t>(kListBound) + 1);
  if (items.size() > kListBound) return std::nullopt;
  return items;
}

// Every element of `json` (an array) read by `read`, or none when it is no array, is too
// long, or any element does not read.
template <typename Read>
auto allOf(JSONValueRef json, Read read) -> std::optional<std::vector<typename std::invoke_result_t<Read&, const JSONValue&>::value_type>> {
  using Record = typename std::invoke_result_t<Read&, const JSONValue&>::value_type;
  const auto array = boundedArray(json);
  if (!array) return std::nullopt;
  // An empty array gives an empty list, which differs from none: callers treat only none as a
  // failure.
  std::vector<Record> records;
  records.reserve(array->size());
  for (const JSONValue& item : *array) {
    auto record = read(item);
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
  return records;
}

// Whether no two records share a key. Insertion reports a key already seen, which ends the search
// at the first repeat; an empty list passes.
template <typename Records, typename Key>
bool distinct(const Records& records, Key key) {
  std::set<std::string, std::less<>> seen;
  return std::all_of(records.begin(), records.end(),
                     [&](const auto& record) { return seen.insert(std::string(key(record))).second; });
}

std::optional<Review::Section> sectionOf(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = display(json["part"]);
  auto title = display(json["title"]);
  auto text = reading::string(json["text"]);
  if (!id || !title || !text) return std::nullopt;
  std::optional<SpaceDraftReview::Mark> mark;
  // A mark that is absent or not a known value leaves the section without one. A missing part,
  // title or text refuses the section and, through allOf, the draft.
  if (const auto raw = json["mark"].string()) mark = fromRawValue<SpaceDraftReview::Mark>(*raw);
  return Review::Section{std::move(*id), std::move(*title), std::move(*text), mark};
}

std::optional<Review::Operation> operationOf(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = display(json["id"]);
  auto text = display(json["text"]);
  const auto critical = json["critical"].boolValue();
  const auto askBefore = json["askBefore"].boolValue();
  // Both flags must be sent as booleans. A missing one refuses the operation, so it can't pass for
  // a plain false.
  if (!id || !text || !critical || !askBefore) return std::nullopt;
  return Review::Operation{std::move(*id), std::move(*text), *critical, askBefore};
}

std::optional<Review::ComputerChoice> computerChoiceOf(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::uuidAsSent(json["id"]);
  auto name = display(json["name"]);
  if (!id || !name) return std::nullopt;
  return Review::ComputerChoice{std::move(*id), std::move(*name)};
}

// Reads the decision against `sections`, which must already be filled. The caller refuses the
// draft when this gives none; `said` and the inline reason may be absent without that effect.
std::optional<Review::Decision> decisionOf(JSONValueRef json, JSONValueRef said,
                                           const std::vector<Review::Section>& sections) {
  auto requestedBy = display(json["requestedBy"]);
  auto effect = display(json["effect"]);
  auto parts = allOf(json["parts"], [](const JSONValue& item) { return display(item); });
  auto removeCaps = allOf(json["removeCaps"], [](const JSONValue& item) { return display(item); });
  if (!requestedBy || !effect || !parts || !removeCaps) return std::nullopt;
  if (!distinct(*parts, [](const std::string& part) -> const std::string& { return part; })) return std::nullopt;
  // Each part must be the id of a section: with sections "job" and "when", the parts "job" and
  // "place" refuse the decision. An empty list of parts passes.
  const bool namesSections = std::all_of(parts->begin(), parts->end(), [&](const std::string& part) {
    return std::any_of(sections.begin(), sections.end(), [&](const Review::Section& s) { return s.id == part; });
  });
  if (!namesSections) return std::nullopt;
  return Review::Decision{std::move(*requestedBy), std::move(*effect), display(said),
                          reading::flag(json["inlineReason"]), std::move(*parts), std::move(*removeCaps)};
}

bool reachesComputer(const JSONValue& space) {
  const auto level = space["level"].string();
  return space.object() != nullptr && level &&
         std::find(Review::unlockLevels.begin(), Review::unlockLevels.end(), *level) != Review::unlockLevels.end();
}

// Any one of three things is enough: a full access warning, a "sendReplies" text, or a space whose
// level is among unlockLevels. Elements of "spaces" that are no objects are passed over, not
// treated as errors. Call it only once fullAccessWarning is set.
bool unlockNeeded(const Review& review, JSONValueRef fields) {
  if (review.fullAccessWarning) return true;
  if (display(fields["sendReplies"])) return true;
  const auto spaces = JSONValue::readItems(fields["spaces"], static_cast<std::int64_t>(kListBound));
  return std::any_of(spaces.begin(), spaces.end(), &reachesComputer);
}

bool isReviewHash(std::string_view text) { return text.size() == 64 && !containsNonLowercaseHex(text); }

}  // namespace

std::optional<Review::Cap> Review::Cap::read(JSONValueRef json, std::int64_t position) {
  if (json.object() == nullptr) return std::nullopt;
  auto label = display(json["label"]);
  auto verdict = display(json["verdict"]);
  auto operations = allOf(json["operations"], &operationOf);
  if (!label || !verdict || !operations) return std::nullopt;
  // Operation ids must be unique within their own cap; the same id in two caps is not checked.
  if (!distinct(*operations, [](const Operation& op) -> const std::string& { return op.id; })) return std::nullopt;
  return Cap{position, std::move(*label), std::move(*verdict), display(json["problem"]),
             display(json["compromise"]), std::move(*operations)};
}

std::optional<Review::Presented> Review::Presented::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto part = display(json["part"]);
  auto state = display(json["state"]);
  if (!part || !state) return std::nullopt;
  return Presented{std::move(*part), std::move(*state), display(json["before"]),
                   reading::flag(json["decisionBearing"])};
}

std::optional<Review::Card> Review::Card::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const JSONValueRef authority = json["authority"];
  auto name = display(json["name"]);
  auto job = display(json["job"]);
  auto when = display(json["when"]);
  auto place = display(json["where"]);
  auto ceiling = reading::string(authority["ceiling"]);
  auto title = display(authority["title"]);
  auto asks = display(authority["asks"]);
  // "uses" is the one text not required here; it becomes "" when absent.
  if (!name || !job || !when || !place || !authority.has_value() || !ceiling || !title || !asks) return std::nullopt;
  if (std::find(ceilings.begin(), ceilings.end(), *ceiling) == ceilings.end()) return std::nullopt;
  // Pointers spare copying the texts before they are moved into the card. A name of 2,001
  // characters refuses the card, while a job of that length passes.
  for (const std::string* text : {&*name, &*when, &*place, &*title, &*asks}) {
    if (!text::hasCharacterCount(*text, 1, kShortCard)) return std::nullopt;
  }
  if (!text::hasCharacterCount(*job, 1, kLongCard)) return std::nullopt;
  return Card{std::move(*name), std::move(*job), std::move(*when), display(json["uses"]).value_or(""),
              std::move(*ceiling), std::move(*title), std::move(*asks), std::move(*place)};
}

std::optional<Review> Review::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  Review review;
  // Identity.
  auto id = reading::string(json["id"]);
  const auto version = json["version"].intValue();
  auto hash = reading::string(json["reviewHash"]);
  // Short-circuiting guards each dereference: the id, version and hash are tested for presence
  // before their values are used.
  if (!id || !SpacesAPI::isID(*id) || !version || *version < 1 || *version > 100'000 || !hash ||
      !isReviewHash(*hash)) {
    return std::nullopt;
  }
  review.id = std::move(*id);
  review.version = *version;
  review.hash = std::move(*hash);
  const JSONValueRef fields = json["fields"];
  if (json["sections"].array() == nullptr || json["caps"].array() == nullptr || fields.object() == nullptr ||
      json["needs"].array() == nullptr) {
    return std::nullopt;
  }
  // Sections.
  auto sections = allOf(json["sections"], &sectionOf);
  if (!sections || !distinct(*sections, [](const Section& s) -> const std::string& { return s.id; })) {
    return std::nullopt;
  }
  // Every entry of `parts` needs its section, while sections beyond those are accepted.
  for (const std::string_view part : parts) {
    if (std::none_of(sections->begin(), sections->end(), [&](const Section& s) { return s.id == part; })) {
      return std::nullopt;
    }
  }
  review.sections = std::move(*sections);
  // Status, owner, name, target and card.
  review.status = reading::string(json["status"]).value_or("drafting");
  // The flag alone is not enough: "ready" true with the status "drafting" gives false. Open needs
  // can still clear it below.
  review.ready = reading::flag(json["ready"]) && review.status == "ready";
  const JSONValueRef worksFor = json["worksFor"];
  // An organization id that is not well formed is ignored and leaves orgID empty.
  if (auto org = reading::string(worksFor["orgId"]); org && SpacesAPI::isID(*org)) review.orgID = std::move(*org);
  review.newCompany = reading::flag(worksFor["newCompany"]);
  review.name = display(json["agentName"]);
  // The placeholder counts as no name, so the name in the draft's fields takes over; that may be
  // absent too.
  if (!review.name || *review.name == placeholderName) review.name = display(fields["name"]);
  review.updatesAgent = display(json["target"]).has_value();
  // A draft that updates an agent gets no card even if one was sent. For a new agent, a card that
  // does not read leaves this empty and the draft still readable.
  if (!review.updatesAgent) review.card = Card::read(json["card"]);
  // Presentation: only under the schema this reader knows.
  const JSONValueRef presentation = json["presentation"];
  if (presentation["schema"].string() == std::optional<std::string_view>(presentationSchema)) {
    review.headline = display(presentation["headline"]);
    review.presentationKind = display(presentation["kind"]);
    // The order of the keys sets the order of `presented`: changed lines come before unchanged
    // ones.
    for (const char* key : {"changes", "unchanged"}) {
      auto lines = reading::records(presentation[key], static_cast<std::int64_t>(kListBound), &Presented::read);
      review.presented.insert(review.presented.end(), lines.begin(), lines.end());
    }
  }
  // Decision: a member that is present, null included, must read.
  if (json["decision"].has_value()) {
    review.decision = decisionOf(json["decision"], json["said"], review.sections);
    if (!review.decision) return std::nullopt;
  }
  review.job = reading::string(fields["job"]);
  // Needs.
  auto needs = allOf(json["needs"], [](const JSONValue& item) { return display(item); });
  if (!needs) return std::nullopt;
  review.needs = std::move(*needs);
  // Has to run before the computer rules. A draft sent as ready with one need left becomes not
  // ready, and may then still have its computer choice open.
  if (!review.needs.empty()) review.ready = false;
  review.fullAccessWarning = display(json["fullAccessWarning"]);
  // Computer access.
  const JSONValueRef access = fields["computerAccess"];
  const bool full = access["access"].string() == std::optional<std::string_view>(fullAccess);
  const bool picked = access["computer"].has_value();
  const bool choiceOpen = full && !picked;
  // When this is no array the choices stay empty; once it is an array, one unreadable or repeated
  // choice refuses the draft.
  if (json["computerChoices"].array() != nullptr) {
    auto choices = allOf(json["computerChoices"], &computerChoiceOf);
    if (!choices || !distinct(*choices, [](const ComputerChoice& c) -> const std::string& { return c.id; })) {
      return std::nullopt;
    }
    review.computerChoices = std::move(*choices);
  }
  // These three rules keep the computer members consistent. Choices may be offered only while full
  // access is asked for and no computer is picked; a draft in that state can't be ready; and full
  // access with a computer picked must carry its warning. So full access, no computer and two
  // choices pass when not ready, but the same two choices with a computer picked are refused.
  if (!review.computerChoices.empty() && !choiceOpen) return std::nullopt;
  if (full && choiceOpen && review.ready) return std::nullopt;
  if (full && picked && !review.fullAccessWarning) return std::nullopt;
  // The assistant's side.
  const JSONValueRef velto = json["velto"];
  review.conversation = identifierText(velto["conversationId"]);
  review.veltoProblem = display(velto["problem"]);
  // Placed after the warning is read, because unlockNeeded looks at it first.
  review.needsUnlock = unlockNeeded(review, fields);
  // Caps.
  const auto caps = boundedArray(json["caps"]);
  if (!caps) return std::nullopt;
  for (std::size_t position = 0; position < caps->size(); ++position) {
    // The position in the sent array is stored in the cap. One cap that does not read refuses the
    // draft, so the numbering has no gaps.
    auto cap = Cap::read((*caps)[position], static_cast<std::int64_t>(position));
    if (!cap) return std::nullopt;
    review.caps.push_back(std::move(*cap));
  }
  (void)VELTO_POST(!review.ready || review.needs.empty(), "a ready review has everything it needs");
  // The draft's own fields, read entire: they are the stored form the next edit starts from.
  for (const auto& [key, value] : *fields.object()) review.fields.emplace(std::string(key), value);
  return review;
}

// True while the draft is being written or at least one cap's verdict is still "running", even if
// the status has moved on. Without caps the status alone decides, and a missing status was read as
// "drafting".
bool Review::pending() const {
  return status == "drafting" ||
         std::any_of(caps.begin(), caps.end(), [](const Cap& cap) { return cap.verdict == "running"; });
}

}  // namespace velto
