/*
 * Turns one answer of the template conversation into a complete record, and compares such records.
 * `read` gives up only when the answer has no usable template; after that each member is read on
 * its own, and one that does not read leaves a default, an empty optional or a shorter list. The
 * helpers return nothing rather than a half-filled question, draft or hand-off. The template comes
 * first because its title is the fallback title of a draft. Nothing is shared between calls, and
 * broken contracts are reported through the VELTO_PRE and VELTO_POST checks.
 */
#include "client/caps/template_conversation.h"

#include <algorithm>
#include <set>
#include <utility>

#include "client/caps/cap_link.h"
#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

using Conversation = TemplateConversation;

// A place among questions, 1 or more: a count (digits allowed) below 2, or none, gives 1.
std::int64_t place(JSONValueRef value) {
  return std::max<std::int64_t>(reading::countOrDigits(value), 1);
}

// The answers of a list, the first for each question text kept. An element that does not read
// takes no question's place.
std::vector<Conversation::Said> saidList(JSONValueRef value) {
  std::vector<Conversation::Said> said;
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(value, Conversation::maxItemsRead)) {
    if (!reading::isFilledObject(item)) continue;
    auto question = JSONValue::readText(item["question"]);
    auto ask = JSONValue::readText(item["ask"]);
    // Taken as a raw string, not as display text: an answer of "" is kept as it stands, while a
    // missing or non-string member drops the element.
    const auto words = item["words"].string();
    if (!question || !ask || !words) continue;
    // Runs only after all three members have read. With "q1" lacking its "ask", then two complete
    // "q1" elements, the second element is the one kept. The set takes a copy of the text, so the
    // move below is still allowed.
    if (!seen.insert(*question).second) continue;
    said.push_back({std::move(*question), std::move(*ask), std::string(*words)});
  }
  return said;
}

// Without an id and the question's words there is no question at all, and `current` stays empty
// even though the answer had that member. Everything else falls back to a default.
std::optional<Conversation::Question> questionOf(JSONValueRef json) {
  auto id = JSONValue::readText(json["id"]);
  auto ask = JSONValue::readText(json["ask"]);
  if (!id || !ask) return std::nullopt;
  Conversation::Question q;
  q.id = std::move(*id);
  q.ask = std::move(*ask);
  q.hint = JSONValue::readText(json["hint"]);
  // This fallback, like the one for `placeholder` below, is written both here and as the member's
  // initialiser in the header; keep the two alike.
  q.type = JSONValue::readText(json["type"]).value_or("text");
  // The two places are raised to 1 separately and not compared with each other, so a "number" of 5
  // with an "of" of 3 stays 5 of 3.
  q.number = place(json["number"]);
  q.of = place(json["of"]);
  q.usually = JSONValue::readText(json["usually"]);
  for (const JSONValue& item : reading::items(json["taps"], Conversation::maxItemsRead)) {
    if (!reading::isFilledObject(item)) continue;
    auto label = JSONValue::readText(item["label"]);
    const auto value = item["value"].string();
    // Only the label must be display text. The value is kept untrimmed, even when empty, because a
    // tap sends it back as the answer (TemplateAct::tap).
    if (label && value) q.taps.push_back({std::move(*label), std::string(*value)});
  }
  q.placeholder = JSONValue::readText(json["placeholder"]).value_or("Or type your answer");
  const JSONValueRef daysHours = json["daysHours"];
  // An empty object counts here, unlike in the lists: `{}` gives a choice with no days, from 09:00
  // to 17:00 in UTC. Any other kind of value leaves `daysHours` unset.
  if (daysHours.object() != nullptr) {
    Conversation::DaysHours choice;
    choice.days = reading::displayTexts(daysHours["days"], Conversation::maxItemsRead);
    // Each fallback is the value the new `choice` already holds, so these defaults are written
    // only in DaysHours.
    choice.from = JSONValue::readText(daysHours["from"]).value_or(choice.from);
    choice.to = JSONValue::readText(daysHours["to"]).value_or(choice.to);
    choice.zone = JSONValue::readText(daysHours["zone"]).value_or(choice.zone);
    choice.chosen = reading::flag(daysHours["chosen"]);
    q.daysHours = std::move(choice);
  }
  q.back = JSONValue::readText(json["back"]);
  return q;
}

