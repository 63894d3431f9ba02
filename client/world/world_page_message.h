// The world map page's messages to the host: the reader of one posted text
// (WorldPageEnvelope::parse) and the typed messages it gives (ready, drawn, seen, focus
// request, select, back state, open, error), with the drawn positions that the seen report
// also sends to the server.
//
// Not the host's messages to the page (world_host_message.h). A text that breaks any rule
// gives none: a page text is outside input, so nothing is logged or reported.
#ifndef VELTO_CLIENT_WORLD_WORLD_PAGE_MESSAGE_H_
#define VELTO_CLIENT_WORLD_WORLD_PAGE_MESSAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/world/page_envelope.h"

namespace velto {

// Where the page drew one place: x and y from -4 to 4, r above 0 and at most 1.
struct WorldPosition {
  std::string id;
  double x = 0;
  double y = 0;
  double r = 0;

  friend bool operator==(const WorldPosition&, const WorldPosition&) = default;
};

// The positions of one drawn layout.
struct WorldPositions {
  std::optional<std::string> layout;  // the layout's revision
  std::vector<WorldPosition> places;

  // The positions of a page's "positions" object: exactly the keys "layout" (a revision, or
  // null) and "places" (at most 301 places, each exactly "id", "x", "y", "r" by the rules of
  // WorldPosition; "id" is "capital", a project id or "space:" and a ULID). None at the first
  // broken rule; the page's order and repeated ids are kept.
  [[nodiscard]] static std::optional<WorldPositions> read(const JSONValue& value);

  friend bool operator==(const WorldPositions&, const WorldPositions&) = default;
};

VELTO_STORED_FIELDS(WorldPosition, id, x, y, r)
VELTO_STORED_FIELDS(WorldPositions, layout, places)

// What the page asks the host to open. `kind` names the case; `id` holds the id, the handle
// of an original or the href of a web link; `card` only for a conversation.
struct WorldOpenTarget {
  enum class Kind { project, space, conversation, agent, person, machine, cap, wait, original, web };

  Kind kind = Kind::project;
  std::string id;
  std::optional<std::string> card;

  // The target of an "open" body's "target" object (see the file's reader rules); none when
  // a rule breaks.
  [[nodiscard]] static std::optional<WorldOpenTarget> read(const JSONValue& value);

  friend bool operator==(const WorldOpenTarget&, const WorldOpenTarget&) = default;
};

// One message of the page, by its wire type.
struct WorldPageMessage {
  // "ready": the page's bridge protocol (1 to 1000) and its renderer's name.
  using Ready = PageReady;
  // "drawn": the revision drawn and its timings in milliseconds.
  struct Drawn {
    std::string revision;
    std::int64_t firstFrameMs = 0;
    std::int64_t readyMs = 0;
    friend bool operator==(const Drawn&, const Drawn&) = default;
  };
  // "seen": the revision drawn and where things were placed.
  struct Seen {
    std::string revision;
    std::optional<WorldPositions> positions;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  // "focus.request": the page wants a focus of a subject.
  struct FocusRequest {
    std::string requestId;
    std::string subject;
    std::optional<std::string> cursor;
    friend bool operator==(const FocusRequest&, const FocusRequest&) = default;
  };
  // "select": the selection, none when it was cleared.
  struct Select {
    std::optional<std::string> subject;
    friend bool operator==(const Select&, const Select&) = default;
  };
  // "back.state": whether the page can go back and how deep its stack is.
  struct BackState {
    bool canGoBack = false;
    std::int64_t depth = 0;
    friend bool operator==(const BackState&, const BackState&) = default;
  };
  // "open": what to open.
  struct Open {
    WorldOpenTarget target;
    friend bool operator==(const Open&, const Open&) = default;
  };
  // "error": "scene_unreadable", "protocol_mismatch" or "renderer_failed", with words.
  using Error = PageError;

  std::variant<Ready, Drawn, Seen, FocusRequest, Select, BackState, Open, Error> value;

  // The message of wire type `type` with `body`: the body's keys must be exactly the type's
  // keys (a null member counts as present) and each must pass its rule; none otherwise and
  // for an unknown type.
  [[nodiscard]] static std::optional<WorldPageMessage> read(std::string_view type,
                                                            const JSONValue& body);

  friend bool operator==(const WorldPageMessage&, const WorldPageMessage&) = default;
};

// One message the page posted, with the page's message id (1 to 64 characters).
struct WorldPageEnvelope {
  std::string id;
  WorldPageMessage message;

  // The envelope of a posted text: 1 to 4,000,000 bytes of JSON, an object with exactly the
  // keys "veltoWorld" (the number 1), "type" (a string), "id" (1 to 64 characters) and "body"
  // (an object that WorldPageMessage::read takes). None otherwise. Thread-safe, never throws.
  [[nodiscard]] static std::optional<WorldPageEnvelope> parse(std::string_view text);

  friend bool operator==(const WorldPageEnvelope&, const WorldPageEnvelope&) = default;
};

// A number of a world page message: a whole JSON number from 0 to 100,000,000; none for
// anything else or no value.
[[nodiscard]] std::optional<std::int64_t> worldPageNumber(JSONValueRef value);

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_PAGE_MESSAGE_H_
