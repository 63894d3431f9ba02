// StreamFilter: which events of the activity stream to list (one cap, key, agent, person or
// space, and a kind word of the server). Its members travel flat in the input of
// velto_stream_list.
//
// Not the events themselves (stream_event.h) nor the calls (stream_api.h).
#ifndef VELTO_CLIENT_WAITING_STREAM_FILTER_H_
#define VELTO_CLIENT_WAITING_STREAM_FILTER_H_

#include <cstddef>
#include <optional>
#include <string>

#include "client/core/stored_form.h"
#include "client/waiting/stream_filter_fields.h"

namespace velto {

// Which events to list; every field none by default and mutable. A value; equality field by
// field; safe to share between threads once built.
struct StreamFilter {
  // The longest id a filter names, in characters.
  static constexpr std::size_t maxID = 40;

  // Only events about this cap.
  std::optional<std::string> capId;
  // Only events about this key.
  std::optional<std::string> keyId;
  // Only events about this agent.
  std::optional<std::string> agentId;
  // Only events about this person.
  std::optional<std::string> personId;
  // Only events in this space.
  std::optional<std::string> spaceId;
  // Only events of this kind, a word of the server; not tested.
  std::optional<std::string> kind;

  // A filter that lets every event through.
  StreamFilter() = default;

  // Builds the filter from the given values unchanged. Precondition "a filter names an id of
  // up to 40 characters" (each of the five ids none or 1 to 40 characters) is reported when
  // broken; the filter is built all the same and the server judges the ids.
  explicit StreamFilter(StreamFilterFields fields);

  friend bool operator==(const StreamFilter&, const StreamFilter&) = default;
};

// The members of a filter in a tool input: "capId", "keyId", "agentId", "personId",
// "spaceId", "kind", each left out when none.
VELTO_STORED_FIELDS(StreamFilter, capId, keyId, agentId, personId, spaceId, kind)

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_STREAM_FILTER_H_
