#include "tools/power-monitor/power_source.h"

#include <dirent.h>

#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>

#include "client/core/private_files.h"

namespace velto {
namespace {

// The most bytes of one attribute file: a longer one holds none of the words looked for.
constexpr std::size_t kAttributeBound = 64;

// The first line of a small attribute file, or empty when it cannot be read. The file is
// opened without waiting (a FIFO put there answers at once) and read only when regular.
std::string readAttribute(const std::string& path) {
  private_files::BoundedRead read = private_files::readOwnFile(path, kAttributeBound);
  if (read.error != 0) return {};
  const std::size_t end = read.bytes.find('\n');
  if (end != std::string::npos) read.bytes.resize(end);
  return std::move(read.bytes);
}

}  // namespace

const char* readPowerWord() {
  const char* configured = std::getenv("VELTO_POWER_SUPPLY_ROOT");
  const std::string root = (configured != nullptr && configured[0] != '\0')
                               ? configured
                               : "/sys/class/power_supply";
  DIR* folder = ::opendir(root.c_str());
  if (folder == nullptr) return "unknown";
  bool mainsOnline = false;
  bool batteryDischarging = false;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    const std::string supply = root + "/" + entry->d_name + "/";
    const std::string type = readAttribute(supply + "type");
    if (type == "Mains") {
      mainsOnline = mainsOnline || readAttribute(supply + "online") == "1";
    } else if (type == "Battery") {
      batteryDischarging = batteryDischarging || readAttribute(supply + "status") == "Discharging";
    }
  }
  ::closedir(folder);
  if (mainsOnline) return "ac";
  return batteryDischarging ? "battery" : "unknown";
}

}  // namespace velto
