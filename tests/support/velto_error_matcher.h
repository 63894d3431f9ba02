// A gMock matcher of the exact VeltoError: its code and its whole message.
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

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_VELTO_ERROR_MATCHER_H_