// Meets the precondition of Done before building one: the version is tested here, and a missing
// title is replaced by the template's, which `read` has already required.
std::optional<Conversation::Done> draft(JSONValueRef json, const std::string& templateTitle) {
  auto versionID = JSONValue::readText(json["versionId"]);
  if (!versionID) return std::nullopt;
  std::vector<Conversation::Allow> allow;
  for (const JSONValue& item : reading::items(json["allow"], Conversation::maxItemsRead)) {
    if (!reading::isFilledObject(item)) continue;
    auto service = JSONValue::readText(item["service"]);
    auto label = JSONValue::readText(item["label"]);
    // Both are needed because the constructor of Allow reports an empty one; the extras may be
    // empty.
    if (service && label) {
      allow.emplace_back(std::move(*service),
                         reading::displayTexts(item["extras"], Conversation::maxItemsRead),
                         std::move(*label));
    }
  }
  // The arguments go by position and several neighbours share a type (`does` and `limits`,
  // `changes` and `uses`), so a swapped pair would still compile. Keep the order of the
  // constructor.
  return Conversation::Done(std::move(*versionID),
                            JSONValue::readText(json["title"]).value_or(templateTitle),
                            JSONValue::readText(json["summary"]),
                            reading::displayTexts(json["does"], Conversation::maxItemsRead),
                            reading::displayTexts(json["limits"], Conversation::maxItemsRead),
                            JSONValue::readText(json["missing"]), std::move(allow),
                            JSONValue::readText(json["askBefore"]).value_or("never"),
                            reading::displayTexts(json["problems"], Conversation::maxItemsRead),
                            reading::flag(json["adapted"]), JSONValue::readText(json["changes"]),
                            JSONValue::readText(json["uses"]));
}

// `read` calls this even when the answer has no hand-off; the words are then missing and the
// result is none. Since the words are not trimmed, a single space is enough for a hand-off.
std::optional<Conversation::Handoff> handoffOf(JSONValueRef json) {
  auto words = reading::stringOfLength(json["words"], 1, reading::kAnyLength);
  if (!words) return std::nullopt;
  return Conversation::Handoff{std::move(*words), JSONValue::readText(json["said"]).value_or(""),
                               JSONValue::readText(json["key"]["service"])};
}

// Members missing on both sides are equal; missing on one side, different.
bool sameMember(const JSONValue& a, const JSONValue& b, std::string_view key) {
  const JSONValueRef left = a[key];
  const JSONValueRef right = b[key];
  // Settles every case with a missing side, so the dereferences below happen only when both
  // members are present.
  if (!left || !right) return !left && !right;
  return *left == *right;
}

}  // namespace

Conversation::Allow::Allow(std::string service, std::vector<std::string> extras,
                           std::string label)
    : service(std::move(service)), extras(std::move(extras)), label(std::move(label)) {
  // `this->` is needed: the parameters have the same names as the members and were moved from
  // above, so the bare names would test the wrong strings.
  VELTO_PRE(!this->service.empty() && !this->label.empty(), "a provider and words");
}

Conversation::Done::Done(std::string versionID, std::string title,
                         std::optional<std::string> summary, std::vector<std::string> does,
                         std::vector<std::string> limits, std::optional<std::string> missing,
                         std::vector<Allow> allow, std::string askBefore,
                         std::vector<std::string> problems, bool adapted,
                         std::optional<std::string> changes, std::optional<std::string> uses)
    : versionID(std::move(versionID)),
      title(std::move(title)),
      summary(std::move(summary)),
      does(std::move(does)),
      limits(std::move(limits)),
      missing(std::move(missing)),
      allow(std::move(allow)),
      askBefore(std::move(askBefore)),
      problems(std::move(problems)),
      adapted(adapted),
      changes(std::move(changes)),
      uses(std::move(uses)) {
  VELTO_PRE(!this->versionID.empty() && !this->title.empty(),
            "a draft by its version, with a title");
}

bool Conversation::keysReady() const {
  // A need in state `choose` or `connect` counts as lacking its key, so one of either makes the
  // result false.
  return std::all_of(needs.begin(), needs.end(),
                     [](const Need& need) { return need.state == Need::State::ready; });
}

