// AgentReach: what an agent can reach, as the server composes it for the agent's page: the
// caps it holds itself, the spaces it is in with the caps that work or are withheld there,
// the things it can always do, and the server's words for every part; with its lenient
// readers. The client adds no words of its own.
//
// Not the agent's detail that carries it (agent_detail.h, AgentDetail::reach).
#ifndef VELTO_CLIENT_AGENTS_AGENT_REACH_H_
#define VELTO_CLIENT_AGENTS_AGENT_REACH_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// Readers here take a value that may be absent and never throw. A text is a trimmed string
// of 1 to its bound characters (a longer one is refused); lists are cut before they are read
// and keep the first of each id.

// One thing a cap lets the agent do. A value.
struct ReachOperation {
  std::string name;                    // at most 200 characters
  std::optional<std::string> summary;  // at most 2000 characters
  bool changesData = true;             // true unless the boolean false is sent

  // The summary, else the name.
  [[nodiscard]] const std::string& words() const& { return summary ? *summary : name; }
  const std::string& words() const&& = delete;  // would dangle

  // The operations among the first 100 elements of an array that have a name, each name
  // once (the first kept). Reports the postcondition "each operation once, bounded".
  [[nodiscard]] static std::vector<ReachOperation> list(JSONValueRef json);

  friend bool operator==(const ReachOperation&, const ReachOperation&) = default;
};

// A cap the agent holds itself. A value.
struct ReachOwnCap {
  std::string capID;  // at most 200 characters
  std::string label;  // at most 2000 characters, else the capID
  std::string state = "unavailable";  // one of states, compared as sent
  std::optional<std::string> why;
  std::vector<ReachOperation> operations;

  // The states a cap may be in.
  static constexpr std::array<std::string_view, 3> states{"on", "off", "unavailable"};

  // The cap of a non-empty object with a "capId"; none otherwise. A state outside states
  // reads as "unavailable". Reports the postcondition "on, off or unavailable".
  [[nodiscard]] static std::optional<ReachOwnCap> read(JSONValueRef json);

  friend bool operator==(const ReachOwnCap&, const ReachOwnCap&) = default;
};

// A cap that works for the agent in a space. A value.
struct ReachSpaceCap {
  std::string capID;
  std::string label;
  std::optional<std::string> broughtBy;
  std::vector<ReachOperation> operations;
  friend bool operator==(const ReachSpaceCap&, const ReachSpaceCap&) = default;
};

// A cap withheld from the agent in a space. A value.
struct ReachWithheld {
  std::string capID;
  std::string label;
  std::optional<std::string> why;

  // The label, then " (" why ")" when there is a why.
  [[nodiscard]] std::string words() const;

  friend bool operator==(const ReachWithheld&, const ReachWithheld&) = default;
};

// One space the agent is in. A value.
struct ReachSpace {
  std::string spaceID;  // AgentSpace::isID
  std::string name;
  std::optional<std::string> asks;
  std::optional<std::string> posts;
  std::vector<ReachSpaceCap> caps;        // the first 100 elements, each capID once
  std::vector<ReachWithheld> withheld;    // the first 100 elements, each capID once

  // The space of a non-empty object with a space id (AgentSpace::isID) and a name; none
  // otherwise.
  [[nodiscard]] static std::optional<ReachSpace> read(JSONValueRef json);

  friend bool operator==(const ReachSpace&, const ReachSpace&) = default;
};

// The server's words for the parts of the view; each at most 2000 characters. A value.
struct ReachWords {
  std::string changesData;
  std::string readsOnly;
  std::string from;
  std::string notHere;
  std::string runsHere;
  std::string remove;
  std::string ownNone;
  std::string spacesNone;
  std::string turnedOff;
  std::string moreWords;  // "more"; holds "{n}"

  // The words of a non-empty object holding all ten, with "{n}" in "more"; none otherwise.
  [[nodiscard]] static std::optional<ReachWords> read(JSONValueRef json);

  // moreWords with every "{n}" replaced by `n` in decimal. Reports the precondition
  // "something more to show" (n > 0) and fills the number in all the same.
  [[nodiscard]] std::string more(std::int64_t n) const;

  friend bool operator==(const ReachWords&, const ReachWords&) = default;
};

// The whole view. A value; equality field by field.
struct AgentReach {
  std::string title;
  std::string rule;
  std::optional<std::string> note;
  std::string ownTitle;
  std::vector<ReachOwnCap> own;  // the first 100 elements, each capID once
  std::string spacesTitle;
  std::vector<ReachSpace> spaces;  // the first 50 elements, each spaceID once
  std::string alwaysTitle;
  std::vector<std::string> always;  // the first 20 elements; repeats kept
  ReachWords words;

  // The view of a non-empty object with its title, rule, the titles of "own", "spaces" and
  // "always", and its words; none when any of them does not read. Reports the postcondition
  // "each cap and each space once".
  [[nodiscard]] static std::optional<AgentReach> read(JSONValueRef json);

  friend bool operator==(const AgentReach&, const AgentReach&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_REACH_H_
