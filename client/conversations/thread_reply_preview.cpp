#include "client/conversations/thread_reply_preview.h"

#include "contract/check.h"

namespace velto {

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
