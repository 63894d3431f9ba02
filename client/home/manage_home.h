// ManageHome: the manage overview, the app's home page for setting up and changing what
// Velto does for the person: one line (a fact or a gap) for each of five places, and
// whether the person is on their first run.
//
// Not for the call (ManageAPI::home).
#ifndef VELTO_CLIENT_HOME_MANAGE_HOME_H_
#define VELTO_CLIENT_HOME_MANAGE_HOME_H_

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// One place of the overview; its id is its raw value.
enum class ManagePlace { agents, connections, sharing, memory, activity };

template <>
struct RawValues<ManagePlace> {
  static constexpr std::array values{
      RawCase{ManagePlace::agents, "agents"}, RawCase{ManagePlace::connections, "connections"},
      RawCase{ManagePlace::sharing, "sharing"}, RawCase{ManagePlace::memory, "memory"},
      RawCase{ManagePlace::activity, "activity"}};
};

// The name of a place: "Agents", "Connections", "Sharing", "Memory", "Activity".
[[nodiscard]] std::string_view name(ManagePlace place);
// The question a place answers ("Who works for you, and where they run." for agents, ...).
[[nodiscard]] std::string_view question(ManagePlace place);

// One line of the overview: a fact (what is there) or a gap (what is missing), with its
// words (1 to 200 characters, trimmed). A plain value.
struct ManageHomeLine {
  enum class Kind { fact, gap };

  Kind kind = Kind::fact;
  std::string words;

  [[nodiscard]] static ManageHomeLine fact(std::string words) { return {Kind::fact, std::move(words)}; }
  [[nodiscard]] static ManageHomeLine gap(std::string words) { return {Kind::gap, std::move(words)}; }
  [[nodiscard]] bool isGap() const { return kind == Kind::gap; }

  friend bool operator==(const ManageHomeLine&, const ManageHomeLine&) = default;
};

// The manage overview. A plain value.
struct ManageHome {
  // At most one line per place; places may be missing.
  std::map<ManagePlace, ManageHomeLine> lines;
  bool firstRun = false;

  static constexpr std::string_view schema = "velto-manage-home/v1";
  // The prompt shown where the person asks Velto for a change.
  static constexpr std::string_view askPrompt = "Tell Velto what to set up or change";

  // The overview of an answer: a non-empty object whose "schema" is exactly `schema` and
  // whose "places" is an array, of which the first 20 elements are read. An element names
  // its place by "id" (one of the raw values, exactly); the first element naming a place
  // claims it even when it gives no line. Its line is the fact "fact" when that is a text
  // of 1 to 200 characters once trimmed, else the gap "gap" by the same rule. firstRun is
  // "newPerson" when it is a Boolean, else whether connections is the fact "None yet",
  // sharing the fact "No caps yet" and memory the fact "No people yet". None for an
  // answer that is no such object. Never throws.
  [[nodiscard]] static std::optional<ManageHome> read(JSONValueRef json);

  // The line of `place`, or none.
  [[nodiscard]] std::optional<ManageHomeLine> line(ManagePlace place) const;

  friend bool operator==(const ManageHome&, const ManageHome&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_MANAGE_HOME_H_
