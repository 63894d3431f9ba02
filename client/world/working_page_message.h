// The Work board page's messages to the host: the reader of one posted text
// (WorkingPageEnvelope::parse) and the typed messages it gives (ready, drawn, view, span,
// scope, open, select, zoom, next, error, waiting).
//
// Not the host's messages (working_host_message.h). A posted text carries no sender: the host
// passes here only texts from its own page, since "next" has the person's Velto take an item.
// A text that breaks any rule gives none, and nothing is reported.
#ifndef VELTO_CLIENT_WORLD_WORKING_PAGE_MESSAGE_H_
#define VELTO_CLIENT_WORLD_WORKING_PAGE_MESSAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/core/json_value.h"
#include "client/world/page_envelope.h"
#include "client/world/working_view.h"

namespace velto {

// One message of the page, by its wire type.
struct WorkingPageMessage {
  // "ready": the page's protocol (1 to 1,000) and its renderer (1 to 80 characters).
  using Ready = PageReady;
  // "drawn": the drawn view (never list), how many items and the milliseconds to the first
  // frame.
  struct Drawn {
    WorkingView view = WorkingView::diary;
    std::int64_t items = 0;
    std::int64_t firstFrameMs = 0;
    friend bool operator==(const Drawn&, const Drawn&) = default;
  };
  // "view": the lens the person chose (list included).
  struct View {
    WorkingView view = WorkingView::list;
    friend bool operator==(const View&, const View&) = default;
  };
  // "span": one of WorkingActivityAPI::spans.
  struct Span {
    std::string span;
    friend bool operator==(const Span&, const Span&) = default;
  };
  // "scope": a space, none for every space.
  struct Scope {
    std::optional<std::string> space;
    friend bool operator==(const Scope&, const Scope&) = default;
  };
  // "open": an item in a space.
  struct Open {
    std::string item;
    std::string space;
    friend bool operator==(const Open&, const Open&) = default;
  };
  // "select": the selected item, none when the selection was cleared.
  struct Select {
    std::optional<std::string> item;
    friend bool operator==(const Select&, const Select&) = default;
  };
  // "zoom": the drill-down level, none for no drill-down.
  struct Zoom {
    std::optional<std::string> level;
    friend bool operator==(const Zoom&, const Zoom&) = default;
  };
  // "next": take the next ready item of a space (none: the person's own), through
  // WorkingActivityAPI::takeNext.
  struct Next {
    std::optional<std::string> space;
    friend bool operator==(const Next&, const Next&) = default;
  };
  // "error": "scene_unreadable", "protocol_mismatch" or "renderer_failed", with at most 2,000
  // characters of words (none is accepted).
  using Error = PageError;
  // "waiting", with an empty body.
  struct Waiting {
    friend bool operator==(const Waiting&, const Waiting&) = default;
  };

  std::variant<Ready, Drawn, View, Span, Scope, Open, Select, Zoom, Next, Error, Waiting> value;

  // The message of wire type `type` with `body`: the body's members must be exactly the
  // type's (a null member counts as present) and each must pass its rule; none otherwise and
  // for an unknown type.
  [[nodiscard]] static std::optional<WorkingPageMessage> read(std::string_view type,
                                                              const JSONValue& body);

  friend bool operator==(const WorkingPageMessage&, const WorkingPageMessage&) = default;
};

// One message the page posted, with its id (1 to 64 characters).
struct WorkingPageEnvelope {
  std::string id;
  WorkingPageMessage message;

  // The envelope of a posted text: 1 to 4,000,000 bytes of JSON, an object with exactly
  // "veltoWorking" (1), "type", "id" (1 to 64 characters) and "body" (an object that
  // WorkingPageMessage::read takes). None otherwise. Thread-safe, never throws.
  [[nodiscard]] static std::optional<WorkingPageEnvelope> parse(std::string_view text);

  friend bool operator==(const WorkingPageEnvelope&, const WorkingPageEnvelope&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORKING_PAGE_MESSAGE_H_
