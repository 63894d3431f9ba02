// Held decisions: an Allow that the server holds back for a short window before it takes
// effect (`HeldAllow`), and a card's prepared message whose send or discard is held the same
// way (`HeldDraft`), read from tool answers so the interface can offer an undo in time.
//
// Not a store or a timer: both are plain values; showing the undo and its countdown is the
// caller's business.
#ifndef VELTO_CLIENT_CORE_HELD_ALLOW_H_
#define VELTO_CLIENT_CORE_HELD_ALLOW_H_

#include <optional>
#include <string_view>

#include "client/core/card_action.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/tool_client.h"

namespace velto {

// An Allow (an approval, a grant, a raised level, a waiting answer) that the server
// answered as held: when its effect starts and the tool call that takes it back.
//
// A value, compared field by field; safe to pass between threads.
struct HeldAllow {
  // How far after the reading time a held effect may start.
  static constexpr std::chrono::seconds window{120};
  // The timeout of the undo call, in seconds.
  static constexpr double undoTimeout = 30;

  // When the held effect starts.
  Date effectiveAt;
  // The tool whose call takes the decision back ("velto_" then 1 to 80 of a-z and "_").
  Tool undoTool;
  // The input of that call; at most 20 members.
  JSONValue::Object undoInput;

  // The held Allow of a deciding tool's answer, or none when `answer` is not one: an object
  // with at least one member whose "status" is exactly "held", an "effectiveAt" that
  // VeltoTime::date reads and that lies at most `window` after `now` (any time before is
  // fine), and an "undo" object holding a "tool" of the form above and an "input" object
  // of at most 20 members. Never throws.
  [[nodiscard]] static std::optional<HeldAllow> of(JSONValueRef answer, Date now);

  // Takes the decision back: calls `undoTool` through `tools` with `undoInput` as the JSON
  // object input and a 30-second timeout, and ignores what the answer holds.
  // Throws UnexpectedFailure, calling nothing, when `undoTool` is empty (precondition "an
  // undo names its tool"); otherwise whatever the tool call throws, unchanged.
  void undo(const ToolClient& tools) const;

  friend bool operator==(const HeldAllow&, const HeldAllow&) = default;
};

// A card's prepared message whose send or discard the server holds, with the receipt that
// says when it takes effect and how to undo it.
//
// A value, compared field by field; safe to pass between threads.
struct HeldDraft {
  // The held card action: send or discard.
  CardAction action;
  // When it takes effect and how to undo it.
  HeldAllow receipt;

  // The held draft of a card's "held" member, or none. `held` must be a non-empty object
  // whose action text ("action", or "effect"."action" only when "action" is absent) is a
  // string reading as send or discard; it holds a held Allow read as in HeldAllow::of
  // (no "status" needed) against `now`; its undo input's "cardId" is exactly `cardID`; the
  // undo fits the action (tool "velto_card_act" with input "action" equal to the action
  // text, or, for send only, tool "velto_card_answer" with input "option" equal to it); and
  // the input's "undo" is the boolean true. Never throws.
  [[nodiscard]] static std::optional<HeldDraft> make(JSONValueRef held, std::string_view cardID,
                                                     Date now = Date::clock::now());

  friend bool operator==(const HeldDraft&, const HeldDraft&) = default;
};

// Stored forms: a held Allow is {"effectiveAt", "undoTool", "undoInput"}, a held draft
// {"action", "receipt"}; decoding checks the shape only, not the window.
template <>
struct StoredCoding<HeldAllow> {
  static JSONValue encode(const HeldAllow& held);
  static HeldAllow decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<HeldDraft> {
  static JSONValue encode(const HeldDraft& held);
  static HeldDraft decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_HELD_ALLOW_H_
