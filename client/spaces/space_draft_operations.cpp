// The operations of SpacesAPI on space drafts: handing the person's words to Velto, starting,
// reading, changing and dropping a draft, and making the space from one version of it.
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_draft.h"
#include "client/spaces/space_reading.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using spaces_internal::kTimeout;

namespace {

// Serves every operation here except createFromDraft; the "action" member of the input ("ask",
// "read", "create", "update" or "drop") tells the tool which one is meant.
constexpr std::string_view kDraftTool = "velto_space_draft";
constexpr std::string_view kCreateTool = "velto_space_draft_create_space";

// Whether `words` can start a draft: not blank, at most 4,000 characters as given.
bool areWords(const std::string& words) {
  // The two tests look at different text: blankness is judged on the trimmed words, length on the
  // words as given. So 3,999 letters followed by two spaces count as 4,001 characters and fail.
  return !text::trimmed(words).empty() && reading::hasCharacters(words, 1, 4000);
}

// An empty list becomes an empty array, not a missing member, so updateDraft can send "no people"
// as something other than "people unchanged".
JSONValue texts(const std::vector<std::string>& list) {
  JSONValue::Array array;
  for (const auto& item : list) array.push_back(item);
  return array;
}

// The draft of a velto_space_draft answer; unreadable when it has none that reads.
SpaceDraftReview draftOf(const JSONValue& answer) {
  auto draft = SpaceDraftReview::read(answer["draft"]);
  if (!draft) throw VeltoError::unreadable(kDraftTool);
  return std::move(*draft);
}

}  // namespace

std::optional<std::string> SpacesAPI::askVeltoToSetUp(const std::string& words) const {
  VELTO_REQUIRE(areWords(words), "words, at most 4,000 characters");
  const auto answer = tools.call<JSONValue>(
      Tool(std::string(kDraftTool)),
      JSONValue(JSONValue::Object{{"action", "ask"}, {"words", words}}), kTimeout);
  // A missing or unreadable conversation id gives none and is not an error, unlike a missing draft
  // in the operations that end in draftOf.
  return identifierText(answer["velto"]["conversationId"]);
}

std::optional<SpaceDraftReview> SpacesAPI::latestDraft() const {
  // Declared outside the try so that draftOf runs after the catch: only a notFound from the call
  // itself can mean "no draft", while a draft that does not read is thrown to the caller.
  JSONValue answer;
  try {
    // Sends the same "read" action as readDraft, but without a "draftId".
    answer = tools.call<JSONValue>(Tool(std::string(kDraftTool)),
                                   JSONValue(JSONValue::Object{{"action", "read"}}), kTimeout);
  } catch (const VeltoError& error) {
    // The person has no draft.
    if (error.code == VeltoError::Code::notFound) return std::nullopt;
    throw;
  }
  return draftOf(answer);
}

SpaceDraftReview SpacesAPI::startDraft(const std::string& words,
                                       const std::optional<std::string>& org) const {
  VELTO_REQUIRE(areWords(words), "words, at most 4,000 characters");
  // An unset org is fine and leaves "org" out of the input; one that is set but empty breaks the
  // precondition.
  VELTO_REQUIRE(!org || !org->empty(), "an org, when one is named");
  JSONValue::Object input{{"action", "create"}, {"words", words}};
  if (org) input.insertOrAssign("org", *org);
  return draftOf(
      tools.call<JSONValue>(Tool(std::string(kDraftTool)), JSONValue(std::move(input)), kTimeout));
}

SpaceDraftReview SpacesAPI::readDraft(const std::string& draftID) const {
  VELTO_REQUIRE(isID(draftID), "a draft, by its id");
  return draftOf(tools.call<JSONValue>(
      Tool(std::string(kDraftTool)),
      JSONValue(JSONValue::Object{{"action", "read"}, {"draftId", draftID}}), kTimeout));
}

SpaceDraftReview SpacesAPI::updateDraft(const std::string& draftID,
                                        std::optional<std::int64_t> version,
                                        const SpaceDraftEdit& edit) const {
  // The version may be left out here, while createFromDraft requires one; when given, it must be
  // at least 1 in both.
  VELTO_REQUIRE((!version || *version >= 1) && isID(draftID), "a draft, by its id, at a version");
  JSONValue::Object input{{"action", "update"}, {"draftId", draftID}};
  if (version) input.insertOrAssign("version", *version);
  // Each test below asks whether the field is set, not what it holds. A withVelto set to false is
  // sent as false, and a name set to "" is sent as "". With no field set, the call still goes out,
  // holding only the action, the draft's id and any version.
  if (edit.name) input.insertOrAssign("name", *edit.name);
  if (edit.about) input.insertOrAssign("about", *edit.about);
  if (edit.preset) input.insertOrAssign("preset", *edit.preset);
  if (edit.people) input.insertOrAssign("people", texts(*edit.people));
  if (edit.emails) input.insertOrAssign("emails", texts(*edit.emails));
  if (edit.agents) input.insertOrAssign("agents", texts(*edit.agents));
  if (edit.withVelto) input.insertOrAssign("withVelto", *edit.withVelto);
  if (edit.askFirst) input.insertOrAssign("askFirst", *edit.askFirst);
  if (edit.org) input.insertOrAssign("org", *edit.org);
  return draftOf(
      tools.call<JSONValue>(Tool(std::string(kDraftTool)), JSONValue(std::move(input)), kTimeout));
}

void SpacesAPI::dropDraft(const std::string& draftID) const {
  VELTO_REQUIRE(isID(draftID), "a draft, by its id");
  (void)tools.call<JSONValue>(Tool(std::string(kDraftTool)),
                              JSONValue(JSONValue::Object{{"action", "drop"}, {"draftId", draftID}}),
                              kTimeout);
}

SpaceDraftMade SpacesAPI::createFromDraft(const std::string& draftID, std::int64_t version) const {
  VELTO_REQUIRE(version >= 1 && isID(draftID), "a draft, by its id, at a version");
  const auto answer = tools.call<JSONValue>(
      Tool(std::string(kCreateTool)),
      JSONValue(JSONValue::Object{{"draftId", draftID}, {"version", version}}), kTimeout);
  auto spaceID = identifierText(answer["space"]["id"]);
  // The space's id is the one part of this answer that must read. The throw comes after the call
  // has returned, so it tells that the answer was unreadable, not that no space was made.
  if (!spaceID) throw VeltoError::unreadable(kCreateTool);
  SpaceDraftMade made{std::move(*spaceID), {}};
  // Read leniently, since the space's id is already in hand: an element without a readable "what"
  // is skipped, and the result is still returned.
  for (const JSONValue& element : reading::items(answer["notMade"], space_reading::listBound)) {
    if (!reading::isFilledObject(element)) continue;
    auto what = JSONValue::readText(element["what"]);
    if (!what) continue;
    const auto why = JSONValue::readText(element["why"]);
    // A "what" of "agents" with a "why" of "not allowed" gives "agents: not allowed"; without a
    // "why" it gives just "agents".
    made.notMade.push_back(why ? *what + ": " + *why : std::move(*what));
  }
  return made;
}

}  // namespace velto
