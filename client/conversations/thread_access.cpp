/*
 * Turns the server's access lines into values that fit their length limits. The list reader hands
 * each element to the single reader, which filters the fields and then builds the line through
 * make, so make's preconditions already hold for whatever read passes on.
 */
#include "client/conversations/thread_access.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::firstPresent;

ThreadAccess ThreadAccess::make(std::string state, std::string words,
                                std::optional<std::string> notifiedWords,
                                std::optional<Date> notifiedAt) {
  // The checks run before the return because that statement moves `words` and `notifiedWords`
  // away.
  VELTO_PRE(reading::hasCharacters(words, 1, maximumWords),
            "an access line says something a line can hold");
  VELTO_PRE(!notifiedWords || reading::hasCharacters(*notifiedWords, 1, maximumWords),
            "notified words a line can hold");
  VELTO_PRE(notifiedWords || !notifiedAt, "a notified time belongs to notified words");
  return ThreadAccess{std::move(state), std::move(words), std::move(notifiedWords), notifiedAt};
}

std::optional<ThreadAccess> ThreadAccess::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto words = reading::displayText(value["words"], maximumWords);
  if (!words) return std::nullopt;

  std::string state(defaultState);
  // A bad state never costs the line: a string of 21 characters, an empty one or a number all
  // leave "waiting" in place.
  if (auto sent = reading::stringOfLength(value["state"], 1, maximumState)) {
    state = std::move(*sent);
  }

  auto notifiedWords =
      reading::displayText(firstPresent(value, "notifiedWords", "notified_words"), maximumWords);

  std::optional<Date> notifiedAt;
  // The time is looked up only once notified words are kept, which upholds make's rule that no
  // time stands without them.
  if (notifiedWords) notifiedAt = reading::time(firstPresent(value, "notifiedAt", "notified_at"));
  return make(std::move(state), std::move(*words), std::move(notifiedWords), notifiedAt);
}

std::vector<ThreadAccess> ThreadAccess::readList(JSONValueRef value) {
  std::vector<ThreadAccess> lines;
  // The limit counts elements looked at, not lines kept: of 7 elements with the second unreadable,
  // 4 lines result and the sixth is not tried.
  for (const JSONValue& item : reading::items(value, maximumLines)) {
    if (auto line = read(item)) lines.push_back(std::move(*line));
  }
  VELTO_POST(lines.size() <= static_cast<std::size_t>(maximumLines),
             "a bounded list of access lines");
  return lines;
}

}  // namespace velto
