#include "client/people/bundle.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

namespace velto {

namespace {

struct MainSlot {
  std::mutex lock;
  std::optional<Bundle> bundle;
};

MainSlot& mainSlot() {
  static auto* made = new MainSlot;
  return *made;
}

}  // namespace

Bundle::Bundle(JSONValue info) : info_(std::move(info)) {
  if (info_.object() == nullptr) info_ = JSONValue(JSONValue::Object{});
}

std::optional<Bundle> Bundle::load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text;
  text.resize(static_cast<std::size_t>(maximumFileBytes) + 1);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  const auto count = in.gcount();
  if (count > maximumFileBytes || in.bad()) return std::nullopt;
  text.resize(static_cast<std::size_t>(count));
  auto parsed = JSONValue::tryParse(text);
  if (!parsed || parsed->object() == nullptr) return std::nullopt;
  return Bundle(std::move(*parsed));
}

std::optional<std::filesystem::path> Bundle::mainFile() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || program.empty()) return std::nullopt;
  return program.parent_path().parent_path() / "share" / "velto" /
         (program.filename().string() + ".json");
}

Bundle Bundle::main() {
  auto& slot = mainSlot();
  std::lock_guard guard(slot.lock);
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
