// ChatRecipient and ChatRecipientList: whom a message can be addressed to (an agent by its
// "@" handle, or an agent session by its key) with the words that name it, and the list of
// recipients offered for a message.
//
// Not for choosing a recipient or sending to one; the chat operations do that.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_RECIPIENT_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_RECIPIENT_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

struct AgentSummary;

// One recipient, identified in lists by `value`; compared and hashed over all three fields.
// Decoding its stored form refuses a value or label out of bounds.
struct ChatRecipient {
  std::string value;                  // an "@" handle or a session key, 1 to 200 characters
  std::string label;                  // the name shown; not empty
  std::optional<std::string> detail;  // a further line; never the empty text

  // Most characters of a value.
  static constexpr std::size_t maximumValue = 200;

  // A recipient with `value` and `label` unchanged and an empty `detail` held as none.
  // Preconditions "a recipient has a value" (1 to 200 characters) and "a recipient is named"
  // (a label) are reported when broken; the recipient is still made.
  [[nodiscard]] static ChatRecipient make(std::string value, std::string label,
                                          std::optional<std::string> detail);

  // The recipient for a standing agent: none unless `kind` is exactly "standing" and the
  // slug, trimmed of "@" and space characters at both ends, is not empty; then "@" and the
  // trimmed slug as value and label, no detail.
  [[nodiscard]] static std::optional<ChatRecipient> agent(const AgentSummary& summary);

  // Whether value and label meet the bounds the stored form requires.
  [[nodiscard]] static bool hasValueAndLabel(const std::string& value, const std::string& label);

  friend bool operator==(const ChatRecipient&, const ChatRecipient&) = default;
};

// The recipients offered for a message, each value once, with the session directory's note.
// A plain value, compared field by field.
struct ChatRecipientList {
  std::vector<ChatRecipient> sessions;
  std::optional<std::string> memoryNote;

  friend bool operator==(const ChatRecipientList&, const ChatRecipientList&) = default;
};

VELTO_STORED_FIELDS(ChatRecipient, value, label, detail)

// Keys "value", "label" and "detail". Decoding refuses a value that is empty or over 200
// characters, or an empty label, with a dataCorrupted error on "value": "a recipient has a
// value and a label"; the recipient is then made with make() (an empty detail is none).
template <>
struct StoredCoding<ChatRecipient> {
  static JSONValue encode(const ChatRecipient& recipient);
  static ChatRecipient decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

// Hashes over value, label and detail (with its presence), agreeing with ==.
template <>
struct std::hash<velto::ChatRecipient> {
  std::size_t operator()(const velto::ChatRecipient& recipient) const noexcept;
};

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_RECIPIENT_H_
