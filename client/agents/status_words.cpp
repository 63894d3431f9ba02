/*
 * Reads a status leniently: missing or malformed parts fall back to "Unknown" or the quiet tone,
 * so read() has a status to return for whatever the server sent.
 */
#include "client/agents/status_words.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

StatusWords::StatusWords(std::string words, Tone tone) : words(std::move(words)), tone(tone) {
  // `this->` matters: plain `words` is the parameter, already moved from here.
  VELTO_PRE(!this->words.empty(), "a status is said in words");
}

StatusWords StatusWords::read(JSONValueRef json) {
  if (json.object() == nullptr) return StatusWords(std::string(unknownWords), Tone::quiet);
  const auto toneText = json["tone"].string();
  Tone tone = Tone::quiet;
  if (toneText == "ok") {
    tone = Tone::ok;
  } else if (toneText == "warn") {
    tone = Tone::warn;
  }
  auto words = reading::trimmedText(json["words"], 80);
  return StatusWords(words ? std::move(*words) : std::string(unknownWords), tone);
}

}  // namespace velto
