// ChatAPI's card operations: listing, showing, answering, acting on and waking cards, and
// the preview of a card's draft.
#include <chrono>
#include <set>
#include <string>
#include <utility>

#include "client/core/optional_view.h"
#include "client/agents/card_feedback.h"
#include "client/access/velto_tool_scope.h"
#include "client/conversations/card.h"
#include "client/conversations/card_offer.h"
#include "client/conversations/card_page.h"
#include "client/conversations/card_wake.h"
#include "client/conversations/chat_api.h"
#include "client/conversations/draft_preview.h"
#include "client/core/answer_reading.h"
#include "client/core/card_action.h"
#include "client/core/clock.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kListTool = "velto_card_list";
constexpr std::string_view kShowTool = "velto_card_show";
constexpr std::string_view kAnswerTool = "velto_card_answer";
constexpr std::string_view kActTool = "velto_card_act";
constexpr std::size_t kLongestOptionID = 40;
constexpr std::size_t kLongestUntil = 40;
constexpr std::size_t kLongestWords = 500;

// Turns a broken precondition into an exception, so no request goes out with a malformed id. The
// operations below that take a card id run it before they build any input; shouldHaveShown makes
// its own, stricter test.
void requireCardID(std::string_view cardID) {
  if (!VELTO_PRE(ChatAPI::isConversationID(cardID), "a card is named by its id")) {
    throw UnexpectedFailure();
  }
}

// Every request in these operations passes through here, so they share one timeout and one way of
// failing: whatever the tool call throws reaches the caller unchanged.
JSONValue call(const ChatAPI& api, std::string_view tool, JSONValue::Object input) {
  return api.tools.call<JSONValue>(Tool(std::string(tool)), JSONValue(std::move(input)),
                                   kTimeout);
}

// The two keys every action carries. Callers add their own keys to the returned object before
// sending it.
JSONValue::Object actInput(std::string_view cardID, CardAction action) {
  return JSONValue::Object{{"cardId", cardID}, {"action", rawValue(action)}};
}

}  // namespace

