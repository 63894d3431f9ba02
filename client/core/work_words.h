// The words the client shows for delegated work: the first word of a display name, which
// the waiting sentences, the work lines, the routing words of shared messages and the
// progress words of delegated work use. The sentences of a work projection (its delivery,
// why it was not shared, what it waits for, a lost computer, its watchers, an update a
// computer needs) are members of ConversationWork and WorkUpdateDetail, defined in
// client/conversations/work_words.cpp.
//
// Not for the work operations themselves. Pure, thread-safe, never throws.
#ifndef VELTO_CLIENT_CORE_WORK_WORDS_H_
#define VELTO_CLIENT_CORE_WORK_WORDS_H_

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The first word of a display name: the name split at white space (any Unicode white
// space, newlines included), empty pieces dropped, the first piece. None when the name is
// none, holds an "@", is longer than 200 characters, or has no piece. Postcondition "a
// first word, or nil": a word is never empty.
//   firstWord("Ann\tLee") == "Ann";  firstWord("ann@example.com") == none
[[nodiscard]] std::optional<std::string> firstWord(std::optional<std::string_view> name);

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_WORK_WORDS_H_
