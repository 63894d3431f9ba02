// ThreadHistoryPage: one page of the chapters a conversation's history is divided into
// (each a run of 1 to 100 messages from a first message on, with its start and end), with
// what the conversation's machine reported of its working memory.
//
// Not for the messages themselves (thread_page.h) nor for history reads of a viewer copy
// (conversation_history_read.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_HISTORY_PAGE_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_HISTORY_PAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One chapter, identified by `id`; compared field by field. A plain value, safe to share
// between threads when not modified.
struct ThreadChapter {
  std::string id;              // not empty
  std::string firstMessageID;  // not empty
  std::int64_t messageCount = 0;  // 1 to 100
  std::optional<Date> startedAt;
  std::optional<Date> endedAt;

  static constexpr std::int64_t maximumMessages = 100;

  // The chapter of its fields. Rules "a chapter has an id and a first message" and "a
  // chapter holds 1 to 100 messages" are reported when broken; the chapter is made anyway.
  [[nodiscard]] static ThreadChapter make(std::string id, std::string firstMessageID,
                                          std::int64_t messageCount,
                                          std::optional<Date> startedAt,
                                          std::optional<Date> endedAt);

  // The chapter of one object: "id", "firstMessageId" (else "first_message_id") as text and
  // "messageCount" (else "message_count") a whole number (or digits) of 1 to 100; none
  // otherwise. The start and end times are left out when unreadable. Never throws.
  [[nodiscard]] static std::optional<ThreadChapter> read(JSONValueRef json);

  friend bool operator==(const ThreadChapter&, const ThreadChapter&) = default;
};

// What the conversation's machine reported of its working memory; compared field by field.
struct ThreadWorkingMemory {
  bool reported = false;          // the machine reported its working memory
  std::vector<Date> compactions;  // when compactions were observed, in the order given

  // The memory of its fields. Rule "a compaction is one the machine reported" (no
  // compactions unless reported) is reported when broken; the value is made anyway.
  [[nodiscard]] static ThreadWorkingMemory make(bool reported, std::vector<Date> compactions);

  friend bool operator==(const ThreadWorkingMemory&, const ThreadWorkingMemory&) = default;
};

// One page of chapters; compared field by field.
struct ThreadHistoryPage {
  std::vector<ThreadChapter> chapters;  // distinct ids, in the server's order
  std::optional<std::int64_t> next;     // the paging number the server gives
  ThreadWorkingMemory memory;

  // The tool whose answer this reads.
  static constexpr std::string_view tool = "velto_conversation_history";

  // The page of an answer of velto_conversation_history. Throws VeltoError unreadable
  // naming the tool unless "chapters" is an array; chapters that do not read are dropped,
  // and of one id only the first is kept. The memory is reported when "workingMemory"
  // (else "working_memory") has a "revision" that is not null or an "eventCursor" (else
  // "event_cursor"), or when a compaction of "observedCompactions" reads.
  [[nodiscard]] static ThreadHistoryPage read(const JSONValue& answer);

  friend bool operator==(const ThreadHistoryPage&, const ThreadHistoryPage&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_HISTORY_PAGE_H_
