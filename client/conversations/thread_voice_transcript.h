// ThreadVoiceTranscript: the transcript of a message's voice memo, or the note that the
// server skipped it, read from the message's content blocks.
//
// Not for the memo itself: the audio lives in ChatAttachment (chat_attachment.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_VOICE_TRANSCRIPT_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_VOICE_TRANSCRIPT_H_

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// The transcript of a voice memo: `words` (exactly as the server sent them) or `skipped`.
// A plain value, compared by case and payload. Stored as {"words": {"_0": text}} or
// {"skipped": {}}.
struct ThreadVoiceTranscript {
  // The memo was transcribed; `text` is the transcript, untrimmed.
  struct Words {
    std::string text;
    friend bool operator==(const Words&, const Words&) = default;
  };
  // The memo was not transcribed.
  struct Skipped {
    friend bool operator==(const Skipped&, const Skipped&) = default;
  };

  using Case = std::variant<Words, Skipped>;
  Case value;

  // The line shown for a skipped memo.
  static constexpr std::string_view skippedWords = "No transcript \u00B7 over 7 minutes or 4 MiB";
  // A transcript's UTF-8 text must be shorter than this.
  static constexpr std::size_t transcriptByteLimit = 262'144;

  [[nodiscard]] static ThreadVoiceTranscript words(std::string text) { return {Words{std::move(text)}}; }
  [[nodiscard]] static ThreadVoiceTranscript skipped() { return {Skipped{}}; }

  // The transcript of a message's content blocks. Only the first object whose "type" is
  // "audio" decides: its "transcription"."status" "skipped" gives skipped; "transcribed" with
  // the block's own "transcript" a string that is not blank and under 262,144 UTF-8 bytes
  // gives those words, untrimmed. Anything else, or no audio block, gives none. Never throws.
  [[nodiscard]] static std::optional<ThreadVoiceTranscript> make(std::span<const JSONValue> blocks);

  // The words shown: skippedWords, or the transcript trimmed of white space and newlines.
  [[nodiscard]] std::string line() const;

  friend bool operator==(const ThreadVoiceTranscript&, const ThreadVoiceTranscript&) = default;
};

template <typename R = ThreadVoiceTranscript::Words>
constexpr auto veltoStoredFields(std::type_identity<ThreadVoiceTranscript::Words>) {
  return std::make_tuple(storedField("_0", &R::text));
}
VELTO_STORED_FIELDS(ThreadVoiceTranscript::Skipped)
VELTO_STORED_CASES(ThreadVoiceTranscript::Case, "words", "skipped")

// Stored as its case object: {"words": {"_0": text}} or {"skipped": {}}.
template <>
struct StoredCoding<ThreadVoiceTranscript> {
  static JSONValue encode(const ThreadVoiceTranscript& transcript) {
    return encodeStored(transcript.value);
  }
  static ThreadVoiceTranscript decode(const JSONValue& value, StoredPath& path) {
    return ThreadVoiceTranscript{decodeStored<ThreadVoiceTranscript::Case>(value, path)};
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_VOICE_TRANSCRIPT_H_
