// The operations of AccountAPI on organisations.
#include "client/account/organisation_operations.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "client/account/account_api.h"
#include "client/core/answer_reading.h"
#include "client/core/stored_form.h"
#include "client/core/task.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
// How many entries of each list holdings() looks at.
constexpr std::int64_t kHoldingsEntries = 5000;

// ---- The input of each operation.

struct OrgShowInput {
  std::optional<std::string> orgId;
};
VELTO_STORED_FIELDS(OrgShowInput, orgId)

struct TrainingInput {
  std::string orgId;
  bool enabled = false;
};
VELTO_STORED_FIELDS(TrainingInput, orgId, enabled)

struct OrgUpdateInput {
  std::string orgId;
  std::optional<std::string> name;
  std::optional<MarkInput> mark;
};
VELTO_STORED_FIELDS(OrgUpdateInput, orgId, name, mark)

struct MemberInput {
  std::string orgId;
  std::optional<std::string> email;
  std::optional<std::string> userId;
  std::optional<std::string> role;
  // Sent as true or not at all; setOrgMember never sends false.
  std::optional<bool> remove;
};
VELTO_STORED_FIELDS(MemberInput, orgId, email, userId, role, remove)

struct OrgDeleteInput {
  std::string orgId;
  // The one difference between asking about a deletion and doing it: deletion sends true,
  // deleteOrg sends none.
  std::optional<bool> dryRun;
};
VELTO_STORED_FIELDS(OrgDeleteInput, orgId, dryRun)

struct OrgLeaveInput {
  std::string orgId;
};
VELTO_STORED_FIELDS(OrgLeaveInput, orgId)

struct OrgCreateInput {
  std::string name;
  std::optional<MarkInput> mark;
};
VELTO_STORED_FIELDS(OrgCreateInput, name, mark)

std::optional<MarkInput> markInput(const std::optional<OrgMark>& mark) {
  if (!mark) return std::nullopt;
  return MarkInput::of(*mark);
}

// No mark passes, so a caller that needs something to set must check for that itself, as updateOrg
// does.
bool fits(const std::optional<OrgMark>& mark) {
  return !mark || OrgMark::fits(mark->letter, mark->color);
}

// Adds the entries of `list` (the first kHoldingsEntries) to the counter `field` of their
// org. An entry without a badge belongs to `only` when the caller asked for one org.
void count(const JSONValue& answer, std::string_view list, bool skipSpaceCaps,
           const std::optional<std::string>& only, std::map<std::string, OrgHoldings>& result,
           std::int64_t OrgHoldings::*field) {
  // Entries past the limit are not looked at, so a count that reaches 5000 may stand for more.
  for (const JSONValue& entry : reading::items(answer[list], kHoldingsEntries)) {
    // With skipSpaceCaps, an entry that carries a space object is left out of the org's own count.
    if (skipSpaceCaps && entry["space"].object() != nullptr) continue;
    std::optional<std::string> org;
    if (entry.object() != nullptr) {
      if (auto badge = RowOrg::read(entry["org"])) org = std::move(badge->id);
    }
    // The badge wins over `only`: when one org was asked for, an entry with another org's badge is
    // not credited to it. When several were asked for, an entry without a badge can't be placed
    // and is passed over.
    if (!org) org = only;
    if (!org) continue;
    const auto found = result.find(*org);
    // Counting never adds an org, which keeps the result to the orgs the caller named.
    if (found == result.end()) continue;
    ++(found->second.*field);
  }
}

}  // namespace

OrgView AccountAPI::org(const std::optional<std::string>& org) const {
  // No org is a valid request and leaves the choice to the tool; an id that is given must have the
  // right form.
  VELTO_REQUIRE(!org || org_rules::isOrgID(*org), "an org by its id");
  const auto answer = tools.call<JSONValue>("velto_org_show", OrgShowInput{org}, kTimeout);
  auto view = OrgView::read(answer);
  if (!view) throw VeltoError::unreadable("velto_org_show");
  return std::move(*view);
}

std::string AccountAPI::setDecisionTraining(const std::string& org, bool on) const {
  VELTO_REQUIRE(!org.empty(), "an org");
  const auto answer =
      tools.call<JSONValue>("velto_org_training_set", TrainingInput{org, on}, kTimeout);
  // A missing or non-boolean answer differs from both true and false, so switching off is also
  // confirmed only by an explicit false.
  if (answer["decisionTraining"]["enabled"].boolValue() != on) {
    throw VeltoError::unreadable("velto_org_training_set");
  }
  return "Saved.";
}

JSONValue AccountAPI::renameOrg(const std::string& org, const std::string& name) const {
  // The limit here is 120 characters, while updateOrg sends to the same tool with a limit of 80.
  const auto trimmed = org_rules::trimmedName(name, 120);
  VELTO_REQUIRE(!org.empty() && trimmed, "an org and a name");
  // The mark is passed as none, so a rename carries no mark to set.
  return tools.call<JSONValue>("velto_org_update", OrgUpdateInput{org, trimmed, std::nullopt},
                               kTimeout);
}

JSONValue AccountAPI::setOrgMember(const AccountSetOrgMemberRequest& request) const {
  const auto& org = request.org;
  const auto& email = request.email;
  const auto& userID = request.userID;
  const auto& role = request.role;
  const auto& remove = request.remove;
  VELTO_REQUIRE(!org.empty(), "an org");
  // Comparing the two flags with != is an exclusive or: giving both an email and a user id fails
  // just like giving neither.
  VELTO_REQUIRE(email.has_value() != userID.has_value(), "someone, by email or by user id");
  VELTO_REQUIRE(!role || *role == "admin" || *role == "member", "admin or member");
  MemberInput input{org, email, userID, role, remove ? std::optional<bool>(true) : std::nullopt};
  return tools.call<JSONValue>("velto_org_member_set", input, kTimeout);
}

