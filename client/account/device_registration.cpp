/*
 * Holds what a sign-in request says about a device, shortening only the name, and turns it into
 * request members. The constructor merely reports a broken rule, so an invalid record can exist;
 * fields copies the values without checking them, which leaves that test to isValid.
 */
#include "client/account/device_registration.h"

#include <algorithm>
#include <string>
#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

bool isSpaceOrTab(char32_t scalar) { return scalar == U' ' || scalar == U'\t'; }

}  // namespace

DeviceRegistration::DeviceRegistration(std::string deviceID_, std::string installID_,
                                       std::string_view deviceName_, std::string platform_)
    : deviceID(std::move(deviceID_)),
      installID(std::move(installID_)),
      deviceName(text::prefixCharacters(deviceName_, longestName)),
      platform(std::move(platform_)) {
  // Reads the members because the parameters have already been moved from.
  VELTO_PRE(!deviceID.empty() && !installID.empty(),
            "a device and its installation are named (edge checks they are UUIDs)");
  // Tests the name as passed in, not the cut copy: 200 spaces followed by "Mac" pass here, yet the
  // kept name is all spaces and isValid returns false.
  VELTO_PRE(!text::allWhere(deviceName_, &isSpaceOrTab), "a device has a name");
  VELTO_PRE(isPlatform(platform),
            "the Velto app runs on iOS, iPadOS or macOS, and Siri on either, not " + platform);
}

bool DeviceRegistration::isPlatform(std::string_view word) {
  return std::find(platforms.begin(), platforms.end(), word) != platforms.end();
}

bool DeviceRegistration::isValid() const {
  return !deviceID.empty() && !installID.empty() && !text::trimmed(deviceName).empty() &&
         isPlatform(platform);
}

std::map<std::string, std::string> DeviceRegistration::fields() const {
  return {{"device_id", deviceID},
          {"install_id", installID},
          {"device_name", deviceName},
          {"platform", platform}};
}

}  // namespace velto
