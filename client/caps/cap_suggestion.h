// CapSuggestion: a suggestion the server keeps about one of the person's caps, decoded strictly
// with the exact camelCase keys (a required member missing or of another kind makes the whole
// answer unreadable). Also idsAreDistinct, the check that no two records of a list share an id.
//
// Not the operations that list and dismiss suggestions (caps_api.h, cap_suggestion.cpp).
#ifndef VELTO_CLIENT_CAPS_CAP_SUGGESTION_H_
#define VELTO_CLIENT_CAPS_CAP_SUGGESTION_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/stored_form.h"

namespace velto {

// A suggestion about a cap, with the guest it came from where there is one. Texts are as the
// server sent them. A value; equality member by member.
struct CapSuggestion {
  std::string id;
  std::string capId;
  std::optional<std::string> cap;
  std::optional<std::string> guest;
  std::string words;
  std::optional<std::string> at;

  friend bool operator==(const CapSuggestion&, const CapSuggestion&) = default;
};
VELTO_STORED_FIELDS(CapSuggestion, id, capId, cap, guest, words, at)

// Whether no two suggestions of `list` share an `id` (compared as texts, case counts). True
// for the empty list. Pure.
[[nodiscard]] bool idsAreDistinct(const std::vector<CapSuggestion>& list);

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_SUGGESTION_H_
