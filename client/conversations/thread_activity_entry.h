// ThreadActivityEntry: one step of an assistant turn's trail, either an activity (what it
// did) or a commentary (what the assistant said while working), and its reader.
//
// Not for pages of steps or for fetching them (thread_activity_page.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_ACTIVITY_ENTRY_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_ACTIVITY_ENTRY_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One step, identified by id(); compared field by field. A plain value, safe to share
// between threads when not modified.
struct ThreadActivityEntry {
  std::int64_t seq = 0;                  // the step's sequence number within its turn
  std::string kind;                      // "activity", or a kind beginning "assistant."
  std::string summary;                   // the step's summary words; never empty
  std::optional<std::string> lifecycle;  // the step's lifecycle word, as sent
  std::optional<std::string> toolName;   // the tool the step used
  std::optional<std::string> text;       // the step's text, exactly as sent
  std::optional<Date> at;                // when the step was observed, else created

  // The decimal text of `seq`: the identity lists use.
  [[nodiscard]] std::string id() const { return std::to_string(seq); }
  // Whether the step is the assistant's commentary: `kind` begins with "assistant.".
  [[nodiscard]] bool commentary() const { return kind.starts_with("assistant."); }

  // One step of the trail, or none when the item is not a step this client shows: "seq"
  // (firstInt) and "kind" (firstText) are required; kind "activity" is always shown, a kind
  // beginning "assistant." only when "data"."phase" is "commentary". From "data": the
  // summary ("summary", else "title", else "Assistant update"), "lifecycle", the tool
  // ("toolName", "tool_name"), the text ("text", else "delta", strings taken as they are)
  // and the time ("observedAt"/"observed_at" when present, even when it does not read; else
  // the item's "createdAt"/"created_at"). Never throws.
  [[nodiscard]] static std::optional<ThreadActivityEntry> read(JSONValueRef item);

  friend bool operator==(const ThreadActivityEntry&, const ThreadActivityEntry&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_ACTIVITY_ENTRY_H_
