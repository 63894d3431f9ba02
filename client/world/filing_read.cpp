/*
 * Reads the server's filing answers into values, leniently for single entries and strictly for the
 * answer as a whole. FilingRead::read throws without a "spaces" array; otherwise it passes each
 * list to the entry type's own reader, which returns nothing for an entry it cannot use, and then
 * drops repeated spaces and bursts. FilingProject::read stands apart: it handles one row at a time
 * and relies on a set of taken ids that the caller carries from row to row.
 */
#include "client/world/filing_read.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/world/world_filing_id.h"
#include "contract/check.h"

namespace velto {

namespace {

// These bounds apply while a list is read, before repeats are dropped, so repeats use up places:
// 200 spaces read with 5 repeats among them leave 195.
constexpr std::int64_t kSpaces = 200;
constexpr std::int64_t kScores = 20;
constexpr std::int64_t kBursts = 200;
constexpr std::size_t kNameLength = 200;

std::int64_t notNegative(std::int64_t count) { return std::max<std::int64_t>(count, 0); }

// The rule for a space's named projects: within the limit, distinct, and each a project place id.
// An empty list passes.
bool namedProjects(const std::vector<std::string>& ids) {
  return ids.size() <= static_cast<std::size_t>(WorldFilingID::projectLimit) &&
         idsAreDistinct(ids, [](const std::string& id) { return id; }) &&
         std::all_of(ids.begin(), ids.end(),
                     [](const std::string& id) { return WorldFilingID::project(id); });
}

}  // namespace

FilingProject::FilingProject(std::string id, std::string name)
    : id(std::move(id)), name(std::move(name)) {
  VELTO_PRE(WorldFilingID::project(this->id), "a project's place id");
  VELTO_PRE(!this->name.empty(), "a project has a name");
}

std::optional<FilingProject> FilingProject::read(const JSONValue& value,
                                                 std::unordered_set<std::string>& seen) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  auto raw = reading::string(value["id"]);
  // "key" is tried only when "id" yields no text; an "id" with text that fails to normalize
  // refuses the row without a second try.
  if (!raw) raw = reading::string(value["key"]);
  if (!raw) return std::nullopt;
  auto id = WorldFilingID::normalized(*raw);
  if (!id) return std::nullopt;
  // Only a text other than "tracked" refuses the row; a missing state, or one that is not a text,
  // lets it through.
  if (const auto state = value["state"].string(); state && *state != "tracked") {
    return std::nullopt;
  }
  // Claimed only after the state check, so an untracked row does not block a later tracked row
  // with the same id.
  if (!seen.insert(*id).second) return std::nullopt;
  auto chosen = reading::string(value["currentName"]);
  if (!chosen) chosen = reading::string(value["name"]);
  std::string name = chosen ? std::string(text::trimmed(*chosen)) : std::string();
  // A "currentName" that trims to nothing falls back to the id as the server wrote it, not to
  // "name". This keeps the constructor's rule that a name is not empty.
  if (name.empty()) name = *raw;
  return FilingProject(std::move(*id), reading::cut(std::move(name), kNameLength));
}

// Negative counts are raised to 0 here, so -3 is stored as 0, whereas FilingScore keeps its counts
// as given and only reports them.
SpaceFiling::SpaceFiling(std::string spaceID, std::vector<std::string> named, std::string mode,
                         std::int64_t bursts, std::int64_t filed, std::int64_t waiting)
    : spaceID(std::move(spaceID)),
      named(std::move(named)),
      mode(std::move(mode)),
      bursts(notNegative(bursts)),
      filed(notNegative(filed)),
      waiting(notNegative(waiting)) {
  VELTO_PRE(WorldFilingID::space(this->spaceID), "a Space by its ULID");
  VELTO_PRE(namedProjects(this->named), "at most ten projects, each once");
  VELTO_PRE(std::find(modes.begin(), modes.end(), this->mode) != modes.end(), "a known mode");
}

