// The answer of a search over the originals memory holds (velto_search): the hits, each one
// original with its excerpts, and the same hits seen as passages with an "a/" handle.
//
// Not the operation (MemoryAPI::searchOriginals) nor browsing one source (browse_page.h).
#ifndef VELTO_CLIENT_MEMORY_ORIGINALS_PAGE_H_
#define VELTO_CLIENT_MEMORY_ORIGINALS_PAGE_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/passage.h"

namespace velto {

// One original found by a search. A value compared member by member.
struct OriginalHit {
  std::string artifactId;
  std::optional<std::string> artifactVersionId;
  // The source envelope's source: its "sourceType", "title" and "uri".
  std::optional<std::string> source;
  std::optional<std::string> title;
  std::optional<std::string> uri;
  // The source's "sourceModifiedAt", else its "sourceCreatedAt", as sent.
  std::optional<std::string> at;
  // The texts of the excerpts, in answer order.
  std::vector<std::string> excerpts;

  // "a/" and the artifact id, then "@" and the version id when that is present and not
  // empty.
  [[nodiscard]] std::string handle() const;
  // One passage per excerpt (one with an empty text when there is none), each with handle(),
  // the hit's source, and a provenance {"kind": "original"} holding the hit's "source",
  // "title", "uri" and "at" where it has them; no pinTitle, availability or reason.
  [[nodiscard]] std::vector<Passage> passages() const;

  friend bool operator==(const OriginalHit&, const OriginalHit&) = default;
};

// Reads a hit: "artifactId" must be a string (else the answer fails); every other field is
// kept only when a string; an excerpt counts when it is a non-empty object with a string
// "text" (the first 1,000 elements of "excerpts" read). Never encoded.
template <>
struct StoredCoding<OriginalHit> {
  static OriginalHit decode(const JSONValue& value, StoredPath& path);
};

// The hits of a search. A value compared member by member.
struct OriginalsPage {
  std::vector<OriginalHit> hits;

  // The passages of every hit, hit after hit.
  [[nodiscard]] std::vector<Passage> passages() const;

  friend bool operator==(const OriginalsPage&, const OriginalsPage&) = default;
};

// Reads a search answer: "passages" and "results" are both read as lists of hits when
// present and not null (first 1,000 each; a failing hit in either fails the answer);
// "passages" wins, else "results"; without either the answer fails with "a search answers
// its passages". Never encoded.
template <>
struct StoredCoding<OriginalsPage> {
  static OriginalsPage decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_ORIGINALS_PAGE_H_
