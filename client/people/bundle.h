// Bundle: the information of a program of the app (the notice service, the widget), read
// from the JSON information file installed with it: share/velto/<program>.json beside the
// program's bin/ folder. The app group's name, "VeltoAppGroup", is one of its keys.
//
// Not a settings store: the file is written at install time and only read here.
#ifndef VELTO_CLIENT_PEOPLE_BUNDLE_H_
#define VELTO_CLIENT_PEOPLE_BUNDLE_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The information values of one program. A value; copies are independent.
// Thread safety: a const value may be read from many threads; main() and setMain() may be
// called from any thread.
class Bundle {
 public:
  // The largest information file read.
  static constexpr std::int64_t maximumFileBytes = 65'536;

  // A bundle of `info`, an object of information values (anything else counts as empty).
  explicit Bundle(JSONValue info = JSONValue(JSONValue::Object{}));

  // The information in `file`, read through private_files::readOwnFile: a JSON object of
  // at most maximumFileBytes; none when the file is missing, a symbolic link, not a regular
  // file (a FIFO or a device is refused without waiting on it), longer, unreadable or not
  // an object.
  [[nodiscard]] static std::optional<Bundle> load(const std::filesystem::path& file);

  // The information file of the running program: "<folder of the program>/../share/velto/
  // <program name>.json"; none when the program's path cannot be read.
  [[nodiscard]] static std::optional<std::filesystem::path> mainFile();

  // The bundle of the running program: the one setMain() gave, else mainFile() read once
  // (an empty bundle when there is no such file or it does not read).
  [[nodiscard]] static Bundle main();

  // Makes `bundle` the running program's bundle (a host named another information file).
  static void setMain(Bundle bundle);

  // The information value under `key`, or absent.
  [[nodiscard]] JSONValueRef infoValue(std::string_view key) const& noexcept;

 private:
  JSONValue info_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_BUNDLE_H_
