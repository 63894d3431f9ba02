/*
 * Turns a text posted by the work board's page into one typed message. The envelope is checked
 * first, then the table in WorkingPageMessage::read finds the row of the type, and the body must
 * have exactly that row's keys before its reader runs. Readers can therefore leave missing and
 * extra members aside and judge values only. A new message type needs a reader and a row whose
 * keys match what the reader looks up.
 */
#include "client/world/working_page_message.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/memory/memory_page_message.h"
#include "client/world/page_envelope.h"
#include "client/world/working_activity_api.h"
#include "client/world/working_id.h"
#include "client/world/world_id.h"
#include "contract/raw_value.h"

namespace velto {

namespace {

using Message = WorkingPageMessage;

std::optional<WorkingView> viewOf(JSONValueRef value) {
  const auto text = value.string();
  if (!text) return std::nullopt;
  return fromRawValue<WorkingView>(*text);
}

bool spaceOfAtMost64(std::string_view text) { return text.size() <= 64 && WorldID::ulid(text); }
// The longest item, "context:" and a UUID, has 44 bytes and fits.
bool itemOfAtMost64(std::string_view text) { return text.size() <= 64 && WorkingID::item(text); }

// Null as none, else a string that `rule` accepts; the outer none when neither.
std::optional<std::optional<std::string>> nullOr(JSONValueRef value,
                                                 bool (*rule)(std::string_view)) {
  // Null gives a filled outer optional with an empty inner one. Returning std::nullopt here would
  // instead mean a refusal, which is all the callers test for.
  if (value.isNull()) return std::optional<std::string>();
  auto text = pageID(value, rule);
  if (!text) return std::nullopt;
  return std::optional<std::string>(std::move(text));
}

std::optional<Message> ready(const JSONValue& body) {
  return asMessage<Message>(PageReady::read(body));
}

std::optional<Message> drawn(const JSONValue& body) {
  const auto view = viewOf(body["view"]);
  const auto items = pageNumber(body["items"]);
  const auto firstFrame = pageNumber(body["firstFrameMs"]);
  // The list is refused as WorkingHostMessage::scene refuses it, while the "view" message accepts
  // it. `!items` tests for a missing number, so a count of 0 is not refused by this line.
  if (!view || *view == WorkingView::list || !items || !firstFrame) return std::nullopt;
  return Message{Message::Drawn{*view, *items, *firstFrame}};
}

std::optional<Message> view(const JSONValue& body) {
  const auto view = viewOf(body["view"]);
  if (!view) return std::nullopt;
  return Message{Message::View{*view}};
}

std::optional<Message> span(const JSONValue& body) {
  const auto span = body["span"].string();
  const auto& spans = WorkingActivityAPI::spans;
  // Uses the list that WorkingActivityAPI::read checks against, so a span accepted here meets that
  // precondition. The match is exact: "7d" passes, "7D" does not.
  if (!span || std::find(spans.begin(), spans.end(), *span) == spans.end()) return std::nullopt;
  return Message{Message::Span{std::string(*span)}};
}

std::optional<Message> scope(const JSONValue& body) {
  auto space = nullOr(body["space"], &spaceOfAtMost64);
  if (!space) return std::nullopt;
  return Message{Message::Scope{std::move(*space)}};
}

std::optional<Message> open(const JSONValue& body) {
  // Both ids are required, so null is refused here, unlike in "select" and "scope".
  auto item = pageID(body["item"], &WorkingID::item);
  auto space = pageID(body["space"], &WorldID::ulid);
  if (!item || !space) return std::nullopt;
  return Message{Message::Open{std::move(*item), std::move(*space)}};
}

std::optional<Message> select(const JSONValue& body) {
  auto item = nullOr(body["item"], &itemOfAtMost64);
  if (!item) return std::nullopt;
  return Message{Message::Select{std::move(*item)}};
}

std::optional<Message> zoom(const JSONValue& body) {
  auto level = nullOr(body["level"], &WorkingID::zoom);
  if (!level) return std::nullopt;
  return Message{Message::Zoom{std::move(*level)}};
}

std::optional<Message> next(const JSONValue& body) {
  auto space = nullOr(body["space"], &spaceOfAtMost64);
  if (!space) return std::nullopt;
  return Message{Message::Next{std::move(*space)}};
}

std::optional<Message> error(const JSONValue& body) {
  // The minimum of 0 lets an error with empty words through; its code must still be a known one.
  return asMessage<Message>(PageError::read(body, 0, WorkingViewsBridge::words));
}

std::optional<Message> waiting(const JSONValue&) { return Message{Message::Waiting{}}; }

}  // namespace

std::optional<WorkingPageMessage> WorkingPageMessage::read(std::string_view type,
                                                           const JSONValue& body) {
  // An initializer_list does not own its elements. Written directly in this static table, the key
  // arrays live as long as the table; keys taken from a local list would dangle. The first row of
  // a type decides, so a second row for it would never be reached.
  static const PageMessageRow<WorkingPageMessage> rows[] = {
      {"ready", {"protocol", "renderer"}, &ready},
      {"drawn", {"view", "items", "firstFrameMs"}, &drawn},
      {"view", {"view"}, &view},
      {"span", {"span"}, &span},
      {"scope", {"space"}, &scope},
      {"open", {"item", "space"}, &open},
      {"select", {"item"}, &select},
      {"zoom", {"level"}, &zoom},
      {"next", {"space"}, &next},
      {"error", {"code", "words"}, &error},
      {"waiting", {}, &waiting},
  };
  return readPageMessage(rows, type, body);
}

std::optional<WorkingPageEnvelope> WorkingPageEnvelope::parse(std::string_view text) {
  // The parsed document is gone once this returns, which is why the readers copy text into strings
  // of their own.
  return readTypedEnvelope<WorkingPageEnvelope, WorkingPageMessage>(text, WorkingViewsBridge::key);
}

}  // namespace velto
