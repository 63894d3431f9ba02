// CollaborationScope: where collaboration is read — one shared space (by its shared id, a
// UUID), one cap (by its 26-character id) or the person's own fleet — with its validity
// rule, its wire form and its strict reader.
//
// Not for the acting tools' space ids (26 characters; CollaborationAPI checks those).
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_SCOPE_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_SCOPE_H_

#include <cstddef>
#include <functional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// A scope of collaboration. Equal when of the same kind with identical id texts (no case
// folding); hashed by the kind's number (fleet 0, space 1, cap 2) and then the id. A plain
// value, cheap to copy.
struct CollaborationScope {
  enum class Kind { fleet = 0, space = 1, cap = 2 };

  Kind kind = Kind::fleet;
  std::string id;  // the space's shared id or the cap id; empty for the fleet

  // The scope of a shared space. A UUID is kept lower-cased, as the reader gives it, so a
  // scope built from an upper-case UUID equals the scope its pages echo; any other text is
  // kept as given (and is not valid).
  [[nodiscard]] static CollaborationScope space(std::string sharedID);
  // The scope of a cap, its id as given.
  [[nodiscard]] static CollaborationScope cap(std::string capID);
  // The person's own fleet of agents.
  [[nodiscard]] static CollaborationScope fleet() { return {}; }

  // Whether the id suits the kind: a UUID in any case for a space; for a cap 26 characters
  // of digits and upper-case letters other than I, L, O and U; always for the fleet.
  [[nodiscard]] bool valid() const;
  // The wire form: {"kind": "space", "sharedId": id}, {"kind": "cap", "capId": id} or
  // {"kind": "fleet"}.
  [[nodiscard]] JSONValue wire() const;
  // Whether a person may be asked about a context in this scope: a space or the fleet.
  [[nodiscard]] bool personAskable() const { return kind != Kind::cap; }

  // The scope in a wire form. A space's "sharedId" must be a UUID and is lower-cased; a
  // cap's "capId" a string kept as sent; the scope must be valid. Throws VeltoError
  // unreadable "collaboration scope" otherwise (a missing value, another kind, a missing
  // or non-text id).
  [[nodiscard]] static CollaborationScope read(JSONValueRef value);

  friend bool operator==(const CollaborationScope&, const CollaborationScope&) = default;
};

}  // namespace velto

template <>
struct std::hash<velto::CollaborationScope> {
  std::size_t operator()(const velto::CollaborationScope& scope) const noexcept;
};

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_SCOPE_H_
