// WorkingHostMessage: the builders of the host's messages to the web page that draws the Work
// board's views: the activity to draw with the board's state, a withheld view, a drill-down
// level, a selection, the appearance, the insets and a toast.
//
// Not the page's messages (working_page_message.h). Every text is written member by member in
// a fixed order without white space, so the same inputs give the same bytes. The activity
// goes in as it is, with "/", U+2028 and U+2029 unescaped inside its strings: the host hands
// each text to its page as data (a posted message), never spliced into script or HTML. A
// builder whose rule breaks reports it and still builds the text.
#ifndef VELTO_CLIENT_WORLD_WORKING_HOST_MESSAGE_H_
#define VELTO_CLIENT_WORLD_WORKING_HOST_MESSAGE_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/world/working_scene_message.h"
#include "client/world/working_view.h"
#include "client/world/world_host_message.h"
#include "client/world/world_insets.h"
#include "client/world/world_theme.h"

namespace velto {

// The builders, whose bridge key is "veltoWorking". Stateless and thread-safe. Each takes the
// message's id (1 to 64 characters) first.
struct WorkingHostMessage {
  // "scene" of the message `id`: the activity (a WorkingActivityRead's activity) as it is, the
  // state (view, span, space, selected item and zoom level, each absent one as null) and the
  // host (platform, app version cut to 40 characters, locale cut to 35). Every member is
  // required but the space, the selected item and the zoom level. None when the activity is
  // not UTF-8 or not one JSON object, or the message would pass 5,000,000 bytes.
  // Preconditions, in order: "a drill-down level of the views", "a host platform the contract
  // names", "a drawn view and a span" (not list; one of WorkingActivityAPI::spans), "a space
  // and an item by their ids".
  [[nodiscard]] static std::optional<std::string> scene(const WorkingSceneMessage& message);
  // "scene.withheld": the reason and the words cut to 2,000 characters. Precondition
  // "withheld says why".
  [[nodiscard]] static std::string withheld(std::string_view id, WorldHostMessage::Withheld reason,
                                            std::string_view words);
  // "zoom": the level, or null. Precondition "a drill-down level of the views".
  [[nodiscard]] static std::string zoom(std::string_view id, const std::optional<std::string>& level);
  // "select": the item, or null. Precondition "an item the page can name".
  [[nodiscard]] static std::string select(std::string_view id,
                                          const std::optional<std::string>& item);
  // "theme": scheme, contrast, reduced motion and the text scale to two decimals.
  [[nodiscard]] static std::string theme(std::string_view id, const WorldTheme& theme);
  // "insets": top, right, bottom and left (the sheet inset is not sent).
  [[nodiscard]] static std::string insets(std::string_view id, const WorldInsets& insets);
  // "toast": the words cut to 400 characters. Precondition "words to show".
  [[nodiscard]] static std::string toast(std::string_view id, std::string_view words);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORKING_HOST_MESSAGE_H_
