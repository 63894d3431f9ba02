// ThreadReplyPreview: the quoted message a reply points to, as the thread shows it above the
// reply, or the note that it cannot be shown.
//
// Not for finding the quoted message: the message readers give its id separately.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_REPLY_PREVIEW_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_REPLY_PREVIEW_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// `shown` (the quoted author and words) or `unavailable`. A plain value, compared by case
// and payload. Stored as {"shown": {"author": text, "text": text}} or {"unavailable": {}}.
struct ThreadReplyPreview {
  struct Shown {
    std::string author;
    std::string text;
    friend bool operator==(const Shown&, const Shown&) = default;
  };
  struct Unavailable {
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };

  using Case = std::variant<Shown, Unavailable>;
  Case value;

  // The label of an unavailable preview.
  static constexpr std::string_view unavailableWords = "Message unavailable";
  // The most Unicode scalars kept of the author and of the text.
  static constexpr std::size_t maximumAuthor = 200;
  static constexpr std::size_t maximumText = 120;

  // The preview of a non-empty object: `unavailable` when "unavailable" is the boolean
  // true; otherwise `shown` when "author" and "text" are strings, each with its runs of
  // white space and newlines turned into single spaces (none at the ends) and cut to 200
  // and 120 Unicode scalars; the author must not end empty, the text may. None otherwise.
  [[nodiscard]] static std::optional<ThreadReplyPreview> read(JSONValueRef value);

  [[nodiscard]] static ThreadReplyPreview shown(std::string author, std::string text) {
    return {Shown{std::move(author), std::move(text)}};
  }
  [[nodiscard]] static ThreadReplyPreview unavailable() { return {Unavailable{}}; }

  // The words shown: unavailableWords, or the author followed by ": " and the text when the
  // text is not empty. An empty label (empty author and text) breaks the postcondition
  // "words" and is still returned.
  [[nodiscard]] std::string label() const;

  friend bool operator==(const ThreadReplyPreview&, const ThreadReplyPreview&) = default;
};

VELTO_STORED_FIELDS(ThreadReplyPreview::Shown, author, text)
VELTO_STORED_FIELDS(ThreadReplyPreview::Unavailable)
VELTO_STORED_CASES(ThreadReplyPreview::Case, "shown", "unavailable")

// Stored as its case object: {"shown": {"author": .., "text": ..}} or {"unavailable": {}}.
template <>
struct StoredCoding<ThreadReplyPreview> {
  static JSONValue encode(const ThreadReplyPreview& preview) { return encodeStored(preview.value); }
  static ThreadReplyPreview decode(const JSONValue& value, StoredPath& path) {
    return ThreadReplyPreview{decodeStored<ThreadReplyPreview::Case>(value, path)};
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_REPLY_PREVIEW_H_
