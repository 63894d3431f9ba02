/*
 * Turns the JSON of a cap writer's answer into values, dropping a record that lacks a required
 * text instead of failing, so that its neighbours are still read. remembered passes each element
 * through read and then also asks for a line, while used takes the bare lines and builds no fact.
 */
#include "client/caps/writer_fact.h"

#include <utility>

#include "client/core/answer_reading.h"

namespace velto {

std::optional<WriterFact> WriterFact::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto handle = reading::displayText(json["handle"], maxHandle);
  if (!handle || !handle->starts_with("o/")) return std::nullopt;
  auto about = JSONValue::readText(json["about"]);
  auto value = JSONValue::readText(json["value"]);
  auto words = JSONValue::readText(json["words"]);
  if (!about || !value || !words) return std::nullopt;
  WriterFact fact;
  fact.handle = std::move(*handle);
  fact.about = std::move(*about);
  fact.value = std::move(*value);
  fact.words = std::move(*words);
  // The match is exact, so a missing "saidBy" or the text "Person" leaves this false.
  fact.saidByPerson = json["saidBy"].string() == "person";
  fact.line = JSONValue::readText(json["line"]);
  fact.at = reading::time(json["at"]);
  return fact;
}

std::vector<WriterFact> WriterFact::remembered(JSONValueRef answer) {
  std::vector<WriterFact> facts;
  for (const JSONValue& item : reading::items(answer["remembered"], maxItemsRead)) {
    auto fact = read(item);
    // read accepts a fact without a line; this list does not, so its callers can count on the line
    // being set.
    if (fact && fact->line) facts.push_back(std::move(*fact));
  }
  return facts;
}

std::vector<std::string> WriterFact::used(JSONValueRef answer) {
  std::vector<std::string> lines;
  for (const JSONValue& item : reading::items(answer["usedFacts"], maxItemsRead)) {
    if (!reading::isFilledObject(item)) continue;
    if (auto line = JSONValue::readText(item["line"])) lines.push_back(std::move(*line));
  }
  return lines;
}

std::vector<std::string> WriterFact::notKept(JSONValueRef answer) {
  return reading::displayTexts(answer["notKept"], maxItemsRead);
}

}  // namespace velto