std::optional<Conversation> Conversation::read(const JSONValue& answer) {
  if (!reading::isFilledObject(answer)) return std::nullopt;
  const JSONValueRef templateJSON = answer["template"];
  if (!templateJSON) return std::nullopt;
  auto templateID = JSONValue::readText(templateJSON["id"]);
  auto title = JSONValue::readText(templateJSON["title"]);
  if (!templateID || !title) return std::nullopt;

  Conversation c;
  c.id = JSONValue::readText(answer["conversationId"]);
  c.template_.id = std::move(*templateID);
  c.template_.title = std::move(*title);
  c.template_.pitch = JSONValue::readText(templateJSON["pitch"]);
  c.template_.category = JSONValue::readText(templateJSON["category"]);
  c.template_.questions = reading::countOrDigits(templateJSON["questions"]);
  c.template_.previewURL = CapLink::openable(JSONValue::readText(templateJSON["previewUrl"]));
  c.intro = JSONValue::readText(answer["intro"]).value_or("");
  c.model = reading::flag(answer["model"]);
  for (const JSONValue& item : reading::items(answer["keys"], maxItemsRead)) {
    // A need that does not read, for example one with an unknown state, is left out and so has no
    // say in `keysReady`.
    if (auto need = Need::read(item)) c.needs.push_back(std::move(*need));
  }
  c.answered = saidList(answer["answered"]);
  if (const JSONValueRef current = answer["current"]) c.current = questionOf(current);
  c.problem = JSONValue::readText(answer["problem"]);
  // Copied whole because "remembered" and "usedFacts" have no field of their own; operator== looks
  // them up in this copy.
  c.writerAnswer = answer;
  auto heardQuestion = JSONValue::readText(answer["heard"]["question"]);
  auto heardWords = JSONValue::readText(answer["heard"]["words"]);
  // Half of the pair is not enough: without both the question and the words, `heard` stays empty.
  if (heardQuestion && heardWords) {
    c.heard = Heard{std::move(*heardQuestion), std::move(*heardWords)};
  }
  c.named = JSONValue::readText(answer["named"]["words"]);

  const JSONValueRef summary = answer["summary"];
  for (const JSONValue& item : reading::items(summary["keys"], maxItemsRead)) {
    if (!reading::isFilledObject(item)) continue;
    auto label = JSONValue::readText(item["label"]);
    auto words = JSONValue::readText(item["words"]);
    if (label && words) c.summaryKeys.push_back({std::move(*label), std::move(*words)});
  }
  // Repeats are dropped within this list only, so a question may stand both here and in
  // `answered`.
  c.summaryAnswers = saidList(summary["answers"]);
  c.left = reading::countOrDigits(summary["left"]);

  const JSONValueRef handoffJSON = answer["handoff"];
  // The answer's own draft goes first, but only if it has a version: a `done` of `{}` beside a
  // hand-off whose "adapted" has the version "v2" gives the draft "v2".
  if (JSONValue::readText(answer["done"]["versionId"])) {
    c.done = draft(answer["done"], c.template_.title);
  } else if (handoffJSON) {
    c.done = draft(handoffJSON["adapted"], c.template_.title);
  }
  // Independent of the draft above: a hand-off with empty words leaves `handoff` unset, while
  // `done` may still hold its adapted draft.
  c.handoff = handoffOf(handoffJSON);
  c.previewURL = CapLink::openable(JSONValue::readText(answer["previewUrl"]));

  // Looks at the question as read, so a "current" that did not read as a question cannot break it.
  VELTO_POST(!c.current || c.keysReady(), "a question only once every need has a key");
  return c;
}

// Written out by hand, so a new field takes no part until it is added here. Two answers that
// differ only in `intro` are equal.
bool operator==(const TemplateConversation& a, const TemplateConversation& b) {
  return a.id == b.id && a.template_ == b.template_ && a.needs == b.needs &&
         a.answered == b.answered && a.current == b.current && a.problem == b.problem &&
         a.heard == b.heard && sameMember(a.writerAnswer, b.writerAnswer, "remembered") &&
         sameMember(a.writerAnswer, b.writerAnswer, "usedFacts") && a.named == b.named &&
         a.left == b.left && a.done == b.done && a.handoff == b.handoff &&
         a.summaryAnswers == b.summaryAnswers && a.summaryKeys == b.summaryKeys;
}

}  // namespace velto
