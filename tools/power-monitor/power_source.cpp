#include "tools/power-monitor/power_source.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace velto {
namespace {

// The first line of a small sysfs attribute file, or empty when it cannot be read.
std::string readAttribute(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char bytes[64];
  const ssize_t n = ::read(fd, bytes, sizeof bytes);
  ::close(fd);
  if (n <= 0) return {};
  std::string_view text(bytes, static_cast<std::size_t>(n));
  return std::string(text.substr(0, text.find('\n')));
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
