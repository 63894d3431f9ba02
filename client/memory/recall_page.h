// The answers of the two reads of memory text: a page of recalled passages (velto_recall)
// and a shown stretch of one original (velto_show), which can also be seen as a passage.
//
// Not the operations that fetch them (MemoryAPI, memory_api.h) nor the passage itself
// (passage.h).
#ifndef VELTO_CLIENT_MEMORY_RECALL_PAGE_H_
#define VELTO_CLIENT_MEMORY_RECALL_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/passage.h"

namespace velto {

// A page of passages that answer a recall. A value compared member by member.
struct RecallPage {
  // The longest cursor kept: the longest a recall accepts.
  static constexpr std::size_t cursorLimit = 1000;

  std::vector<Passage> passages;
  // Where the next page starts: pass it as the next recall's cursor.
  std::optional<std::string> cursor;
  // Core's report of what the recall could cover, as sent.
  std::optional<JSONValue> coverage;

  // Whether some member of an object coverage is an object whose "status" is "unavailable".
  [[nodiscard]] bool partlyUnavailable() const;

  friend bool operator==(const RecallPage&, const RecallPage&) = default;
};

// Reads a recall page: "passages" must be a list of passages (its first 1,000 read; one that
// fails fails the answer); "cursor" must be a string or null (another kind fails the
// answer), and a string is kept only when it has 1 to cursorLimit characters; "coverage"
// is kept as any value but null. Never encoded.
template <>
struct StoredCoding<RecallPage> {
  static RecallPage decode(const JSONValue& value, StoredPath& path);
};

// A stretch of the text of one item of memory. A value compared member by member.
struct ShownOriginal {
  // The longest continuation kept: the longest start a show accepts.
  static constexpr std::size_t nextLimit = 200;

  // The handle of what is shown; may name another version of the item asked for.
  std::string handle;
  std::string text;
  // Where the next stretch starts: pass it as the next show's start.
  std::optional<std::string> next;
  std::optional<JSONValue> provenance;
  // Core's description of the artifact.
  std::optional<JSONValue> artifact;
  // The length of the whole original in characters.
  std::optional<std::int64_t> totalChars;

  // The stretch as a passage: handle and text; the provenance's string "source", else the
  // artifact's string "sourceType", as source; the provenance as sent; the artifact's string
  // "title" as pinTitle. Reports "a passage has its handle" when the handle is empty.
  [[nodiscard]] Passage passage() const;

  friend bool operator==(const ShownOriginal&, const ShownOriginal&) = default;
};

// Reads a shown original: "handle" and "text" must be strings (else the answer fails);
// "next" is kept when a string of 1 to nextLimit characters; "provenance" and "artifact"
// as any value but null; "totalChars" when a whole number below 9e15 in magnitude. Never
// encoded.
template <>
struct StoredCoding<ShownOriginal> {
  static ShownOriginal decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_RECALL_PAGE_H_
