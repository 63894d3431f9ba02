// OpenVeltoIntent: the intent that opens the app at a place. Running it records the place's
// app link as the pending link (VeltoIntentLinks::open) for the app to go to when it comes
// to the front; the widget host's "open" command runs it.
//
// Not the places (velto_place.h) and not the links (velto_intent_links.h).
#ifndef VELTO_EXTENSIONS_WIDGETS_OPEN_VELTO_INTENT_H_
#define VELTO_EXTENSIONS_WIDGETS_OPEN_VELTO_INTENT_H_

#include <string_view>

#include "extensions/widgets/velto_place.h"

namespace velto {

// A value with one parameter, the place. Cheap to copy.
struct OpenVeltoIntent {
  // The intent's title and its parameter's title.
  static constexpr std::string_view title = "Open Velto";
  static constexpr std::string_view targetTitle = "Place";

  // The place to open; the conversations unless chosen.
  VeltoPlace target = VeltoPlace::chat;

  // Records the link of `target` as the pending link. A link that cannot be formed records
  // nothing (it is reported where it is built). Never throws.
  void perform() const;
};

}  // namespace velto

#endif  // VELTO_EXTENSIONS_WIDGETS_OPEN_VELTO_INTENT_H_
