// ChatListeningMode and ChatListeningState: how the person takes part in a conversation or a
// space (listening to everything, answering only when asked, or not at all), the mode in
// force with the conversation's status, how many listen and who follows it, and the words
// shown for it. Read and changed by VeltoAPI::chatListening (chat_listening.cpp).
//
// Not for the agents of a conversation (chat_roster.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CHAT_LISTENING_H_
#define VELTO_CLIENT_CONVERSATIONS_CHAT_LISTENING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/stored_form.h"
#include "contract/raw_value.h"

namespace velto {

// How the person takes part; stored as its raw value.
enum class ChatListeningMode : int { listening, mentionOnly, off };

template <>
struct RawValues<ChatListeningMode> {
  static constexpr std::array values{RawCase{ChatListeningMode::listening, "listening"},
                                     RawCase{ChatListeningMode::mentionOnly, "mention_only"},
                                     RawCase{ChatListeningMode::off, "off"}};
};

// The title shown for `mode`: "Listening", "When asked" or "Off".
[[nodiscard]] std::string_view title(ChatListeningMode mode);

// The participation of one conversation; compared field by field. Stored with the keys
// conversationId, mode, status, listeningCount and followers, all required. A plain value,
// safe to share between threads when not modified.
struct ChatListeningState {
  // One follower of the conversation.
  struct Follower {
    std::string userId;
    std::string name;
    ChatListeningMode mode = ChatListeningMode::listening;

    friend bool operator==(const Follower&, const Follower&) = default;
  };

  std::string conversationId;
  ChatListeningMode mode = ChatListeningMode::listening;
  std::string status;                // the conversation's status word
  std::int64_t listeningCount = 0;   // 0 or more in an accepted state
  std::vector<Follower> followers;   // at most 1000 in an accepted state

  static constexpr std::size_t maximumFollowers = 1000;

  // The words shown: "Waiting for Velto", "Waiting for a reply", "Working…" or "Catching
  // up…" for the statuses "waiting", "awaiting_reply", "working" and "catching_up"; the
  // title of `mode` for any other.
  [[nodiscard]] std::string statusWords() const;

  friend bool operator==(const ChatListeningState&, const ChatListeningState&) = default;
};

VELTO_STORED_FIELDS(ChatListeningState::Follower, userId, name, mode)
VELTO_STORED_FIELDS(ChatListeningState, conversationId, mode, status, listeningCount, followers)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CHAT_LISTENING_H_
