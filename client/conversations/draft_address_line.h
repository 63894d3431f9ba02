// An address line of a mail draft's preview (DraftPreview.addressLine): the "to", "cc" or
// "bcc" member as one line of text.
//
// Not for checking addresses; the line is shown as the server gave it.
#ifndef VELTO_CLIENT_CONVERSATIONS_DRAFT_ADDRESS_LINE_H_
#define VELTO_CLIENT_CONVERSATIONS_DRAFT_ADDRESS_LINE_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/core/json_value.h"

namespace velto {

// How many elements of an address array are read.
inline constexpr std::int64_t maximumDraftAddresses = 1000;

// A string unchanged (not trimmed); an array's string elements among its first
// maximumDraftAddresses joined with ", " (other elements skipped, an empty array gives the
// empty text); none for an absent member; the empty text for any other kind.
[[nodiscard]] std::optional<std::string> draftAddressLine(JSONValueRef value);

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_DRAFT_ADDRESS_LINE_H_
