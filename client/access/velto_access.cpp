// The operations of VeltoAccessAPI: reading the access page and the standing rules, and
// changing one setting at a time.
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "client/access/velto_access_api.h"
#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kViewTool = "velto_access_view";
constexpr const char* kRulesTool = "velto_rule_list";
// One tool both reads and writes: sharingPreferences calls it with no input, setSharingPreferences
// with a SharingInput.
constexpr const char* kSharingTool = "velto_sharing_preferences";
// The "lasts" of a level given until it is switched off.
constexpr std::string_view kUntilOff = "until_off";

constexpr std::int64_t kMostPeople = 200;
constexpr std::int64_t kMostSpaces = 200;
constexpr std::int64_t kMostGrants = 200;
constexpr std::int64_t kMostCaps = 500;
constexpr std::int64_t kMostRules = 200;
constexpr std::size_t kLongestPersonID = 64;
constexpr std::size_t kLongestGrantID = 64;
constexpr std::size_t kLongestReach = 40;
constexpr std::size_t kLongestSpaceID = 200;
constexpr std::size_t kLongestSharing = 4000;
constexpr std::size_t kLongestSaid = 500;

struct RuleInput {
  std::string action;
  std::string rule;
};
// As with the input structs below, this lists the members by name, so a member added to the struct
// has to be added here too.
VELTO_STORED_FIELDS(RuleInput, action, rule)

struct LevelInput {
  std::string personId;
  std::string level;
  // Set to kUntilOff or left none; setLevel gives it no other value.
  std::optional<std::string> lasts;
};
VELTO_STORED_FIELDS(LevelInput, personId, level, lasts)

struct TreatmentInput {
  std::string personId;
  std::string choice;
  // Present only with the choice `full`, which setTreatment requires before it fills this in.
  std::optional<std::string> fullAccessEnds;
};
VELTO_STORED_FIELDS(TreatmentInput, personId, choice, fullAccessEnds)

struct PersonCapInput {
  std::string personId;
  std::string cap;
  bool on = false;
};
VELTO_STORED_FIELDS(PersonCapInput, personId, cap, on)

struct AskSameInput {
  std::string personId;
  std::optional<std::string> spaceId;
};
VELTO_STORED_FIELDS(AskSameInput, personId, spaceId)

struct SharingInput {
  std::string text;
};
VELTO_STORED_FIELDS(SharingInput, text)

struct SpaceInput {
  std::string spaceId;
  bool on = false;
};
VELTO_STORED_FIELDS(SpaceInput, spaceId, on)

struct DecideInput {
  std::string id;
  std::string choice;
  std::optional<VeltoGrantReview> review;
};
VELTO_STORED_FIELDS(DecideInput, id, choice, review)

// 1 to `count` characters.
bool isNamed(std::string_view text, std::size_t count) {
  // Counts characters, not bytes, and the lower bound of 1 refuses an empty text.
  return reading::hasCharacters(text, 1, count);
}

bool isPerson(std::string_view personID) { return isNamed(personID, kLongestPersonID); }

// The first 200 grants of `json`, each of which must read; none when one does not.
std::optional<std::vector<VeltoGrant>> readGrants(JSONValueRef json) {
  std::vector<VeltoGrant> grants;
  for (const JSONValue& element : reading::items(json, kMostGrants)) {
    auto grant = VeltoGrant::read(element);
    // One bad grant refuses the whole list, unlike people, spaces, caps and rules, where a bad
    // element is skipped. The caller turns this into an unreadable answer, so a request is not
    // silently missing from the page.
    if (!grant) return std::nullopt;
    grants.push_back(std::move(*grant));
  }
  return grants;
}

// Keeps the grants whose id is not in `seen` yet, recording each kept id.
std::vector<VeltoGrant> unseen(std::vector<VeltoGrant> grants,
                               std::unordered_set<std::string>& seen) {
  std::vector<VeltoGrant> kept;
  kept.reserve(grants.size());
  for (VeltoGrant& grant : grants) {
    // The insert reports false for an id already recorded, so the first grant with an id wins, in
    // this list or in one filtered earlier with the same set. The set takes its copy of the id
    // before the grant is moved from.
    if (seen.insert(grant.id).second) kept.push_back(std::move(grant));
  }
  return kept;
}

}  // namespace

