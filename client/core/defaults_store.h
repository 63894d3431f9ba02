// Defaults shared by the programs of one app group (the host app, the widget, the notice
// service): small JSON values under text keys, grouped in suites. `DefaultsStore` is the
// interface the client's areas use; `AppGroupDefaults` keeps one suite in one JSON file.
//
// Not for secrets (the keychain stand-in keeps those), nor for large or fast-changing data:
// every change rewrites the suite's whole file.
#ifndef VELTO_CLIENT_CORE_DEFAULTS_STORE_H_
#define VELTO_CLIENT_CORE_DEFAULTS_STORE_H_

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/clock.h"
#include "client/core/json_value.h"

namespace velto {

// A store of JSON values by key. Implementations are safe to use from any thread.
class DefaultsStore {
 public:
  virtual ~DefaultsStore() = default;

  // The value stored under `key`, or none when there is none or the store cannot be read.
  [[nodiscard]] virtual std::optional<JSONValue> get(std::string_view key) const = 0;
  // Stores `value` under `key`, replacing what was there. Whether the change was kept; when
  // false (the store could not be written) the store is as it was before.
  [[nodiscard]] virtual bool set(std::string_view key, const JSONValue& value) = 0;
  // Removes the value under `key`; removing a missing key succeeds. Whether the store now
  // holds nothing under `key`; when false the store is as it was before.
  [[nodiscard]] virtual bool remove(std::string_view key) = 0;

  // The text stored under `key`; none when there is none or the value is not a string.
  [[nodiscard]] std::optional<std::string> string(std::string_view key) const;
};

// One suite of app-group defaults kept in the file `<folder>/<suite>.json`: a JSON object
// from key to value, written with sorted keys.
//
// Every change reads the file, changes one key and replaces the file atomically (a temporary
// file ".<suite>.json.XXXXXX" in the same folder, fsync, rename, fsync of the folder), holding an advisory lock
// (flock on `<suite>.json.lock`) from the read to the rename, so writers in other threads
// and processes never lose each other's changes. Reads take no lock: they see the file
// before or after a change, never half of one. Nothing is cached, so a change made through
// another instance or process is seen by the next get.
//
// The file is read through private_files::readOwnFile: a file that is not a JSON object, or
// anything else in its place (a symbolic link, a FIFO, a device, a folder, a file of more
// than maximumFileBytes), reads as empty at once; the next change moves it aside to
// `<suite>.json.unreadable` and starts a new one, so its bytes are not lost. A change that
// would make the file larger than maximumFileBytes is refused.
//
// Thread safety: every member may be called from any thread. Copy cost: not copyable; share
// it through a std::shared_ptr<DefaultsStore>.
class AppGroupDefaults final : public DefaultsStore {
 public:
  // The longest suite file read or written: far above the few small values a suite holds.
  static constexpr std::size_t maximumFileBytes = 1'048'576;

  // The folder of the app group's defaults: $XDG_CONFIG_HOME/velto/defaults when
  // XDG_CONFIG_HOME is an absolute path, else $HOME/.config/velto/defaults. Throws
  // `UnexpectedFailure` after reporting "a home folder for the defaults" when neither
  // variable gives an absolute path.
  [[nodiscard]] static std::filesystem::path defaultFolder();

  // Whether `suite` can name a suite: 1 to 100 ASCII letters, digits, ".", "-" and "_",
  // not starting with "." ("group.app.velto").
  [[nodiscard]] static bool isSuiteName(std::string_view suite);

  // The suite `suite` in `folder` (created on the first change with the missing folders
  // above it, each mode 0700). Removes the suite's temporary files that a killed writer
  // left in `folder` once they are a minute old by `clock`. Throws `UnexpectedFailure` after
  // reporting "a suite is named like a file" when `suite` is not a suite name, so no other
  // path than the suite's own files in `folder` is ever touched.
  explicit AppGroupDefaults(std::string_view suite,
                            std::filesystem::path folder = defaultFolder(),
                            const std::shared_ptr<const Clock>& clock = Clock::system());

  AppGroupDefaults(const AppGroupDefaults&) = delete;
  AppGroupDefaults& operator=(const AppGroupDefaults&) = delete;

  // The suite's name and the file that holds it.
  [[nodiscard]] const std::string& suite() const& noexcept { return suite_; }
  const std::string& suite() const&& = delete;  // would dangle
  [[nodiscard]] const std::filesystem::path& file() const& noexcept { return file_; }
  const std::filesystem::path& file() const&& = delete;  // would dangle

  [[nodiscard]] std::optional<JSONValue> get(std::string_view key) const override;
  [[nodiscard]] bool set(std::string_view key, const JSONValue& value) override;
  [[nodiscard]] bool remove(std::string_view key) override;

  // Every key and value of the suite; empty when the file is missing or unreadable.
  [[nodiscard]] JSONValue::Object all() const;

 private:
  // Applies one change to the suite's members under the lock and writes the result when
  // `change` says something changed.
  template <typename Change>
  bool update(Change&& change);

  std::string suite_;
  std::filesystem::path folder_;
  std::filesystem::path file_;
  std::filesystem::path lockFile_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_DEFAULTS_STORE_H_
