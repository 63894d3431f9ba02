/*
 * Loads a program's information file and shares one bundle per process. The shared slot is filled
 * by whichever comes first, setMain() or the first main() call, and both work under its lock.
 */
#include "client/people/bundle.h"

#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "client/core/private_files.h"

namespace velto {

namespace {

struct MainSlot {
  std::mutex lock;
  std::optional<Bundle> bundle;
};

// Allocated and never deleted, so the lock stays usable while other static objects are destroyed
// at exit.
MainSlot& mainSlot() {
  static auto* made = new MainSlot;
  return *made;
}

}  // namespace

Bundle::Bundle(JSONValue info) : info_(std::move(info)) {
  if (info_.object() == nullptr) info_ = JSONValue(JSONValue::Object{});
}

std::optional<Bundle> Bundle::load(const std::filesystem::path& file) {
  const auto read =
      private_files::readOwnFile(file, static_cast<std::size_t>(maximumFileBytes));
  if (read.error != 0) return std::nullopt;
  auto parsed = JSONValue::tryParse(read.bytes);
  if (!parsed || parsed->object() == nullptr) return std::nullopt;
  return Bundle(std::move(*parsed));
}

std::optional<std::filesystem::path> Bundle::mainFile() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return std::nullopt;
  // The program /opt/app/bin/widget gives /opt/app/share/velto/widget.json.
  return program.parent_path().parent_path() / "share" / "velto" /
         (program.filename().string() + ".json");
}

Bundle Bundle::main() {
  auto& slot = mainSlot();
  std::lock_guard guard(slot.lock);
  // Reading under the lock keeps simultaneous first callers to one read. A failed read is stored
  // as an empty bundle and not tried again.
  if (!slot.bundle) {
    std::optional<Bundle> read;
    if (const auto file = mainFile()) read = load(*file);
    slot.bundle = read ? std::move(*read) : Bundle();
  }
  return *slot.bundle;
}

void Bundle::setMain(Bundle bundle) {
  auto& slot = mainSlot();
  std::lock_guard guard(slot.lock);
  slot.bundle = std::move(bundle);
}

JSONValueRef Bundle::infoValue(std::string_view key) const& noexcept { return info_[key]; }

}  // namespace velto
