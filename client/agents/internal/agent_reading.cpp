/*
 * Checks loosely typed JSON members and texts, in part by adding tests to shared reading helpers.
 * What fails is skipped or answered with none or false, never reported as an error. offeredAnswers
 * gathers a card's answers as plain text, which the header's offeredCases then matches against an
 * enum's raw values.
 */
#include "client/agents/internal/agent_reading.h"

#include "client/agents/agent_time.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/site_path.h"

namespace velto::agents_internal {

std::optional<Date> agentTimeOf(JSONValueRef value) {
  const auto given = value.string();
  if (!given) return std::nullopt;
  return AgentTime::date(*given);
}

// The list holds pointers so that no text is copied before one is chosen. Each pointer must be
// non-null, since it is dereferenced untested.
std::optional<std::string> firstFilled(
    std::initializer_list<const std::optional<std::string>*> texts) {
  for (const std::optional<std::string>* text : texts) {
    if (*text) {
      if (auto kept = nonEmptyTrimmed(**text)) return kept;
    }
  }
  return std::nullopt;
}

std::optional<std::string> trimmedSitePath(JSONValueRef value, std::size_t max) {
  auto path = reading::trimmedText(value, max);
  if (path && !isSitePath(*path)) return std::nullopt;
  return path;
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
    // The bound needs both digits to be inside the text, so "%4" at the end fails. For "%41" the
    // index moves by two here and by one in the loop header.
    if (c == '%' && i + 2 < text.size() && isHex(text[i + 1]) && isHex(text[i + 2])) {
      i += 2;
      continue;
    }
    return false;
  }
  return !text.empty();
}

bool isCardID(std::string_view id) {
  return id.find(' ') == std::string_view::npos && reading::hasCharacters(id, 1, 210);
}

std::vector<std::string> offeredAnswers(JSONValueRef card) {
  std::vector<std::string> offered;
  for (const JSONValue& option : JSONValue::readItems(card["options"], 16)) {
    // A skipped element still uses up one of the 16 places.
    if (option.object() == nullptr) continue;
    if (auto id = JSONValue::readText(option["id"])) offered.push_back(std::move(*id));
  }
  for (const JSONValue& action : JSONValue::readItems(card["actions"], 16)) {
    if (auto given = reading::string(action)) offered.push_back(std::move(*given));
  }
  return offered;
}

bool isOfferOf(JSONValueRef card, std::string_view kind) {
  auto given = JSONValue::readText(card["kind"]);
  // "type" is asked only when "kind" gives no text; a "kind" that reads but differs is final.
  if (!given) given = JSONValue::readText(card["type"]);
  if (given != kind) return false;
  const auto source = JSONValue::readText(card["source"]);
  // An absent source differs from both words, so such a card still counts as an offer.
  return source != "edge" && source != "velto";
}

std::vector<std::string> sentStrings(JSONValueRef value, std::int64_t max) {
  std::vector<std::string> strings;
  for (const JSONValue& element : reading::items(value, max)) {
    if (const auto text = element.string()) strings.emplace_back(*text);
  }
  return strings;
}

}  // namespace velto::agents_internal
