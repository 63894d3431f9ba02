/*
 * Fills in the provider's missing readers, asks once for what waits, and turns the answer into a
 * timeline or into the widget's text. Failures while asking become an entry without a waiting
 * value, which the view shows as the invitation.
 */
#include "extensions/widgets/whats_waiting_widget.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "client/assistant/assistant.h"
#include "client/core/velto_http.h"
#include "client/people/bundle.h"
#include "client/telemetry/extension_failure_reports.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"
#include "extensions/widgets/velto_intent_links.h"

namespace velto {

VeltoWidgetBundle::VeltoWidgetBundle() { (void)ExtensionFailureReports::install(surface); }

// Only keychain, http and clock get defaults; a missing waiting function stays empty and entry()
// tests for it.
WaitingProvider::WaitingProvider(Settings settings) : settings_(std::move(settings)) {
  if (!settings_.keychain) {
    settings_.keychain = [] { return AssistantKeychain::forThisApp(Bundle::main()); };
  }
  if (!settings_.http) settings_.http = [] { return VeltoHTTP(VeltoHTTP::uncachedSession()); };
  if (!settings_.clock) settings_.clock = Clock::system();
}

WaitingEntry WaitingProvider::placeholder() const {
  return {settings_.clock->now(), AssistantWaiting::make(3, 1, {})};
}

WaitingEntry WaitingProvider::entry() const {
  try {
    // Both factories run inside the try, so a failure in either ends as an empty entry too.
    const auto api = Assistant::api(settings_.keychain(), settings_.http());
    if (!api || !settings_.waiting) return {settings_.clock->now(), std::nullopt};
    const Date date = settings_.clock->now();
    AssistantWaiting waiting = settings_.waiting(*api);
    return {date, std::move(waiting)};
  } catch (const VeltoError&) {
  } catch (const CancellationError&) {
  } catch (...) {
    VELTO_FAILED(std::current_exception());
  }
  // Reached from each of the handlers above, after the failure has been dropped or reported.
  return {settings_.clock->now(), std::nullopt};
}

WaitingTimeline WaitingProvider::timeline() const {
  WaitingEntry made = entry();
  // Worked out before `made` is moved into the result.
  const Date reload = made.date + WaitingTimeline::reloadDelay;
  return {std::move(made), reload};
}

WaitingView::Body WaitingView::body() const {
  Body body{VeltoIntentLinks::link("chat", "", {}), std::string(header), std::nullopt, {},
            std::nullopt};
  if (entry.waiting) {
    body.line = entry.waiting->line();
    const std::size_t rows = family == WidgetFamily::systemSmall ? smallRows : otherRows;
    const auto& titles = entry.waiting->titles;
    // The smaller count keeps the range within the list: with five titles the small family takes 2
    // and the medium 3, with one title both take 1.
    body.titles.assign(titles.begin(),
                       titles.begin() + static_cast<std::ptrdiff_t>(std::min(rows, titles.size())));
  } else {
    body.invitation = std::string(invitation);
  }
  return body;
}

}  // namespace velto
