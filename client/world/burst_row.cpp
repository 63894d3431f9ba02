/*
 * Turns a server object into a BurstRow, leaving out unusable details but refusing the row when
 * its key, span or filing breaks a rule. BurstRow::read settles key, conversation and span first,
 * then hands a present "filed" to filingOf, whose refusal drops the whole row. The readers test
 * beforehand what the constructors state as preconditions, because those only report and keep the
 * bad value.
 */
#include "client/world/burst_row.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"
#include "client/world/world_filing_id.h"
#include "contract/check.h"

namespace velto {

BurstFiling::Project::Project(std::string id, FilingBasis basis) : id(std::move(id)), basis(basis) {
  // The parameter of the same name has been moved from by now, so the check has to go through
  // this->id.
  VELTO_PRE(WorldFilingID::project(this->id), "a project's place id");
}

BurstFiling::BurstFiling(std::vector<Project> projects, bool none, bool byPerson)
    : projects(std::move(projects)), none(none), byPerson(byPerson) {
  VELTO_PRE(!this->none || this->projects.empty(), "under projects or under none");
  VELTO_PRE(idsAreDistinct(this->projects, [](const Project& p) { return p.id; }) &&
                std::all_of(this->projects.begin(), this->projects.end(),
                            [](const Project& p) { return WorldFilingID::project(p.id); }),
            "each project once, by its id");
}

BurstRow::BurstRow(std::string key, std::string conversationID, Date firstAt, Date lastAt,
                   std::int64_t messages, std::optional<BurstFiling> filed,
                   std::optional<std::string> waiting)
    : key(std::move(key)),
      conversationID(std::move(conversationID)),
      firstAt(firstAt),
      lastAt(lastAt),
      messages(messages),
      filed(std::move(filed)),
      waiting(std::move(waiting)) {
  VELTO_PRE(WorldFilingID::burst(this->key, this->conversationID),
            "a burst's key names its conversation");
  VELTO_PRE(this->firstAt <= this->lastAt, "a span that does not run backwards");
  VELTO_PRE(this->messages >= 0, "a count that is not negative");
  VELTO_PRE(!this->waiting || std::find(waitingReasons.begin(), waitingReasons.end(),
                                        *this->waiting) != waitingReasons.end(),
            "a known reason to wait");
}

namespace {

// The filing of a row's "filed" object; none when the row must be dropped.
std::optional<BurstFiling> filingOf(const JSONValue& filed) {
  // One past the bound is enough to know the list is too long.
  const auto listed = reading::items(filed["projects"], BurstRow::maxFiledProjects + 1);
  // A missing list refuses the filing, while an empty one is accepted. The bound counts raw
  // entries, before bad or repeated ones are skipped: 100 pass, 101 refuse.
  if (filed["projects"].array() == nullptr ||
      listed.size() > static_cast<std::size_t>(BurstRow::maxFiledProjects)) {
    return std::nullopt;
  }
  std::vector<BurstFiling::Project> projects;
  std::unordered_set<std::string> taken;
  for (const JSONValue& element : listed) {
    const auto raw = element["id"].string();
    if (element.object() == nullptr || !raw) continue;
    auto id = WorldFilingID::normalized(*raw);
    const auto basisText = element["basis"].string();
    const auto basis = basisText ? fromRawValue<FilingBasis>(*basisText) : std::nullopt;
    // The insert comes last so that an entry with an unknown basis does not claim its id: a later
    // entry with the same id and the basis "person" is still kept.
    if (!id || !basis || !taken.insert(*id).second) continue;
    projects.emplace_back(std::move(*id), *basis);
  }
  const bool none = filed["none"].boolValue() == std::optional<bool>(true);
  // Tested against the projects that survived the loop, so "none" beside a list of only unusable
  // entries still stands.
  if (none && !projects.empty()) return std::nullopt;
  return BurstFiling(std::move(projects), none, reading::flag(filed["byPerson"]));
}

}  // namespace

std::optional<BurstRow> BurstRow::read(const JSONValue& value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto key = reading::string(value["key"]);
  const auto conversation = reading::string(value["conversationId"]);
  if (!key || !conversation || !WorldFilingID::burst(*key, *conversation)) return std::nullopt;
  const auto firstAt = reading::time(value["firstAt"]);
  const auto lastAt = reading::time(value["lastAt"]);
  if (!firstAt || !lastAt || *firstAt > *lastAt) return std::nullopt;
  std::optional<std::string> waiting = reading::string(value["waiting"]);
  // An unknown reason costs only the reason, not the row, and keeps the constructor's last
  // precondition true.
  if (waiting && std::find(waitingReasons.begin(), waitingReasons.end(), *waiting) ==
                     waitingReasons.end()) {
    waiting.reset();
  }
  std::optional<BurstFiling> filed;
  // A missing or null "filed" is a valid row without a filing; one that is there but unreadable
  // refuses the row, so the two are never confused.
  if (const JSONValueRef member = value["filed"]; member && !member->isNull()) {
    filed = filingOf(*member);
    if (!filed) return std::nullopt;
  }
  return BurstRow(*key, *conversation, *firstAt, *lastAt, reading::count(value["messages"]),
                  std::move(filed), std::move(waiting));
}

}  // namespace velto
