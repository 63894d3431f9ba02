// CollaborationSuggestions: the repositories attached to a space and the ones suggested for
// it, as velto_collaboration_suggestions answers them.
//
// Not for attaching repositories (CollaborationAPI::repositories).
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_SUGGESTIONS_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_SUGGESTIONS_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One suggested repository, identified by its id. Compared field by field.
struct CollaborationSuggestion {
  std::string repoID;                     // "repoId", 1 to 1000 characters
  std::optional<std::string> agentLabel;  // "agentLabel", 1 to 800 characters

  [[nodiscard]] const std::string& id() const& { return repoID; }
  const std::string& id() const&& = delete;  // would dangle

  friend bool operator==(const CollaborationSuggestion&, const CollaborationSuggestion&) = default;
};

// A space's repository suggestions. Compared field by field.
struct CollaborationSuggestions {
  std::vector<std::string> attached;                // in answer order
  std::vector<CollaborationSuggestion> suggested;   // each repository once, the first kept

  // The suggestions of one answer. Throws VeltoError unreadable "collaboration suggestions"
  // unless "attached" and "suggested" are arrays of at most 200 elements, every attached id
  // a string of 1 to 1000 characters, and every suggestion a non-empty object with "repoId"
  // a string of 1 to 1000 characters. A label out of bounds is left out.
  [[nodiscard]] static CollaborationSuggestions read(const JSONValue& json);

  friend bool operator==(const CollaborationSuggestions&, const CollaborationSuggestions&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_SUGGESTIONS_H_
