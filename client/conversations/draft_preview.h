// DraftPreview: a mail draft that a card carries, as the person sees it before deciding:
// recipients, subject, body, attachments, the version a send is bound to and a link that
// opens the draft in Gmail on the web.
//
// Not for sending, editing or discarding the draft (ChatAPI::act) nor for the card itself.
#ifndef VELTO_CLIENT_CONVERSATIONS_DRAFT_PREVIEW_H_
#define VELTO_CLIENT_CONVERSATIONS_DRAFT_PREVIEW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// The preview of a draft; compared field by field. A plain value.
struct DraftPreview {
  // One attached file. A plain value.
  struct Attachment {
    std::string filename;
    std::optional<std::string> mimeType;
    // In bytes.
    std::optional<std::int64_t> size;

    // The attachment of its fields. Precondition "a file has a name", reported only: the
    // attachment is made from the values passed.
    [[nodiscard]] static Attachment make(std::string filename,
                                         std::optional<std::string> mimeType,
                                         std::optional<std::int64_t> size);

    friend bool operator==(const Attachment&, const Attachment&) = default;
  };

  // The To line; empty when the draft names none.
  std::string to;
  // The Cc line; empty when none.
  std::string cc;
  // The Bcc line; none when the draft has no such member.
  std::optional<std::string> bcc;
  std::string subject;
  // Exactly as sent.
  std::string body;
  // None when the draft has no list.
  std::optional<std::vector<Attachment>> attachments;
  // The draft version a send is bound to.
  std::optional<std::string> version;
  // An https link on Gmail's own host (GmailLink::host) that opens the draft.
  std::optional<std::string> gmailLink;

  // The preview of its fields, in this parameter order.
  [[nodiscard]] static DraftPreview make(std::string to, std::string subject, std::string body,
                                         std::optional<std::string> version,
                                         std::optional<std::string> gmailLink, std::string cc,
                                         std::optional<std::string> bcc,
                                         std::optional<std::vector<Attachment>> attachments);

  // Whether a send can be bound to it: `version` is present and not empty.
  [[nodiscard]] bool ready() const;

  // The preview of a "draft" value, or none when it is not an object. Lenient: address
  // lines from a string or an array of strings, subject and body only as strings, the
  // attachments that have a filename, the version read as text, and "gmailLink" only when
  // it is an https link on GmailLink::host with no user or password. The attachments have
  // no bound of their own: the first reading::kListBound items are read. Never throws.
  [[nodiscard]] static std::optional<DraftPreview> read(JSONValueRef json);

  friend bool operator==(const DraftPreview&, const DraftPreview&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_DRAFT_PREVIEW_H_
