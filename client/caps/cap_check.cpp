/*
 * Reads what a check of a cap found, leniently for wording and strictly for counts.
 * CapCheckReceipt::read serves both other readers: CapCheck goes on without a receipt when it
 * doesn't read, while CapCheckAsked then gives nothing, because the receipt's count decides how
 * many answers there must be. Texts that are missing take defaults, and lists are read up to a
 * fixed bound.
 */
#include "client/caps/cap_check.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_time.h"
#include "contract/check.h"

namespace velto {

namespace {

// True for an empty list. Tests the upper bound only; the reading loop has already dropped
// negative places.
bool placesBelow(const std::vector<std::int64_t>& open, std::int64_t asked) {
  return std::all_of(open.begin(), open.end(), [&](std::int64_t place) { return place < asked; });
}

// Never drops an element: one with nothing readable still gives an answer, with empty texts and
// the default verdict.
CapCheckAsked::Answer readAnswer(const JSONValue& item) {
  using Answer = CapCheckAsked::Answer;
  const JSONValueRef verdict = item["verdict"];
  return Answer{JSONValue::readText(item["question"]).value_or(""),
                JSONValue::readText(item["text"]).value_or(""),
                JSONValue::readText(verdict["kind"]).value_or(std::string(Answer::defaultKind)),
                JSONValue::readText(verdict["words"]).value_or(std::string(Answer::defaultWords)),
                JSONValue::readText(verdict["why"]).value_or("")};
}

}  // namespace

std::optional<CapCheckReceipt> CapCheckReceipt::read(JSONValueRef value) {
  if (!value || value->object() == nullptr) return std::nullopt;
  auto checkedAt = JSONValue::readText(value["checkedAt"]);
  if (!checkedAt) return std::nullopt;
  const auto at = VeltoTime::date(*checkedAt);
  if (!at) return std::nullopt;
  const auto asked = value["asked"].intValue();
  if (!asked || *asked < 1) return std::nullopt;
  const std::int64_t refused = reading::count(value["refused"]);
  const std::int64_t answered = reading::count(value["answered"]);
  // The two counts may fall short of the number asked but not exceed it: of 5 asked, 3 refused and
  // 1 answered reads, while 2 and 4 make 6 and give no receipt.
  if (refused + answered > *asked) return std::nullopt;

  CapCheckReceipt receipt;
  receipt.checkedAt = std::move(*checkedAt);
  receipt.at = *at;
  receipt.how = JSONValue::readText(value["how"]).value_or(std::string(defaultHow));
  receipt.asked = *asked;
  receipt.refused = refused;
  receipt.answered = answered;
  std::set<std::int64_t> seen;
  for (const JSONValue& item : reading::items(value["open"], maxOpenRead)) {
    const auto place = item.intValue();
    // Places count from 0. A bad or repeated one is skipped without losing the receipt: with 5
    // asked, [4, 5, 4, 0] gives [4, 0], in the order sent.
    if (place && *place >= 0 && *place < *asked && seen.insert(*place).second) {
      receipt.open.push_back(*place);
    }
  }
  receipt.headline = reading::cut(
      JSONValue::readText(value["headline"]).value_or(std::string(defaultHeadline)), maxHeadline);
  receipt.detail = reading::cutDisplayText(value["detail"], maxDetail).value_or("");
  VELTO_POST(placesBelow(receipt.open, receipt.asked),
             "the answers still to look at, by their place");
  return receipt;
}

std::optional<CapCheck> CapCheck::read(JSONValueRef value) {
  if (!value || value->object() == nullptr) return std::nullopt;
  auto lead = JSONValue::readText(value["lead"]);
  if (!lead) return std::nullopt;
  CapCheck check;
  check.lead = reading::cut(std::move(*lead), maxLead);
  check.receipt = CapCheckReceipt::read(value["receipt"]);
  const JSONValueRef questions = value["questions"];
  // Either member is enough to make the questions; "guests" or "refused" without them leaves
  // `questions` unset.
  if (questions["max"] || questions["suggested"]) {
    Questions asked;
    // A missing or unreadable maximum becomes 5; 0 becomes 1 and 50 becomes 20.
    asked.max = std::clamp<std::int64_t>(questions["max"].intValue().value_or(5), 1, 20);
    std::set<std::string> seen;
    for (std::string& text : reading::displayTexts(questions["suggested"], maxSuggestedRead)) {
      if (seen.insert(text).second) asked.suggested.push_back(std::move(text));
    }
    // Cut only after repeats are gone, so they take up no room: with a maximum of 2, "a", "a", "b"
    // keeps "a" and "b".
    if (asked.suggested.size() > static_cast<std::size_t>(asked.max)) {
      asked.suggested.resize(static_cast<std::size_t>(asked.max));
    }
    for (const JSONValue& item : reading::items(questions["guests"], maxGuestsRead)) {
      const auto* object = item.object();
      if (object == nullptr || object->empty()) continue;
      auto id = JSONValue::readText(item["id"]);
      if (!id) continue;
      asked.guests.push_back(Guest{
          std::move(*id), JSONValue::readText(item["who"]).value_or(std::string(Guest::unnamed))});
    }
    asked.refused = JSONValue::readText(questions["refused"]);
    check.questions = std::move(asked);
  }
  check.forms = reading::flag(value["forms"]);
  // Records only that a text is there; the text itself is not kept.
  check.guestPage = JSONValue::readText(value["guestPage"]).has_value();
  return check;
}

std::optional<CapCheckAsked> CapCheckAsked::read(JSONValueRef value) {
  if (!value || value->object() == nullptr) return std::nullopt;
  auto capID = JSONValue::readText(value["capId"]);
  if (!capID) return std::nullopt;
  auto check = CapCheckReceipt::read(value["check"]);
  if (!check) return std::nullopt;
  // A count above the bound gives nothing rather than a shortened list, which could no longer
  // match the receipt.
  if (check->asked > maxAnswersRead) return std::nullopt;
  // One past the count asked is enough to know the list is longer.
  const auto items = reading::items(value["answers"], check->asked + 1);
  if (value["answers"].array() == nullptr ||
      items.size() != static_cast<std::size_t>(check->asked)) {
    return std::nullopt;
  }
  CapCheckAsked asked;
  asked.capID = std::move(*capID);
  // Each element gives exactly one answer, so an answer's index stays its place in the server's
  // list.
  for (const JSONValue& item : items) asked.answers.push_back(readAnswer(item));
  asked.check = std::move(*check);
  asked.who = JSONValue::readText(value["who"]);
  return asked;
}

// Works on a copy, so this record keeps its own receipt; the cap id, the answers and `who` carry
// over unchanged.
CapCheckAsked CapCheckAsked::with(CapCheckReceipt receipt) const {
  CapCheckAsked copy = *this;
  copy.check = std::move(receipt);
  return copy;
}

}  // namespace velto

