// The memory map page's messages to the host: the reader of one posted text
// (MemoryPageEnvelope::parse) and the typed messages it gives (ready, drawn, decisions, seen,
// select, list, back state, open, error), with the page number reader the web-drawn views
// share.
//
// Not the host's messages (memory_host_message.h). A posted text carries no sender: the host
// passes here only texts from its own page, since decisions and seen lead to server calls. A
// text that breaks any rule gives none, and nothing is reported.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_PAGE_MESSAGE_H_
#define VELTO_CLIENT_MEMORY_MEMORY_PAGE_MESSAGE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "client/core/json_value.h"
#include "client/world/page_envelope.h"

namespace velto {

// One message of the page, by its wire type.
struct MemoryPageMessage {
  // "ready": the page's protocol (1 to 1,000; comparing it is the host's business) and its
  // renderer (1 to 80 characters).
  using Ready = PageReady;
  // "drawn": the revision drawn and the milliseconds to the first frame and to ready.
  struct Drawn {
    std::string revision;
    std::int64_t firstFrameMs = 0;
    std::int64_t readyMs = 0;
    friend bool operator==(const Drawn&, const Drawn&) = default;
  };
  // "decisions": the decision scope and map revision whose decisions the page wants.
  struct Decisions {
    std::string decisionScope;
    std::string revision;
    friend bool operator==(const Decisions&, const Decisions&) = default;
  };
  // "seen": the revision the person has seen.
  struct Seen {
    std::string revision;
    friend bool operator==(const Seen&, const Seen&) = default;
  };
  // "select": the selected subject, none when the selection was cleared.
  struct Select {
    std::optional<std::string> subject;
    friend bool operator==(const Select&, const Select&) = default;
  };
  // "list": whether the list is open.
  struct List {
    bool open = false;
    friend bool operator==(const List&, const List&) = default;
  };
  // "back.state": whether the page can go back and how deep it is.
  struct BackState {
    bool canGoBack = false;
    std::int64_t depth = 0;
    friend bool operator==(const BackState&, const BackState&) = default;
  };
  // "open": a same-site path to open.
  struct Open {
    std::string href;
    friend bool operator==(const Open&, const Open&) = default;
  };
  // "error": "scene_unreadable", "protocol_mismatch" or "renderer_failed", with 1 to 2,000
  // characters of words for the person.
  using Error = PageError;

  std::variant<Ready, Drawn, Decisions, Seen, Select, List, BackState, Open, Error> value;

  // The message of wire type `type` with `body`: the body's members must be exactly the
  // type's (a null member counts as present) and each must pass its rule; none otherwise and
  // for an unknown type.
  [[nodiscard]] static std::optional<MemoryPageMessage> read(std::string_view type,
                                                             const JSONValue& body);

  friend bool operator==(const MemoryPageMessage&, const MemoryPageMessage&) = default;
};

// One message the page posted, with its id (1 to 64 characters).
struct MemoryPageEnvelope {
  std::string id;
  MemoryPageMessage message;

  // The envelope of a posted text: 1 to 4,000,000 bytes of JSON, an object with exactly
  // "veltoMemory" (1), "type" (not empty), "id" (1 to 64 characters) and "body" (an object
  // that MemoryPageMessage::read takes). None otherwise. Thread-safe, never throws.
  [[nodiscard]] static std::optional<MemoryPageEnvelope> parse(std::string_view text);

  friend bool operator==(const MemoryPageEnvelope&, const MemoryPageEnvelope&) = default;
};

// A number of a page message: a whole JSON number below 9e15 in magnitude from 0 to
// 1,000,000,000,000; none for anything else and for no value.
[[nodiscard]] std::optional<std::int64_t> pageNumber(JSONValueRef value);

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_PAGE_MESSAGE_H_
