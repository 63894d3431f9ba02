/*
 * Turns the JSON of a quoted message into a one-line preview and gives its label. read() flattens
 * author and text through joinedWords(), so line breaks in the source never reach label().
 */
#include "client/conversations/thread_reply_preview.h"

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// The words of `text` joined with single spaces, cut to `maximum` Unicode scalars.
std::string joinedWords(std::string_view text, std::size_t maximum) {
  std::string joined;
  std::size_t start = 0;
  bool inWord = false;
  // Offsets are bytes, while the cut at the end counts scalars of the joined text. In "  Hi
  // there" the words start at bytes 2 and 7; the first is added at the space after it, the second
  // only after the loop, as no space follows it.
  for (auto it = text::Scalars(text).begin(), end = text::Scalars(text).end(); it != end; ++it) {
    const bool space = text::isWhiteSpace(*it);
    if (!space && !inWord) {
      start = it.offset();
      inWord = true;
    } else if (space && inWord) {
      if (!joined.empty()) joined += ' ';
      joined.append(text.substr(start, it.offset() - start));
      inWord = false;
    }
  }
  if (inWord) {
    if (!joined.empty()) joined += ' ';
    joined.append(text.substr(start));
  }
  return std::string(text::prefixScalars(joined, maximum));
}

}  // namespace

std::optional<ThreadReplyPreview> ThreadReplyPreview::read(JSONValueRef value) {
  if (!reading::isFilledObject(value)) return std::nullopt;
  // The flag is tested before the author, so an unavailable message needs no other member and any
  // it has are ignored.
  if (reading::flag(value["unavailable"])) return unavailable();
  const auto author = value["author"].string();
  if (!author) return std::nullopt;
  std::string shownAuthor = joinedWords(*author, maximumAuthor);
  // An author of white space alone ends up empty here and gives no preview.
  if (shownAuthor.empty()) return std::nullopt;
  const auto words = value["text"].string();
  if (!words) return std::nullopt;
  return shown(std::move(shownAuthor), joinedWords(*words, maximumText));
}

std::string ThreadReplyPreview::label() const {
  const auto* shown = std::get_if<Shown>(&value);
  if (shown == nullptr) return std::string(unavailableWords);
  std::string words = shown->author;
  if (!shown->text.empty()) {
    words += ": ";
    words += shown->text;
  }
  VELTO_POST(!words.empty(), "words");
  return words;
}

}  // namespace velto
