#include "client/core/defaults_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "client/core/private_files.h"
#include "contract/check.h"

namespace velto {

namespace {

using private_files::FileDescriptor;

// What the suite's file holds: its members, whether the file is there, and whether it
// could be read as a JSON object.
struct SuiteFile {
  JSONValue::Object members;
  bool present = false;
  bool readable = true;
};

SuiteFile readSuite(const std::filesystem::path& file) {
  SuiteFile out;
  auto read = private_files::readOwnFile(file, AppGroupDefaults::maximumFileBytes);
  switch (read.error) {
    case 0:
      break;
    case ENOENT:
      return out;
    case ELOOP:
    case EISDIR:
    case ENXIO:
    case EFBIG:
      // Something that is no suite file of ours stands in its place: moved aside by the
      // next change like a file that is not JSON.
      out.present = true;
      out.readable = false;
      return out;
    default:
      // There, but could not be opened or read: no change overwrites it.
      out.readable = false;
      return out;
  }
  out.present = true;
  auto value = JSONValue::tryParse(read.bytes);
  if (!value || value->object() == nullptr) {
    out.readable = false;
    return out;
  }
  out.members = std::move(*value->object());
  return out;
}

// Creates `folder` and the missing folders above it, each with mode 0700.
bool ensureFolder(const std::filesystem::path& folder) {
  return private_files::makeFolders(folder) == 0;
}

// The prefix of the temporary files of a suite's writer: ".<suite>.json." (six letters or
// digits follow).
std::string temporaryPrefix(const std::filesystem::path& file) {
  return std::string(".").append(file.filename().string()).append(".");
}

// Writes `bytes` to `file` atomically: a temporary file beside it, fsync, rename over it,
// fsync of the folder. On failure the temporary file is removed and `file` is untouched.
bool replaceFile(const std::filesystem::path& folder, const std::filesystem::path& file,
                 std::string_view bytes) {
  const std::string pattern = (folder / (temporaryPrefix(file) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  FileDescriptor temp(::mkostemp(name.data(), O_CLOEXEC));  // mode 0600
  if (!temp.valid()) return false;
  const std::string tempPath(name.data());
  const bool written = private_files::writeAll(temp.get(), bytes) == 0 && ::fsync(temp.get()) == 0;
  if (!temp.close() || !written || ::rename(tempPath.c_str(), file.c_str()) != 0) {
    ::unlink(tempPath.c_str());
    return false;
  }
  // The rename is only durable once the folder's entry is on disk (opened here: a folder,
  // synced, not read).
  const FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return true;
}

std::optional<std::filesystem::path> absoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::string> DefaultsStore::string(std::string_view key) const {
  const auto value = get(key);
  if (!value) return std::nullopt;
  const auto text = value->string();
  if (!text) return std::nullopt;
  return std::string(*text);
}

std::filesystem::path AppGroupDefaults::defaultFolder() {
  if (const auto config = absoluteEnv("XDG_CONFIG_HOME")) return *config / "velto" / "defaults";
  const auto home = absoluteEnv("HOME");
  if (!VELTO_PRE(home.has_value(), "a home folder for the defaults")) throw UnexpectedFailure();
  return *home / ".config" / "velto" / "defaults";
}

bool AppGroupDefaults::isSuiteName(std::string_view suite) {
  if (suite.empty() || suite.size() > 100 || suite.front() == '.') return false;
  for (const char c : suite) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

AppGroupDefaults::AppGroupDefaults(std::string_view suite, std::filesystem::path folder,
                                   const std::shared_ptr<const Clock>& clock)
    : suite_(suite), folder_(std::move(folder)) {
  if (!VELTO_PRE(isSuiteName(suite_), "a suite is named like a file")) throw UnexpectedFailure();
  file_ = folder_ / (suite_ + ".json");
  lockFile_ = folder_ / (suite_ + ".json.lock");
  // A writer of this suite killed between its temporary file and the rename left the file
  // behind; once it is a minute old no live writer owns it.
  const std::string prefix = temporaryPrefix(file_);
  private_files::removeStaleTemporaries(
      folder_, [&](std::string_view name) { return private_files::isMkstempName(name, prefix); },
      (clock ? clock : Clock::system())->now(), private_files::smallFileStaleAfter);
}

std::optional<JSONValue> AppGroupDefaults::get(std::string_view key) const {
  const auto suite = readSuite(file_);
  const JSONValue* found = suite.members.find(key);
  if (found == nullptr) return std::nullopt;
  return *found;
}

JSONValue::Object AppGroupDefaults::all() const { return readSuite(file_).members; }

template <typename Change>
bool AppGroupDefaults::update(Change&& change) {
  if (!ensureFolder(folder_)) return false;
  // opened here: the lock file, locked, never read.
  const FileDescriptor lock(
      ::open(lockFile_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
  if (!lock.valid()) return false;
  while (::flock(lock.get(), LOCK_EX) != 0) {
    if (errno != EINTR) return false;
  }
  SuiteFile suite = readSuite(file_);
  if (!suite.readable && !suite.present) return false;  // there, but could not be opened
  if (!change(suite.members) && suite.readable) return true;
  std::string bytes = JSONValue(std::move(suite.members)).encoded();
  // Never written past what a read takes back.
  if (bytes.size() > maximumFileBytes) return false;
  if (!suite.readable) {
    // Keep the bytes we could not read rather than overwrite them.
    auto aside = file_;
    aside += ".unreadable";
    if (::rename(file_.c_str(), aside.c_str()) != 0) return false;
  }
  return replaceFile(folder_, file_, bytes);
}

bool AppGroupDefaults::set(std::string_view key, const JSONValue& value) {
  // A value that cannot be written (NaN) is refused before the file is touched.
  try {
    static_cast<void>(value.encoded());
  } catch (const EncodingError&) {
    return false;
  }
  return update([&](JSONValue::Object& members) {
    // Compared as written, so values that are only equivalent (NFC, 0 and -0) are replaced.
    const JSONValue* found = members.find(key);
    if (found != nullptr && found->encoded() == value.encoded()) return false;
    members.insertOrAssign(std::string(key), value);
    return true;
  });
}

bool AppGroupDefaults::remove(std::string_view key) {
  return update([&](JSONValue::Object& members) { return members.erase(key); });
}

}  // namespace velto
