// SharedRecall and SharedPage: what reading a memory cap granted to the person gives, the
// passages found for a query (each with the handle of its original) and one page of an
// original.
//
// Not the reading of the answers (shared_operations.cpp) nor the granted caps themselves
// (granted_cap.h).
#ifndef VELTO_CLIENT_CAPS_SHARED_RECALL_H_
#define VELTO_CLIENT_CAPS_SHARED_RECALL_H_

#include <optional>
#include <string>
#include <vector>

namespace velto {

// Passages found for one query. A value; equality member by member; safe to share between
// threads.
struct SharedRecall {
  // Stores every argument unchanged. Rule "a handle for each passage" (as many handles as
  // passages), reported and the value made all the same.
  SharedRecall(std::vector<std::string> handles, std::vector<std::string> passages,
               std::vector<std::string> sources, std::vector<std::string> skipped,
               std::optional<std::string> next);

  // One handle per passage, in the same order; each 1 to 200 characters.
  std::vector<std::string> handles;
  // The passages, in the server's order.
  std::vector<std::string> passages;
  // The sources as the server lists them; an entry that is not text is kept as empty text.
  std::vector<std::string> sources;
  // What the server skipped; each 1 to 200 characters.
  std::vector<std::string> skipped;
  // The cursor for more passages; never empty.
  std::optional<std::string> next;

  // This recall followed by `more`: each list joined, and `more`'s cursor. Rule "the passages
  // shown, then the next ones" (the handles add up), reported only. Never throws.
  [[nodiscard]] SharedRecall appending(const SharedRecall& more) const;

  friend bool operator==(const SharedRecall&, const SharedRecall&) = default;
};

// One page of the original behind a handle. A value; equality member by member.
struct SharedPage {
  // Stores every argument unchanged. Rule "only a page found goes on" (next none unless
  // found), reported and the value made all the same.
  SharedPage(bool found, std::string text, std::optional<std::string> next);

  // Whether the handle named an original.
  bool found;
  // The page's text; empty when the server sends none.
  std::string text;
  // The cursor of the following page; never empty; only when found.
  std::optional<std::string> next;

  friend bool operator==(const SharedPage&, const SharedPage&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_SHARED_RECALL_H_
