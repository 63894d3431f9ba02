/*
 * Turns JSON answers into pages of message rows and into a session's latest output.
 * SessionMessagePage::read walks the array, SessionMessage::read camel-cases each row's keys, and
 * SessionMessageView::readView builds the display view from the small readers in the unnamed
 * namespace. The camel-casing has to come first, because the view is looked up by keys such as
 * "wordsRoute" and "moreReplies". Failures stop at different levels: a broken view leaves its row
 * in place without one, while a bad page or a missing session state goes to
 * collaboration_internal::unreadable.
 */
#include "client/collaboration/session_messages.h"

#include <set>
#include <utility>

#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/random_uuid.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kLongestRoute = 500;

// The display text of `value` with at most `max` characters.
std::optional<std::string> textOf(JSONValueRef value, std::size_t max) {
  return reading::displayText(value, max);
}

// A text that matches no case gives none, the same as a missing text, so one unknown group or kind
// costs a row its view.
template <typename E>
std::optional<E> caseOf(JSONValueRef value) {
  const auto text = JSONValue::readText(value);
  return text ? fromRawValue<E>(*text) : std::nullopt;
}

// Present and not null.
bool given(JSONValueRef value) { return value && !value.isNull(); }

// Only the name and "whose" are required. A machine of 501 characters is dropped on its own and
// the party still reads.
std::optional<SessionMessageParty> party(JSONValueRef value) {
  auto name = textOf(value["name"], 1000);
  const auto whose = caseOf<SessionMessageWhose>(value["whose"]);
  if (!name || !whose) return std::nullopt;
  return SessionMessageParty{std::move(*name), textOf(value["machine"], 500), textOf(value["person"], 500),
                             *whose};
}

std::optional<SessionMessageWords> words(JSONValueRef object) {
  const JSONValueRef said = object["words"];
  // Inline words win over a route. Words that are present but unreadable fail here without trying
  // "wordsRoute"; only absent or null words reach it. An empty string counts as words, since the
  // minimum length is 0.
  if (given(said)) {
    const auto text = reading::stringOfLength(said, 0, 200'000);
    if (!text) return std::nullopt;
    return SessionMessageWords{SessionMessageWords::Kind::words, *text};
  }
  const auto route = object["wordsRoute"].string();
  if (!route || !isInAppRoute(*route)) return std::nullopt;
  return SessionMessageWords{SessionMessageWords::Kind::route, std::string(*route)};
}

std::optional<SessionMessageReply> reply(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto said = textOf(value["said"], 200);
  auto from = party(value["from"]);
  auto spoken = words(value);
  if (!said || !from || !spoken) return std::nullopt;
  return SessionMessageReply{std::move(*said), std::move(*from), std::move(*spoken), reading::time(value["at"])};
}

// Here "words" is a short label of its own, not the words-or-route pair that words() reads.
std::optional<SessionMessageHandling> handling(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  auto said = textOf(value["words"], 200);
  const auto status = caseOf<SessionMessageStatus>(value["status"]);
  if (!said || !status) return std::nullopt;
  return SessionMessageHandling{*status, std::move(*said), reading::sentText(value["note"], 4000)};
}

}  // namespace

