// The retained-file blocks of a message: the attachment blocks among its content blocks
// that name a file the server keeps, in one canonical snake_case form.
//
// Not for the files' bytes or records; those live in chat_stored_file.h and the upload.
#ifndef VELTO_CLIENT_CONVERSATIONS_RETAINED_FILES_H_
#define VELTO_CLIENT_CONVERSATIONS_RETAINED_FILES_H_

#include <cstddef>
#include <span>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// At most this many retained-file blocks are kept per message.
inline constexpr std::size_t maximumRetainedFiles = 5;

// The retained-file blocks of a message's content blocks (ThreadMessage.readRetainedFiles):
// the non-empty objects whose "type" is "attachment", each with every key rewritten to
// snake_case, kept when "attachment_id" is a UUID string (any case, not rewritten), the
// first 5 of them. Postcondition "canonical retained file identities". Never throws.
[[nodiscard]] std::vector<JSONValue> readRetainedFiles(std::span<const JSONValue> blocks);

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_RETAINED_FILES_H_
