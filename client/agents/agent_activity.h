// AgentActivity: one event of the activity stream (what one of the person's agents did, with
// which cap and key, and how it came out), the page of events the stream tool answers, and
// the run events the fleet operations give back with a stream position.
//
// Not the person's own activity stream of the waiting area (StreamEvent).
#ifndef VELTO_CLIENT_AGENTS_AGENT_ACTIVITY_H_
#define VELTO_CLIENT_AGENTS_AGENT_ACTIVITY_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/stored_form.h"

namespace velto {

// One event, identified by `id`. Decoded through its stored form: "id", "at", "what" and
// "outcome" are required strings, "agent", "cap" and "key" optional objects; nothing is
// trimmed. A value; equality member by member.
struct AgentActivity {
  // One party an event names.
  struct Party {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> label;

    // `name` when present (even empty), else `label`, else `id`.
    [[nodiscard]] std::string title() const { return name ? *name : label ? *label : id; }

    friend bool operator==(const Party&, const Party&) = default;
  };

  std::string id;
  std::string at;  // an ISO 8601 time, as sent
  std::optional<Party> agent;
  std::optional<Party> cap;
  std::optional<Party> key;
  std::string what;
  std::string outcome;

  // AgentTime::date of `at`.
  [[nodiscard]] std::optional<Date> date() const;

  friend bool operator==(const AgentActivity&, const AgentActivity&) = default;
};

VELTO_STORED_FIELDS(AgentActivity::Party, id, name, label)
VELTO_STORED_FIELDS(AgentActivity, id, at, agent, cap, key, what, outcome)

// A page of the stream: "events" required (its first maxEvents elements), "cursor" and
// "latest" optional stream positions.
struct ActivityPage {
  std::vector<AgentActivity> events;
  std::optional<std::string> cursor;
  std::optional<std::string> latest;

  static constexpr std::size_t maxEvents = 1000;

  friend bool operator==(const ActivityPage&, const ActivityPage&) = default;
};

template <>
struct StoredCoding<ActivityPage> {
  static ActivityPage decode(const JSONValue& value, StoredPath& path);
};

// Run events of the fleet and the stream position to follow from next. A value; equality
// member by member.
struct AgentRunEvents {
  std::vector<AgentActivity> events;
  std::optional<std::string> latest;

  friend bool operator==(const AgentRunEvents&, const AgentRunEvents&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_ACTIVITY_H_
