// Passage: one recalled piece of memory (a short text, the handle that names where it lives,
// its source and Core's free-form provenance), with what a client derives from it: its
// title, its time, its web link, who wrote it and whether it is gone. The unit of recall
// pages, shown originals, search hits and evidence pages.
//
// Not the pages that hold passages (recall_page.h, originals_page.h, remembered.h).
#ifndef VELTO_CLIENT_MEMORY_PASSAGE_H_
#define VELTO_CLIENT_MEMORY_PASSAGE_H_

#include <optional>
#include <string>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// Who wrote a passage. A value; equal when kind and name are.
struct Authorship {
  enum class Kind {
    someone,   // a person other than the user; `name` holds the author as given
    original,  // it is, or counts as, an original rather than an observation
    yours,     // the user
    agent,     // an agent
    view,      // it belongs to a view
  };

  Kind kind = Kind::original;
  // The author's name as given, untrimmed; empty for every kind but `someone`.
  std::string name;

  [[nodiscard]] static Authorship someone(std::string name) {
    return {Kind::someone, std::move(name)};
  }
  [[nodiscard]] static Authorship of(Kind kind) { return {kind, {}}; }

  friend bool operator==(const Authorship&, const Authorship&) = default;
};

// One passage. A value compared member by member; safe to share between threads.
struct Passage {
  // Where the passage lives in memory ("a/...", "o/...", "v/...").
  std::string handle;
  // The passage itself.
  std::optional<std::string> text;
  // The source the passage came from.
  std::optional<std::string> source;
  // Core's free-form description of the passage's origin, usually an object.
  std::optional<JSONValue> provenance;
  // A title Core pinned to the passage (the answer's "title").
  std::optional<std::string> pinTitle;
  // False when the original can no longer be read.
  std::optional<bool> available;
  // Why the passage is unavailable.
  std::optional<std::string> reason;

  // A passage of the given values, `title` as its pinTitle. Precondition "a passage has its
  // handle" (not empty) is reported when broken; the passage is built all the same.
  [[nodiscard]] static Passage make(std::string handle, std::optional<std::string> text,
                                    std::optional<std::string> source,
                                    std::optional<JSONValue> provenance,
                                    std::optional<std::string> title, std::optional<bool> available,
                                    std::optional<std::string> reason);

  // The provenance's "title" when it is a string (it wins even when blank), else pinTitle;
  // none when that is missing or blank, else the text untrimmed.
  [[nodiscard]] std::optional<std::string> title() const;
  // The first Core time (VeltoInstant::parse) among the provenance's string members "at",
  // "authoredAt", "publishedAt" and "modifiedAt", in that order; none when none reads.
  [[nodiscard]] std::optional<Date> at() const;
  // MemoryLinks::web of the provenance's string "uri"; none without one.
  [[nodiscard]] std::optional<std::string> link() const;
  // Who wrote it: view when the provenance "kind" is "view" or the handle begins "v/"; an
  // observation (provenance "kind" "observation" or a handle beginning "o/") is agent when
  // its "representation" is "agent_authored" or its "author" is "agent", yours for
  // "user", someone for any other non-empty author, original without one; anything else is
  // original.
  [[nodiscard]] Authorship authorship() const;
  // True when `available` is false; otherwise exactly when there is no text.
  [[nodiscard]] bool isGone() const;

  friend bool operator==(const Passage&, const Passage&) = default;
};

// Reads a passage from a JSON object: "handle" must be a string (else the answer fails);
// "text", "title" and "reason" are kept when strings, "available" when a boolean,
// "provenance" as any value but null; "source" is a string "source", else the "source" or
// else "sourceType" string of an object "source", else the provenance's string "source".
// Never encoded.
template <>
struct StoredCoding<Passage> {
  static Passage decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_PASSAGE_H_
