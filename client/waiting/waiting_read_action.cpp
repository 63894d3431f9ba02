/*
 * Reads one offered answer from JSON and later builds the input that its tool call sends. Reading
 * settles the label first, then the target, with a page taking precedence over a tool, and only a
 * tool action goes on to take a hold flag and a choice. The stored tool input is a base that stays
 * unchanged: each call copies it and lays the pick, the time zone and the hold flag over the copy.
 */
#include "client/waiting/waiting_read_action.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/localized_date.h"
#include "client/core/tool.h"
#include "contract/check.h"

namespace velto {

namespace {

// Only its length is used here, to measure the rest of a tool name.
constexpr std::string_view kToolPrefix = "velto_";
constexpr std::size_t kMaxToolWords = 80;
constexpr std::size_t kMaxField = 80;
// The input members answering adds.
constexpr std::string_view kGrant = "grant";
constexpr std::string_view kTimeZone = "timeZone";
constexpr std::string_view kHold = "hold";

WaitingReadAction::Style styleOf(JSONValueRef value) {
  // A missing or non-string style matches neither word and so ends as plain.
  const auto word = value.string();
  if (word == "primary") return WaitingReadAction::Style::primary;
  if (word == "quiet") return WaitingReadAction::Style::quiet;
  return WaitingReadAction::Style::plain;
}

// The tool call of a "tool" object, or none.
std::optional<WaitingReadTool> toolOf(JSONValueRef value) {
  const auto name = value["name"].string();
  const JSONValue::Object* input = value["input"].object();
  // An empty input object is enough, but a missing one discards the tool even when its name is
  // good.
  if (!name || !WaitingReadTool::isName(*name) || input == nullptr) return std::nullopt;
  return WaitingReadTool{Tool(std::string(*name)), *input};
}

}  // namespace

bool WaitingReadTool::isName(std::string_view name) {
  // The prefix takes 6 characters, so the longest name that passes has 86. That the name starts
  // with the prefix rests on Tool::isName, which is asked first.
  return Tool::isName(name) && name.size() - kToolPrefix.size() <= kMaxToolWords;
}

WaitingReadChoice::WaitingReadChoice(std::string field, std::string label,
                                     std::vector<Option> options)
    : field(std::move(field)), label(std::move(label)), options(std::move(options)) {
  VELTO_PRE(!this->field.empty() && !this->label.empty() && !this->options.empty(),
            "a named field with options to pick from");
}

std::optional<WaitingReadChoice> WaitingReadChoice::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto field = reading::trimmedText(json["field"], kMaxField);
  if (!field || json["options"].array() == nullptr) return std::nullopt;
  std::vector<Option> options;
  for (const JSONValue& element : reading::items(json["options"], maxOptions)) {
    if (element.object() == nullptr) continue;
    auto value = reading::trimmedText(element["value"], WaitingReadAction::maxText);
    if (!value) continue;
    auto shown = reading::trimmedText(element["label"], WaitingReadAction::maxText);
    // Copies the value when there is no label, so it must run before the value is moved into the
    // option. An option with only the value "week" is shown as "week".
    std::string label = shown ? std::move(*shown) : *value;
    options.push_back(Option{std::move(*value), std::move(label)});
  }
  // Options that cannot be read are skipped one by one; the choice is given up only when none
  // remains.
  if (options.empty()) return std::nullopt;
  auto label = reading::trimmedText(json["label"], WaitingReadAction::maxText);
  return WaitingReadChoice(std::move(*field), label ? std::move(*label) : std::string(defaultLabel),
                           std::move(options));
}

std::optional<WaitingReadAction> WaitingReadAction::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto label = reading::trimmedText(json["label"], maxText);
  if (!label) return std::nullopt;
  WaitingReadAction action;
  action.open = reading::sitePath(json["open"]);
  // An "open" that is present but not a site path counts as absent, so the tool still gets its
  // turn.
  if (!action.open) {
    action.tool = toolOf(json["tool"]);
    if (!action.tool) return std::nullopt;
  }
  action.style = styleOf(json["style"]);
  auto id = reading::trimmedText(json["id"], maxText);
  // The label is copied here as the fallback id, before the next statement moves it out.
  action.id = id ? std::move(*id) : *label;
  action.label = std::move(*label);
  // Reading these two for tools alone is what keeps the last postcondition true. An unusable
  // "choose" leaves the choice empty but does not drop the action.
  if (action.tool) {
    action.holdable = reading::flag(json["holdable"]) || reading::flag(json["hold"]);
    action.choice = WaitingReadChoice::read(json["choose"]);
  }
  action.more = reading::flag(json["more"]);
  VELTO_POST(!action.label.empty(), "an answer says what it does");
  VELTO_POST(action.open.has_value() != action.tool.has_value(),
             "an answer opens a page or calls a tool");
  VELTO_POST(action.tool || (!action.holdable && !action.choice),
             "only a tool is held or chosen for");
  return action;
}

bool WaitingReadAction::offers(const std::optional<std::string>& chosen) const {
  // No pick is accepted even when the action has a choice, so this does not tell whether a pick is
  // still needed.
  if (!chosen) return true;
  if (!choice) return false;
  for (const WaitingReadChoice::Option& option : choice->options) {
    if (option.value == *chosen) return true;
  }
  return false;
}

JSONValue::Object WaitingReadAction::input(const std::optional<std::string>& chosen) const {
  VELTO_PRE(tool.has_value(), "only a tool has an input");
  VELTO_PRE(offers(chosen), "a pick is one of the options");
  JSONValue::Object input = tool ? tool->input : JSONValue::Object{};
  // Runs before the test for "grant", so a choice whose field is "grant" also brings in the time
  // zone. Picking "week" there on a holdable action gives "grant" as "week", the device's
  // "timeZone" and "hold" true.
  if (chosen && choice) input.insertOrAssign(choice->field, *chosen);
  if (input.contains(kGrant)) input.insertOrAssign(kTimeZone, LocalizedDate::currentTimeZone());
  if (holdable) input.insertOrAssign(kHold, true);
  return input;
}

}  // namespace velto
