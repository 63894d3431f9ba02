/*
 * Builds the one-line summary of an agent's counts and, for things that were not useful, the
 * reasons in brackets. read collects a phrase for each count it can read and joins them behind the
 * window of days; it calls notUsefulBreakdown only when the not useful count is at least 1. The
 * breakdown first sums counts per reason key, then orders the keys, then words them.
 */
#include "client/agents/agent_scoreboard.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "client/agents/result_words.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/snake_cased_key.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using conversations_internal::firstPresent;

constexpr std::string_view kDot = " \u00B7 ";
constexpr std::size_t kEntriesRead = 40;
constexpr std::size_t kReasonsShown = 20;
constexpr std::array<std::string_view, 4> kKnownReasons{"dont_know_them", "not_urgent",
                                                        "already_handled", "other"};

// Whether a whole character is lower case: a one-scalar character with the Lowercase
// property; otherwise one that lower-casing leaves unchanged and upper-casing changes.
bool isLowercaseCharacter(std::string_view character) {
  const text::DecodedScalar first = text::decodeScalar(character, 0);
  // A character of several scalars goes to the comparison below: "e" with a combining accent
  // decodes to 1 byte of 3, stays the same in lower case and changes in upper case, so it counts
  // as lower case.
  if (first.length == character.size()) return text::isLowercase(first.scalar);
  return text::lowercased(character) == character && text::uppercased(character) != character;
}

// Whether `key` is not empty and every character is lower case or "_".
bool isReasonKey(std::string_view key) {
  if (key.empty()) return false;
  std::string_view rest = key;
  while (!rest.empty()) {
    std::string_view character = text::prefixCharacters(rest, 1);
    // Falls back to a single scalar when no whole character is found; an empty piece would remove
    // nothing and the loop would not end.
    if (character.empty()) character = rest.substr(0, text::decodeScalar(rest, 0).length);
    if (character != "_" && !isLowercaseCharacter(character)) return false;
    rest.remove_prefix(character.size());
  }
  return true;
}

}  // namespace

std::string AgentScoreboard::notUsefulBreakdown(JSONValueRef value) {
  // Totals per key, fed by the first 40 entries of whichever shape the value has.
  std::map<std::string, std::int64_t> totals;
  std::size_t entries = 0;
  const auto add = [&](std::string key, JSONValueRef count) {
    // Counted before the checks, so an entry refused for its key or count still uses up one of the
    // 40.
    ++entries;
    const auto whole = count.intValue();
    if (!whole || *whole < 1 || !isReasonKey(key)) return;
    std::int64_t& total = totals[std::move(key)];
    // Stops at INT64_MAX where the sum would overflow. Totals only grow from 0, so the subtraction
    // itself can't overflow.
    total = *whole > INT64_MAX - total ? INT64_MAX : total + *whole;
  };
  if (value.object() != nullptr) {
    for (const auto& [key, count] : reading::members(value, static_cast<std::int64_t>(kEntriesRead))) {
      if (entries == kEntriesRead) break;
      // Rewriting comes before the key check and the summing, so "notUrgent": 2 and "not_urgent":
      // 1 give one total of 3. Keys in the list form are taken as sent, and there "notUrgent" is
      // refused for its capital.
      add(snakeCasedKey(key), count);
    }
  } else {
    for (const JSONValue& item : reading::items(value, static_cast<std::int64_t>(kEntriesRead))) {
      if (entries == kEntriesRead) break;
      const auto reason = item["reason"].string();
      if (item.object() == nullptr || !reason || !item["count"]) continue;
      add(std::string(*reason), item["count"]);
    }
  }

  std::vector<std::string> order;
  for (const std::string_view known : kKnownReasons) {
    if (totals.contains(std::string(known))) order.emplace_back(known);
  }
  // std::map keeps the other keys in byte order, which for UTF-8 is code point order.
  for (const auto& [key, total] : totals) {
    if (std::find(kKnownReasons.begin(), kKnownReasons.end(), key) == kKnownReasons.end()) {
      order.push_back(key);
    }
  }
  std::string words;
  // The limit applies after the ordering, so the known reasons are not the ones cut: with 25 keys,
  // the last 5 of the others are left out.
  for (std::size_t i = 0; i < order.size() && i < kReasonsShown; ++i) {
    if (i > 0) words += ", ";
    words += std::to_string(totals[order[i]]) + " " + ResultWords::reason(order[i]);
  }
  return words;
}

std::optional<AgentScoreboard> AgentScoreboard::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  std::vector<std::string> parts;
  // Adds a phrase only for a readable count, 0 included ("0 shown"), and returns the count so that
  // the caller can act on it.
  const auto part = [&](JSONValueRef member, std::string_view words) {
    const auto count = reading::whole(member);
    if (count) parts.push_back(std::to_string(*count) + std::string(words));
    return count;
  };
  part(value["shown"], " shown");
  part(firstPresent(value, "actedOn", "acted_on"), " acted on");
  if (const auto notUseful = part(firstPresent(value, "notUseful", "not_useful"), " not useful");
      notUseful && *notUseful >= 1) {
    const std::string breakdown =
        notUsefulBreakdown(firstPresent(value, "notUsefulByReason", "not_useful_by_reason"));
    // The last phrase is surely the "not useful" one here, since part has just added it and
    // returned its count.
    if (!breakdown.empty()) parts.back() += " (" + breakdown + ")";
  }
  part(value["misses"], " missed");
  part(value["filed"], " filed");
  if (parts.empty()) return std::nullopt;

  const auto window = reading::whole(firstPresent(value, "windowDays", "window_days"));
  // A window out of range is replaced, not clamped: 400 gives 30, not 365.
  const std::int64_t days = window && *window >= 1 && *window <= 365 ? *window : 30;
  std::string line = "Last " + std::to_string(days) + " days: " + parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i) line += std::string(kDot) + parts[i];
  VELTO_POST(line.starts_with("Last "), "the window first");
  return AgentScoreboard{std::move(line)};
}

}  // namespace velto
