#include "client/memory/remembered.h"

#include "client/memory/internal/memory_reading.h"

namespace velto {

EvidencePage StoredCoding<EvidencePage>::decode(const JSONValue& value, StoredPath& path) {
  return EvidencePage{memory_internal::requiredItems<Passage>(value, path, "passages")};
}

}  // namespace velto
