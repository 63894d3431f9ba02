/*
 * Turns a message's content blocks into the transcript value of its voice memo and gives the line
 * to show for it; make settles the case once, and line only picks text by that case.
 */
#include "client/conversations/thread_voice_transcript.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::isString;

std::optional<ThreadVoiceTranscript> ThreadVoiceTranscript::make(
    std::span<const JSONValue> blocks) {
  for (const JSONValue& block : blocks) {
    if (!reading::isFilledObject(block) || !isString(block["type"], "audio")) continue;

    // Only the first voice-memo block is looked at.
    const JSONValueRef transcription = block["transcription"];
    if (!transcription) return std::nullopt;
    const auto status = transcription["status"].string();
    if (!status) return std::nullopt;
    if (*status == "skipped") return skipped();
    if (*status != "transcribed") return std::nullopt;

    const auto transcript = block["transcript"].string();
    // Trimming serves the blank test alone; the limit counts the untrimmed bytes, so 262,143 bytes
    // pass and 262,144 give none.
    if (!transcript || text::trimmed(*transcript).empty() ||
        transcript->size() >= transcriptByteLimit) {
      return std::nullopt;
    }
    ThreadVoiceTranscript kept = words(std::string(*transcript));
    VELTO_POST(std::get<Words>(kept.value).text == *transcript, "the kept transcript, exactly");
    return kept;
  }
  return std::nullopt;
}

std::string ThreadVoiceTranscript::line() const {
  // Trimmed here on each call rather than in make, so that the kept words stay exactly as sent.
  if (const auto* said = std::get_if<Words>(&value)) {
    return std::string(text::trimmed(said->text));
  }
  return std::string(skippedWords);
}

}  // namespace velto
