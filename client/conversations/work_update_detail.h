// WorkUpdateDetail: what a computer must update or finish before delegated work can run
// (the action to take, the component, and the versions seen, needed and published), with
// its lenient reader and the version rule.
//
// Not for the words shown for it, nor for checking a computer's versions.
#ifndef VELTO_CLIENT_CONVERSATIONS_WORK_UPDATE_DETAIL_H_
#define VELTO_CLIENT_CONVERSATIONS_WORK_UPDATE_DETAIL_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// An update a computer needs; compared field by field. A plain value, safe to share between
// threads when not modified.
struct WorkUpdateDetail {
  std::string action;                           // one of `actions`
  std::optional<std::string> component;         // what is to be updated
  std::optional<std::string> observedVersion;   // the version seen, a version text
  std::optional<std::string> requiredVersion;   // the version needed, a version text
  std::optional<std::string> publishedVersion;  // the newest version, a version text

  // The actions an update detail may name.
  static constexpr std::array<std::string_view, 5> actions{
      "open_machine", "none", "install_cli", "run_velto_upgrade", "check_app_update"};
  // The longest version text, in characters.
  static constexpr std::size_t maximumVersion = 80;

  // The detail of a JSON object whose "action" (display text) is one of `actions`; none for
  // anything else. "component" is display text; the three versions go through
  // readVersion(). Never throws.
  [[nodiscard]] static std::optional<WorkUpdateDetail> read(JSONValueRef json);

  // The display text of the member `key` of `json` when it has at most 80 characters and is
  // a version as a whole: three runs of ASCII digits joined by ".", then optionally "+" and
  // a build tag of ASCII letters, digits, "." and "-".
  //   "1.2.3" and "10.0.1+build.7-a" are versions;  "1.2", "1.2.3+" and "v1.2.3" are not
  [[nodiscard]] static std::optional<std::string> readVersion(std::string_view key,
                                                              JSONValueRef json);

  // What to do on the computer `machine`: the sentence of the action, then the version seen
  // ("Velto CLI 1.2.3." or "Velto app 1.2.3."), the required helper and the latest app when
  // known, joined with one space. Precondition "the computer needing attention" (the name
  // is not empty), reported only.
  [[nodiscard]] std::string words(std::string_view machine) const;

  friend bool operator==(const WorkUpdateDetail&, const WorkUpdateDetail&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_WORK_UPDATE_DETAIL_H_
