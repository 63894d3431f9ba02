/*
 * Judges filing ids by their form alone, without looking anything up. The rules build on each
 * other: scope() splits its text and hands the pieces to conversation() or burst(), and burst()
 * checks its middle piece with conversation(). Because a conversation id may hold no colon, a
 * burst key splits in just one way.
 */
#include "client/world/world_filing_id.h"

#include <algorithm>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kProject = "project:";
constexpr std::string_view kBurst = "burst:";

bool noColonOrWhiteSpace(std::string_view text) {
  return text.find(':') == std::string_view::npos && !reading::holdsWhiteSpace(text);
}

}  // namespace

bool WorldFilingID::space(std::string_view text) {
  return text.size() == 26 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
         });
}

bool WorldFilingID::project(std::string_view text) {
  // The prefix takes 8 characters, so the minimum of 9 demands at least one after it.
  return text.starts_with(kProject) && text::hasCharacterCount(text, 9, 208) &&
         !reading::holdsWhiteSpace(text);
}

bool WorldFilingID::conversation(std::string_view text) {
  return text::hasCharacterCount(text, 1, 210) && noColonOrWhiteSpace(text);
}

bool WorldFilingID::burst(std::string_view key, std::string_view conversationID) {
  if (!conversation(conversationID)) return false;
  // For "c1" this is 6 + 2 + 1 = 9, so "burst:c1:x" with its 10 bytes is long enough and key[8] is
  // the second colon. The size test comes first because it keeps that index within the key.
  const std::size_t prefix = kBurst.size() + conversationID.size() + 1;
  if (key.size() <= prefix || !key.starts_with(kBurst) ||
      key.substr(kBurst.size(), conversationID.size()) != conversationID ||
      key[prefix - 1] != ':') {
    return false;
  }
  return text::hasCharacterCount(key, 1, 500) && noColonOrWhiteSpace(key.substr(prefix));
}

bool WorldFilingID::scope(std::string_view text) {
  constexpr std::string_view whole = "conversation:";
  if (text.starts_with(whole)) return conversation(text.substr(whole.size()));
  // Exactly two colons guarantee that both finds below succeed. "burst:c1:x" yields the middle
  // piece "c1"; "burst:c1:x:y" has three and is refused.
  if (!text.starts_with(kBurst) || std::count(text.begin(), text.end(), ':') != 2) return false;
  const std::size_t first = text.find(':');
  const std::size_t second = text.find(':', first + 1);
  return burst(text, text.substr(first + 1, second - first - 1));
}

std::optional<std::string> WorldFilingID::normalized(std::string_view text) {
  // Empty text becomes "project:", which is 8 characters and so gives none.
  std::string id = text.starts_with(kProject) ? std::string(text) : std::string(kProject) + std::string(text);
  std::optional<std::string> out;
  if (project(id)) out = std::move(id);
  VELTO_POST(!out || project(*out), "a project's place id");
  return out;
}

std::optional<std::string> WorldFilingID::bareSpace(std::string_view text) {
  constexpr std::string_view prefix = "space:";
  // Removes one prefix only; a second "space:" would fail on its colon.
  if (text.starts_with(prefix)) text.remove_prefix(prefix.size());
  std::optional<std::string> out;
  if (space(text)) out = std::string(text);
  VELTO_POST(!out || space(*out), "a Space's ULID");
  return out;
}

}  // namespace velto
