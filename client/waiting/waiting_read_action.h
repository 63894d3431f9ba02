// WaitingReadAction: one answer offered on something that waits on the person (an item, a
// fold, an answered or a cleared entry, a waiting row of the directory): it opens a page of
// the site or calls a tool, with WaitingReadTool (the call) and WaitingReadChoice (a pick the
// person makes first). Read leniently from the server's action objects.
//
// Not the answering itself: an action's tool is called through the area's tool client only,
// on the same server and org scope.
#ifndef VELTO_CLIENT_WAITING_WAITING_READ_ACTION_H_
#define VELTO_CLIENT_WAITING_WAITING_READ_ACTION_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/tool.h"

namespace velto {

// The tool call an action makes: the tool and the base input that answering adds to. A
// value; equality member by member.
struct WaitingReadTool {
  // "velto_" followed by 1 to 80 lower-case letters or "_".
  Tool name;
  // The base input of the call.
  JSONValue::Object input;

  // Whether `name` is "velto_" followed by 1 to 80 of "a"-"z" and "_", as a whole and
  // unchanged.
  [[nodiscard]] static bool isName(std::string_view name);

  friend bool operator==(const WaitingReadTool&, const WaitingReadTool&) = default;
};

// A pick the person makes before an action's tool is called: the input key that receives the
// pick and the options offered. A value; equality member by member.
struct WaitingReadChoice {
  // One option: what is sent and what is shown. Equatable and hashable.
  struct Option {
    // 1 to 200 characters.
    std::string value;
    // 1 to 200 characters; the value when the answer gives none.
    std::string label;

    friend bool operator==(const Option&, const Option&) = default;
  };

  // The most options read, in the answer's order.
  static constexpr std::size_t maxOptions = 50;
  // The label when the answer gives none.
  static constexpr std::string_view defaultLabel = "Choose";

  // The key of the tool input that receives the pick; 1 to 80 characters.
  std::string field;
  // 1 to 200 characters.
  std::string label;
  // At least one, at most 50; options with equal values are all kept.
  std::vector<Option> options;

  // Builds the choice from its fields unchanged. Precondition "a named field with options to
  // pick from" (non-empty field and label, at least one option) is reported when broken; the
  // choice is built all the same.
  WaitingReadChoice(std::string field, std::string label, std::vector<Option> options);

  // The choice of a JSON object with a "field" (a text of at most 80 characters) and
  // "options" of which at least one of the first 50 is an object with a "value" text of at
  // most 200 characters; none for anything else. Texts are trimmed.
  [[nodiscard]] static std::optional<WaitingReadChoice> read(JSONValueRef json);

  friend bool operator==(const WaitingReadChoice&, const WaitingReadChoice&) = default;
};

// One answer offered: it either opens a page or calls a tool, never both. A value; equality
// member by member.
struct WaitingReadAction {
  // How the button is drawn. Wire words "primary", "plain" and "quiet"; anything else is
  // plain.
  enum class Style { primary, plain, quiet };

  // The longest id and label, in characters.
  static constexpr std::size_t maxText = 200;

  // 1 to 200 characters; the label when the answer gives no usable id. An item's action
  // "undo" takes back its held answer.
  std::string id;
  // The words on the button, 1 to 200 characters.
  std::string label;
  Style style = Style::plain;
  // A site path the action opens.
  std::optional<std::string> open;
  // The tool call the action makes.
  std::optional<WaitingReadTool> tool;
  // An Allow that Core holds for a short time and that can be undone; only with a tool.
  bool holdable = false;
  // One of the further actions rather than the first shown.
  bool more = false;
  // A pick made before the tool is called; only with a tool.
  std::optional<WaitingReadChoice> choice;

  // The action of a JSON object; none when it is not an object, its "label" is not a text of
  // at most 200 characters, or it has neither an "open" site path nor a "tool" object whose
  // "name" passes WaitingReadTool::isName and whose "input" is an object. With both, the
  // site path wins and the tool is ignored. "holdable" true makes a tool action holdable,
  // otherwise a "hold" flag decides.
  [[nodiscard]] static std::optional<WaitingReadAction> read(JSONValueRef json);

  // The input answering this action sends: the tool's base input (empty without a tool);
  // with a pick and a choice, the choice's field set to the pick; with a member "grant",
  // "timeZone" set to the device's zone (LocalizedDate::currentTimeZone()); for a holdable
  // action, "hold" true. Each replaces a member of its name. Preconditions "only a tool has
  // an input" and "a pick is one of the options" (no pick, or the value of an option of the
  // choice) are reported when broken; the input is built all the same.
  [[nodiscard]] JSONValue::Object input(const std::optional<std::string>& chosen) const;

  // Whether `chosen` is absent, or the value (not the label) of an option of the choice.
  [[nodiscard]] bool offers(const std::optional<std::string>& chosen) const;

  friend bool operator==(const WaitingReadAction&, const WaitingReadAction&) = default;
};

}  // namespace velto

template <>
struct std::hash<velto::WaitingReadChoice::Option> {
  std::size_t operator()(const velto::WaitingReadChoice::Option& option) const noexcept {
    const std::size_t seed = std::hash<std::string>{}(option.value);
    return seed ^ (std::hash<std::string>{}(option.label) + 0x9e3779b97f4a7c15ULL + (seed << 6) +
                   (seed >> 2));
  }
};

#endif  // VELTO_CLIENT_WAITING_WAITING_READ_ACTION_H_
