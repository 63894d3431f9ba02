/*
 * Reads single JSON members into bounded texts, ids, times and counts, answering none for what
 * does not fit. The text readers build on one another: trimmedText trims and bounds, wordText adds
 * the ban on inner white space, and uuidID adds the UUID test. The card helpers at the end read
 * whole cards instead, giving the answers offered and whether the card is an offer of a given
 * kind.
 */
#include "client/agents/internal/run_json.h"

#include "client/agents/agent_time.h"
#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto::agents_internal {

bool hasCharacters(std::string_view text, std::size_t min, std::size_t max) {
  return text::hasCharacterCount(text, min, max);
}

bool holdsWhiteSpace(std::string_view text) {
  // Decoded scalars are tested rather than bytes, because white space outside ASCII takes several
  // bytes in UTF-8.
  for (const char32_t scalar : text::Scalars(text)) {
    if (text::isWhiteSpace(scalar) || text::isNewline(scalar)) return true;
  }
  return false;
}

std::optional<std::string> trimmedText(JSONValueRef value, std::size_t max) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  const std::string_view trimmed = text::trimmed(*given);
  // The lower limit of 1 turns a blank string into none. The upper limit applies after trimming,
  // so padding does not count.
  if (!hasCharacters(trimmed, 1, max)) return std::nullopt;
  return std::string(trimmed);
}

std::optional<std::string> boundedText(JSONValueRef value, std::size_t max) {
  const auto given = value.string();
  // Trimming only serves the blank test here; the limit counts the padding. With max 3, " ab " has
  // 4 characters and is refused, while trimmedText would give "ab".
  if (!given || text::trimmed(*given).empty() || !hasCharacters(*given, 1, max)) {
    return std::nullopt;
  }
  return std::string(*given);
}

std::optional<std::string> wordText(JSONValueRef value, std::size_t max) {
  auto word = trimmedText(value, max);
  // The ends are already trimmed, so this finds inner white space: " run " gives "run", "run now"
  // gives none.
  if (!word || holdsWhiteSpace(*word)) return std::nullopt;
  return word;
}

std::optional<std::string> uuidID(JSONValueRef value) {
  const auto word = wordText(value, 200);
  if (!word) return std::nullopt;
  return lowercasedUUID(*word);
}

std::optional<Date> timeOf(JSONValueRef value) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  return VeltoTime::date(*given);
}

std::optional<Date> agentTimeOf(JSONValueRef value) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  return AgentTime::date(*given);
}

std::optional<std::int64_t> countOf(JSONValueRef value) {
  const auto whole = value.intValue();
  // Zero is kept as a real count, distinct from none.
  if (!whole || *whole < 0) return std::nullopt;
  return whole;
}

bool parsesAsURL(std::string_view text) {
  constexpr std::string_view kAllowed = "-._~:/?#[]@!$&'()*+,;=";
  const auto isHex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
        kAllowed.find(c) != std::string_view::npos) {
      continue;
    }
    if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return !text.empty();
}

std::vector<std::string> offeredAnswers(JSONValueRef card) {
  std::vector<std::string> offered;
  for (const JSONValue& option : JSONValue::readItems(card["options"], 16)) {
    if (option.object() == nullptr) continue;
    const JSONValueRef id = option["id"];
    // The number 7 and the string " 7 " both offer "7". An id of another kind, or a blank one,
    // adds nothing and the loop goes on.
    if (const auto whole = id.intValue()) {
      offered.push_back(std::to_string(*whole));
    } else if (const auto given = id.string(); given && !text::trimmed(*given).empty()) {
      offered.emplace_back(text::trimmed(*given));
    }
  }
  for (const JSONValue& action : JSONValue::readItems(card["actions"], 16)) {
    if (const auto given = action.string()) offered.emplace_back(*given);
  }
  return offered;
}

bool isOfferOf(JSONValueRef card, std::string_view kind) {
  auto given = JSONValue::readText(card["kind"]);
  if (!given) given = JSONValue::readText(card["type"]);
  if (given != kind) return false;
  const auto source = JSONValue::readText(card["source"]);
  return source != "edge" && source != "velto";
}

}  // namespace velto::agents_internal
