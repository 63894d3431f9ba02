/*
 * Decodes a page of runs under either of two key spellings, and reads the run a wake started only
 * when asked.
 */
#include "client/agents/agent_run_page.h"

#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"

namespace velto {

AgentRunPage StoredCoding<AgentRunPage>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  auto items = in.optionalList<JSONValue>("runs", AgentRunPage::maxRuns);
  if (!items) items = in.optionalList<JSONValue>("cycles", AgentRunPage::maxRuns);
  AgentRunPage page;
  // When neither list key is present the page simply has no runs; decoding does not fail.
  if (items) page.runs = AgentRun::readAll(*items);
  page.next = in.optional<std::string>("next");
  if (!page.next) page.next = in.optional<std::string>("nextCursor");
  return page;
}

std::optional<AgentRun> AgentWake::run() const {
  if (!cycle) return std::nullopt;
  return AgentRun::read(*cycle);
}

}  // namespace velto
