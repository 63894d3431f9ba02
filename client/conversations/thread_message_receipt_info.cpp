#include "client/conversations/thread_message_receipt_info.h"

#include <algorithm>
#include <unordered_set>

#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {

namespace {

constexpr std::size_t kMaximumRecipients = 1'000;
constexpr std::size_t kMaximumLines = 4;
constexpr std::size_t kMaximumWords = 500;
constexpr std::size_t kMaximumCoverageNote = 1'000;

std::optional<ThreadMessageReceiptInfo::Recipient> readRecipient(const JSONValue& element) {
  auto idText = JSONValue::readText(element["coreUserId"]);
  if (!idText) idText = JSONValue::readText(element["core_user_id"]);
  if (!idText) idText = JSONValue::readText(element["userId"]);
  if (!idText) return std::nullopt;
  auto id = lowercasedUUID(*idText);
  if (!id) return std::nullopt;

  const auto name = element["name"].string();
  if (!name || text::trimmed(*name).empty() || text::characterCount(*name) > kMaximumWords) {
    return std::nullopt;
  }

  const auto* lines = element["lines"].array();
  if (lines == nullptr || lines->empty() || lines->size() > kMaximumLines) return std::nullopt;
  std::vector<std::string> kept;
  kept.reserve(lines->size());
  for (const JSONValue& line : *lines) {
    const auto words = line.string();
    if (!words || words->empty() || text::characterCount(*words) > kMaximumWords) {
      return std::nullopt;
    }
    kept.emplace_back(*words);
  }
  return ThreadMessageReceiptInfo::Recipient{std::move(*id), std::string(*name), std::move(kept)};
}

}  // namespace

std::optional<ThreadMessageReceiptInfo> ThreadMessageReceiptInfo::read(JSONValueRef json) {
  const auto* object = json.object();
  if (object == nullptr || object->empty()) return std::nullopt;

  const auto schema = json["schema"].string();
  if (!schema || std::find(schemas.begin(), schemas.end(), *schema) == schemas.end()) {
    return std::nullopt;
  }
  const auto observedText = json["observedAt"].string();
  if (!observedText) return std::nullopt;
  const auto observedAt = VeltoTime::date(*observedText);
  if (!observedAt) return std::nullopt;

  const auto* elements = json["recipients"].array();
  if (elements == nullptr || elements->empty() || elements->size() > kMaximumRecipients) {
    return std::nullopt;
  }
  std::vector<Recipient> recipients;
  recipients.reserve(elements->size());
  std::unordered_set<std::string> ids;
  for (const JSONValue& element : *elements) {
    auto recipient = readRecipient(element);
    if (!recipient || !ids.insert(recipient->id).second) return std::nullopt;
    recipients.push_back(std::move(*recipient));
  }

  std::optional<std::string> coverageNote;
  if (const auto note = json["coverageNote"].string()) {
    if (text::characterCount(*note) > kMaximumCoverageNote) return std::nullopt;
    coverageNote = std::string(*note);
  }
  return ThreadMessageReceiptInfo{*observedAt, *observedAt, std::move(recipients),
                                  std::move(coverageNote)};
}

std::string ThreadMessageReceiptInfo::preview() const {
  std::string joined;
  bool first = true;
  for (const Recipient& recipient : recipients) {
    for (const std::string& line : recipient.lines) {
      if (!first) joined += '\n';
      joined += line;
      first = false;
    }
  }
  return joined;
}

}  // namespace velto
