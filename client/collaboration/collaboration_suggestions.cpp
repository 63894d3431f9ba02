/*
 * Reads one answer into the attached repository ids and the suggested repositories. It is strict
 * about the lists and the ids, where one bad entry refuses the whole answer, but lenient about
 * labels and repeated suggestions.
 */
#include "client/collaboration/collaboration_suggestions.h"

#include <set>
#include <utility>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/answer_reading.h"

namespace velto {
namespace {

constexpr std::size_t kMost = 200;

[[noreturn]] void refuse() { collaboration_internal::unreadable("collaboration suggestions"); }

}  // namespace

CollaborationSuggestions CollaborationSuggestions::read(const JSONValue& json) {
  // One element past the bound is enough to tell a list that is too long.
  constexpr auto kLooked = static_cast<std::int64_t>(kMost) + 1;
  const auto attached = reading::items(json["attached"], kLooked);
  const auto suggested = reading::items(json["suggested"], kLooked);
  // The array tests stand beside the size tests so that a missing list is refused, not read as an
  // empty one.
  if (json["attached"].array() == nullptr || json["suggested"].array() == nullptr || attached.size() > kMost ||
      suggested.size() > kMost) {
    refuse();
  }
  CollaborationSuggestions suggestions;
  for (const JSONValue& element : attached) {
    auto id = reading::stringOfLength(element, 1, 1000);
    if (!id) refuse();
    suggestions.attached.push_back(std::move(*id));
  }
  std::set<std::string> seen;
  for (const JSONValue& element : suggested) {
    auto repo = reading::isFilledObject(element) ? reading::stringOfLength(element["repoId"], 1, 1000)
                                                 : std::nullopt;
    if (!repo) refuse();
    // A repeat is skipped before its label is read, so the first entry stands even when only the
    // later one has a label.
    if (!seen.insert(*repo).second) continue;
    suggestions.suggested.push_back({std::move(*repo), reading::stringOfLength(element["agentLabel"], 1, 800)});
  }
  return suggestions;
}

}  // namespace velto
