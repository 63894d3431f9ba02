// ChatListeningState's words, and VeltoAPI::chatListening, which reads and changes how the
// person takes part in a conversation or a space.
#include "client/conversations/chat_listening.h"

#include <array>
#include <optional>
#include <string>

#include "client/conversations/chat_agent_ref.h"
#include "client/core/json_value.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kTool = "velto_conversation_participation";

}  // namespace

// The mode's number is the index, so mentionOnly, which is 1, gives "When asked". A mode added to
// the enum needs a title at the same position; a number outside the array makes at() throw
// std::out_of_range.
std::string_view title(ChatListeningMode mode) {
  // In the order of the cases.
  static constexpr std::array<std::string_view, 3> kTitles{"Listening", "When asked", "Off"};
  return kTitles.at(static_cast<std::size_t>(mode));
}

// A known status wins over the mode; the match is exact, so an unknown or empty status falls
// through to the mode's title.
std::string ChatListeningState::statusWords() const {
  if (status == "waiting") return "Waiting for Velto";
  if (status == "awaiting_reply") return "Waiting for a reply";
  if (status == "working") return "Working…";
  if (status == "catching_up") return "Catching up…";
  return std::string(title(mode));
}

// One tool serves both uses: without `mode` the call only reads, and with it the call asks for a
// change and returns the resulting state.
ChatListeningState VeltoAPI::chatListening(const ChatAgentPlace& place,
                                           std::optional<ChatListeningMode> mode) const {
  const bool space = place.kind == ChatAgentPlace::Kind::space;
  if (space) {
    VELTO_REQUIRE(!place.id.empty(), "a Space is named");
  } else {
    VELTO_REQUIRE(!place.id.empty(), "a conversation is named");
  }
  JSONValue::Object input{{space ? "spaceId" : "conversationId", place.id}};
  if (mode) input.insertOrAssign("mode", std::string(rawValue(*mode)));
  const auto state =
      tools.call<ChatListeningState>(kTool, JSONValue(std::move(input)), kTimeout);
  // A state is accepted whole or not at all. When a change was asked for, the answer must show
  // that mode: asking for off and getting listening back throws instead of returning a state the
  // caller didn't ask for. A plain read skips that test.
  if (state.listeningCount < 0 || state.followers.size() > ChatListeningState::maximumFollowers ||
      (mode && state.mode != *mode)) {
    throw VeltoError::unreadable(kTool);
  }
  return state;
}

}  // namespace velto
