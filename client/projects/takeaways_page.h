// TakeawaysPage: a page of the lines Core wrote about a project (the answer of
// velto_project_takeaways for one project), each a TakeawayLine in a view whose key begins
// with "takeaways:", with what the person has already seen of them (ProjectSeen). Read
// leniently: unreadable lines and views are dropped.
//
// Not the review of a line (takeaway_choice.h).
#ifndef VELTO_CLIENT_PROJECTS_TAKEAWAYS_PAGE_H_
#define VELTO_CLIENT_PROJECTS_TAKEAWAYS_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/line_sources.h"

namespace velto {

// The prefix of every takeaways view key.
inline constexpr std::string_view takeawaysViewPrefix = "takeaways:";

// Whether `key` begins with "takeaways:" and has at most 512 characters.
[[nodiscard]] bool isTakeawaysView(std::string_view key);

// One line of a project's takeaways. A value compared field by field.
struct TakeawayLine {
  // Begins with "takeaways:", at most 512 characters.
  std::string viewKey;
  // A UUID in any case, as sent.
  std::optional<std::string> lineID;
  // The line's place in its view, as sent (may be negative).
  std::optional<std::int64_t> lineIndex;
  // The words, as sent (may be empty).
  std::string text;
  bool corrected = false;
  bool outside = false;
  // Not empty; as sent.
  std::optional<std::string> fromSessionOn;
  std::optional<std::string> correctedOn;
  std::optional<LineSources> sources;
  // "new" or "reworded".
  std::optional<std::string> change;

  // The line of one JSON value; none unless it is a non-empty object with a takeaways
  // "viewKey" and a string "text".
  [[nodiscard]] static std::optional<TakeawayLine> read(JSONValueRef json);

  // lineID; else the view key, "#" and the index; else the view key, "#" and the text.
  [[nodiscard]] std::string id() const;

  friend bool operator==(const TakeawayLine&, const TakeawayLine&) = default;
};

// What the person has seen of a project's takeaways. A value compared field by field.
struct ProjectSeen {
  // One view at the version seen.
  struct View {
    // Begins with "takeaways:", at most 512 characters.
    std::string viewKey;
    // 1 or more.
    std::int64_t version = 1;
    friend bool operator==(const View&, const View&) = default;
  };

  // The most views kept.
  static constexpr std::size_t mostViews = 1000;

  bool firstLook = false;
  std::optional<Date> seenAt;
  // The answer's "new" (a word C++ keeps for itself): lines new since the last look; 0 on a
  // first look.
  std::int64_t newLines = 0;
  // 0 on a first look.
  std::int64_t reworded = 0;
  bool bounded = false;
  // At most 1,000, in answer order.
  std::vector<View> views;

  // The record of an optional JSON value; none unless it is a non-empty object with a boolean
  // "firstLook", and "new" and "reworded" whole numbers of 0 or more.
  [[nodiscard]] static std::optional<ProjectSeen> read(JSONValueRef json);

  // A first look, or lines new or reworded since the last one.
  [[nodiscard]] bool news() const { return firstLook || newLines + reworded > 0; }

  friend bool operator==(const ProjectSeen&, const ProjectSeen&) = default;
};

// One page of a project's takeaways. A value compared field by field.
struct TakeawaysPage {
  // In answer order, not deduplicated.
  std::vector<TakeawayLine> lines;
  // 1 to 2,048 characters.
  std::optional<std::string> cursor;
  // The answer's "coverage"."linesBounded".
  bool bounded = false;
  std::optional<ProjectSeen> seen;
  friend bool operator==(const TakeawaysPage&, const TakeawaysPage&) = default;
};

// Reads a page; fails only for an answer that is not an object. Of "lines" the first 1,000
// elements are read. Never encoded.
template <>
struct StoredCoding<TakeawaysPage> {
  static TakeawaysPage decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_TAKEAWAYS_PAGE_H_
