// CollaboratorSuggestion: someone Core suggests the person may want to work with, the
// person's answer to one (CollaboratorChoice), and CollaboratorsRead, the answer of
// velto_collaborator_suggestions.
//
// Not the operations that fetch and answer them (MemoryAPI).
#ifndef VELTO_CLIENT_PROJECTS_COLLABORATOR_SUGGESTION_H_
#define VELTO_CLIENT_PROJECTS_COLLABORATOR_SUGGESTION_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// The person's answer to a collaborator suggestion; the raw value is what is sent. A same
// names the person it means.
enum class CollaboratorChoice { invite, dismiss, same };

template <>
struct RawValues<CollaboratorChoice> {
  static constexpr std::array values{
      RawCase{CollaboratorChoice::invite, "invite"},
      RawCase{CollaboratorChoice::dismiss, "dismiss"},
      RawCase{CollaboratorChoice::same, "same"},
  };
};

// One suggestion, identified by `key`. A value compared field by field; texts as sent.
struct CollaboratorSuggestion {
  // Someone the suggested collaborator may be, identified by `key`.
  struct Same {
    // 1 to 200 characters.
    std::string key;
    // Not empty.
    std::string label;
    friend bool operator==(const Same&, const Same&) = default;
  };

  // Passes valid().
  std::string key;
  // Not empty.
  std::string line;
  // Not empty.
  std::string invite;
  // Not empty.
  std::optional<std::string> sub;
  std::vector<Same> same;

  // Whether `text` is exactly 34 bytes: "c-" and 32 digits of 0-9 and a-f.
  [[nodiscard]] static bool valid(std::string_view text);

  // The suggestion of one JSON value; none unless it is a non-empty object with a valid
  // "key" and non-empty strings "line" and "invite" (blanks count as non-empty).
  [[nodiscard]] static std::optional<CollaboratorSuggestion> read(JSONValueRef json);

  friend bool operator==(const CollaboratorSuggestion&, const CollaboratorSuggestion&) = default;
};

// The answer of velto_collaborator_suggestions. A value compared field by field.
struct CollaboratorsRead {
  // Each key once, in answer order.
  std::vector<CollaboratorSuggestion> suggestions;
  bool invites = false;
  // What the suggestions are drawn from; not empty, as sent.
  std::string caption;
  friend bool operator==(const CollaboratorsRead&, const CollaboratorsRead&) = default;
};

// Reads the answer. Throws DecodingError: "an answer lists the suggestions" unless
// "suggestions" is an array; a type mismatch for a "caption" that is not a string or an
// "invites" that is not a boolean; "an answer says what they are from" for a missing, null or
// empty caption. Postcondition "each suggestion once" (`UnexpectedFailure`). Never encoded.
template <>
struct StoredCoding<CollaboratorsRead> {
  static CollaboratorsRead decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_PROJECTS_COLLABORATOR_SUGGESTION_H_
