// MemoryAPI: the record of the area of the person's memory on the Core server. It holds the
// tool client that the area's operations use; each operation is declared here as the area adds
// it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_API_H_
#define VELTO_CLIENT_MEMORY_MEMORY_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/tool_client.h"
#include "client/memory/browse_page.h"
#include "client/memory/originals_page.h"
#include "client/memory/recall_page.h"
#include "client/memory/remembered.h"
#include "client/memory/views_page.h"

namespace velto {

// The area of the person's memory: made from a tool client (`MemoryAPI{tools}`), or handed out
// by VeltoAPI::memory(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads.
//
// Memory handles name one item: "a/" an original, "o/" an observation, "v/" a view, then the
// item's id and, for originals and views, "@" and a version. Two handles name the same item
// when their texts before the first "@" are equal.
struct MemoryAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The largest page a recall may ask for.
  static constexpr std::int64_t pageLimit = 50;

  // ---- Reading and writing memory (memory_operations.cpp). Each operation tests its
  // arguments in the order given, by precondition checks with the phrases below: the first
  // broken one is reported and throws `UnexpectedFailure` before anything is sent. It then
  // makes one tool call with a 30-second time-out, sending every text as given and an
  // optional argument only when given; failures of the call (transport, time-out, a refused
  // answer, an answer that does not decode) pass through as ToolClient::call throws them.
  // An answer that decodes but fails the operation's own test throws VeltoError unreadable
  // naming the tool. "N characters" counts grapheme clusters.

  // Passages that answer `query` (velto_recall). Preconditions: "something to recall" (the
  // query not blank, at most 4,000 characters), "a source is named" (1 to 200), "a cursor
  // the last page gave" (1 to 1,000), "a page of 1 to 50". Unreadable unless every passage
  // has a non-empty handle and a text (an empty one counts).
  [[nodiscard]] RecallPage recall(const std::string& query,
                                  const std::optional<std::string>& source = std::nullopt,
                                  const std::optional<std::string>& cursor = std::nullopt,
                                  std::optional<std::int64_t> limit = std::nullopt) const;

  // A stretch of the text of the item `handle` names (velto_show), from `start` (the `next`
  // of an earlier stretch), `chars` characters long. Preconditions: "a handle to read: a/,
  // o/ or v/ and its id" (3 to 200 characters, isHandle), "a start an earlier page gave" (1
  // to 200), "a page of 1 to 200,000 characters". Unreadable unless the answer's handle is
  // not empty and names the same item, in any version.
  [[nodiscard]] ShownOriginal show(const std::string& handle,
                                   const std::optional<std::string>& start = std::nullopt,
                                   std::optional<std::int64_t> chars = std::nullopt) const;

  // The originals that match `query` (velto_search). Preconditions: "something to search
  // for" (not blank, at most 4,000 characters), "a source is named" (1 to 200), "a page of 1
  // to 100". Unreadable unless every hit's handle has 3 to 200 characters and begins with
  // "a/" as one character pair, so every passage names an original show() reads.
  [[nodiscard]] OriginalsPage searchOriginals(
      const std::string& query, const std::optional<std::string>& source = std::nullopt,
      std::optional<std::int64_t> limit = std::nullopt) const;

  // The originals of a source, newest first (velto_source_browse; "order" is always
  // "newest"). Preconditions: "a source is named" (1 to 200), "a cursor the last page gave"
  // (1 to 1,000), "a page of 1 to 100". Unreadable unless every entry's handle, where it has
  // one, passes isHandle.
  [[nodiscard]] BrowsePage browse(const std::optional<std::string>& source = std::nullopt,
                                  const std::optional<std::string>& cursor = std::nullopt,
                                  std::optional<std::int64_t> limit = std::nullopt) const;

  // The views Velto keeps, optionally found by words (velto_view_list; no argument sends
  // {}). Preconditions: "words to find views by" (not blank, at most 8,000 characters), "a
  // cursor the last page gave" (1 to 2,048), "a page of 1 to 200". Unreadable when two views
  // share an id.
  [[nodiscard]] ViewsPage views(const std::optional<std::string>& query = std::nullopt,
                                const std::optional<std::string>& cursor = std::nullopt,
                                std::optional<std::int64_t> limit = std::nullopt) const;

  // Whether `text` has at least 3 characters and begins with "a/", "o/" or "v/" (exactly;
  // no upper bound on the length).
  [[nodiscard]] static bool isHandle(std::string_view text);

  // Sends words to remember (velto_remember, "fromUser" true), with `context`, and as the
  // correction of the item `correcting` names ("supersedes"). Preconditions: "words to
  // remember, at most 20,000 characters" (not blank), "a context of at most 4,000
  // characters" (an empty one passes), "a correction names a handle" (3 to 200 characters,
  // isHandle), "one key per text sent" (1 to 200 characters, any). Unreadable unless the
  // observation's handle begins with "o/".
  [[nodiscard]] Remembered remember(const std::string& text,
                                    const std::optional<std::string>& context,
                                    const std::optional<std::string>& correcting,
                                    const std::string& idempotencyKey) const;

  // Withdraws the observation `handle` (velto_forget), with `why`. Preconditions: "an
  // observation's handle, o/ and its id" (isObservation), "a reason of up to 2,000
  // characters" (not blank, at most 2,000 UTF-16 code units), "one key per withdrawal" (1 to
  // 200 of A-Z, a-z, 0-9, "_", ".", ":", "-"). Unreadable unless "withdrawn" is true and a
  // "target" names `handle` once both are lower-cased.
  [[nodiscard]] Forgotten forget(const std::string& handle, const std::optional<std::string>& why,
                                 const std::string& idempotencyKey) const;

  // Whether `text` is "o/" and exactly 36 hexadecimal digits (either case) and "-", the
  // whole text (a trailing line break fails).
  [[nodiscard]] static bool isObservation(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_API_H_
