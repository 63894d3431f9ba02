#include "client/caps/writer_fact.h"

#include <utility>

#include "client/caps/template_gallery.h"
#include "client/conversations/velto_time.h"
#include "client/core/text.h"

namespace velto {

namespace {

bool isNonEmptyObject(JSONValueRef json) {
  const auto* object = json.object();
  return object != nullptr && !object->empty();
}

}  // namespace

std::optional<WriterFact> WriterFact::read(JSONValueRef json) {
  if (!isNonEmptyObject(json)) return std::nullopt;
  auto handle = JSONValue::readText(json["handle"]);
  if (!handle || !handle->starts_with("o/") || text::characterCount(*handle) > maxHandle) {
    return std::nullopt;
  }
  auto about = JSONValue::readText(json["about"]);
  auto value = JSONValue::readText(json["value"]);
  auto words = JSONValue::readText(json["words"]);
  if (!about || !value || !words) return std::nullopt;
  WriterFact fact;
  fact.handle = std::move(*handle);
  fact.about = std::move(*about);
  fact.value = std::move(*value);
  fact.words = std::move(*words);
  fact.saidByPerson = json["saidBy"].string() == "person";
  fact.line = JSONValue::readText(json["line"]);
  if (const auto at = json["at"].string()) fact.at = VeltoTime::date(*at);
  return fact;
}

std::vector<WriterFact> WriterFact::remembered(JSONValueRef answer) {
  std::vector<WriterFact> facts;
  for (const JSONValue& item : JSONValue::readItems(answer["remembered"], maxItemsRead)) {
    auto fact = read(item);
    if (fact && fact->line) facts.push_back(std::move(*fact));
  }
  return facts;
}

std::vector<std::string> WriterFact::used(JSONValueRef answer) {
  std::vector<std::string> lines;
  for (const JSONValue& item : JSONValue::readItems(answer["usedFacts"], maxItemsRead)) {
    if (!isNonEmptyObject(item)) continue;
    if (auto line = JSONValue::readText(item["line"])) lines.push_back(std::move(*line));
  }
  return lines;
}

std::vector<std::string> WriterFact::notKept(JSONValueRef answer) {
  return jsonStrings(JSONValue::readItems(answer["notKept"], maxItemsRead));
}

}  // namespace velto
