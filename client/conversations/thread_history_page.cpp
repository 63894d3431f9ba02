/*
 * Reads a server answer into a page of chapters plus the working memory reported with them.
 * ThreadHistoryPage::read throws when the chapters array is missing, yet skips single entries that
 * do not read. Each reader tests its data before calling the matching make, so the rules checked
 * there hold for whatever the server sends.
 */
#include "client/conversations/thread_history_page.h"

#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/key_readers.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

ThreadChapter ThreadChapter::make(std::string id, std::string firstMessageID,
                                  std::int64_t messageCount, std::optional<Date> startedAt,
                                  std::optional<Date> endedAt) {
  VELTO_PRE(!id.empty() && !firstMessageID.empty(), "a chapter has an id and a first message");
  VELTO_PRE(messageCount >= 1 && messageCount <= maximumMessages,
            "a chapter holds 1 to 100 messages");
  return ThreadChapter{std::move(id), std::move(firstMessageID), messageCount, startedAt,
                       endedAt};
}

std::optional<ThreadChapter> ThreadChapter::read(JSONValueRef json) {
  auto id = firstText(json, {"id"});
  auto first = firstText(json, {"firstMessageId", "first_message_id"});
  const auto count = firstInt(json, {"messageCount", "message_count"});
  // Tests the same limits as make beforehand, so bad server data is dropped instead of breaking a
  // rule: a count of 100 is kept, 0 and 101 are not.
  if (!id || !first || !count || *count < 1 || *count > maximumMessages) return std::nullopt;
  return make(std::move(*id), std::move(*first), *count,
              firstTime(json, {"startedAt", "started_at"}),
              firstTime(json, {"endedAt", "ended_at"}));
}

ThreadWorkingMemory ThreadWorkingMemory::make(bool reported, std::vector<Date> compactions) {
  VELTO_PRE(reported || compactions.empty(), "a compaction is one the machine reported");
  return ThreadWorkingMemory{reported, std::move(compactions)};
}

ThreadHistoryPage ThreadHistoryPage::read(const JSONValue& answer) {
  if (answer["chapters"].array() == nullptr) throw VeltoError::unreadable(tool);
  const auto items = reading::items(answer["chapters"]);
  ThreadHistoryPage page;
  std::set<std::string> seen;
  for (const JSONValue& item : items) {
    auto chapter = ThreadChapter::read(item);
    // The id is recorded only for a chapter that reads, so an unreadable entry cannot displace a
    // later good one. Ids a, b, a give a, b.
    if (chapter && seen.insert(chapter->id).second) page.chapters.push_back(std::move(*chapter));
  }
  page.next = firstInt(answer, {"next"});

  const JSONValueRef memory = firstValue(answer, {"workingMemory", "working_memory"});
  const JSONValueRef revision = memory["revision"];
  bool reported = (revision && !revision.isNull()) ||
                  firstValue(memory, {"eventCursor", "event_cursor"}).has_value();
  std::vector<Date> compactions;
  for (const JSONValue& item :
       reading::items(firstValue(memory, {"observedCompactions", "observed_compactions"}))) {
    // An entry without a readable time is skipped and does not count as a report.
    if (const auto at = firstTime(item, {"observedAt", "observed_at"})) compactions.push_back(*at);
  }
  // Must come before make, which requires reported to be true whenever there are compactions.
  reported = reported || !compactions.empty();
  page.memory = ThreadWorkingMemory::make(reported, std::move(compactions));
  return page;
}

}  // namespace velto
