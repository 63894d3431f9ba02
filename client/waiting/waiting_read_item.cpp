/*
 * Builds an item that waits on the person, and its parts, from JSON objects.
 * WaitingReadItem::read() insists on an id and a title, then hands nested values to the read() of
 * each part. A part that does not read becomes an empty optional or a default, so it never costs
 * the whole item. Texts are trimmed and limited by the constants below, while an org id is taken
 * as sent.
 */
#include "client/waiting/waiting_read_item.h"

#include <utility>

#include "client/account/row_org.h"
#include "client/core/answer_reading.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kMaxKind = 80;
constexpr std::size_t kMaxName = 200;
constexpr std::size_t kMaxPill = 80;
constexpr std::size_t kMaxCardText = 400;
constexpr std::size_t kMaxConversation = 210;
constexpr std::size_t kMaxRowKey = 80;
constexpr std::size_t kMaxItemID = 400;
constexpr std::size_t kMaxItemText = 2000;

}  // namespace

WaitingReadWho WaitingReadWho::read(JSONValueRef json) {
  WaitingReadWho who;
  if (json.object() == nullptr) return who;
  if (const auto word = json["kind"].string()) {
    // An unknown word gives other, the same result as a kind that is missing or not a string,
    // which leaves the default in place.
    who.kind = fromRawValue<Kind>(*word).value_or(Kind::other);
  }
  who.name = reading::trimmedText(json["name"], kMaxName).value_or("");
  return who;
}

std::optional<WaitingReadCard> WaitingReadCard::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto pill = reading::trimmedText(json["pill"], kMaxPill);
  auto asked = reading::trimmedText(json["asked"], kMaxCardText);
  if (!pill || !asked) return std::nullopt;
  WaitingReadCard card;
  card.pill = std::move(*pill);
  card.asked = std::move(*asked);
  card.lines = JSONValue::readStrings(json["lines"], maxLines, kMaxCardText);
  // A missing tone compares unequal to the word, so the card is then not in the warning tone.
  card.warn = json["tone"].string() == "warn";
  card.quote = reading::trimmedText(json["quote"], kMaxCardText);
  return card;
}

std::optional<WaitingReadPlace> WaitingReadPlace::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto conversation = reading::word(json["conversationId"], kMaxConversation);
  if (!conversation) return std::nullopt;
  WaitingReadPlace place;
  place.conversationID = std::move(*conversation);
  // A key that fails the test leaves rowKey unset and does not reject the place, because only the
  // conversation is required.
  if (auto key = reading::trimmedText(json["rowKey"], kMaxRowKey);
      key && (*key == DirectoryRowKey::velto || DirectoryRowKey::isPlaceable(*key))) {
    place.rowKey = std::move(*key);
  }
  place.discussionID = reading::trimmedText(json["discussionId"], kMaxConversation);
  return place;
}

WaitingReadOrg::WaitingReadOrg(std::string id, std::string name)
    : id(std::move(id)), name(std::move(name)) {
  // `this->` matters here: the parameters have the same names as the members and have already been
  // moved from, so a plain `id` or `name` would check the emptied parameter.
  VELTO_PRE(org_rules::isOrgID(this->id), "an org by its id");
  VELTO_PRE(reading::hasCharacters(this->name, 1, kMaxName), "words to show");
}

std::optional<WaitingReadOrg> WaitingReadOrg::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto id = json["id"].string();
  if (!id || !org_rules::isOrgID(*id)) return std::nullopt;
  auto name = reading::trimmedText(json["name"], kMaxName);
  if (!name) return std::nullopt;
  // The id test and the length limit above match the constructor's preconditions, so a value read
  // from JSON does not break them.
  return WaitingReadOrg(std::string(*id), std::move(*name));
}

std::optional<WaitingReadItem> WaitingReadItem::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::trimmedText(json["id"], kMaxItemID);
  if (!id) return std::nullopt;
  auto title = reading::trimmedText(json["title"], kMaxItemText);
  if (!title) return std::nullopt;
  WaitingReadItem item;
  item.id = std::move(*id);
  item.title = std::move(*title);
  for (const JSONValue& element : reading::items(json["actions"], maxActions)) {
    // An action that does not read is dropped and the rest keep their order, so the list can be
    // shorter than the array sent.
    if (auto action = WaitingReadAction::read(element)) item.actions.push_back(std::move(*action));
  }
  // Must be set before the place is read below, since that step depends on it. The second argument
  // is the value used when the flag is absent.
  item.counted = reading::flag(json["counted"], true);
  item.kind = reading::trimmedText(json["kind"], kMaxKind).value_or("");
  item.who = WaitingReadWho::read(json["who"]);
  item.detail = reading::trimmedText(json["detail"], kMaxItemText);
  item.at = reading::time(json["at"]);
  item.href = reading::sitePath(json["href"]);
  item.card = WaitingReadCard::read(json["card"]);
  item.heldUntil = reading::time(json["heldUntil"]);
  // For an uncounted item a place that was sent is ignored, which keeps the rule checked at the
  // end that only a counted ask has one.
  if (item.counted) item.place = WaitingReadPlace::read(json["place"]);
  item.dueAt = reading::time(json["dueAt"]);
  item.org = WaitingReadOrg::read(json["org"]);
  item.why = reading::trimmedText(json["why"], kMaxItemText);
  VELTO_POST(!item.id.empty() && !item.title.empty(), "an item by its id, with a title");
  VELTO_POST(!item.place || item.counted, "only a counted ask has a place");
  VELTO_POST(!item.why || !item.why->empty(), "a reason has words");
  return item;
}

}  // namespace velto
