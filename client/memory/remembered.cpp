/*
 * Decodes the evidence answer in a single bounded list read, leaving each element to the passage's
 * own coding.
 */
#include "client/memory/remembered.h"

#include "client/memory/internal/memory_reading.h"

namespace velto {

EvidencePage StoredCoding<EvidencePage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  return EvidencePage{keys.list<Passage>("passages", memory_internal::listBound)};
}

}  // namespace velto
