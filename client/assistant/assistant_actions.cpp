// The pure parts of the voice-assistant actions: spoken words, shortening, the id check and
// the finding of a reply.
#include "client/assistant/assistant_actions.h"

#include <algorithm>

#include "client/assistant/assistant.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::string_view kEllipsis = "\u2026";
constexpr std::int64_t kMessageLimit = 300;

}  // namespace

std::string AssistantActions::words(const VeltoError& error) {
  std::string words;
  switch (error.code) {
    case VeltoError::Code::needsPerson:
    case VeltoError::Code::notAllowed:
      words = needsYou;
      break;
    case VeltoError::Code::unauthorized:
      words = error.reason == Assistant::offReason ? Assistant::turnOnFirst : sessionEnded;
      break;
    case VeltoError::Code::offline:
      words = unreachable;
      break;
    default:
      // The error's own message is spoken only here; a blank one is trimmed to nothing and
      // replaced below by couldNot.
      words = shortened(error.message, kMessageLimit);
      break;
  }
  if (words.empty()) words = couldNot;
  VELTO_POST(!words.empty(), "words to say");
  return words;
}

// Cuts at a word end where that keeps more than half the limit. With limit 20, "please answer the
// last message" is first cut to 19 characters, "please answer the l", then at the last space to
// give "please answer the…". With limit 10, "hello brave world" gives "hello bra…", as "hello" is
// not longer than 5.
std::string AssistantActions::shortened(std::string_view text, std::int64_t limit) {
  VELTO_PRE(limit > 9, "room to say something");
  // Stops zero and negative limits before the cast and before `bound - 1`, which would wrap round.
  if (limit < 1) return {};
  const std::string_view trimmed = text::trimmed(text);
  const auto bound = static_cast<std::size_t>(limit);
  if (text::characterCount(trimmed) <= bound) return std::string(trimmed);

  std::string_view taken = text::prefixCharacters(trimmed, bound - 1);
  std::optional<std::size_t> lastSpace;
  const text::Scalars scalars(taken);
  for (auto it = scalars.begin(); it != scalars.end(); ++it) {
    if (text::isWhiteSpace(*it)) lastSpace = it.offset();
  }
  if (lastSpace && text::characterCount(taken.substr(0, *lastSpace)) > bound / 2) {
    taken = taken.substr(0, *lastSpace);
  }
  std::string result = std::string(taken) + std::string(kEllipsis);
  VELTO_POST(text::characterCount(result) <= bound, atMost(limit));
  return result;
}

// The text is not trimmed first, so "abc " is refused.
bool AssistantActions::isPlainID(std::string_view text) {
  return reading::hasCharacters(text, 1, longestID) && !reading::holdsWhiteSpace(text);
}

std::string AssistantActions::atMost(std::int64_t limit) {
  return "at most " + std::to_string(limit) + " characters";
}

std::optional<std::string> AssistantActions::reply(const ThreadPage& page, std::string_view key,
                                                   std::optional<std::string_view> turnID) {
  VELTO_PRE(!key.empty(), "the send's key");
  const auto turn = std::find_if(page.turns.begin(), page.turns.end(), [&](const ThreadTurn& t) {
    return t.clientKey == key || (turnID && t.id == *turnID);
  });
  // A turn still running counts as no reply yet, the same result as a turn not found.
  if (turn == page.turns.end() || turn->running()) return std::nullopt;

  const auto messageWithID = [&](const std::optional<std::string>& id) {
    return id ? std::find_if(page.messages.begin(), page.messages.end(),
                             [&](const ThreadMessage& m) { return m.id == *id; })
              : page.messages.end();
  };
  // An answer message named by the turn and present on the page decides alone: when it is blank,
  // the search below is not tried.
  if (const auto answer = messageWithID(turn->assistantMessageID); answer != page.messages.end()) {
    const std::string_view text = text::trimmed(answer->text);
    if (text.empty()) return std::nullopt;
    return std::string(text);
  }
  const auto asked = messageWithID(turn->userMessageID);
  if (asked == page.messages.end()) return std::nullopt;
  // Walks from the last message back to just after the question. base() points one past the
  // current element, so with five messages and the question at index 1 it visits 4, 3 and 2.
  for (auto it = page.messages.rbegin(); it.base() != asked + 1; ++it) {
    if (it->role == ThreadMessage::Role::assistant && !it->text.empty()) return it->text;
  }
  return std::nullopt;
}

}  // namespace velto
