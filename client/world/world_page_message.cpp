/*
 * Turns a text posted by the map page into one typed message, or into nothing when a rule breaks.
 * The envelope parser hands the body to the message reader, whose table picks a small reader by
 * wire type; that reader checks each member and builds the matching alternative. Readers are all
 * or nothing: a bad optional member fails the whole message instead of being dropped. They share
 * only constant tables, so calls do not depend on each other.
 */
#include "client/world/world_page_message.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/world/page_envelope.h"
#include "client/world/world_bridge.h"
#include "client/world/world_id.h"

namespace velto {

namespace {

using Message = WorldPageMessage;

// A string of `min` to `max` characters; none for any other value.
std::optional<std::string> textOf(JSONValueRef value, std::size_t min, std::size_t max) {
  return reading::stringOfLength(value, min, max);
}

// Narrower than WorldID::subject: only the capital, projects and spaces can be placed, so a
// position for "person:a" fails.
bool placeID(std::string_view id) {
  return id == "capital" || WorldID::project(id) ||
         (id.starts_with("space:") && WorldID::ulid(id.substr(6)));
}

std::optional<WorldPosition> positionOf(const JSONValue& value) {
  const JSONValue::Object* object = value.object();
  if (object == nullptr || !hasExactKeys(*object, {"id", "x", "y", "r"})) return std::nullopt;
  auto id = pageID(value["id"], &placeID);
  const auto x = value["x"].number();
  const auto y = value["y"].number();
  const auto r = value["r"].number();
  // Finiteness is tested before the ranges because NaN compares false both ways: the x and y tests
  // below would let it through.
  if (!id || !x || !y || !r || !std::isfinite(*x) || !std::isfinite(*y) || !std::isfinite(*r)) {
    return std::nullopt;
  }
  // The bounds of x and y are inclusive, so -4 and 4 pass. The radius must be above zero: 0 fails
  // and 1 passes.
  if (*x < -4 || *x > 4 || *y < -4 || *y > 4 || !(*r > 0) || *r > 1) return std::nullopt;
  return WorldPosition{std::move(*id), *x, *y, *r};
}

std::optional<Message> ready(const JSONValue& body) {
  return asMessage<Message>(PageReady::read(body));
}

// The two timings are checked separately and not against each other, so readyMs may be smaller
// than firstFrameMs.
std::optional<Message> drawn(const JSONValue& body) {
  auto revision = pageID(body["revision"], &WorldID::hex64);
  const auto firstFrame = worldPageNumber(body["firstFrameMs"]);
  const auto readyMs = worldPageNumber(body["readyMs"]);
  if (!revision || !firstFrame || !readyMs) return std::nullopt;
  return Message{Message::Drawn{std::move(*revision), *firstFrame, *readyMs}};
}

std::optional<Message> seen(const JSONValue& body) {
  auto revision = pageID(body["revision"], &WorldID::hex64);
  if (!revision) return std::nullopt;
  const JSONValue& positions = *body["positions"];
  // Null means the page sent no positions and still gives a message. Positions that are present
  // but break a rule fail the whole message below, so the two cases stay distinct for the caller.
  if (positions.isNull()) return Message{Message::Seen{std::move(*revision), std::nullopt}};
  auto read = WorldPositions::read(positions);
  if (!read) return std::nullopt;
  return Message{Message::Seen{std::move(*revision), std::move(read)}};
}

std::optional<Message> focusRequest(const JSONValue& body) {
  auto requestId = textOf(body["requestId"], 1, 64);
  auto subject = pageID(body["subject"], &WorldID::subject);
  if (!requestId || !subject) return std::nullopt;
  std::optional<std::string> cursor;
  // Null has to be tested first because textOf gives none for it as well, which would look like a
  // broken cursor. An empty string is not a way to say "no cursor": it fails the minimum of 1.
  if (!body["cursor"].isNull()) {
    cursor = textOf(body["cursor"], 1, 400);
    if (!cursor) return std::nullopt;
  }
  return Message{Message::FocusRequest{std::move(*requestId), std::move(*subject), std::move(cursor)}};
}

std::optional<Message> select(const JSONValue& body) {
  // A null subject is the cleared selection, a valid message. An id that breaks its rule gives no
  // message at all, so it cannot be mistaken for a clear.
  if (body["subject"].isNull()) return Message{Message::Select{}};
  auto subject = pageID(body["subject"], &WorldID::selection);
  if (!subject) return std::nullopt;
  return Message{Message::Select{std::move(subject)}};
}

std::optional<Message> backState(const JSONValue& body) {
  const auto canGoBack = body["canGoBack"].boolValue();
  const auto depth = worldPageNumber(body["depth"]);
  // Tests whether the optional holds a value, not the flag itself: a canGoBack of false is a valid
  // answer and passes.
  if (!canGoBack || !depth) return std::nullopt;
  return Message{Message::BackState{*canGoBack, *depth}};
}

std::optional<Message> open(const JSONValue& body) {
  auto target = WorldOpenTarget::read(*body["target"]);
  if (!target) return std::nullopt;
  return Message{Message::Open{std::move(*target)}};
}

std::optional<Message> error(const JSONValue& body) {
  return asMessage<Message>(PageError::read(body, 1, WorldBridge::words));
}

// One open target kind: its id rule (the key is "id" unless it says otherwise).
struct TargetRow {
  std::string_view kind;
  WorldOpenTarget::Kind value;
  // Used twice: as the member the id is read from and as the name the exact key check requires
  // beside "kind".
  std::string_view key;
  bool (*rule)(std::string_view);
};

bool spaceTarget(std::string_view id) {
  return id.starts_with("space:") && WorldID::ulid(id.substr(6));
}

// A target of kind "person" may carry either id form, so "user:ann" is accepted and keeps its
// prefix, which still tells the two apart.
bool personTarget(std::string_view id) { return WorldID::person(id) || WorldID::user(id); }

}  // namespace

// Both bounds are inclusive: 0 and 100,000,000 pass, 100,000,001 gives none. Page timings and the
// back depth share this rule.
std::optional<std::int64_t> worldPageNumber(JSONValueRef value) {
  const auto number = value.intValue();
  if (!number || *number < 0 || *number > 100'000'000) return std::nullopt;
  return number;
}

std::optional<WorldPositions> WorldPositions::read(const JSONValue& value) {
  const JSONValue::Object* object = value.object();
  if (object == nullptr || !hasExactKeys(*object, {"layout", "places"})) return std::nullopt;
  WorldPositions out;
  // A null layout leaves the member empty and reading goes on; a layout that is present but not a
  // valid revision rejects the positions.
  if (!value["layout"].isNull()) {
    out.layout = pageID(value["layout"], &WorldID::hex64);
    if (!out.layout) return std::nullopt;
  }
  // One past the bound is enough to know the list is too long.
  const auto places = reading::items(value["places"], WorldBridge::positions + 1);
  // The array test separates a value that is not a list, which fails, from an empty list, which
  // passes and gives no places.
  if (value["places"].array() == nullptr ||
      places.size() > static_cast<std::size_t>(WorldBridge::positions)) {
    return std::nullopt;
  }
  out.places.reserve(places.size());
  for (const JSONValue& place : places) {
    auto position = positionOf(place);
    // One bad place rejects the whole list, so a caller never gets a partly read layout.
    if (!position) return std::nullopt;
    out.places.push_back(std::move(*position));
  }
  return out;
}

std::optional<WorldOpenTarget> WorldOpenTarget::read(const JSONValue& value) {
  using K = WorldOpenTarget::Kind;
  // Each row ties a wire kind to its enum value, id member and rule. A new kind needs a row here
  // as well as an enumerator, otherwise its targets are refused as unknown.
  static constexpr TargetRow rows[] = {
      {"project", K::project, "id", &WorldID::project},
      {"space", K::space, "id", &spaceTarget},
      {"conversation", K::conversation, "id", &WorldID::conversation},
      {"agent", K::agent, "id", &WorldID::agent},
      {"person", K::person, "id", &personTarget},
      {"machine", K::machine, "id", &WorldID::machine},
      {"cap", K::cap, "id", &WorldID::cap},
      {"wait", K::wait, "id", &WorldID::wait},
      {"original", K::original, "handle", &WorldID::handle},
      {"web", K::web, "href", &WorldID::sameSitePath},
  };
  const JSONValue::Object* object = value.object();
  const auto kind = value["kind"].string();
  if (object == nullptr || !kind) return std::nullopt;
  const auto row = std::find_if(std::begin(rows), std::end(rows),
                                [&](const TargetRow& r) { return r.kind == *kind; });
  if (row == std::end(rows)) return std::nullopt;
  const bool conversation = row->value == K::conversation;
  // A conversation must carry the "card" key even when it is null; every other kind is refused if
  // it has one.
  const bool keys = conversation ? hasExactKeys(*object, {"kind", "id", "card"})
                                 : hasExactKeys(*object, {"kind", row->key});
  if (!keys) return std::nullopt;
  auto id = pageID(value[row->key], row->rule);
  if (!id) return std::nullopt;
  WorldOpenTarget out{row->value, std::move(*id), std::nullopt};
  if (conversation && !value["card"].isNull()) {
    // The minimum is 0 so that an empty card is accepted and then treated like null, leaving card
    // unset. A card of 161 characters or a number fails the whole target.
    auto card = textOf(value["card"], 0, 160);
    if (!card) return std::nullopt;
    if (!card->empty()) out.card = std::move(card);
  }
  return out;
}

std::optional<WorldPageMessage> WorldPageMessage::read(std::string_view type,
                                                       const JSONValue& body) {
  // Built once, on the first call, and that initialisation is thread-safe in C++. Each row gives
  // the wire type, the exact body keys and the reader. A new message needs a row here and an
  // alternative in the value variant.
  static const PageMessageRow<WorldPageMessage> rows[] = {
      {"ready", {"protocol", "renderer"}, &ready},
      {"drawn", {"revision", "firstFrameMs", "readyMs"}, &drawn},
      {"seen", {"revision", "positions"}, &seen},
      {"focus.request", {"requestId", "subject", "cursor"}, &focusRequest},
      {"select", {"subject"}, &select},
      {"back.state", {"canGoBack", "depth"}, &backState},
      {"open", {"target"}, &open},
      {"error", {"code", "words"}, &error},
  };
  return readPageMessage(rows, type, body);
}

std::optional<WorldPageEnvelope> WorldPageEnvelope::parse(std::string_view text) {
  return readTypedEnvelope<WorldPageEnvelope, WorldPageMessage>(text, WorldBridge::key);
}

}  // namespace velto
