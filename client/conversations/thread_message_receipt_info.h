// ThreadMessageReceiptInfo: the receipt details of a message in a shared conversation (for
// each person it was meant for, what is known of delivery and reading, in lines of words),
// their reader and their one-text preview.
//
// Not for the viewer's own message details or for per-person receipt facts; those are built
// elsewhere from these values and from human receipts.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_RECEIPT_INFO_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_RECEIPT_INFO_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// Receipt details. A plain value compared member by member (recipients in order); never
// changes after it is built.
struct ThreadMessageReceiptInfo {
  // One person the message was meant for, identified by `id` in lists.
  struct Recipient {
    std::string id;                  // the person's Core id, a lower-case UUID
    std::string name;                // as sent, not blank, at most 500 characters
    std::vector<std::string> lines;  // 1 to 4 lines, each 1 to 500 characters, as sent
    friend bool operator==(const Recipient&, const Recipient&) = default;
  };

  Date observedAt;
  std::optional<Date> veltoDiagnosticsObservedAt;  // the same instant when read
  std::vector<Recipient> recipients;               // 1 to 1,000, ids pairwise different
  std::optional<std::string> coverageNote;         // at most 1,000 characters, as sent

  // The schemas a "receiptInfo" member may name; both read the same way.
  static constexpr std::array<std::string_view, 2> schemas{"velto/shared-message-receipt/v1",
                                                           "velto/shared-message-receipt/v2"};

  // A message's "receiptInfo" member. All or nothing: none unless it is a non-empty object
  // with a known "schema", an "observedAt" that reads as a time, and 1 to 1,000
  // "recipients", each with a UUID id ("coreUserId", else "core_user_id", else "userId",
  // the first that gives text), a non-blank string "name" of at most 500 characters and 1
  // to 4 string "lines" of 1 to 500 characters, ids different once lower-cased; and a
  // string "coverageNote", when there is one, of at most 1,000 characters. Never throws.
  [[nodiscard]] static std::optional<ThreadMessageReceiptInfo> read(JSONValueRef json);

  // The fallback details of a shared message that carries none (the whole message object):
  // one recipient per object item of "intendedHumanRecipients", else
  // "intended_human_recipients" (the first that is an array), with a string "userId", else
  // "user_id": its id lower-cased, its "name" string or else the user id, and the one line
  // "Human client delivery unconfirmed"; observed now. None without any such recipient.
  // Never throws.
  [[nodiscard]] static std::optional<ThreadMessageReceiptInfo> fromIntendedRecipients(
      JSONValueRef message);
  // The same, observed at `now`.
  [[nodiscard]] static std::optional<ThreadMessageReceiptInfo> fromIntendedRecipients(
      JSONValueRef message, Date now);

  // The line of a person whose human client has not confirmed delivery.
  static constexpr std::string_view unconfirmedLine = "Human client delivery unconfirmed";
  // The closing paragraph of the coverage note of details built on the client.
  static constexpr std::string_view humanCoverageNote =
      "Human client receipts for all intended recipients. Velto pickup, work and replies are "
      "separate.";

  // Every recipient's lines in order, joined with line feeds; the names take no part.
  [[nodiscard]] std::string preview() const;

  friend bool operator==(const ThreadMessageReceiptInfo&,
                         const ThreadMessageReceiptInfo&) = default;
};

VELTO_STORED_FIELDS(ThreadMessageReceiptInfo::Recipient, id, name, lines)
VELTO_STORED_FIELDS(ThreadMessageReceiptInfo, observedAt, veltoDiagnosticsObservedAt, recipients,
                    coverageNote)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_RECEIPT_INFO_H_
