// DesktopCard, DesktopCardOption and WaitingCards: reading the home's waiting cards.
#include "client/home/desktop_card.h"

#include <functional>
#include <utility>

#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kLongestOptionID = 40;
constexpr std::size_t kLongestCardID = 200;
constexpr std::size_t kLongestEdgeID = 64;

std::optional<std::string> stringAt(JSONValueRef object, std::string_view key) {
  const auto text = object[key].string();
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

bool isAllow(std::string_view id) {
  const std::string lower = text::lowercased(id);
  return lower == "allow" || lower == "approve";
}

bool isDeny(std::string_view id) {
  const std::string lower = text::lowercased(id);
  return lower == "deny" || lower == "decline";
}

}  // namespace

DesktopCardOption DesktopCardOption::make(std::string id, std::string label,
                                          bool requiresUnlock, bool destructive) {
  VELTO_PRE(!id.empty() && !label.empty(), "an option has an id and words");
  return DesktopCardOption{std::move(id), std::move(label), requiresUnlock, destructive};
}

std::optional<DesktopCardOption> DesktopCardOption::read(JSONValueRef json) {
  if (const auto text = json.string()) {
    const std::string_view label = text::trimmed(*text);
    if (label.empty()) return std::nullopt;
    return make(std::string(text::prefixCharacters(label, kLongestOptionID)), std::string(label),
                false, false);
  }
  if (json.object() == nullptr) return std::nullopt;
  std::optional<std::string> id = stringAt(json, "id");
  if (!id) id = stringAt(json, "value");
  if (!id) id = stringAt(json, "label");
  std::optional<std::string> label = stringAt(json, "label");
  if (!label) label = stringAt(json, "title");
  if (!label) label = id;
  if (!id || id->empty() || !label || label->empty()) return std::nullopt;
  return make(std::move(*id), std::move(*label), json["requiresUnlock"].boolValue() == true,
              json["destructive"].boolValue() == true);
}

std::optional<DesktopCard> DesktopCard::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto id = json["id"].string();
  if (!id || id->empty() || text::characterCount(*id) > kLongestCardID) return std::nullopt;
  const auto kind = json["kind"].string();
  if (!kind || kind->empty()) return std::nullopt;
  std::optional<std::string_view> titleText;
  for (const std::string_view key : {"title", "question", "summary"}) {
    titleText = json[key].string();
    if (titleText) break;
  }
  if (!titleText) return std::nullopt;
  const std::string_view title = text::trimmed(*titleText);
  if (title.empty()) return std::nullopt;

  DesktopCard card;
  card.id = std::string(*id);
  card.kind = std::string(*kind);
  card.title = std::string(title);
  if (const auto body = json["body"].string()) {
    const std::string_view trimmedBody = text::trimmed(*body);
    if (!trimmedBody.empty()) card.body = std::string(trimmedBody);
  }
  if (const auto* items = json["options"].array()) {
    for (const JSONValue& item : *items) {
      if (auto option = DesktopCardOption::read(item)) card.options.push_back(std::move(*option));
    }
  }
  card.actionURL = stringAt(json, "actionUrl");
  if (auto source = stringAt(json, "source")) {
    card.source = std::move(*source);
  } else {
    card.source = card.actionURL ? "edge" : "agent";
  }
  card.state = stringAt(json, "state").value_or("waiting");
  card.conversationID = stringAt(json, "conversationId");
  card.agentSlug = stringAt(json["agent"], "slug");
  VELTO_POST(!card.id.empty() && !card.title.empty(), "a card has an id and a title");
  return card;
}

std::optional<std::string> DesktopCard::edgeCardID(std::string_view answerURL) {
  const auto parts = URLParts::split(answerURL);
  if (!parts) return std::nullopt;
  std::vector<std::string_view> pieces;
  std::string_view path = parts->path;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    if (slash != 0) pieces.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  const std::size_t n = pieces.size();
  if (n < 3 || pieces[n - 1] != "answer" || pieces[n - 3] != "cards") return std::nullopt;
  auto id = percentDecoded(pieces[n - 2]);
  if (!id || id->empty() || text::characterCount(*id) > kLongestEdgeID ||
      id->find(' ') != std::string::npos) {
    return std::nullopt;
  }
  return id;
}

bool DesktopCard::waits() const { return state == "waiting"; }

std::optional<DesktopCardOption> DesktopCard::allowOption() const {
  for (const DesktopCardOption& option : options) {
    if (isAllow(option.id)) return option;
  }
  return std::nullopt;
}

std::optional<DesktopCardOption> DesktopCard::denyOption() const {
  for (const DesktopCardOption& option : options) {
    if (isDeny(option.id)) return option;
  }
  return std::nullopt;
}

bool DesktopCard::isRequest() const { return allowOption() && denyOption(); }

std::optional<std::string> DesktopCard::edgeCardID() const {
  return actionURL ? edgeCardID(*actionURL) : std::nullopt;
}

WaitingCards WaitingCards::make(std::vector<DesktopCard> cards, std::int64_t total) {
  VELTO_PRE(total >= static_cast<std::int64_t>(cards.size()),
            "the count covers every card listed");
  return WaitingCards{std::move(cards), total};
}

}  // namespace velto

std::size_t std::hash<velto::DesktopCardOption>::operator()(
    const velto::DesktopCardOption& option) const noexcept {
  std::size_t seed = std::hash<std::string>{}(option.id);
  seed = seed * 31 + std::hash<std::string>{}(option.label);
  seed = seed * 31 + (option.requiresUnlock ? 1 : 0);
  return seed * 31 + (option.destructive ? 1 : 0);
}