bool isInAppRoute(std::string_view text) {
  const JSONValue value(text);
  if (!reading::sitePath(value, kLongestRoute)) return false;
  if (text.find_first_of("\\?#") != std::string_view::npos || text.find("://") != std::string_view::npos) {
    return false;
  }
  // Compares whole segments, so "/a/../b" is refused at its third segment while "/a..b" passes.
  // After a trailing slash, start equals text.size(), where substr is still valid and gives an
  // empty segment.
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t slash = text.find('/', start);
    const std::size_t end = slash == std::string_view::npos ? text.size() : slash;
    if (text.substr(start, end - start) == "..") return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::optional<SessionMessageView> SessionMessageView::readView(JSONValueRef value) {
  if (!reading::isFilledObject(value) || value["derived"].boolValue() != true) return std::nullopt;
  const auto group = caseOf<SessionMessageGroup>(value["group"]);
  const auto kind = caseOf<SessionMessageKind>(value["kind"]);
  auto from = party(value["from"]);
  auto to = party(value["to"]);
  const auto delivered = caseOf<SessionMessageDelivered>(value["delivered"]);
  auto line = textOf(value["line"], 2000);
  auto said = textOf(value["said"], 200);
  auto delivery = textOf(value["delivery"], 1000);
  // The velto:: prefix is needed here and for reply and handling below: inside this class the bare
  // names find the data members and hide the functions.
  auto spoken = velto::words(value);
  if (!group || !kind || !from || !to || !delivered || !line || !said || !delivery || !spoken) {
    return std::nullopt;
  }
  SessionMessageView view;
  view.group = *group;
  view.kind = *kind;
  view.from = std::move(*from);
  view.to = std::move(*to);
  view.said = std::move(*said);
  view.line = std::move(*line);
  view.delivery = std::move(*delivery);
  view.delivered = *delivered;
  view.words = std::move(*spoken);
  // For the optional parts, absent or null keeps the default, but a present value that does not
  // read refuses the whole view. A "moreReplies" of 10001 is therefore refused, not clamped.
  if (given(value["reply"])) {
    view.reply = velto::reply(value["reply"]);
    if (!view.reply) return std::nullopt;
  }
  if (given(value["handling"])) {
    view.handling = velto::handling(value["handling"]);
    if (!view.handling) return std::nullopt;
  }
  if (given(value["receipt"])) {
    const auto receipt = value["receipt"].string();
    if (!receipt || !isInAppRoute(*receipt)) return std::nullopt;
    view.receipt = std::string(*receipt);
  }
  if (given(value["moreReplies"])) {
    const auto more = value["moreReplies"].intValue();
    if (!more || *more < 0 || *more > 10'000) return std::nullopt;
    view.moreReplies = *more;
  }
  view.read = reading::flag(value["read"]);
  view.elsewhere = value["elsewhere"].boolValue() == true;
  // The receipt is dropped only after it was checked above, so a malformed one still refuses the
  // view of a row kept elsewhere.
  if (view.elsewhere) view.receipt.reset();
  VELTO_POST(!view.line.empty() && !view.said.empty() && !view.delivery.empty(),
             "a row says who to whom, who spoke and its delivery");
  VELTO_POST(!view.elsewhere || !view.receipt, "a row kept in another person's account has no receipt here");
  return view;
}

SessionMessage SessionMessage::read(const JSONValue& value) {
  const JSONValue row = value.camelCasingKeys();
  SessionMessage message;
  // The fresh UUID keeps several rows without a readable id from being merged as duplicates by the
  // page. Reading the same such row again gives a different id.
  message.id = textOf(row["id"], 500).value_or("unreadable-" + text::lowercased(randomUUID()));
  message.createdAt = reading::time(row["createdAt"]);
  message.view = SessionMessageView::readView(row["view"]);
  VELTO_POST(!message.id.empty(), "every row has an id to be shown by");
  return message;
}

SessionMessagePage SessionMessagePage::read(const JSONValue& json) {
  // One element past the bound is enough to tell a page that holds too many.
  const auto messages = reading::items(json["messages"], maxPageSize + 1);
  // With 51 or more elements, 51 are read and the page is refused instead of cut to 50. The
  // array() test is separate so that an empty array is accepted but a missing one is not.
  if (json["messages"].array() == nullptr || messages.size() > static_cast<std::size_t>(maxPageSize)) {
    collaboration_internal::unreadable("velto_inbox_list");
  }
  SessionMessagePage page;
  std::set<std::string> ids;
  for (const JSONValue& element : messages) {
    SessionMessage message = SessionMessage::read(element);
    // The set takes its own copy of the id before the message is moved. A repeated id makes the
    // insert report false, so the later row is left out.
    if (ids.insert(message.id).second) page.messages.push_back(std::move(message));
  }
  if (const JSONValueRef next = json["next"]; given(next)) {
    page.next = textOf(next, kLongestRoute);
    // Returning none would look the same as an absent "next", so an unreadable one fails the page.
    if (!page.next) collaboration_internal::unreadable("velto_inbox_list");
  }
  return page;
}

SessionLatestOutput SessionLatestOutput::read(const JSONValue& json) {
  auto state = JSONValue::readText(json["state"]);
  // The move from state below relies on this call throwing.
  if (!state) collaboration_internal::unreadable("velto_session_ask");
  SessionLatestOutput output;
  output.text = std::string(json["text"].string().value_or(""));
  output.state = std::move(*state);
  output.snapshotWords = JSONValue::readText(json["coverage"]["snapshot"]);
  output.readAt = reading::time(json["readAt"]);
  return output;
}

}  // namespace velto
