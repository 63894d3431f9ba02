// The levels of an agent in a space, the ways of a Full computer level, and the offers of
// one level, with their readers.
#include "client/spaces/space_level.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {

// Reads the levels offered to an agent and, for Full computer, the ways it can run.
// SpaceLevelOffer::read hands each element of "modes" to SpaceFullMode::read, then keeps one way
// per id() and sorts them, so the front way alone shows whether a sandboxed run exists. In both
// readers an unknown raw value or a missing name gives none, while missing words, reasons and
// flags fall back to defaults.
std::string_view SpaceFullMode::id() const { return rawValue(mode); }

std::optional<SpaceFullMode> SpaceFullMode::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  const auto modeText = JSONValue::readText(json["mode"]);
  // A missing text and an unknown word both leave this empty, so a mode this client does not know
  // is dropped instead of being shown as another one.
  const auto mode = modeText ? fromRawValue<Mode>(*modeText) : std::nullopt;
  if (!mode) return std::nullopt;
  auto label = reading::cutDisplayText(json["label"], 60);
  if (!label) return std::nullopt;
  SpaceFullMode way{*mode, std::move(*label),
                    reading::cutDisplayText(json["words"], 600).value_or(""),
                    reading::flag(json["available"]), reading::cutDisplayText(json["why"], 400)};
  VELTO_POST(!way.label.empty(), "a known way, named");
  return way;
}

std::string_view SpaceLevelOffer::id() const { return rawValue(level); }

// Returns a copy, so the result stays valid after the offer is gone.
std::optional<SpaceFullMode> SpaceLevelOffer::mode(SpaceFullMode::Mode wanted) const {
  const auto found = std::find_if(modes.begin(), modes.end(),
                                  [&](const SpaceFullMode& way) { return way.mode == wanted; });
  if (found == modes.end()) return std::nullopt;
  return *found;
}

std::optional<SpaceLevelOffer> SpaceLevelOffer::read(JSONValueRef json) {
  if (!json.object()) return std::nullopt;
  const auto levelText = JSONValue::readText(json["level"]);
  const auto level = levelText ? fromRawValue<SpaceLevel>(*levelText) : std::nullopt;
  if (!level) return std::nullopt;
  auto name = reading::cutDisplayText(json["levelName"], 40);
  if (!name) return std::nullopt;

  std::vector<SpaceFullMode> modes;
  // "modes" sent with another level is ignored, not refused, which is what lets the postcondition
  // below hold for Here, Memory and Folders.
  if (*level == SpaceLevel::fullComputer) {
    modes = reading::records(json["modes"], maxRead, &SpaceFullMode::read);
    space_reading::keepFirstOfEachID(modes, [](const SpaceFullMode& way) { return way.id(); });
    // The enum order puts sandboxed first, and the check below reads only the front. Whole then
    // sandboxed becomes sandboxed then whole and is kept; whole alone drops the offer; no ways at
    // all keeps it with an empty list.
    std::stable_sort(modes.begin(), modes.end(),
                     [](const SpaceFullMode& a, const SpaceFullMode& b) { return a.mode < b.mode; });
    // Whole-computer ways alone would leave no sandboxed run to fall back on.
    if (!modes.empty() && modes.front().mode != SpaceFullMode::Mode::sandboxed) return std::nullopt;
  }
  // "available" defaults to true here but to false in SpaceFullMode::read: a level without the
  // flag can be chosen, a way without it cannot.
  SpaceLevelOffer offer{*level,
                        std::move(*name),
                        reading::cutDisplayText(json["words"], 400).value_or(""),
                        reading::flag(json["available"], true),
                        reading::cutDisplayText(json["why"], 400),
                        reading::flag(json["ownHands"]),
                        reading::flag(json["current"]),
                        reading::cutDisplayText(json["warning"], 400),
                        std::move(modes)};
  VELTO_POST(!offer.name.empty() && (offer.level == SpaceLevel::fullComputer || offer.modes.empty()),
             "an offered level, named; only Full computer has ways");
  return offer;
}

}  // namespace velto
