// PrivateRecipientDetails: the recorded target of a message delivered privately to one
// recipient (the fact key of the delivery record, and the target's name, provider, native
// session, device, machine, profile and profile root), and the reader of velto_verify's
// answer for it.
//
// Not for the account's own verification, which the same tool serves.
#ifndef VELTO_CLIENT_CONVERSATIONS_PRIVATE_RECIPIENT_DETAILS_H_
#define VELTO_CLIENT_CONVERSATIONS_PRIVATE_RECIPIENT_DETAILS_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"

namespace velto {

// The details of one private delivery; compared field by field. A plain value, safe to
// share between threads when not modified.
struct PrivateRecipientDetails {
  std::string messageID;                       // the message asked about
  std::string factKey;                         // names the delivery record; not empty
  std::optional<std::string> name;             // the optional texts are as sent
  std::optional<std::string> provider;
  std::optional<std::string> nativeSessionID;
  std::optional<std::string> deviceID;
  std::optional<std::string> machine;
  std::optional<std::string> profile;
  std::optional<std::string> profileRoot;

  // What the unreadable failure names.
  static constexpr std::string_view unreadable = "private recipient details";

  // The details in `answer` for `messageID`. Throws VeltoError unreadable "private
  // recipient details" unless "id" is a string equal to `messageID` (exactly) and
  // "target"."factKey" is a string that is not empty. The other members of "target" are
  // kept when strings, untrimmed; anything else is none.
  [[nodiscard]] static PrivateRecipientDetails read(const JSONValue& answer,
                                                    std::string_view messageID);

  friend bool operator==(const PrivateRecipientDetails&, const PrivateRecipientDetails&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_PRIVATE_RECIPIENT_DETAILS_H_
