/*
 * Reads held decisions out of tool answers and makes the call that takes one back. HeldAllow::of
 * and HeldDraft::make check their own conditions and share readHeldAllow for the time, the undo
 * tool's name and the size of its input; a check that fails gives none. The StoredCoding pairs
 * write and reread the same values without those checks, so a decoded value may have taken effect
 * long ago.
 */
#include "client/core/held_allow.h"

#include <string>
#include <utility>

#include "client/core/tool_calls.h"
#include "client/core/velto_time.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {
namespace {

constexpr std::string_view kToolPrefix = "velto_";
// Counts only what follows the prefix, so a whole name has at most 86 characters.
constexpr std::size_t kMaxToolWords = 80;
constexpr std::size_t kMaxUndoInputMembers = 20;

// Whether `name` is "velto_" followed by 1 to 80 characters from a-z and "_".
bool isUndoToolName(std::string_view name) {
  if (!name.starts_with(kToolPrefix)) return false;
  const std::string_view words = name.substr(kToolPrefix.size());
  if (words.empty() || words.size() > kMaxToolWords) return false;
  for (const char c : words) {
    if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
  }
  return true;
}

// The held Allow of `object` against `now`, without looking at its "status".
std::optional<HeldAllow> readHeldAllow(JSONValueRef object, Date now) {
  const auto effectiveText = object["effectiveAt"].string();
  if (!effectiveText) return std::nullopt;
  const auto effectiveAt = VeltoTime::date(*effectiveText);
  if (!effectiveAt) return std::nullopt;
  // Bounds the future side only: an effect 121 seconds ahead is refused, while one 120 seconds
  // ahead or already past is accepted.
  if (*effectiveAt - now > HeldAllow::window) return std::nullopt;

  const JSONValueRef undo = object["undo"];
  const auto toolName = undo["tool"].string();
  if (!toolName || !isUndoToolName(*toolName)) return std::nullopt;
  const JSONValue::Object* input = undo["input"].object();
  if (input == nullptr || input->size() > kMaxUndoInputMembers) return std::nullopt;

  // The name and the input are copied, so the result does not depend on the answer it was read
  // from.
  HeldAllow held{*effectiveAt, Tool(std::string(*toolName)), *input};
  VELTO_POST(held.effectiveAt - now <= HeldAllow::window,
             "a held Allow takes effect within the window");
  return held;
}

// Whether `value` is a string equal to `text`, byte for byte.
bool isString(JSONValueRef value, std::string_view text) {
  const auto string = value.string();
  return string && *string == text;
}

}  // namespace

std::optional<HeldAllow> HeldAllow::of(JSONValueRef answer, Date now) {
  const JSONValue::Object* object = answer.object();
  if (object == nullptr || object->empty()) return std::nullopt;
  // Tested here rather than in readHeldAllow, because a held draft comes through there without
  // needing a status.
  if (!isString(answer["status"], "held")) return std::nullopt;
  return readHeldAllow(answer, now);
}

void HeldAllow::undo(const ToolClient& tools) const {
  // A decoded HeldAllow can carry an empty name, since decoding takes any string; the throw keeps
  // such a value from reaching the tool client.
  if (!VELTO_PRE(!undoTool.rawValue.empty(), "an undo names its tool")) {
    throw UnexpectedFailure();
  }
  // The answer only confirms the undo; its content is not used.
  (void)tools.call<JSONValue>(undoTool, JSONValue(undoInput), undoTimeout);
}

std::optional<HeldDraft> HeldDraft::make(JSONValueRef held, std::string_view cardID, Date now) {
  const JSONValue::Object* object = held.object();
  if (object == nullptr || object->empty()) return std::nullopt;

  // "action" decides whenever it is present, even when it is not a string.
  const JSONValueRef actionMember = object->contains("action") ? held["action"] : held["effect"]["action"];
  const auto actionText = actionMember.string();
  if (!actionText) return std::nullopt;
  const auto action = fromRawValue<CardAction>(*actionText);
  // Text that names no action leaves `action` empty, which equals neither value, so it is refused
  // here too and `*action` can be read below.
  if (action != CardAction::send && action != CardAction::discard) return std::nullopt;

  auto receipt = readHeldAllow(held, now);
  if (!receipt) return std::nullopt;
  const JSONValue::Object& input = receipt->undoInput;
  // Ties the undo to this card: a receipt whose input names another card is refused.
  if (!isString(input.find("cardId"), cardID)) return std::nullopt;

  // The raw action text is compared, not the parsed action, so the undo must repeat the text
  // exactly as the held object gave it.
  const bool undoesByAct =
      receipt->undoTool.rawValue == "velto_card_act" && isString(input.find("action"), *actionText);
  if (!undoesByAct) {
    const bool undoesByAnswer = *action == CardAction::send &&
                                receipt->undoTool.rawValue == "velto_card_answer" &&
                                isString(input.find("option"), *actionText);
    if (!undoesByAnswer) return std::nullopt;
  }
  // Comparing with true refuses false and a value that is no boolean alike.
  if (JSONValueRef(input.find("undo")).boolValue() != true) return std::nullopt;

  // `input` refers into the receipt, so the move has to come after its last use.
  return HeldDraft{*action, std::move(*receipt)};
}

JSONValue StoredCoding<HeldAllow>::encode(const HeldAllow& held) {
  return JSONValue(JSONValue::Object{{"effectiveAt", encodeStored(held.effectiveAt)},
                                     {"undoTool", held.undoTool.rawValue},
                                     {"undoInput", JSONValue(held.undoInput)}});
}

HeldAllow StoredCoding<HeldAllow>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader reader(value, path);
  const Date effectiveAt = reader.required<Date>("effectiveAt");
  std::string tool = reader.required<std::string>("undoTool");
  const JSONValue input = reader.required<JSONValue>("undoInput");
  // The return below dereferences object(), so it relies on corrupted() not coming back.
  if (input.object() == nullptr) reader.corrupted("undoInput", "Expected an object.");
  return HeldAllow{effectiveAt, Tool(std::move(tool)), *input.object()};
}

JSONValue StoredCoding<HeldDraft>::encode(const HeldDraft& held) {
  return JSONValue(JSONValue::Object{{"action", encodeStored(held.action)},
                                     {"receipt", encodeStored(held.receipt)}});
}

HeldDraft StoredCoding<HeldDraft>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader reader(value, path);
  // Braces evaluate left to right, so the action is read before the receipt.
  return HeldDraft{reader.required<CardAction>("action"), reader.required<HeldAllow>("receipt")};
}

}  // namespace velto
