/*
 * Reads one computer's work page from the server's JSON and builds the input member for a change
 * to it. WorkView::read refuses the page without a usable device id, but a row or model that does
 * not read is dropped on its own. Rows are thinned to one per harness before the fallback summary
 * is worded from them. WorkChange runs the other way: member() turns the alternative it holds into
 * a key and its JSON.
 */
#include "client/agents/work_view.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/agents/machine_assistant.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/velto_time.h"
#include "contract/check.h"

namespace velto {
namespace {

using reading::cutTrimmedText;

// Refuses a number out of range instead of clamping it: with 1 to 40, both 0 and 41 give none.
// Both bounds are included.
std::optional<std::int64_t> wholeWithin(JSONValueRef json, std::int64_t low, std::int64_t high) {
  const auto number = json.intValue();
  if (!number || *number < low || *number > high) return std::nullopt;
  return number;
}

std::optional<WorkView::Model> modelOf(const JSONValue& json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto id = cutTrimmedText(json["id"], 120);
  if (!id) return std::nullopt;
  // The label copies the id here, before the id is moved into the model on the next line.
  std::string label = cutTrimmedText(json["label"], 120).value_or(*id);
  return WorkView::Model{std::move(*id), std::move(label)};
}

std::optional<std::string> cutTo(const JSONValue& json, std::size_t max) { return cutTrimmedText(json, max); }

std::optional<WorkView::Row> rowOf(const JSONValue& json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto harness = cutTrimmedText(json["harness"], 40);
  auto name = cutTrimmedText(json["name"], 80);
  const auto rawTag = json["tag"].string();
  const auto tag = rawTag ? fromRawValue<WorkView::Tag>(*rawTag) : std::nullopt;
  // The null test of `harness` must stand before its dereference. The id is checked after the cut
  // to 40 characters, and a tag outside the raw values drops the row.
  if (!harness || !MachineAssistant::isHarnessID(*harness) || !name || !tag) return std::nullopt;
  WorkView::Row row;
  row.harness = std::move(*harness);
  row.name = std::move(*name);
  row.tag = *tag;
  row.plan = cutTrimmedText(json["plan"], 80).value_or("account");
  row.rank = wholeWithin(json["rank"], 1, 40);
  row.on = reading::flag(json["on"], true);
  const JSONValueRef usage = json["usage"];
  row.usage = cutTrimmedText(usage["line"], 300);
  // Unlike rank, a number out of range is kept at the nearest bound: 130 is stored as 100, -5 as
  // 0.
  if (const auto percent = usage["percent"].number()) row.percent = std::clamp(*percent, 0.0, 100.0);
  row.model = cutTrimmedText(json["model"], 120);
  row.effort = cutTrimmedText(json["effort"], 20);
  row.models = reading::records(json["models"], 40, &modelOf);
  row.efforts = reading::records(json["efforts"], 12, [](const JSONValue& item) { return cutTo(item, 20); });
  row.ownModel = cutTrimmedText(json["ownModel"], 120);
  const auto veltoIn = cutTrimmedText(json["veltoIn"], 8);
  if (veltoIn && (*veltoIn == "auto" || *veltoIn == "out" || *veltoIn == "keep")) row.veltoIn = *veltoIn;
  const JSONValueRef velto = json["velto"];
  // An absent member compares unequal to a filled optional, so both must be present with exactly
  // these values.
  row.byVelto = velto["byVelto"].boolValue() == std::optional<bool>(true) &&
                velto["state"].string() == std::optional<std::string_view>("connected");
  row.detail = cutTrimmedText(json["detail"], 600);
  if (row.tag == WorkView::Tag::usedUp) {
    if (const auto backAt = cutTrimmedText(json["backAt"], 40)) row.backAt = VeltoTime::iso(*backAt);
  }
  return row;
}

// Words the order of work from the ranked rows. Having a rank is what counts here; the numbers are
// not compared, so the order is that of `rows`. Ranked rows A (used up), B (working) and C (ready)
// give "B first · C backup".
std::string summaryOf(const std::vector<WorkView::Row>& rows) {
  std::vector<const WorkView::Row*> ranked;
  for (const WorkView::Row& row : rows) {
    if (row.rank) ranked.push_back(&row);
  }
  std::vector<const WorkView::Row*> working;
  std::copy_if(ranked.begin(), ranked.end(), std::back_inserter(working),
               [](const WorkView::Row* row) { return row->tag != WorkView::Tag::usedUp; });
  if (working.empty()) return std::string(ranked.empty() ? WorkView::noTool : WorkView::allUsedUp);
  if (working.size() == 1) return working[0]->name + " first";
  return working[0]->name + " first \u00B7 " + working[1]->name + " backup";
}

}  // namespace

std::string_view WorkView::words(Tag tag) {
  switch (tag) {
    case Tag::working: return "Working";
    case Tag::ready:
    case Tag::fresh: return "Next up";
    case Tag::signIn: return "Sign in";
    case Tag::off: return "Off here";
    case Tag::usedUp: return "Used up";
    case Tag::needsYou: return "Needs you";
  }
  // Reached only by a value outside the enumerators; leaving out a default case lets compilers
  // warn about a tag without words.
  return "Next up";
}

std::optional<WorkView> WorkView::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto deviceID = cutTrimmedText(json["deviceId"], 64);
  // A UUID's text is 36 characters, so an overlong string cut to 64 still fails.
  if (!deviceID || !isUUIDString(*deviceID)) return std::nullopt;
  WorkView view;
  view.deviceID = std::move(*deviceID);
  view.rows = reading::records(json["rows"], 40, &rowOf);
  agents_internal::keepEachOnce(view.rows, [](const Row& row) -> const std::string& { return row.harness; });
  // Holds views into the rows' own strings, so the rows must stay unchanged while it is used.
  std::set<std::string_view> harnesses;
  (void)VELTO_POST(std::all_of(view.rows.begin(), view.rows.end(),
                               [&](const Row& row) { return harnesses.insert(row.harness).second; }),
                   "each tool once");
  view.computer = cutTrimmedText(json["computer"], 80).value_or("this computer");
  view.sentence = cutTrimmedText(json["sentence"], 600).value_or("");
  view.note = cutTrimmedText(json["note"], 600).value_or("");
  view.line = cutTrimmedText(json["line"], 200).value_or("");
  view.summary = cutTrimmedText(json["summary"], 200).value_or(summaryOf(view.rows));
  (void)VELTO_POST(!view.summary.empty(), "words");
  view.connectedNames = reading::records(json["connectedNames"], 40, [](const JSONValue& item) { return cutTo(item, 80); });
  const JSONValueRef apiKey = json["apiKey"];
  view.apiKeyAllowed = reading::flag(apiKey["allowed"]);
  view.capUsd = wholeWithin(apiKey["capUsd"], 1, 10'000);
  view.autoConnect = reading::flag(json["autoConnect"], true);
  view.connected = reading::count(json["connected"]["count"]);
  view.connectable = reading::count(json["connected"]["of"]);
  view.waiting = cutTrimmedText(json["waiting"]["words"], 600);
  return view;
}

// The visitor needs an overload for each alternative, or std::visit does not compile. Use and
// Thinking share the key "tools" and differ in the members of their single element. The returned
// key views a string literal, so it outlives the change.
std::pair<std::string_view, JSONValue> WorkChange::member() const {
  struct Visitor {
    std::pair<std::string_view, JSONValue> operator()(const Move& move) const {
      return {"move", JSONValue::Object{{"harness", move.harness}, {"by", move.by}}};
    }
    std::pair<std::string_view, JSONValue> operator()(const Use& use) const {
      JSONValue::Array tools;
      tools.push_back(JSONValue(JSONValue::Object{{"harness", use.harness}, {"on", use.on}}));
      return {"tools", std::move(tools)};
    }
    std::pair<std::string_view, JSONValue> operator()(const Thinking& thinking) const {
      // An unset model or effort goes out as an explicit null, whereas an unset cap below is left
      // out.
      const auto orNull = [](const std::optional<std::string>& text) {
        return text ? JSONValue(*text) : JSONValue(nullptr);
      };
      JSONValue::Array tools;
      tools.push_back(JSONValue(JSONValue::Object{
          {"harness", thinking.harness}, {"model", orNull(thinking.model)}, {"effort", orNull(thinking.effort)}}));
      return {"tools", std::move(tools)};
    }
    std::pair<std::string_view, JSONValue> operator()(const APIKey& key) const {
      JSONValue::Object member{{"allowed", key.allowed}};
      if (key.capUsd) member.insertOrAssign("capUsd", *key.capUsd);
      return {"apiKey", std::move(member)};
    }
    std::pair<std::string_view, JSONValue> operator()(const AutoConnect& change) const {
      return {"autoConnect", JSONValue(change.on)};
    }
  };
  return std::visit(Visitor{}, value);
}

}  // namespace velto
