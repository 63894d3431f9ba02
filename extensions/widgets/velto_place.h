// VeltoPlace: the 18 places the app can be opened at by the open-place intent and the
// widget, each with the title and synonyms people see and its app link (host, path and
// query on the app's own scheme).
//
// Not the link builder (velto_intent_links.h) and not the intent (open_velto_intent.h).
#ifndef VELTO_EXTENSIONS_WIDGETS_VELTO_PLACE_H_
#define VELTO_EXTENSIONS_WIDGETS_VELTO_PLACE_H_

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "client/core/velto_server.h"
#include "contract/raw_value.h"

namespace velto {

// A place in the app. Raw values are the case names.
enum class VeltoPlace {
  askVelto,
  chat,
  waiting,
  underWay,
  spaces,
  memory,
  projects,
  agents,
  computers,
  sessions,
  messages,
  keys,
  folders,
  caps,
  people,
  activity,
  world,
  voiceAssistants,
};

template <>
struct RawValues<VeltoPlace> {
  using P = VeltoPlace;
  static constexpr std::array values{
      RawCase{P::askVelto, "askVelto"},   RawCase{P::chat, "chat"},
      RawCase{P::waiting, "waiting"},     RawCase{P::underWay, "underWay"},
      RawCase{P::spaces, "spaces"},       RawCase{P::memory, "memory"},
      RawCase{P::projects, "projects"},   RawCase{P::agents, "agents"},
      RawCase{P::computers, "computers"}, RawCase{P::sessions, "sessions"},
      RawCase{P::messages, "messages"},   RawCase{P::keys, "keys"},
      RawCase{P::folders, "folders"},     RawCase{P::caps, "caps"},
      RawCase{P::people, "people"},       RawCase{P::activity, "activity"},
      RawCase{P::world, "world"},         RawCase{P::voiceAssistants, "voiceAssistants"},
  };
};

// What people see of a place: its title and the other names it answers to.
struct PlaceDisplay {
  std::string_view title;
  std::vector<std::string_view> synonyms{};

  friend bool operator==(const PlaceDisplay&, const PlaceDisplay&) = default;
};

// Where a place's app link goes: the host, the path (empty or from "/") and the query.
struct PlaceLink {
  std::string_view host;
  std::string_view path{};
  std::vector<URLQueryItem> query{};

  friend bool operator==(const PlaceLink&, const PlaceLink&) = default;
};

// Static facts of the places. Pure; safe on any thread.
struct VeltoPlaces {
  VeltoPlaces() = delete;

  // The name of the kind of value, as the system shows it.
  static constexpr std::string_view typeDisplayName = "Place in Velto";

  // Every place, in order.
  [[nodiscard]] static constexpr auto allCases() { return velto::allCases<VeltoPlace>(); }
  // The place of a raw value (exact, case-sensitive), or none.
  [[nodiscard]] static std::optional<VeltoPlace> make(std::string_view rawValue) {
    return fromRawValue<VeltoPlace>(rawValue);
  }
  // The title and synonyms of `place`.
  [[nodiscard]] static const PlaceDisplay& display(VeltoPlace place);
  // The app link of `place`.
  [[nodiscard]] static const PlaceLink& link(VeltoPlace place);
};

}  // namespace velto

#endif  // VELTO_EXTENSIONS_WIDGETS_VELTO_PLACE_H_
