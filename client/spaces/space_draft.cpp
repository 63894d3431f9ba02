// The space draft and its reader.
#include "client/spaces/space_draft.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/spaces/space_reading.h"
#include "contract/check.h"

namespace velto {
namespace {

using space_reading::listBound;

// The words the reader gives where a draft gives none.
namespace words {
// These are views, so each use as a fallback wraps the word in std::string: value_or on an
// optional string needs an implicit conversion, and a view has none.
constexpr std::string_view noKind = "none";
constexpr std::string_view notChosen = "Not chosen yet";
constexpr std::string_view drafting = "drafting";
constexpr std::string_view yourOrg = "your org";
// Not a fallback like the others: the reader compares "saidBy" with it.
constexpr std::string_view agent = "agent";
}  // namespace words

std::vector<std::string> texts(JSONValueRef json) { return reading::displayTexts(json, listBound); }

SpaceDraftReview::How howOf(JSONValueRef json) {
  SpaceDraftReview::How how;
  for (const JSONValue& element : reading::items(json["differences"], listBound)) {
    if (!reading::isFilledObject(element)) continue;
    // A difference without a label is skipped and the others keep their order.
    if (auto label = JSONValue::readText(element["label"])) {
      how.differences.push_back({std::move(*label), reading::flag(element["on"])});
    }
  }
  how.kind = JSONValue::readText(json["kind"]).value_or(std::string(words::noKind));
  how.presetID = JSONValue::readText(json["preset"]["id"]);
  how.presetName = JSONValue::readText(json["preset"]["name"]);
  how.securityDraft = identifierText(json["securityDraft"]);
  how.line = JSONValue::readText(json["line"]).value_or(std::string(words::notChosen));
  return how;
}

}  // namespace

// Id, version and the words said are required and checked before anything is built, so a draft
// lacking one of them yields nothing. Every later field either has a fallback or may stay empty.
std::optional<SpaceDraftReview> SpaceDraftReview::read(JSONValueRef json) {
  auto id = identifierText(json["id"]);
  if (!id) return std::nullopt;
  // Only a whole JSON number: a draft's version never comes as a string.
  const auto version = json["version"].intValue();
  // Stricter than SpaceDraft::read, which turns a bad version into 1: here a version of 0, or
  // none, rejects the whole draft.
  if (!version || *version < 1) return std::nullopt;
  auto said = reading::sentText(json["said"]);
  if (!said) return std::nullopt;

  SpaceDraftReview draft;
  draft.id = std::move(*id);
  draft.version = *version;
  draft.said = std::move(*said);
  draft.status = JSONValue::readText(json["status"]).value_or(std::string(words::drafting));
  // Phrased as "not the agent", so a missing or unfamiliar "saidBy" counts as said by the person.
  draft.saidByYou = json["saidBy"].string() != std::optional<std::string_view>(words::agent);
  draft.orgName = JSONValue::readText(json["org"]["name"]).value_or(std::string(words::yourOrg));
  draft.orgID = identifierText(json["org"]["id"]);
  draft.name = JSONValue::readText(json["name"]);
  draft.about = JSONValue::readText(json["about"]);
  draft.how = howOf(json["how"]);
  for (const JSONValue& element : reading::items(json["people"], listBound)) {
    if (!reading::isFilledObject(element)) continue;
    auto userID = identifierText(element["userId"]);
    auto name = JSONValue::readText(element["name"]);
    // A person needs both id and name; one with only half is left out and the loop goes on.
    if (userID && name) draft.people.push_back({std::move(*userID), std::move(*name)});
  }
  draft.emails = texts(json["emails"]);
  draft.agents = texts(json["agents"]);
  // Both this flag and the next default to true, so only an answer that says otherwise turns them
  // off.
  draft.withVelto = reading::flag(json["withVelto"], true);
  draft.askFirst = reading::flag(json["link"]["askFirst"], true);
  // Anything but an object leaves the marks empty without rejecting the draft.
  if (const JSONValue::Object* marks = json["marks"].object()) {
    for (const auto& member : *marks) {
      const auto text = member.value().string();
      // The text is dereferenced only when present. A value that is no string, or a word Mark
      // doesn't know, drops that one mark and keeps the rest.
      if (const auto mark = text ? fromRawValue<Mark>(*text) : std::nullopt) {
        draft.marks.emplace(std::string(member.key()), *mark);
      }
    }
  }
  draft.veltoConversation = JSONValue::readText(json["velto"]["conversationId"]);
  draft.veltoProblem = JSONValue::readText(json["velto"]["problem"]);
  draft.spaceID = identifierText(json["spaceId"]);
  draft.needs = texts(json["needs"]);
  // Checks the field, not the local it came from, which has been moved out by now.
  VELTO_POST(!draft.said.empty(), "a draft with a version and the words said");
  return draft;
}

}  // namespace velto