CardPage ChatAPI::cards(const ChatCardsRequest& request) const {
  const std::optional<std::string_view> conversationID = optionalView(request.conversationID);
  const CardState state = request.state;
  const std::optional<std::string_view> cursor = optionalView(request.cursor);
  const std::optional<std::int64_t> limit = request.limit;
  const std::optional<Date>& settledSince = request.settledSince;
  const bool needsInput = request.needsInput;
  // All three limits are tested before anything is sent. The tests are joined by ||, so the first
  // one broken is the only one reported.
  if (!VELTO_PRE(!conversationID || isConversationID(*conversationID),
                 "a conversation is named by its id") ||
      !VELTO_PRE(!limit || (*limit >= 1 && *limit <= 100), "a page of 1 to 100") ||
      !VELTO_PRE(!settledSince || *settledSince <= Date::clock::now(),
                 "settled since a time already past")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input{{"state", rawValue(state)}};
  // Absent options are left out of the input instead of being sent as null, and needsInput is sent
  // only when true.
  if (conversationID) input.insertOrAssign("conversationId", *conversationID);
  if (cursor) input.insertOrAssign("cursor", *cursor);
  if (limit) input.insertOrAssign("limit", *limit);
  if (settledSince) {
    // Rounded down to whole seconds, so 12:00:05.900 is sent as 12:00:05. Rounding up could turn a
    // time just past into one still to come, against the check above.
    input.insertOrAssign("settledSince", VeltoTime::wholeStyle.format(
                                             std::chrono::floor<std::chrono::seconds>(
                                                 *settledSince)));
  }
  if (needsInput) input.insertOrAssign("needsInput", true);
  CardPage page = CardPage::read(call(*this, kListTool, std::move(input)));
  // The set holds views into the page's cards, so the page must not be changed while the set is in
  // use.
  std::set<std::string_view> ids;
  bool once = true;
  // The insert stands before && so that it runs for every card, and once stays false after the
  // first repeat: ids a, b, a give true, true, false. One repeat refuses the whole page.
  for (const Card& card : page.cards) once = ids.insert(card.id).second && once;
  if (!VELTO_POST(once, "every card once")) throw UnexpectedFailure();
  return page;
}

Card ChatAPI::card(std::string_view cardID) const {
  requireCardID(cardID);
  const JSONValue answer = call(*this, kShowTool, {{"cardId", cardID}});
  // An answer that is not an object counts as one without a card. Past the next check the answer
  // is known to be an object, which is why it is dereferenced freely below.
  const JSONValue* found = answer.object() ? answer.object()->find("card") : nullptr;
  if (found == nullptr || found->object() == nullptr) throw VeltoError::unreadable(kShowTool);
  JSONValue object = *found;
  // "held" sits beside the card in the answer, not inside it. It is put into a copy of the card,
  // replacing any "held" there, so that Card::read receives both as one object.
  if (const JSONValue* held = answer.object()->find("held")) {
    object.object()->insertOrAssign("held", *held);
  }
  auto card = Card::read(object);
  // A well-formed answer about a different card is refused just like an unreadable one, so the
  // caller never gets a card it did not ask for.
  if (!card || card->id != cardID) throw VeltoError::unreadable(kShowTool);
  return std::move(*card);
}

JSONValue ChatAPI::answer(const ChatAnswerRequest& request) const {
  const std::string_view cardID = request.cardID;
  const std::optional<std::string_view> option = optionalView(request.option);
  const std::optional<std::string_view> text = optionalView(request.text);
  const std::optional<VeltoGrantReview>& review = request.review;
  const bool hold = request.hold;
  requireCardID(cardID);
  // Either an option or words will do. With an option the words may be missing or blank; without
  // one they must hold more than white space. The words are trimmed only for this test and are
  // sent as given.
  if (!VELTO_PRE(!option || reading::hasCharacters(*option, 1, kLongestOptionID),
                 "an option is named by its id") ||
      !VELTO_PRE(option || !text::trimmed(text.value_or("")).empty(), "an option or words")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input{{"cardId", cardID}};
  if (option) input.insertOrAssign("option", *option);
  if (text) input.insertOrAssign("text", *text);
  if (review) input.insertOrAssign("review", StoredForm::encode(*review));
  if (hold) input.insertOrAssign("hold", true);
  return call(*this, kAnswerTool, std::move(input));
}

JSONValue ChatAPI::act(const ChatActRequest& request) const {
  const std::string_view cardID = request.cardID;
  const CardAction action = request.action;
  const std::optional<std::string_view> until = optionalView(request.until);
  const std::optional<std::string_view> version = optionalView(request.version);
  const std::optional<std::string_view> body = optionalView(request.body);
  const bool hold = request.hold;
  requireCardID(cardID);
  // Each test reads as "unless it is this action, or the needed value is there". A snooze without
  // until fails the second; a held discard passes all four, while a held edit fails the last.
  if (!VELTO_PRE(action != CardAction::send || version.has_value(),
                 "a draft is sent bound to the version shown") ||
      !VELTO_PRE(action != CardAction::snooze ||
                     (until && reading::hasCharacters(*until, 1, kLongestUntil)),
                 "a snooze says until when") ||
      !VELTO_PRE(action != CardAction::edit || (body && !body->empty()),
                 "an edit says what the draft says") ||
      !VELTO_PRE(!hold || action == CardAction::send || action == CardAction::discard,
                 "only a Send or Discard is held")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input = actInput(cardID, action);
  // These follow what the request holds, not the action: a version given with a discard is sent
  // too.
  if (until) input.insertOrAssign("until", *until);
  if (version) input.insertOrAssign("version", *version);
  // The new text travels nested, as {"draft": {"body": ...}}, unlike the flat keys around it.
  if (body) input.insertOrAssign("draft", JSONValue(JSONValue::Object{{"body", *body}}));
  if (hold) input.insertOrAssign("hold", true);
  return call(*this, kActTool, std::move(input));
}

JSONValue ChatAPI::notUseful(std::string_view cardID, NotUsefulReason reason,
                             std::optional<std::string_view> words) const {
  requireCardID(cardID);
  // Trimmed before counting, so 500 characters with spaces around them still pass. Blank words
  // count as none, and the key is then left out.
  const std::string_view trimmedWords = text::trimmed(words.value_or(""));
  if (!VELTO_PRE(text::characterCount(trimmedWords) <= kLongestWords, "at most 500 characters")) {
    throw UnexpectedFailure();
  }
  JSONValue::Object input = actInput(cardID, CardAction::notUseful);
  input.insertOrAssign("reason", rawValue(reason));
  if (!trimmedWords.empty()) input.insertOrAssign("words", trimmedWords);
  return call(*this, kActTool, std::move(input));
}

JSONValue ChatAPI::shouldHaveShown(std::string_view filedID) const {
  // An ordinary card id is not enough here: the id must also begin with "filed:", and both tests
  // come before the request.
  if (!VELTO_PRE(isConversationID(filedID) && filedID.starts_with("filed:"),
                 "a filed row of a run")) {
    throw UnexpectedFailure();
  }
  return call(*this, kActTool, actInput(filedID, CardAction::shouldHaveShown));
}

CardWake ChatAPI::wake(std::string_view cardID) const {
  requireCardID(cardID);
  return CardWake::read(call(*this, kActTool, actInput(cardID, CardAction::wake)));
}

// Asks the same tool as card() but reads only the "draft" beside the card. No draft in the answer
// gives none, which is not treated as an error.
std::optional<DraftPreview> ChatAPI::draftPreview(std::string_view cardID) const {
  requireCardID(cardID);
  const JSONValue answer = call(*this, kShowTool, {{"cardId", cardID}});
  const JSONValueRef draft = answer["draft"];
  if (!draft) return std::nullopt;
  return DraftPreview::read(draft);
}

}  // namespace velto
