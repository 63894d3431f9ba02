// The Full computer level as a space words it, and its reader.
#include "client/spaces/space_full_computer.h"

#include <utility>

#include "client/core/site_path.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// The text of `json` cut to its first `count` characters, or the empty text.
std::string cutTextOrEmpty(JSONValueRef json, std::size_t count) {
  return space_reading::cutText(json, count).value_or("");
}

}  // namespace

std::optional<SpaceFullComputer> SpaceFullComputer::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  SpaceFullComputer level{.name = cutTextOrEmpty(json["levelName"], 40),
                          .words = cutTextOrEmpty(json["words"], 400),
                          .warning = cutTextOrEmpty(json["warning"], 1000),
                          .url = std::nullopt};
  if (level.name.empty()) level.name = defaultName;
  std::string url = cutTextOrEmpty(json["url"], 500);
  // A path must stay on the server's own site: "//host" and "/\host" lead elsewhere.
  if (url.starts_with("https://") || isSitePath(url)) level.url = std::move(url);
  VELTO_POST(!level.name.empty(), "the level is named");
  return level;
}

}  // namespace velto
