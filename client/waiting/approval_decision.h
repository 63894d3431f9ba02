// What an approval of the activity stream is about (ApprovalKind) and how the person decides
// it (ApprovalDecision), by the raw words that go on the wire.
//
// Not the decision itself: StreamAPI::decide sends it (stream_api.h).
#ifndef VELTO_CLIENT_WAITING_APPROVAL_DECISION_H_
#define VELTO_CLIENT_WAITING_APPROVAL_DECISION_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// What an approval is about.
enum class ApprovalKind { cap, use, turns, version, spaceProposal, publicCap };

// How an approval is decided.
enum class ApprovalDecision { allow, deny, withdraw };

template <>
struct RawValues<ApprovalKind> {
  using T = ApprovalKind;
  static constexpr std::array values{
      RawCase{T::cap, "cap"},          RawCase{T::use, "use"},
      RawCase{T::turns, "turns"},      RawCase{T::version, "version"},
      RawCase{T::spaceProposal, "space_proposal"}, RawCase{T::publicCap, "public_cap"}};
};

template <>
struct RawValues<ApprovalDecision> {
  using T = ApprovalDecision;
  static constexpr std::array values{RawCase{T::allow, "allow"}, RawCase{T::deny, "deny"},
                                     RawCase{T::withdraw, "withdraw"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_APPROVAL_DECISION_H_
