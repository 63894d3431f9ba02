// The Full computer level as a space words it, and its reader.
#include "client/spaces/space_full_computer.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/site_path.h"
#include "client/core/web_link.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

std::optional<SpaceFullComputer> SpaceFullComputer::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  SpaceFullComputer level{
      .name = reading::cutDisplayText(json["levelName"], 40).value_or(std::string(defaultName)),
      .words = reading::cutDisplayText(json["words"], 400).value_or(""),
      .warning = reading::cutDisplayText(json["warning"], 1000).value_or(""),
      .url = std::nullopt};
  // A path must stay on the server's own site: "//host" and "/\host" lead elsewhere.
  if (auto url = reading::cutDisplayText(json["url"], 500);
      url && (isSitePath(*url) || linkParts(*url))) {
    level.url = std::move(url);
  }
  VELTO_POST(!level.name.empty(), "the level is named");
  return level;
}

}  // namespace velto
