/*
 * Turns received JSON into receipt details, or refuses it whole. The outer members are checked
 * first, then the recipients are read one at a time by a helper, and the first one that fails ends
 * the read with nothing kept. The preview works only on a value already built, whichever way it
 * was made.
 */
#include "client/conversations/thread_message_receipt_info.h"

#include <algorithm>
#include <unordered_set>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/key_readers.h"

namespace velto {

namespace {

constexpr std::size_t kMaximumRecipients = 1'000;
constexpr std::size_t kMaximumLines = 4;
constexpr std::size_t kMaximumWords = 500;
constexpr std::size_t kMaximumCoverageNote = 1'000;

std::optional<ThreadMessageReceiptInfo::Recipient> readRecipient(const JSONValue& element) {
  const auto idText = firstText(element, {"coreUserId", "core_user_id", "userId"});
  if (!idText) return std::nullopt;
  // Lower-casing here is what lets the duplicate check in read() catch two ids that differ only in
  // case.
  auto id = lowercasedUUID(*idText);
  if (!id) return std::nullopt;

  auto name = reading::sentText(element["name"], kMaximumWords);
  if (!name) return std::nullopt;

  // Lists past their bound are refused whole; one element past it is enough to tell.
  const auto lines = reading::items(element["lines"], kMaximumLines + 1);
  if (lines.empty() || lines.size() > kMaximumLines) return std::nullopt;
  std::vector<std::string> kept;
  kept.reserve(lines.size());
  for (const JSONValue& line : lines) {
    auto words = reading::stringOfLength(line, 1, kMaximumWords);
    if (!words) return std::nullopt;
    kept.push_back(std::move(*words));
  }
  return ThreadMessageReceiptInfo::Recipient{std::move(*id), std::move(*name), std::move(kept)};
}

}  // namespace

std::optional<ThreadMessageReceiptInfo> ThreadMessageReceiptInfo::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;

  const auto schema = json["schema"].string();
  if (!schema || std::find(schemas.begin(), schemas.end(), *schema) == schemas.end()) {
    return std::nullopt;
  }
  const auto observedAt = reading::time(json["observedAt"]);
  if (!observedAt) return std::nullopt;
  const auto elements = reading::items(json["recipients"], kMaximumRecipients + 1);
  if (elements.empty() || elements.size() > kMaximumRecipients) return std::nullopt;
  std::vector<Recipient> recipients;
  recipients.reserve(elements.size());
  std::unordered_set<std::string> ids;
  for (const JSONValue& element : elements) {
    auto recipient = readRecipient(element);
    // The set keeps its own copy of the id, so moving the recipient into the list below leaves
    // later duplicate checks intact.
    if (!recipient || !ids.insert(recipient->id).second) return std::nullopt;
    recipients.push_back(std::move(*recipient));
  }

  std::optional<std::string> coverageNote;
  // A note that is not a string counts as no note, while a string past the bound refuses the whole
  // details. The lower bound of 0 lets an empty note through.
  if (const JSONValueRef note = json["coverageNote"]; note.string()) {
    coverageNote = reading::stringOfLength(note, 0, kMaximumCoverageNote);
    if (!coverageNote) return std::nullopt;
  }
  return ThreadMessageReceiptInfo{*observedAt, *observedAt, std::move(recipients),
                                  std::move(coverageNote)};
}

std::string ThreadMessageReceiptInfo::preview() const {
  std::string joined;
  bool first = true;
  for (const Recipient& recipient : recipients) {
    for (const std::string& line : recipient.lines) {
      // The flag, not an emptiness test on the text, decides the separator, so an empty first line
      // would still be followed by one. Recipients with lines "a", "b" and "c" give "a\nb\nc".
      if (!first) joined += '\n';
      joined += line;
      first = false;
    }
  }
  return joined;
}

}  // namespace velto
