// SpaceAddable: what can be brought into a space, grouped as the server groups it, and
// SpaceCapBrought, the outcome of bringing a cap in.
//
// Not the caps already in a space (space_cap.h) and not the operations (SpacesAPI::addable,
// bring and liveCaps in spaces_api.h, space_bring_operations.cpp).
#ifndef VELTO_CLIENT_SPACES_SPACE_ADDABLE_H_
#define VELTO_CLIENT_SPACES_SPACE_ADDABLE_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One cap that can be brought in. A value; equality member by member; identified by `id`.
struct SpaceAddableCap {
  // The cap's id.
  std::string id{};
  // The cap's title; "A cap" when the server gives none.
  std::string title{};
  // A line about the cap; may be empty.
  std::string summary{};
  // The cap's label; may be empty.
  std::string label{};
  // Whether the cap never expires.
  bool neverExpires = false;
  // The answer's "waiting" flag for the cap.
  bool waiting = false;
  // The texts of the cap's "spaces" list, in answer order.
  std::vector<std::string> spaces{};

  // One cap: an object whose "capId" gives a text, else none. Missing texts are empty (the
  // title "A cap"), flags that are not booleans false.
  [[nodiscard]] static std::optional<SpaceAddableCap> read(JSONValueRef json);

  friend bool operator==(const SpaceAddableCap&, const SpaceAddableCap&) = default;
};

// A group of caps that can be brought in. A value; equality member by member; identified
// by id().
struct SpaceAddableGroup {
  // The group's kind as the server names it; may be empty.
  std::string kind;
  // The space the group belongs to, when it names one.
  std::optional<std::string> spaceID;
  // The group's heading; never empty.
  std::string title;
  // The caps of the group, in answer order; never empty.
  std::vector<SpaceAddableCap> caps;

  // A group from its values unchanged. Precondition "a group has a title and a cap" is
  // reported when broken; the value is made all the same.
  [[nodiscard]] static SpaceAddableGroup make(std::string kind, std::optional<std::string> spaceID,
                                              std::string title, std::vector<SpaceAddableCap> caps);

  // `kind`, ":", then `spaceID` or nothing (":" for a group with neither).
  [[nodiscard]] std::string id() const { return kind + ":" + spaceID.value_or(""); }

  friend bool operator==(const SpaceAddableGroup&, const SpaceAddableGroup&) = default;
};

// What can be brought into one space. A value; equality member by member.
struct SpaceAddable {
  // The groups, in answer order, each id once.
  std::vector<SpaceAddableGroup> groups;
  // The answer's "here" flag.
  bool here = false;
  // The answer's "atOnce" flag.
  bool atOnce = false;

  // The value from its values unchanged. Precondition "each group once" (no two group ids
  // alike) is reported when broken; the value is made all the same.
  [[nodiscard]] static SpaceAddable make(std::vector<SpaceAddableGroup> groups, bool here,
                                         bool atOnce);

  // The answer of velto_space_addable; none unless it has a "groups" array. Each cap is
  // kept once in the whole answer, in the first group that keeps it (a cap seen in a group
  // that is then dropped counts as seen); a group without a title text or without caps is
  // dropped, and so is a later group with an id already kept.
  [[nodiscard]] static std::optional<SpaceAddable> read(JSONValueRef answer);

  friend bool operator==(const SpaceAddable&, const SpaceAddable&) = default;
};

// The outcome of bringing a cap into a space. A value; equality member by member.
struct SpaceCapBrought {
  // Whether the cap is now in the space.
  bool added = false;
  // Whether the answer says the space's guests need a person to use it.
  bool guestsNeedPerson = false;

  friend bool operator==(const SpaceCapBrought&, const SpaceCapBrought&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_ADDABLE_H_
