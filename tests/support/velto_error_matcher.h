// gMock matchers of the exact VeltoError: its code and its whole message.
//
//   EXPECT_THAT([&] { tools.call<JSONValue>(tool); },
//               Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized,
//                                               "Your session ended. Sign in again.")));
#ifndef VELTO_TESTS_SUPPORT_VELTO_ERROR_MATCHER_H_
#define VELTO_TESTS_SUPPORT_VELTO_ERROR_MATCHER_H_

#include <gmock/gmock.h>

#include <string>

#include "client/core/velto_error.h"

namespace velto {

// A VeltoError with exactly this code and message.
MATCHER_P2(IsVeltoError, code, message, "a VeltoError " + std::string(rawValue(code))) {
  *result_listener << arg;
  return arg.code == code && arg.message == message;
}

// The unreadable-answer VeltoError naming `name`, with its whole message.
inline auto IsUnreadableAnswerTo(const std::string& name) {
  return IsVeltoError(VeltoError::Code::unreadable,
                      "Velto's answer to " + name + " couldn't be read. This app may need an update.");
}

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_VELTO_ERROR_MATCHER_H_
