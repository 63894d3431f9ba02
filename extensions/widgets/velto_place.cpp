/*
 * Holds one fixed table of titles and links, and answers both lookups by using the place's numeric
 * value as the row index.
 */
#include "extensions/widgets/velto_place.h"

#include <cstddef>

namespace velto {
namespace {

struct PlaceRow {
  PlaceDisplay display;
  PlaceLink link;
};

// One row per place, in case order.
const std::array<PlaceRow, 18>& rows() {
  // Rows must stay in the enum's order, since nothing else ties them to it: underWay is 3, so it
  // takes the fourth row, "Work board" with host "board". A swapped row would still compile and
  // open the wrong place.
  static const std::array<PlaceRow, 18> kRows{{
      {{"Ask Velto"}, {"message", "", {{"target", "velto"}}}},
      {{"Conversations"}, {"chat"}},
      {{"Waiting"}, {"waiting"}},
      {{"Work board", {"Board", "Working"}}, {"board"}},
      {{"All spaces"}, {"spaces"}},
      {{"Memory"}, {"memory"}},
      {{"Projects"}, {"projects"}},
      {{"Agents"}, {"agents"}},
      {{"Computers"}, {"computers"}},
      {{"Sessions"}, {"sessions"}},
      {{"Messages", {"Agent messages", "Messages between agents"}}, {"agents", "/messages"}},
      {{"Connections"}, {"keys"}},
      {{"Synced folders"}, {"folders"}},
      {{"Caps"}, {"caps"}},
      {{"People"}, {"people"}},
      {{"Activity"}, {"activity"}},
      {{"World"}, {"world"}},
      {{"Voice assistants settings"}, {"settings", "/assistants"}},
  }};
  return kRows;
}

}  // namespace

// The reference points into the static table, so it outlives the call.
const PlaceDisplay& VeltoPlaces::display(VeltoPlace place) {
  return rows()[static_cast<std::size_t>(place)].display;
}

const PlaceLink& VeltoPlaces::link(VeltoPlace place) {
  return rows()[static_cast<std::size_t>(place)].link;
}

}  // namespace velto
