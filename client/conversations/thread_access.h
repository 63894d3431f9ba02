// ThreadAccess: one access line under a message (who may see it, who was asked, who was
// notified and when), and its reader.
//
// Not for deciding access; the server decides, these lines only say what it decided.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_ACCESS_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_ACCESS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// An access line. A plain value, compared field by field.
struct ThreadAccess {
  std::string state;                         // the line's state; "waiting" by default
  std::string words;                         // the line, 1 to 300 characters
  std::optional<std::string> notifiedWords;  // who was notified, 1 to 300 characters
  std::optional<Date> notifiedAt;            // when; only with notifiedWords

  // Most characters of the words and of the notified words.
  static constexpr std::size_t maximumWords = 300;
  // Most characters of a state read from the server.
  static constexpr std::size_t maximumState = 20;
  // The state of a line whose server state is missing or unusable.
  static constexpr std::string_view defaultState = "waiting";

  // A line with every field as given. Preconditions, in order: "an access line says
  // something a line can hold" (words of 1 to 300 characters), "notified words a line can
  // hold" (none, or 1 to 300 characters), "a notified time belongs to notified words" (no
  // time without notified words). A broken rule is reported and the line is still made.
  [[nodiscard]] static ThreadAccess make(std::string state, std::string words,
                                         std::optional<std::string> notifiedWords,
                                         std::optional<Date> notifiedAt);

  // One access-line object: the text of "words" (at most 300 characters) or none for the
  // whole line; "state" when a string of 1 to 20 characters, else "waiting"; the text of
  // "notifiedWords", else "notified_words" (first present key decides), dropped with the
  // time when longer than 300 characters; the time of "notifiedAt", else "notified_at"
  // (first present key decides) when a string that reads as a time. Never throws.
  [[nodiscard]] static std::optional<ThreadAccess> read(JSONValueRef value);

  // How many access lines a message shows at most.
  static constexpr std::int64_t maximumLines = 5;

  // The lines read from the first 5 elements of an array (anything else counts as empty),
  // unreadable ones skipped. Postcondition "a bounded list of access lines".
  [[nodiscard]] static std::vector<ThreadAccess> readList(JSONValueRef value);

  friend bool operator==(const ThreadAccess&, const ThreadAccess&) = default;
};

VELTO_STORED_FIELDS(ThreadAccess, state, words, notifiedWords, notifiedAt)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_ACCESS_H_
