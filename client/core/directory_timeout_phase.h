// How far a directory read (the "chat.list" journey) got before it timed out. Its words are
// the failure codes the journey reporter gives such a timeout.
//
// Not a state machine: the transport and the host set a phase on the journey context, and
// the last one set is the one read.
#ifndef VELTO_CLIENT_CORE_DIRECTORY_TIMEOUT_PHASE_H_
#define VELTO_CLIENT_CORE_DIRECTORY_TIMEOUT_PHASE_H_

#include <array>

#include "contract/raw_value.h"

namespace velto {

// A phase of a directory read. Raw values through `rawValue` / `fromRawValue`, which
// accepts exactly the four words below.
enum class DirectoryTimeoutPhase {
  transport,        // the request is on its way
  responseStarted,  // the server's answer has begun to arrive
  renewal,          // the request waits for its own renewal of the access token
  joinedRenewal,    // the request waits for a renewal that another request started
};

template <>
struct RawValues<DirectoryTimeoutPhase> {
  static constexpr std::array values{
      RawCase{DirectoryTimeoutPhase::transport, "directory_transport"},
      RawCase{DirectoryTimeoutPhase::responseStarted, "directory_response_started"},
      RawCase{DirectoryTimeoutPhase::renewal, "directory_renewal"},
      RawCase{DirectoryTimeoutPhase::joinedRenewal, "directory_joined_renewal"},
  };
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_DIRECTORY_TIMEOUT_PHASE_H_
