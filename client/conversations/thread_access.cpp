#include "client/conversations/thread_access.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/conversations/velto_time.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::firstPresent;

namespace {

bool fitsLine(const std::string& words) {
  const std::size_t length = text::characterCount(words);
  return length >= 1 && length <= ThreadAccess::maximumWords;
}

}  // namespace

ThreadAccess ThreadAccess::make(std::string state, std::string words,
                                std::optional<std::string> notifiedWords,
                                std::optional<Date> notifiedAt) {
  VELTO_PRE(fitsLine(words), "an access line says something a line can hold");
  VELTO_PRE(!notifiedWords || fitsLine(*notifiedWords), "notified words a line can hold");
  VELTO_PRE(notifiedWords || !notifiedAt, "a notified time belongs to notified words");
  return ThreadAccess{std::move(state), std::move(words), std::move(notifiedWords), notifiedAt};
}

std::optional<ThreadAccess> ThreadAccess::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto words = JSONValue::readText(value["words"]);
  if (!words || text::characterCount(*words) > maximumWords) return std::nullopt;

  std::string state(defaultState);
  if (const auto sent = value["state"].string()) {
    const std::size_t length = text::characterCount(*sent);
    if (length >= 1 && length <= maximumState) state = std::string(*sent);
  }

  auto notifiedWords = JSONValue::readText(firstPresent(value, "notifiedWords", "notified_words"));
  if (notifiedWords && text::characterCount(*notifiedWords) > maximumWords) notifiedWords.reset();

  std::optional<Date> notifiedAt;
  if (notifiedWords) {
    if (const auto at = firstPresent(value, "notifiedAt", "notified_at").string()) {
      notifiedAt = VeltoTime::date(*at);
    }
  }
  return make(std::move(state), std::move(*words), std::move(notifiedWords), notifiedAt);
}

std::vector<ThreadAccess> ThreadAccess::readList(JSONValueRef value) {
  std::vector<ThreadAccess> lines;
  for (const JSONValue& item : JSONValue::readItems(value, maximumLines)) {
    if (auto line = read(item)) lines.push_back(std::move(*line));
  }
  VELTO_POST(lines.size() <= static_cast<std::size_t>(maximumLines),
             "a bounded list of access lines");
  return lines;
}

}  // namespace velto
