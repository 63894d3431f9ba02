// DeviceRegistration: the device and installation that every sign-in request names, with
// the four request members they become and the validity test the sign-in routes apply.
//
// Not a store of devices or of tokens, and not a network client (SignInAPI sends it).
#ifndef VELTO_CLIENT_ACCOUNT_DEVICE_REGISTRATION_H_
#define VELTO_CLIENT_ACCOUNT_DEVICE_REGISTRATION_H_

#include <array>
#include <map>
#include <string>
#include <string_view>

namespace velto {

// A value record, equal when all four fields are equal. Thread safety: a const value may be
// read from many threads. Copy cost: four short strings.
struct DeviceRegistration {
  // The platform words, in order: the app on iOS, iPadOS and macOS, then the voice
  // assistant on iOS and macOS. Compared exactly.
  static constexpr std::array<std::string_view, 5> platforms{"ios", "ipados", "macos",
                                                             "siri-ios", "siri-macos"};
  // The longest name kept, in characters as a person sees them.
  static constexpr std::size_t longestName = 200;

  // Builds a registration; never fails. Preconditions, reported only: "a device and its
  // installation are named (edge checks they are UUIDs)" (both ids non-empty), "a device has
  // a name" (the name trimmed of spaces and tabs is not empty), and "the Velto app runs on
  // iOS, iPadOS or macOS, and Siri on either, not <platform>" (one of `platforms`). Ids and
  // platform are kept unchanged; the name is kept untrimmed and cut to its first 200
  // characters.
  DeviceRegistration(std::string deviceID, std::string installID, std::string_view deviceName,
                     std::string platform);

  // The device's id (a UUID for the server; the client only requires it non-empty).
  std::string deviceID;
  // The id of this installation of the app on the device.
  std::string installID;
  // The name a person sees for the device, at most 200 characters.
  std::string deviceName;
  // One of `platforms`.
  std::string platform;

  // True when both ids are non-empty, the name has a character other than white space and
  // the platform is one of `platforms`.
  [[nodiscard]] bool isValid() const;

  // The request members: "device_id", "install_id", "device_name" and "platform".
  [[nodiscard]] std::map<std::string, std::string> fields() const;

  // Whether `platform` is one of the five words (exact, case-sensitive).
  [[nodiscard]] static bool isPlatform(std::string_view platform);

  friend bool operator==(const DeviceRegistration&, const DeviceRegistration&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_DEVICE_REGISTRATION_H_
