// ChatSuggestedDestinationRequest: the draft ChatAPI::suggestedDestination asks about, built
// with designated initialisers:
// `chat.suggestedDestination({.space = id, .revision = r, .text = words})`.
//
// Not the operation itself (ChatAPI::suggestedDestination), whose comment says what each
// member means, nor its answer (ChatAPI::SuggestedDestination).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_SUGGESTED_DESTINATION_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_SUGGESTED_DESTINATION_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of ChatAPI::suggestedDestination, by name; `space`, `revision` and `text`
// are required. A plain value.
struct ChatSuggestedDestinationRequest {
  std::string space;
  std::optional<std::string> discussion = std::nullopt;
  std::string revision;
  std::string text;
  std::optional<std::string> parent = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_SUGGESTED_DESTINATION_REQUEST_H_
