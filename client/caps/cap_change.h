// CapChange: a change to one of the person's caps. For now it carries the ask-before choice
// that a cap's hand-over lists among its details; the changes themselves join it with the
// operation that sends them.
//
// Not the hand-over record (cap_hand_over.h).
#ifndef VELTO_CLIENT_CAPS_CAP_CHANGE_H_
#define VELTO_CLIENT_CAPS_CAP_CHANGE_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// A change to one cap. A value; safe to share between threads.
struct CapChange {
  // When a cap asks the person before it acts: never, before changes, or always. Made from
  // its raw text only on an exact, case-sensitive match.
  enum class AskBefore { never, changes, always };
};

template <>
struct RawValues<CapChange::AskBefore> {
  using T = CapChange::AskBefore;
  static constexpr std::array values{RawCase{T::never, "never"}, RawCase{T::changes, "changes"},
                                     RawCase{T::always, "always"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_CHANGE_H_
