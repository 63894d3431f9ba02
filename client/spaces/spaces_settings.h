// SpacesSettings: the settings of the spaces area that follow what the Core server issues,
// with the values the client ships with.
//
// Not per-call options: every operation of SpacesAPI reads the settings of the SpacesAPI it
// is called on.
#ifndef VELTO_CLIENT_SPACES_SPACES_SETTINGS_H_
#define VELTO_CLIENT_SPACES_SPACES_SETTINGS_H_

#include <string>
#include <string_view>

namespace velto {

// The settings of a SpacesAPI. A value; cheap to copy.
struct SpacesSettings {
  // The prefix the Core server begins every mailed join link's token with, unless set
  // otherwise.
  static constexpr std::string_view defaultJoinTokenPrefix = "vjt_";

  // What a mailed join link's token must begin with before SpacesAPI::acceptJoin sends it:
  // three lower-case letters and "_". Defaults to defaultJoinTokenPrefix ("vjt_"); set it
  // to the prefix of the tokens the server issues when that differs.
  std::string joinTokenPrefix{defaultJoinTokenPrefix};

  // Whether `prefix` has the form of a join-token prefix: three of "a"-"z", then "_".
  [[nodiscard]] static bool isJoinTokenPrefix(std::string_view prefix) {
    if (prefix.size() != 4 || prefix[3] != '_') return false;
    for (const char c : prefix.substr(0, 3)) {
      if (c < 'a' || c > 'z') return false;
    }
    return true;
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_SETTINGS_H_
