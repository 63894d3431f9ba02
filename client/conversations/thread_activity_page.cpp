/*
 * Reads the steps of an assistant turn and arranges them into a page. The page reader passes each
 * raw item to the step reader, drops what that refuses, removes repeated sequence numbers and
 * sorts the rest. The cursor goes through untouched, even when no item is readable and the page
 * ends up empty.
 */
#include "client/conversations/thread_activity_page.h"

#include <algorithm>
#include <unordered_set>

#include "client/core/key_readers.h"
#include "client/core/velto_time.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kDefaultSummary = "Assistant update";

}  // namespace

std::optional<ThreadActivityEntry> ThreadActivityEntry::read(JSONValueRef item) {
  const auto seq = firstInt(item, {"seq"});
  auto kind = firstText(item, {"kind"});
  if (!seq || !kind) return std::nullopt;
  const JSONValueRef data = item["data"];
  // A missing phase compares unequal to "commentary", so an "assistant." step without one is
  // dropped; an "activity" step skips the phase test altogether.
  if (*kind != "activity") {
    if (!kind->starts_with("assistant.") || firstText(data, {"phase"}) != "commentary") {
      return std::nullopt;
    }
  }
  ThreadActivityEntry entry;
  entry.seq = *seq;
  entry.kind = std::move(*kind);
  auto summary = firstText(data, {"summary"});
  if (!summary) summary = firstText(data, {"title"});
  entry.summary = summary ? std::move(*summary) : std::string(kDefaultSummary);
  entry.lifecycle = firstText(data, {"lifecycle"});
  entry.toolName = firstText(data, {"toolName", "tool_name"});
  // These are raw strings rather than firstText, so the text keeps its exact form, and "delta" is
  // consulted only when "text" is not a string.
  if (const auto text = data["text"].string()) {
    entry.text = std::string(*text);
  } else if (const auto delta = data["delta"].string()) {
    entry.text = std::string(*delta);
  }
  // An observation time that does not read leaves the step without a time: the creation
  // time is another event and never stands in for it.
  if (const auto observed = firstText(data, {"observedAt", "observed_at"})) {
    entry.at = VeltoTime::date(*observed);
  } else {
    entry.at = firstTime(item, {"createdAt", "created_at"});
  }
  return entry;
}

ThreadActivityPage ThreadActivityPage::read(std::span<const JSONValue> items,
                                            std::optional<std::string> before) {
  ThreadActivityPage page;
  page.before = std::move(before);
  // Repeats need not be neighbours in `items`, so the numbers already taken are remembered across
  // the whole loop.
  std::unordered_set<std::int64_t> seen;
  for (const JSONValue& item : items) {
    auto entry = ThreadActivityEntry::read(item);
    // The entry is tested first because its seq can be read only when it exists. Seqs 7, 3, 7, 5
    // keep the first 7 and give 3, 5, 7 after the sort.
    if (entry && seen.insert(entry->seq).second) page.entries.push_back(std::move(*entry));
  }
  // std::sort does not keep the order of equal elements, which is harmless here since no two
  // entries share a seq by now.
  std::sort(page.entries.begin(), page.entries.end(),
            [](const ThreadActivityEntry& a, const ThreadActivityEntry& b) { return a.seq < b.seq; });
  VELTO_POST(std::adjacent_find(page.entries.begin(), page.entries.end(),
                                [](const ThreadActivityEntry& a, const ThreadActivityEntry& b) {
                                  // The test uses >= so that an equal pair would break the
                                  // postcondition as well as a descending one.
                                  return a.seq >= b.seq;
                                }) == page.entries.end(),
             "oldest first");
  return page;
}

}  // namespace velto
