// ChatStoredFileCaptureRequest: what ChatStoredFile::capture keeps beside the bytes of a new
// original, built with designated initialisers:
// `ChatStoredFile::capture(bytes, {.name = "notes.txt", .mediaType = "text/plain",
//     .generation = g, .origin = origin, .account = account})`.
//
// Not the capture itself (ChatStoredFile::capture), whose comment says what each member
// means.
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_STORED_FILE_CAPTURE_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_STORED_FILE_CAPTURE_REQUEST_H_

#include <memory>
#include <optional>
#include <string>

#include "client/core/clock.h"

namespace velto {

// The arguments of ChatStoredFile::capture besides the bytes, by name; all but `after` and
// `clock` are required. A plain value; copies share the clock.
struct ChatStoredFileCaptureRequest {
  std::string name;
  std::string mediaType;
  std::string generation;
  std::string origin;
  std::string account;
  std::optional<std::string> after = std::nullopt;
  std::shared_ptr<const Clock> clock = Clock::system();
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_STORED_FILE_CAPTURE_REQUEST_H_
