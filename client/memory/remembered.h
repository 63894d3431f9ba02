// The answers of the memory writes and the evidence reads: what velto_remember kept
// (Remembered), what velto_forget withdrew (Forgotten), and the passages behind what memory
// believes of a project or a person (EvidencePage). Every field is read strictly by its
// kind: a value of another kind fails the whole answer.
//
// Not the operations (MemoryAPI, memory_api.h).
#ifndef VELTO_CLIENT_MEMORY_REMEMBERED_H_
#define VELTO_CLIENT_MEMORY_REMEMBERED_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/passage.h"

namespace velto {

// What memory kept of words sent to it. A value compared member by member.
struct Remembered {
  // The observation memory now holds.
  struct Observation {
    // Its memory handle.
    std::string handle;
    friend bool operator==(const Observation&, const Observation&) = default;
  };

  Observation observation;
  // True when memory already held the same observation.
  std::optional<bool> duplicate;
  // Who the observation is recorded as written by, in Core's words.
  std::optional<std::string> authoredBy;

  friend bool operator==(const Remembered&, const Remembered&) = default;
};
VELTO_STORED_FIELDS(Remembered::Observation, handle)
VELTO_STORED_FIELDS(Remembered, observation, duplicate, authoredBy)

// What memory withdrew. A value compared member by member.
struct Forgotten {
  // Whether the observation is withdrawn.
  bool withdrawn = false;
  // True when the same withdrawal had already been made.
  std::optional<bool> duplicate;
  // The handle of the withdrawn observation.
  std::optional<std::string> target;
  // Who the withdrawn observation was written by, in Core's words.
  std::optional<std::string> authoredBy;

  friend bool operator==(const Forgotten&, const Forgotten&) = default;
};
VELTO_STORED_FIELDS(Forgotten, withdrawn, duplicate, target, authoredBy)

// The passages that support what memory believes of a project or a person. A value
// compared member by member.
struct EvidencePage {
  std::vector<Passage> passages;

  friend bool operator==(const EvidencePage&, const EvidencePage&) = default;
};

// Reads "passages", a required list of passages (its first 1,000 read; one that fails
// fails the answer). Never encoded.
template <>
struct StoredCoding<EvidencePage> {
  static EvidencePage decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_REMEMBERED_H_
