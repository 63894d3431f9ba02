// Coverage: how much of each source memory has taken in, as velto_coverage answers: per
// source, how many originals memory holds, up to when it has read and whether more is
// arriving.
//
// Not the coverage the home surfaces show (SourceCoverage), which clamps what this answer
// refuses, and not the operation that asks (MemoryAPI::coverage). Read strictly with exact
// camelCase keys: absent or null optional keys give absent fields; a value of another JSON
// kind, or a count that is not a whole 64-bit number, fails the whole answer.
#ifndef VELTO_CLIENT_MEMORY_COVERAGE_H_
#define VELTO_CLIENT_MEMORY_COVERAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One source of the coverage. A value compared field by field; texts as sent.
struct CoverageSource {
  // The name of a source that names itself in no way.
  static constexpr std::string_view unknownName = "unknown";

  std::optional<std::string> source;
  std::optional<std::string> name;
  std::optional<std::string> key;
  // How many originals memory holds of it.
  std::optional<std::int64_t> originals;
  // Up to when memory has read it, as sent (not parsed).
  std::optional<std::string> through;
  // Whether more of it is arriving.
  std::optional<bool> arriving;

  // `source` when present, else `name` when present (an empty text counts), else "unknown".
  [[nodiscard]] std::string sourceName() const;

  friend bool operator==(const CoverageSource&, const CoverageSource&) = default;
};
VELTO_STORED_FIELDS(CoverageSource, source, name, key, originals, through, arriving)

// The answer of velto_coverage. A value compared field by field.
struct Coverage {
  // In answer order.
  std::vector<CoverageSource> sources;
  friend bool operator==(const Coverage&, const Coverage&) = default;
};

// Reads "sources", a required list (its first 1,000 read; one that fails fails the answer).
// Never encoded.
template <>
struct StoredCoding<Coverage> {
  static Coverage decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_COVERAGE_H_
