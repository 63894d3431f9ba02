/*
 * Picks the run block out of a message and later words it as one line. The entry holds what the
 * message said, while the host's present knowledge is handed to line() on each call, so one entry
 * can read differently as its run goes on. Neither method changes an entry once built.
 */
#include "client/agents/thread_run_entry.h"

#include <utility>

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

std::optional<ThreadRunEntry> ThreadRunEntry::make(std::span<const JSONValue> blocks) {
  for (const JSONValue& block : blocks) {
    if (block.object() == nullptr ||
        !conversations_internal::isString(block["type"], "staff_run")) {
      continue;
    }
    auto cycle = reading::uuid(conversations_internal::firstPresent(block, "cycle_id", "cycleId"));
    auto slug = reading::trimmedText(block["slug"], 80);
    const auto seq = block["seq"].intValue();
    if (!cycle || !slug || !seq) return std::nullopt;
    ThreadRunEntry entry{std::move(*cycle), std::move(*slug), *seq,
                         reading::trimmedText(block["machine"], 80)};
    VELTO_POST(!entry.slug.empty(), "an entry names its agent");
    return entry;
  }
  return std::nullopt;
}

std::string ThreadRunEntry::line(const std::optional<State>& state) const {
  const std::string run = "Run #" + std::to_string(seq);
  // Both branches are lvalues of one type, so the reference binds to the state's member or to this
  // entry's without a copy.
  const std::optional<std::string>& shownMachine =
      state && state->machine ? state->machine : machine;
  std::string updates;
  if (state) {
    // Three events held and two dropped give " · 5 updates"; a sum of zero leaves the part out.
    const std::int64_t count =
        static_cast<std::int64_t>(state->events.events.size()) + state->events.dropped;
    if (count >= 1) {
      updates = " \u00B7 " + std::to_string(count) + (count == 1 ? " update" : " updates");
    }
  }

  std::string text = run;
  if (!state) {
    if (shownMachine) text += " on " + *shownMachine;
  } else if (state->live) {
    text += " \u00B7 Running";
    if (shownMachine) text += " on " + *shownMachine;
    text += updates;
  } else {
    text += " \u00B7 " + state->outcome.value_or("Ended") + updates;
  }
  VELTO_POST(text.starts_with(run), "the run first");
  return text;
}

}  // namespace velto
