// WorldFilingID: the identifier rules of filing conversation bursts under projects (space ids,
// project place ids, conversation ids, burst keys and scopes), and the two forms that turn a
// server's id into one of them.
//
// Not the world map's ids (world_id.h). Lengths count characters as a person sees them;
// white space is Unicode White_Space (blanks, tabs and line breaks alike).
#ifndef VELTO_CLIENT_WORLD_WORLD_FILING_ID_H_
#define VELTO_CLIENT_WORLD_WORLD_FILING_ID_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The rules of filing ids. Pure and thread-safe; nothing throws.
struct WorldFilingID {
  // The most projects one filing may name.
  static constexpr std::int64_t projectLimit = 10;

  // Exactly 26 characters, each 0-9 or A-Z (I, L, O and U included).
  [[nodiscard]] static bool space(std::string_view text);
  // "project:" first, 9 to 208 characters in all, no white space.
  [[nodiscard]] static bool project(std::string_view text);
  // 1 to 210 characters, no ":" and no white space.
  [[nodiscard]] static bool conversation(std::string_view text);
  // Whether `key` is a burst of `conversationID`: "burst:", the conversation id (which passes
  // conversation()) and ":", then at least one more character without ":" or white space;
  // at most 500 characters in all.
  [[nodiscard]] static bool burst(std::string_view key, std::string_view conversationID);
  // "conversation:" and a conversation id, or a burst key that splits at ":" into exactly
  // three pieces and is a burst of its middle piece.
  [[nodiscard]] static bool scope(std::string_view text);
  // `text` with "project:" in front unless it begins with it, when that passes project();
  // else none. Postcondition "a project's place id".
  //   normalized("alpha") -> "project:alpha";  normalized("project:alpha") -> "project:alpha"
  [[nodiscard]] static std::optional<std::string> normalized(std::string_view text);
  // `text` without a leading "space:", when the rest passes space(); else none.
  // Postcondition "a Space's ULID".
  [[nodiscard]] static std::optional<std::string> bareSpace(std::string_view text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_FILING_ID_H_