std::optional<SpaceFiling> SpaceFiling::read(const JSONValue& value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  const auto rawSpace = value["spaceId"].string();
  auto space = rawSpace ? WorldFilingID::bareSpace(*rawSpace) : std::nullopt;
  const auto mode = reading::string(value["mode"]);
  if (!space || !mode || std::find(modes.begin(), modes.end(), *mode) == modes.end()) {
    return std::nullopt;
  }
  std::vector<std::string> named;
  for (const JSONValue& element : reading::items(value["named"])) {
    const auto text = element.string();
    // Entries that are not texts or do not normalize are skipped without refusing the space.
    if (auto id = text ? WorldFilingID::normalized(*text) : std::nullopt) {
      named.push_back(std::move(*id));
    }
  }
  // Repeats go before the cut, and after normalizing, so two spellings of one id count once. With
  // a limit of 10, 11 entries whose second repeats the first keep all 10 distinct ids; cutting
  // first would leave 9.
  keepFirstOfEachID(named, [](const std::string& id) { return id; });
  if (named.size() > static_cast<std::size_t>(WorldFilingID::projectLimit)) {
    named.resize(WorldFilingID::projectLimit);
  }
  return SpaceFiling(std::move(*space), std::move(named), *mode, reading::count(value["bursts"]),
                     reading::count(value["filed"]), reading::count(value["waiting"]));
}

FilingScore::FilingScore(std::string model, std::int64_t corrections, std::int64_t compared,
                         std::int64_t agreed, std::int64_t wrongFilings, std::int64_t misses)
    : model(std::move(model)),
      corrections(corrections),
      compared(compared),
      agreed(agreed),
      wrongFilings(wrongFilings),
      misses(misses) {
  VELTO_PRE(text::hasCharacterCount(this->model, 1, 80), "a model's name");
  VELTO_PRE(corrections >= 0 && compared >= 0 && agreed >= 0 && wrongFilings >= 0 && misses >= 0,
            "counts that are not negative");
}

std::optional<FilingScore> FilingScore::read(const JSONValue& value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  // The same bounds as the constructor's precondition; change both together.
  auto model = reading::stringOfLength(value["model"], 1, 80);
  if (!model) return std::nullopt;
  return FilingScore(std::move(*model), reading::count(value["corrections"]),
                     reading::count(value["compared"]), reading::count(value["agreed"]),
                     reading::count(value["wrongFilings"]), reading::count(value["misses"]));
}

FilingRead::FilingRead(std::vector<SpaceFiling> spaces, std::vector<FilingScore> score,
                       std::optional<std::vector<BurstRow>> bursts)
    : spaces(std::move(spaces)), score(std::move(score)), bursts(std::move(bursts)) {
  VELTO_PRE(idsAreDistinct(this->spaces, [](const SpaceFiling& s) { return s.spaceID; }),
            "each Space once");
  VELTO_PRE(!this->bursts ||
                idsAreDistinct(*this->bursts, [](const BurstRow& row) { return row.key; }),
            "each stretch once");
}

FilingRead FilingRead::read(const JSONValue& answer) {
  if (answer["spaces"].array() == nullptr) throw VeltoError::unreadable("velto_world_filing");
  auto spaces = reading::records(answer["spaces"], kSpaces, &SpaceFiling::read);
  keepFirstOfEachID(spaces, [](const SpaceFiling& s) { return s.spaceID; });
  auto score = reading::records(answer["score"], kScores, &FilingScore::read);
  std::optional<std::vector<BurstRow>> bursts;
  // Keeps "no bursts given" apart from "no bursts found": a missing member leaves the optional
  // empty, while [] gives a list with no rows.
  if (answer["bursts"].array() != nullptr) {
    bursts = reading::records(answer["bursts"], kBursts, &BurstRow::read);
    keepFirstOfEachID(*bursts, [](const BurstRow& row) { return row.key; });
  }
  return FilingRead(std::move(spaces), std::move(score), std::move(bursts));
}

}  // namespace velto
