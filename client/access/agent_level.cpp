/*
 * Reads one agent's level from a JSON object: a known raw value gives the id, the server's own
 * display name wins over the built-in one, and without either there is no level.
 */
#include "client/access/agent_level.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kLongestName = 40;
constexpr std::size_t kLongestWords = 500;
constexpr std::size_t kLongestWhy = 1000;

// The names of the levels, in the case order.
constexpr std::array<std::string_view, 5> kNames{"Off", "Here", "Memory", "Folders",
                                                 "Full computer"};

}  // namespace

// The enum value is the index into kNames, so adding or moving a case of AgentLevel::ID needs the
// same change there. Past the end, at() throws std::out_of_range.
std::string_view name(AgentLevel::ID id) { return kNames.at(static_cast<std::size_t>(id)); }

std::optional<AgentLevel> AgentLevel::read(JSONValueRef json, std::string_view whyKey) {
  AgentLevel level;
  // An unknown "level" leaves the id empty, which still reads as a level when "levelName" is
  // there.
  if (const auto raw = JSONValue::readText(json["level"])) level.id = fromRawValue<ID>(*raw);
  if (auto named = reading::cutDisplayText(json["levelName"], kLongestName)) {
    level.name = std::move(*named);
  } else if (level.id) {
    level.name = std::string(velto::name(*level.id));
  } else {
    return std::nullopt;
  }
  level.words = reading::cutDisplayText(json["levelWords"], kLongestWords);
  level.why = reading::cutDisplayText(json[whyKey], kLongestWhy);
  (void)VELTO_POST(!level.name.empty(), "a level has a name");
  return level;
}

}  // namespace velto