AccessView VeltoAccessAPI::view() const {
  const auto answer = tools.call<JSONValue>(kViewTool, NoInput{}, kTimeout);
  const JSONValueRef advanced = answer["advanced"];
  // All five lists must be arrays, though they may be empty. Checking first keeps a malformed
  // answer from being shown as a page with nothing on it.
  if (answer["people"].array() == nullptr || answer["spaces"].array() == nullptr ||
      answer["waiting"].array() == nullptr || advanced["caps"].array() == nullptr ||
      advanced["grants"].array() == nullptr) {
    throw VeltoError::unreadable(kViewTool);
  }
  // Both grant lists are read before the view is filled, since a failure in either throws away the
  // whole answer.
  auto waiting = readGrants(answer["waiting"]);
  auto grants = readGrants(advanced["grants"]);
  if (!waiting || !grants) throw VeltoError::unreadable(kViewTool);

  AccessView view;
  for (const JSONValue& element : reading::items(answer["people"], kMostPeople)) {
    if (auto person = AccessPerson::read(element)) view.people.push_back(std::move(*person));
  }
  for (const JSONValue& element : reading::items(answer["spaces"], kMostSpaces)) {
    if (auto space = AccessSpace::read(element)) view.spaces.push_back(std::move(*space));
  }
  // Shared by both calls of unseen, and the order of those calls matters: `waiting` goes first so
  // that a request found in both lists stays there. With waiting g1, g2 and advanced grants g2,
  // g3, g3, `grants` ends up as g3 alone. Filtering the advanced grants first would take g2 away
  // from the requests the person has to answer.
  std::unordered_set<std::string> seen;
  view.waiting = unseen(std::move(*waiting), seen);
  for (const JSONValue& element : reading::items(advanced["caps"], kMostCaps)) {
    if (auto cap = AccessCap::read(element)) view.caps.push_back(std::move(*cap));
  }
  view.grants = unseen(std::move(*grants), seen);
  // Only what waits is waiting. The server sent the states, so a request in another state
  // makes the answer unreadable rather than breaking a rule of this client.
  for (const VeltoGrant& grant : view.waiting) {
    if (grant.state != VeltoGrant::State::pending) throw VeltoError::unreadable(kViewTool);
  }
  return view;
}

std::vector<AccessRule> VeltoAccessAPI::rules() const {
  const auto answer = tools.call<JSONValue>(kRulesTool, NoInput{}, kTimeout);
  if (answer["rules"].array() == nullptr) throw VeltoError::unreadable(kRulesTool);
  std::vector<AccessRule> rules;
  // The bound counts elements looked at, not rules kept: if 10 of the first 200 do not read, at
  // most 190 rules come back.
  for (const JSONValue& element : reading::items(answer["rules"], kMostRules)) {
    if (auto rule = AccessRule::read(element)) rules.push_back(std::move(*rule));
  }
  keepFirstOfEachID(rules, [](const AccessRule& rule) { return rule.id; });
  // Holds by construction, since at most 200 rules are added and removing repeats only shrinks the
  // list. Raising the bound of the loop without this one would turn long answers into an
  // UnexpectedFailure.
  if (!VELTO_POST(rules.size() <= static_cast<std::size_t>(kMostRules), "a bounded list")) {
    throw UnexpectedFailure();
  }
  return rules;
}

void VeltoAccessAPI::setRule(const std::string& id, AccessRuleChange change) const {
  // An exact length, so an empty id or one that is a character short is refused before the call.
  VELTO_REQUIRE(text::characterCount(id) == AccessRule::idLength,
                       "a rule named by its id");
  (void)tools.call<JSONValue>("velto_rule_set", RuleInput{std::string(rawValue(change)), id},
                              kTimeout);
}

void VeltoAccessAPI::setLevel(const std::string& personID, AccessLevel level,
                              bool untilOff) const {
  VELTO_REQUIRE(isPerson(personID), "someone named");
  LevelInput input{personID, std::string(rawValue(level)), std::nullopt};
  // Without `untilOff` the field stays none; no word for a shorter duration is sent in its place.
  if (untilOff) input.lasts = std::string(kUntilOff);
  (void)tools.call<JSONValue>("velto_trust_set", input, kTimeout);
}

