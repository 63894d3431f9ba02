// The answer of listing the views Velto keeps (velto_view_list): one summary per view, with
// its published version, its review and coverage facts and its "v/" handle, and where the
// next page starts.
//
// Not the operation (MemoryAPI::views) nor the card view of a who answer (card_answer.h).
#ifndef VELTO_CLIENT_MEMORY_VIEWS_PAGE_H_
#define VELTO_CLIENT_MEMORY_VIEWS_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One view, identified by `id`. A value compared member by member.
struct MemoryViewSummary {
  // The view's "id", else its key.
  std::string id;
  // Never empty.
  std::string viewKey;
  // Why the view exists: the review request's purpose, else the view's own.
  std::optional<std::string> purpose;
  // As Core words it.
  std::optional<std::string> freshness;
  // The number of the published version.
  std::optional<std::int64_t> version;
  // The text of the published version.
  std::optional<std::string> body;
  // When that version was published, as sent.
  std::optional<std::string> publishedAt;
  bool workOpen = false;
  // How many originals the view refers to.
  std::int64_t originals = 0;
  // The review's reviewed count, only when the review's membership is explicit.
  std::optional<std::int64_t> reviewedInputs;
  // The coverage's count of pending changes.
  std::optional<std::int64_t> pendingInputs;
  // The earliest time of the next review, as sent.
  std::optional<std::string> nextReviewAt;
  // Whether one of the review's wake conditions is a response.
  bool waitsForResponse = false;

  // "v/", the view key, "@" and the version in decimal digits; none without a version.
  [[nodiscard]] std::optional<std::string> handle() const;

  friend bool operator==(const MemoryViewSummary&, const MemoryViewSummary&) = default;
};

// Reads a view from the keys "view", "freshness", "version", "workOpen", "originalRefs" and
// "coverage". A "view" without a non-empty string "viewKey" fails the answer with "a view is
// named by its key"; every other field is left out when of another kind. The review is the
// coverage's "review" when the coverage has that key at all, else the "review" of the
// version's "insufficiency". Never encoded.
template <>
struct StoredCoding<MemoryViewSummary> {
  static MemoryViewSummary decode(const JSONValue& value, StoredPath& path);
};

// A page of views. A value compared member by member.
struct ViewsPage {
  // The longest continuation kept: the longest cursor a views call accepts.
  static constexpr std::size_t nextLimit = 2048;

  std::vector<MemoryViewSummary> views;
  // Where the next page starts: pass it as the next views call's cursor.
  std::optional<std::string> next;

  friend bool operator==(const ViewsPage&, const ViewsPage&) = default;
};

// Reads a views answer: "views" must be a list of views (first 1,000 read); "next" must be a
// string or null (another kind fails the answer), kept only when it has 1 to nextLimit
// characters. Never encoded.
template <>
struct StoredCoding<ViewsPage> {
  static ViewsPage decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_VIEWS_PAGE_H_
