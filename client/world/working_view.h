// The lenses of the Work board (WorkingView) and the fixed words the host shows around the
// views a web page draws (WorkingViewsWords).
//
// Not the activity the page draws (working_activity_api.h).
#ifndef VELTO_CLIENT_WORLD_WORKING_VIEW_H_
#define VELTO_CLIENT_WORLD_WORKING_VIEW_H_

#include <array>
#include <string_view>

#include "contract/raw_value.h"

namespace velto {

// The Work board's lenses: the host's own list, and the diary, timetable and river that the
// page draws.
enum class WorkingView { list, diary, timetable, river };

template <>
struct RawValues<WorkingView> {
  static constexpr std::array values{
      RawCase{WorkingView::list, "list"}, RawCase{WorkingView::diary, "diary"},
      RawCase{WorkingView::timetable, "timetable"}, RawCase{WorkingView::river, "river"}};
};

// The display words of a lens: "List", "Diary", "Timetable", "River".
[[nodiscard]] constexpr std::string_view words(WorkingView view) {
  constexpr std::array<std::string_view, 4> shown{"List", "Diary", "Timetable", "River"};
  return shown[static_cast<std::size_t>(view)];
}

// The words the host shows around the drawn views.
struct WorkingViewsWords {
  static constexpr std::string_view unavailable =
      "This view is unavailable right now. The Work board's list is below.";
  static constexpr std::string_view drawing = "Drawing the Work board\u2026";
  static constexpr std::string_view protocolMismatch =
      "This version of Velto can't draw this view. The Work board's list is below.";
  static constexpr std::string_view nextTaken =
      "Your Velto looked for the next ready item it may take.";
  static constexpr std::string_view switcher = "View";
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORKING_VIEW_H_
