// The reading rules that are the agents area's own, beside the reading toolkit
// (client/core/answer_reading.h) they are built from: times as agents send them, the paths
// of the agents pages and the keys listing, URL references, card ids, the answers a card
// offers, and lists that keep each record once. Internal to client/agents.
//
// Not for callers outside the area: the records' own headers are the interface.
#ifndef VELTO_CLIENT_AGENTS_INTERNAL_AGENT_READING_H_
#define VELTO_CLIENT_AGENTS_INTERNAL_AGENT_READING_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto::agents_internal {

// AgentTime::date of a JSON string; none for any other value.
[[nodiscard]] std::optional<Date> agentTimeOf(JSONValueRef value);

// A path on the server's own site as the agents pages and the keys listing send it:
// reading::trimmedText(value, max) that isSitePath accepts. These pages trim a path as they
// trim every other text, so " /agents " is kept as "/agents" (reading::sitePath, which reads
// a path as sent, refuses it); "//", "/\" and control characters are refused all the same.
[[nodiscard]] std::optional<std::string> trimmedSitePath(JSONValueRef value, std::size_t max);

// Whether `text` reads as a URL reference: only the characters RFC 3986 allows (ASCII
// letters, digits, "-._~", ":/?#[]@", "!$&'()*+,;=") and "%" followed by two hexadecimal
// digits. Spaces, controls, non-ASCII bytes, "<>\"{}|\\^`" and stray "%" fail it.
[[nodiscard]] bool parsesAsURL(std::string_view text);

// Whether `id` is a card id as run summaries and filed rows send it: 1 to 210 characters as
// sent, without a space character.
[[nodiscard]] bool isCardID(std::string_view id);

// The answers a card offers: the display texts of the "id" members of the objects among the
// first 16 "options" (JSONValue::readText), and the strings among the first 16 "actions",
// as sent.
[[nodiscard]] std::vector<std::string> offeredAnswers(JSONValueRef card);

// The cases of `Answer`, in their declared order, whose raw values the card offers
// (offeredAnswers).
template <typename Answer>
[[nodiscard]] std::vector<Answer> offeredCases(JSONValueRef card) {
  const std::vector<std::string> offered = offeredAnswers(card);
  std::vector<Answer> cases;
  for (const Answer answer : allCases<Answer>()) {
    if (std::find(offered.begin(), offered.end(), rawValue(answer)) != offered.end()) {
      cases.push_back(answer);
    }
  }
  return cases;
}

// Whether `card` is an offer of `kind`: the display text of "kind", else of "type", is
// `kind`, and the display text of "source" is neither "edge" nor "velto".
[[nodiscard]] bool isOfferOf(JSONValueRef card, std::string_view kind);

// The first of `texts` that is present and not blank, trimmed; none when there is none.
[[nodiscard]] std::optional<std::string> firstFilled(
    std::initializer_list<const std::optional<std::string>*> texts);

// The string elements among the first `max` elements of an array, as sent (not trimmed,
// empty ones kept), in order; other elements are skipped. Empty for anything but an array.
[[nodiscard]] std::vector<std::string> sentStrings(JSONValueRef value,
                                                   std::int64_t max = reading::kListBound);

// Drops each record whose key(record) (a text) equals that of an earlier record: the first
// one is kept, and the others keep their order.
template <typename Record, typename Key>
void keepEachOnce(std::vector<Record>& records, Key key) {
  std::set<std::string, std::less<>> seen;
  std::vector<Record> kept;
  kept.reserve(records.size());
  for (Record& record : records) {
    if (seen.insert(std::string(key(record))).second) kept.push_back(std::move(record));
  }
  records = std::move(kept);
}

// The records `read` (a callable taking a const JSONValue& and answering a std::optional)
// makes of the first reading::kListBound elements of an array (for the lists whose rule names
// no bound of its own), in order, then each key(record) once (the first kept). Empty for
// anything but an array.
template <typename Read, typename Key>
[[nodiscard]] auto readEachOnce(JSONValueRef value, Read&& read, Key key) {
  auto records = reading::records(value, reading::kListBound, std::forward<Read>(read));
  keepEachOnce(records, key);
  return records;
}

}  // namespace velto::agents_internal

#endif  // VELTO_CLIENT_AGENTS_INTERNAL_AGENT_READING_H_
