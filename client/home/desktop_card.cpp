// DesktopCard, DesktopCardOption and WaitingCards: reading the home's waiting cards.
#include "client/home/desktop_card.h"

#include <functional>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "client/home/home_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

// Bounds only ids cut from a plain string option; an id taken from an option object keeps its full
// length.
constexpr std::size_t kLongestOptionID = 40;
constexpr std::size_t kLongestCardID = 200;
constexpr std::size_t kLongestEdgeID = 64;

bool isAllow(std::string_view id) {
  // The whole id must match, in any letter case: "Approve" counts, "allow_once" does not.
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
  if (auto label = reading::trimmedText(json)) {
    // The id is cut before the label is moved away below. A label of 50 characters gives an id of
    // its first 40 and keeps all 50 as the words shown.
    std::string id = reading::cut(*label, kLongestOptionID);
    return make(std::move(id), std::move(*label), false, false);
  }
  if (json.object() == nullptr) return std::nullopt;
  // {"label": "Later"} gives "Later" for both fields, and {"value": "yes", "title": "Sure"} gives
  // "yes" and "Sure". {"title": "Later"} alone gives no option, because a title never serves as
  // the id.
  std::optional<std::string> id = reading::string(json["id"]);
  if (!id) id = reading::string(json["value"]);
  if (!id) id = reading::string(json["label"]);
  std::optional<std::string> label = reading::string(json["label"]);
  if (!label) label = reading::string(json["title"]);
  if (!label) label = id;
  if (!id || id->empty() || !label || label->empty()) return std::nullopt;
  return make(std::move(*id), std::move(*label), reading::flag(json["requiresUnlock"]),
              reading::flag(json["destructive"]));
}

std::optional<DesktopCard> DesktopCard::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::stringOfLength(json["id"], 1, kLongestCardID);
  auto kind = reading::stringOfLength(json["kind"], 1, reading::kAnyLength);
  if (!id || !kind) return std::nullopt;
  std::optional<std::string_view> titleText;
  // The search stops at the first string, even a blank one: a title of spaces beside a good
  // question gives no card. Only a key without a string lets the next one be tried.
  for (const std::string_view key : {"title", "question", "summary"}) {
    titleText = json[key].string();
    if (titleText) break;
  }
  if (!titleText) return std::nullopt;
  const std::string_view title = text::trimmed(*titleText);
  if (title.empty()) return std::nullopt;

  DesktopCard card;
  card.id = std::move(*id);
  card.kind = std::move(*kind);
  card.title = std::string(title);
  card.body = reading::trimmedText(json["body"]);
  card.options =
      reading::records(json["options"], home_reading::kListBound, &DesktopCardOption::read);
  // Read before the source, whose default depends on whether there is a link.
  card.actionURL = reading::string(json["actionUrl"]);
  if (auto source = reading::string(json["source"])) {
    card.source = std::move(*source);
  } else {
    card.source = card.actionURL ? "edge" : "agent";
  }
  // A card without a state therefore passes waits().
  card.state = reading::string(json["state"]).value_or("waiting");
  card.conversationID = reading::string(json["conversationId"]);
  card.agentSlug = reading::string(json["agent"]["slug"]);
  VELTO_POST(!card.id.empty() && !card.title.empty(), "a card has an id and a title");
  return card;
}

std::optional<std::string> DesktopCard::edgeCardID(std::string_view answerURL) {
  const auto parts = URLParts::split(answerURL);
  if (!parts) return std::nullopt;
  std::vector<std::string_view> pieces;
  std::string_view path = parts->path;
  // Splits "/v1//cards/c7/answer" into v1, cards, c7 and answer; a slash at position 0 marks an
  // empty part and is skipped. The break at the last part is needed: npos + 1 wraps to 0, which
  // would remove nothing and loop for ever.
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    if (slash != 0) pieces.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  const std::size_t n = pieces.size();
  // Counts from the end, so any prefix before "cards" is accepted. The size test comes first
  // because n - 3 would wrap for a shorter path.
  if (n < 3 || pieces[n - 1] != "answer" || pieces[n - 3] != "cards") return std::nullopt;
  // Decoded only after the split, so an encoded slash cannot add a part. The length and space
  // rules apply to the decoded id: "a%20b" becomes "a b" and is refused.
  auto id = percentDecoded(pieces[n - 2]);
  if (!id || !reading::hasCharacters(*id, 1, kLongestEdgeID) ||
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
  // The size is cast to signed so that a negative total fails; compared as unsigned, -1 would
  // become a huge number and pass.
  VELTO_PRE(total >= static_cast<std::int64_t>(cards.size()),
            "the count covers every card listed");
  return WaitingCards{std::move(cards), total};
}

}  // namespace velto

std::size_t std::hash<velto::DesktopCardOption>::operator()(
    const velto::DesktopCardOption& option) const noexcept {
  // Mixes the same four fields that equality compares, so equal options hash alike. Multiplying by
  // 31 at each step makes position count: requiresUnlock alone adds 31, destructive alone adds 1.
  // Unsigned overflow simply wraps.
  std::size_t seed = std::hash<std::string>{}(option.id);
  seed = seed * 31 + std::hash<std::string>{}(option.label);
  seed = seed * 31 + (option.requiresUnlock ? 1 : 0);
  return seed * 31 + (option.destructive ? 1 : 0);
}
