/*
 * Decodes a page of activity events, with its stream positions, from stored JSON, and turns an
 * event's time text into a date.
 */
#include "client/agents/agent_activity.h"

#include "client/agents/agent_time.h"
#include "client/core/answer_reader.h"

namespace velto {

// Worked out from the text on each call; nothing is kept.
std::optional<Date> AgentActivity::date() const { return AgentTime::date(at); }

ActivityPage StoredCoding<ActivityPage>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  ActivityPage page;
  page.events = in.list<AgentActivity>("events", ActivityPage::maxEvents);
  page.cursor = in.optional<std::string>("cursor");
  page.latest = in.optional<std::string>("latest");
  return page;
}

}  // namespace velto