void VeltoAccessAPI::setTreatment(
    const std::string& personID, PersonTreatment::ChoiceID choice,
    std::optional<PersonTreatment::FullAccessEnds> fullAccessEnds) const {
  VELTO_REQUIRE(isPerson(personID), "someone named");
  // The rule runs one way: an end requires `full`, but `full` may come without an end. So family
  // with week is refused, while full with none goes through.
  VELTO_REQUIRE(!fullAccessEnds || choice == PersonTreatment::ChoiceID::full,
                       "an end goes with full computer access only");
  TreatmentInput input{personID, std::string(rawValue(choice)), std::nullopt};
  if (fullAccessEnds) input.fullAccessEnds = std::string(rawValue(*fullAccessEnds));
  (void)tools.call<JSONValue>("velto_person_treatment_set", input, kTimeout);
}

void VeltoAccessAPI::setPersonCap(const std::string& personID, const std::string& cap,
                                  bool on) const {
  VELTO_REQUIRE(isPerson(personID), "someone named");
  // The same 40 characters that PersonTreatment::Cap::read accepts for a reach, so the reach of
  // any cap read there can be passed here.
  VELTO_REQUIRE(isNamed(cap, kLongestReach), "a cap named by its reach");
  (void)tools.call<JSONValue>("velto_person_cap_set", PersonCapInput{personID, cap, on},
                              kTimeout);
}

AskSameAnswer VeltoAccessAPI::askSame(const std::string& personID,
                                      const std::optional<std::string>& spaceID) const {
  VELTO_REQUIRE(isPerson(personID), "someone named");
  // None and empty differ: none asks without a space, while an empty string breaks the rule.
  VELTO_REQUIRE(!spaceID || isNamed(*spaceID, kLongestSpaceID),
                       "a space named, when one is");
  const auto answer =
      tools.call<JSONValue>("velto_access_ask_same", AskSameInput{personID, spaceID}, kTimeout);
  // A missing "sent" reads as false, so false covers both a refusal by the server and an answer
  // that does not say.
  return AskSameAnswer{reading::flag(answer["sent"]),
                       reading::cutDisplayText(answer["said"], kLongestSaid)};
}

std::optional<std::string> VeltoAccessAPI::sharingPreferences() const {
  const auto answer = tools.call<JSONValue>(kSharingTool, NoInput{}, kTimeout);
  std::optional<std::string> sent = reading::string(answer["text"]);
  // Cut to the bound that setSharingPreferences enforces, so a text read here can be written back
  // without breaking that rule.
  if (sent) *sent = reading::cut(std::move(*sent), kLongestSharing);
  return sent;
}

void VeltoAccessAPI::setSharingPreferences(const std::string& text) const {
  // The lower bound is 0, unlike the ids in this area, so that the person can empty the page.
  VELTO_REQUIRE(reading::hasCharacters(text, 0, kLongestSharing),
                "a page of at most 4,000 characters");
  (void)tools.call<JSONValue>(kSharingTool, SharingInput{text}, kTimeout);
}

void VeltoAccessAPI::setSpace(const std::string& spaceID, bool on) const {
  // Checks only the length; whether such a space exists is left to the server.
  VELTO_REQUIRE(isNamed(spaceID, kLongestSpaceID), "a space named");
  (void)tools.call<JSONValue>("velto_access_space_set", SpaceInput{spaceID, on}, kTimeout);
}

void VeltoAccessAPI::decide(const std::string& grantID, VeltoGrantChoice choice,
                            const std::optional<VeltoGrantReview>& review) const {
  // Only the id is checked here. The review is passed on as given, and none is accepted with any
  // choice.
  VELTO_REQUIRE(isNamed(grantID, kLongestGrantID), "a grant is named by its id");
  (void)tools.call<JSONValue>("velto_delegation_decide",
                              DecideInput{grantID, std::string(rawValue(choice)), review},
                              kTimeout);
}

}  // namespace velto
