// The history of decided approvals, paged through one tool: what a page asks for
// (ApprovalHistoryRequest), the page Core answers (ApprovalHistoryPage) and its entries
// (ApprovalHistoryEntry) with their one-line summary and the site paths an entry may open.
//
// Not the request itself (WaitingAPI::approvalHistory in waiting_api.h), nor deciding an
// approval (StreamAPI::decide).
#ifndef VELTO_CLIENT_WAITING_APPROVAL_HISTORY_H_
#define VELTO_CLIENT_WAITING_APPROVAL_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/waiting/approval_history_request_fields.h"

namespace velto {

// What one page of the approval history asks for. A value; equality and hashing over all
// four fields. Only `attempt` is meant to change once the request is made.
struct ApprovalHistoryRequest {
  // The longest query, in characters.
  static constexpr std::size_t maxQuery = 200;

  // What to search the history for; may be empty.
  std::string query;
  // The continuation of the decided approvals: the `next` of an earlier page.
  std::optional<std::string> before;
  // The continuation of the access list: the `nextAccess` of an earlier page.
  std::optional<std::string> accessBefore;
  // How many times the caller has retried this request; never sent.
  std::int64_t attempt = 0;

  // Builds the request from its fields unchanged. Precondition "one history continuation and
  // a nonnegative retry count" (not both continuations, attempt 0 or more) is reported when
  // broken; the request is built all the same.
  explicit ApprovalHistoryRequest(ApprovalHistoryRequestFields fields = {});

  friend bool operator==(const ApprovalHistoryRequest&, const ApprovalHistoryRequest&) = default;
};

// One decided approval; identified by `id`. A value; equality member by member.
struct ApprovalHistoryEntry {
  // A link shown with the entry and its words.
  struct Review {
    std::string href;
    std::string label;

    friend bool operator==(const Review&, const Review&) = default;
  };

  // The status word Core uses for an approval taken back.
  static constexpr std::string_view undoneStatus = "undone";
  // The status words of an approval taken back.
  static constexpr std::string_view reversedWords = "Reversed";
  // What separates the parts of the summary: a space, U+00B7 and a space.
  static constexpr std::string_view separator = " \u00b7 ";
  // The date-field skeleton of the summary's time: an abbreviated date, hours and minutes.
  static constexpr std::string_view timeSkeleton = "yMMMdjmm";

  std::string id;
  std::string title;
  std::optional<std::string> message;
  // Core's status word, such as "undone".
  std::string status;
  // Core's decision word.
  std::optional<std::string> decision;
  // An ISO-8601 time, read only for display.
  std::string decidedAt;
  std::optional<Review> review;
  // Core's reference to the card of the approval.
  std::optional<std::string> card;

  // One line in the device's locale and time zone: summary(locale, zone) of
  // LocalizedDate::currentLocale() and currentTimeZone().
  [[nodiscard]] std::string summary() const;
  // The decision word (capitalized; left out when absent or equal to the status word), the
  // status word ("Reversed" for "undone", else the status capitalized) and `decidedAt` in
  // `locale` and `timeZone` with an abbreviated date and hours and minutes (left out when it
  // does not read), joined with " · ".
  //   {status "undone", decision "allow"} -> "Allow · Reversed · Jan 2, 2026, 9:00 AM"
  [[nodiscard]] std::string summary(std::string_view locale, std::string_view timeZone) const;

  // Whether `text` is, as a whole, one of the pages an entry opens: "/chat/card/" and 36 of
  // hex digits and "-"; "/agents/add/review/", a ULID, "?change=" and a ULID, optionally
  // "#first-run"; "/caps/mine/" and a ULID; "/sharing/people/access#grant-" and 36 of hex
  // digits and "-". A ULID is 26 of the digits and the upper-case letters but I, L, O, U.
  [[nodiscard]] static bool sitePath(std::string_view text);

  friend bool operator==(const ApprovalHistoryEntry&, const ApprovalHistoryEntry&) = default;
};

// One page of the approval history, read with the exact member names. A value; equality
// member by member.
struct ApprovalHistoryPage {
  // The most entries read of each list; later ones are never decoded.
  static constexpr std::size_t maxEntries = 1000;

  // Decided approvals, in Core's order.
  std::vector<ApprovalHistoryEntry> entries;
  // The continuation for more entries.
  std::optional<std::string> next;
  // The access list, in the same entry form.
  std::optional<std::vector<ApprovalHistoryEntry>> access;
  // The continuation for more of the access list.
  std::optional<std::string> nextAccess;

  friend bool operator==(const ApprovalHistoryPage&, const ApprovalHistoryPage&) = default;
};

VELTO_STORED_FIELDS(ApprovalHistoryEntry::Review, href, label)
VELTO_STORED_FIELDS(ApprovalHistoryEntry, id, title, message, status, decision, decidedAt, review,
                    card)

// The page: "entries" required, the rest optional; each list cut to maxEntries before its
// elements are decoded, and one entry that does not decode fails the page. A review whose
// "href" is neither a path on the server's own site (isSitePath) nor an https link
// (webLink) is left out of its entry.
template <>
struct StoredCoding<ApprovalHistoryPage> {
  static ApprovalHistoryPage decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

template <>
struct std::hash<velto::ApprovalHistoryRequest> {
  std::size_t operator()(const velto::ApprovalHistoryRequest& request) const noexcept {
    std::size_t seed = std::hash<std::string>{}(request.query);
    const auto mix = [&seed](std::size_t value) {
      seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
    };
    mix(std::hash<std::optional<std::string>>{}(request.before));
    mix(std::hash<std::optional<std::string>>{}(request.accessBefore));
    mix(std::hash<std::int64_t>{}(request.attempt));
    return seed;
  }
};

#endif  // VELTO_CLIENT_WAITING_APPROVAL_HISTORY_H_
