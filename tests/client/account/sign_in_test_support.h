// Shared values of the sign-in tests: a valid device, access tokens with chosen claims and
// grant answers that match the device.
#ifndef VELTO_TESTS_CLIENT_ACCOUNT_SIGN_IN_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_ACCOUNT_SIGN_IN_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <exception>
#include <typeinfo>
#include <functional>
#include <string>
#include <string_view>

#include "client/account/device_registration.h"
#include "client/account/pkce.h"
#include "client/core/client_identity.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/telemetry/journey_reporter_testing.h"

namespace velto::sign_in_test {

inline constexpr std::string_view kDevice = "0b7c4e2a-1d3f-4a5b-8c6d-7e8f9a0b1c2d";
inline constexpr std::string_view kInstall = "11111111-2222-4333-8444-555555555555";
inline constexpr std::string_view kUser = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
inline constexpr std::string_view kAgent = "12345678-9abc-4def-8123-456789abcdef";
inline constexpr std::string_view kSession = "fedcba98-7654-4321-8fed-cba987654321";

// Resets the journey reporter and installs an identity without a folder, so attempts are
// recorded in memory only.
inline void resetJourneys() {
  journey_reporter_testing::reset();
  journey_reporter_testing::install(
      ClientIdentity::make("mac", "2.4", "311", std::nullopt, "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee"),
      std::nullopt);
}

// The VeltoError `body` throws; a test failure when it throws nothing or something else.
inline VeltoError errorOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const VeltoError& error) {
    return error;
  } catch (const std::exception& other) {
    ADD_FAILURE() << "threw " << typeid(other).name();
    return VeltoError::unexpected();
  }
  ADD_FAILURE() << "threw nothing";
  return VeltoError::unexpected();
}

inline DeviceRegistration device() {
  return DeviceRegistration(std::string(kDevice), std::string(kInstall), "Ada's Mac", "macos");
}

// A token "header.<base64url payload>.signature" whose payload is `payload` as written.
inline std::string tokenWithPayload(std::string_view payload) {
  return "eyJhbGciOiJIUzI1NiJ9." +
         base64URLUnpadded(reinterpret_cast<const unsigned char*>(payload.data()), payload.size()) +
         ".c2lnbmF0dXJl";
}

// The claims that belong to kDevice, kUser, kAgent and kSession.
inline JSONValue::Object matchingClaims() {
  return JSONValue::Object{{"session_id", std::string(kSession)},
                           {"sub", std::string(kUser)},
                           {"device_id", std::string(kDevice)},
                           {"agent_id", std::string(kAgent)}};
}

inline std::string tokenWith(const JSONValue::Object& claims) {
  return tokenWithPayload(JSONValue(claims).encoded());
}

// A grant answer body for `claims`, naming kDevice, kUser and kAgent.
inline std::string grantBody(const JSONValue::Object& claims = matchingClaims()) {
  return JSONValue(JSONValue::Object{{"access_token", tokenWith(claims)},
                                     {"refresh_token", "r-1"},
                                     {"device_id", std::string(kDevice)},
                                     {"user_id", std::string(kUser)},
                                     {"agent_id", std::string(kAgent)},
                                     {"expires_in", 3600}})
      .encoded();
}

}  // namespace velto::sign_in_test

#endif  // VELTO_TESTS_CLIENT_ACCOUNT_SIGN_IN_TEST_SUPPORT_H_
