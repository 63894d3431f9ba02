// CapStanding: where one cap stands: the proposed versions waiting for the person, the forms
// to try its operations, the offer to publish it, and its check.
//
// Not the reading of velto_cap_show, which fills it.
#ifndef VELTO_CLIENT_CAPS_CAP_STANDING_H_
#define VELTO_CLIENT_CAPS_CAP_STANDING_H_

#include <optional>
#include <vector>

#include "client/caps/cap_change_waiting.h"
#include "client/caps/cap_check.h"
#include "client/caps/cap_publish.h"
#include "client/caps/cap_try_form.h"
#include "client/core/date.h"

namespace velto {

// Where one cap stands. A value; equality member by member; safe to share between threads.
struct CapStanding {
  std::vector<CapChangeWaiting> changes;
  // No operation twice.
  std::vector<CapTryForm> tryForms;
  std::optional<CapPublishOffer> publish;
  std::optional<Date> publishHeld;
  std::optional<CapCheck> check;

  // Stores the five values unchanged. Precondition "each operation once" (the operations of
  // `tryForms` distinct) is reported when broken.
  CapStanding(std::vector<CapChangeWaiting> changes, std::vector<CapTryForm> tryForms,
              std::optional<CapPublishOffer> publish, std::optional<Date> publishHeld,
              std::optional<CapCheck> check);

  friend bool operator==(const CapStanding&, const CapStanding&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_STANDING_H_