OrgDeletion AccountAPI::deletion(const std::string& org) const {
  VELTO_REQUIRE(org_rules::isOrgID(org), "an org by its id");
  // The true is dryRun. Without it this call would be the same request deleteOrg makes.
  const auto answer =
      tools.call<JSONValue>("velto_org_delete", OrgDeleteInput{org, true}, kTimeout);
  auto words = JSONValue::readText(answer["words"]);
  const auto blocked = answer["blocked"].boolValue();
  // A missing `blocked` is an unreadable answer, not a false, so the caller is never told that a
  // deletion is open on a guess.
  if (!words || !blocked) throw VeltoError::unreadable("velto_org_delete");
  return OrgDeletion{std::move(*words), *blocked};
}

bool AccountAPI::deleteOrg(const std::string& org) const {
  VELTO_REQUIRE(org_rules::isOrgID(org), "an org by its id");
  // Passing none for dryRun makes this the real deletion.
  const auto answer =
      tools.call<JSONValue>("velto_org_delete", OrgDeleteInput{org, std::nullopt}, kTimeout);
  return reading::flag(answer["deleted"]);
}

bool AccountAPI::leaveOrg(const std::string& org) const {
  VELTO_REQUIRE(!org.empty(), "an org");
  const auto answer = tools.call<JSONValue>("velto_org_leave", OrgLeaveInput{org}, kTimeout);
  return reading::flag(answer["left"], true);
}

JSONValue AccountAPI::createOrg(const std::string& name, const std::optional<OrgMark>& mark) const {
  const auto trimmed = org_rules::trimmedName(name, 80);
  VELTO_REQUIRE(trimmed.has_value(), "a name of up to 80 characters");
  VELTO_REQUIRE(fits(mark), "a mark's letter and colour");
  return tools.call<JSONValue>("velto_org_create", OrgCreateInput{*trimmed, markInput(mark)},
                               kTimeout);
}

JSONValue AccountAPI::updateOrg(const std::string& org, const std::optional<std::string>& name,
                                const std::optional<OrgMark>& mark) const {
  VELTO_REQUIRE(org_rules::isOrgID(org), "an org by its id");
  std::optional<std::string> trimmed;
  // `trimmed` stays none both for no name and for a name that breaks the rules; the next check
  // tells them apart by looking at `name` too.
  if (name) trimmed = org_rules::trimmedName(*name, 80);
  VELTO_REQUIRE(!name || trimmed, "a name of up to 80 characters");
  // Either one is enough, but an update with nothing to set is refused before any call.
  VELTO_REQUIRE(name || mark, "a name or a mark to set");
  VELTO_REQUIRE(fits(mark), "a mark's letter and colour");
  return tools.call<JSONValue>("velto_org_update", OrgUpdateInput{org, trimmed, markInput(mark)},
                               kTimeout);
}

// Fetches three whole lists and tallies them here by org, so the number of calls stays at three
// however many orgs are asked for.
std::map<std::string, OrgHoldings> AccountAPI::holdings(const std::vector<std::string>& orgs) const {
  VELTO_REQUIRE(!orgs.empty() && std::all_of(orgs.begin(), orgs.end(), org_rules::isOrgID),
                    "orgs by their ids");

  // Each call runs as a child task on its own copy of the record. The answers are waited for
  // in the order spaces, keys, caps; the first failure met cancels the calls still running
  // (a Task cancels and joins its call when its handle goes away) and is thrown.
  const auto listing = [tools = tools](const char* tool) {
    // `tool` is captured as a pointer, so its text must outlive the task; the string literals
    // below do.
    return spawn([tools, tool] { return tools.call<JSONValue>(tool, NoInput{}, kTimeout); });
  };
  // All three calls start before the first get(), so their waiting times overlap. Calling get() on
  // each at once would run them one after another.
  auto spacesCall = listing("velto_spaces");
  auto keysCall = listing("velto_keys");
  auto capsCall = listing("velto_caps");
  const JSONValue spaces = spacesCall.get();
  const JSONValue keys = keysCall.get();
  const JSONValue caps = capsCall.get();

  std::map<std::string, OrgHoldings> result;
  // Each org needs its zero entry before counting, since count passes over orgs it doesn't find.
  // An org that holds nothing is thus reported with zeros, and a repeated id shares one entry.
  for (const std::string& org : orgs) result.try_emplace(org);
  // With a single org asked for, entries without a badge are credited to it.
  const std::optional<std::string> only =
      orgs.size() == 1 ? std::optional<std::string>(orgs.front()) : std::nullopt;
  count(spaces, "spaces", false, only, result, &OrgHoldings::spaces);
  count(keys, "keys", false, only, result, &OrgHoldings::connections);
  // Only here are entries that belong to a space skipped; the two lists above count every entry
  // they can place.
  count(caps, "caps", true, only, result, &OrgHoldings::caps);

  // Repeated ids must be folded before the sizes are compared: for the list a, a, b the result has
  // two entries, not three. The views point into `orgs`, which outlives them.
  const std::set<std::string_view> distinct(orgs.begin(), orgs.end());
  const bool oneEach =
      result.size() == distinct.size() &&
      std::all_of(result.begin(), result.end(), [&](const auto& entry) {
        return distinct.contains(entry.first) && entry.second.spaces >= 0 &&
               entry.second.connections >= 0 && entry.second.caps >= 0;
      });
  // A broken postcondition throws, so the caller gets no counts rather than doubtful ones.
  if (!VELTO_POST(oneEach, "a count for each org")) throw UnexpectedFailure();
  return result;
}

}  // namespace velto
