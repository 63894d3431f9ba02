// The "What's waiting" widget: its entry (what waits, as of when), the provider that makes
// entries as the voice assistant (reading the kept session and asking what waits), the view
// that turns an entry into what the widget shows for its size, and the widget bundle that
// installs the extension's failure reports.
//
// Not the actions themselves (client/assistant/assistant_actions.h) and not the places
// (velto_place.h).
#ifndef VELTO_EXTENSIONS_WIDGETS_WHATS_WAITING_WIDGET_H_
#define VELTO_EXTENSIONS_WIDGETS_WHATS_WAITING_WIDGET_H_

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/assistant/assistant_keychain.h"
#include "client/assistant/assistant_waiting.h"
#include "client/core/clock.h"
#include "client/core/date.h"
#include "client/core/velto_api.h"
#include "contract/raw_value.h"

namespace velto {

// The sizes the widget comes in; raw values "systemSmall" and "systemMedium".
enum class WidgetFamily { systemSmall, systemMedium };

template <>
struct RawValues<WidgetFamily> {
  static constexpr std::array values{RawCase{WidgetFamily::systemSmall, "systemSmall"},
                                     RawCase{WidgetFamily::systemMedium, "systemMedium"}};
};

// The widget's static configuration.
struct WhatsWaitingWidget {
  static constexpr std::string_view kind = "VeltoWhatsWaiting";
  static constexpr std::string_view displayName = "What's waiting";
  static constexpr std::string_view description =
      "How many cards and questions wait for you in Velto.";
  static constexpr std::array supportedFamilies{WidgetFamily::systemSmall,
                                                WidgetFamily::systemMedium};
};

// The extension's entry: installs the failure reports of the surface "widgets".
struct VeltoWidgetBundle {
  static constexpr std::string_view surface = "widgets";
  // Installs ExtensionFailureReports for `surface` (nothing without a report folder).
  VeltoWidgetBundle();
};

// One timeline entry: when it was made, and what waits (none: nothing to show).
struct WaitingEntry {
  Date date;
  std::optional<AssistantWaiting> waiting{};

  friend bool operator==(const WaitingEntry&, const WaitingEntry&) = default;
};

// A timeline of one entry and when to reload it.
struct WaitingTimeline {
  static constexpr std::chrono::seconds reloadDelay{900};

  WaitingEntry entry;
  Date reloadAfter;

  friend bool operator==(const WaitingTimeline&, const WaitingTimeline&) = default;
};

// Makes the widget's entries. Keeps no state between entries: each makes a new keychain
// reader, HTTP client, API root and token holder. Safe to use from many threads.
class WaitingProvider {
 public:
  // What the provider reads through; the defaults are the program's own.
  struct Settings {
    // The keychain of the program (AssistantKeychain::forThisApp of its bundle).
    std::function<std::shared_ptr<AssistantKeychain>()> keychain{};
    // The HTTP client of one entry: a new sender over VeltoHTTP::uncachedSession().
    std::function<VeltoHTTP()> http{};
    // What waits, asked through an API root (the program gives AssistantActions'
    // waiting()). Without one, an entry has nothing to show.
    std::function<AssistantWaiting(const VeltoAPI&)> waiting{};
    // The clock entries are dated by.
    std::shared_ptr<const Clock> clock = Clock::system();
  };

  explicit WaitingProvider(Settings settings);

  // An entry dated now with 3 cards, 1 question and no titles.
  [[nodiscard]] WaitingEntry placeholder() const;
  // One entry: what waits, dated before it was asked; without a whole session, a server, or
  // on any failure, an entry dated then with nothing to show. A VeltoError (the turn-on
  // failure among them) and a cancellation are expected; any other failure is reported as
  // unexpected. Never throws.
  [[nodiscard]] WaitingEntry entry() const;
  // The timeline of one entry(), reloaded 900 seconds after its date. Never throws.
  [[nodiscard]] WaitingTimeline timeline() const;

 private:
  Settings settings_;
};

// What the widget shows for an entry in a family, from the top: the header, then the line
// and the title rows when there is something to show, else the invitation; the whole widget
// opens the conversations when tapped.
struct WaitingView {
  // The most title rows in the small family and in the others.
  static constexpr std::size_t smallRows = 2;
  static constexpr std::size_t otherRows = 3;
  static constexpr std::string_view header = "Velto";
  static constexpr std::string_view invitation = "Open Velto";

  WaitingEntry entry;
  WidgetFamily family = WidgetFamily::systemSmall;

  // The shown content.
  struct Body {
    // The app link of the conversations (host "chat"), or none when it cannot be formed.
    std::optional<std::string> tapLink;
    std::string header;
    // The waiting line, or none with nothing to show.
    std::optional<std::string> line;
    // The first titles: 2 in the small family, 3 in the others.
    std::vector<std::string> titles;
    // "Open Velto" when there is nothing to show.
    std::optional<std::string> invitation;

    friend bool operator==(const Body&, const Body&) = default;
  };

  [[nodiscard]] Body body() const;
};

}  // namespace velto

#endif  // VELTO_EXTENSIONS_WIDGETS_WHATS_WAITING_WIDGET_H_
