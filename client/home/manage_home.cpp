// ManageHome and ManageAPI: reading the manage overview.
#include "client/home/manage_home.h"

#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/no_input.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/home/manage_api.h"
#include "contract/check.h"

namespace velto {
namespace {

// Turns the JSON answer of the manage overview tool into a ManageHome and gives each place its
// display texts. ManageAPI::home makes the blocking call and hands the raw answer to
// ManageHome::read, which returns none for an answer of the wrong shape; home turns that none into
// an exception. Unusable elements inside a well-shaped answer are skipped rather than failing the
// whole read.
constexpr std::int64_t kMostPlaces = 20;
constexpr std::size_t kLongestWords = 200;
constexpr double kTimeout = 15;
constexpr std::string_view kTool = "velto_manage_overview";

struct PlaceWords {
  std::string_view name;
  std::string_view question;
};
// Indexed by the enum's numeric value, so the rows must stay in the declaration order of
// ManagePlace: sharing is 2 and picks the third row.
constexpr std::array<PlaceWords, 5> kPlaceWords{{
    {"Agents", "Who works for you, and where they run."},
    {"Connections", "What your agents may use."},
    {"Sharing", "Who else gets in: the caps you give, and the caps you hold."},
    {"Memory", "What Velto knows about your work and the people in it."},
    {"Activity", "What others' agents and your caps did."},
}};

bool isFact(const ManageHome& home, ManagePlace place, std::string_view words) {
  const auto line = home.line(place);
  return line && !line->isGap() && line->words == words;
}

}  // namespace

std::string_view name(ManagePlace place) {
  return kPlaceWords[static_cast<std::size_t>(place)].name;
}

std::string_view question(ManagePlace place) {
  return kPlaceWords[static_cast<std::size_t>(place)].question;
}

std::optional<ManageHome> ManageHome::read(JSONValueRef json) {
  if (!reading::isFilledObject(json) || json["schema"].string() != schema ||
      json["places"].array() == nullptr) {
    return std::nullopt;
  }
  ManageHome home;
  // Kept apart from home.lines because a place is claimed before its texts are read: if the first
  // "memory" element has no usable text, a second one with a good fact is still skipped.
  std::set<ManagePlace> claimed;
  for (const JSONValue& item : reading::items(json["places"], kMostPlaces)) {
    if (!reading::isFilledObject(item)) continue;
    const auto id = item["id"].string();
    const auto place = id ? fromRawValue<ManagePlace>(*id) : std::nullopt;
    if (!place || !claimed.insert(*place).second) continue;
    if (auto fact = reading::trimmedText(item["fact"], kLongestWords)) {
      home.lines.emplace(*place, ManageHomeLine::fact(std::move(*fact)));
    } else if (auto gap = reading::trimmedText(item["gap"], kLongestWords)) {
      home.lines.emplace(*place, ManageHomeLine::gap(std::move(*gap)));
    }
  }
  if (const auto newPerson = json["newPerson"].boolValue()) {
    // An explicit false is taken as given too; the line texts are then not consulted.
    home.firstRun = *newPerson;
  } else {
    // The words must match exactly, and a missing line or a gap makes the result false.
    home.firstRun = isFact(home, ManagePlace::connections, "None yet") &&
                    isFact(home, ManagePlace::sharing, "No caps yet") &&
                    isFact(home, ManagePlace::memory, "No people yet");
  }
  bool worded = true;
  for (const auto& [place, line] : home.lines) worded = worded && !line.words.empty();
  VELTO_POST(worded, "every line has words");
  return home;
}

std::optional<ManageHomeLine> ManageHome::line(ManagePlace place) const {
  const auto found = lines.find(place);
  if (found == lines.end()) return std::nullopt;
  return found->second;
}

ManageHome ManageAPI::home() const {
  const JSONValue answer = tools.call<JSONValue>(Tool(std::string(kTool)), NoInput{}, kTimeout);
  auto home = ManageHome::read(answer);
  if (!home) throw VeltoError::unreadable(kTool);
  // Moves the value out of the optional; returning *home would copy the map.
  return std::move(*home);
}

}  // namespace velto
