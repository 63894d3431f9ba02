/*
 * Chooses the name shown for a source and reads the coverage answer, where a missing source list
 * fails but an empty one is accepted.
 */
#include "client/memory/coverage.h"

#include "client/memory/internal/memory_reading.h"

namespace velto {

std::string CoverageSource::sourceName() const {
  if (source) return *source;
  if (name) return *name;
  return std::string(unknownName);
}

Coverage StoredCoding<Coverage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  return Coverage{keys.list<CoverageSource>("sources", memory_internal::listBound)};
}

}  // namespace velto
