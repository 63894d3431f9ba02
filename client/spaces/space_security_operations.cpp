// The operations of SpacesAPI on the security settings of a space: reading them and their
// presets, previewing and applying a change, checking an ask, and having Velto write, follow
// and keep a settings draft.
#include <utility>

#include "client/agents/builder_runs_api.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/spaces/internal/space_operation_rules.h"
#include "client/spaces/space_security.h"
#include "client/spaces/space_security_records.h"
#include "client/spaces/spaces_api.h"

namespace velto {

using spaces_internal::kTimeout;

namespace {

// The longest run id a running author answer may name.
constexpr std::size_t kRunIDLength = 40;
// The status of an author answer that started a run.
constexpr std::string_view kRunning = "running";
// What a person sees when the server cannot give the presets of a space not yet made.
constexpr std::string_view kNeedsUpdate =
    "This Velto server needs an update before a new space can start from a draft or a preset.";

}  // namespace

// The id goes to the reader as well as into the call, because the state takes it as its own when
// the answer names no space.
SpaceSecurityState SpacesAPI::security(const std::string& spaceID) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>(
      "velto_space_security", JSONValue(JSONValue::Object{{"spaceId", spaceID}}), kTimeout);
  return SpaceSecurityState::read(answer, spaceID);
}

// The input holds either "spaceId" or "forNewSpace", never both. Empty `words` pass the check and
// are sent as an empty "q", while absent `words` leave "q" out.
SpaceSecurityCatalog SpacesAPI::securityCatalog(const std::optional<std::string>& spaceID,
                                                const std::optional<std::string>& words) const {
  VELTO_REQUIRE(!spaceID || isID(*spaceID), "a space is named by its id");
  VELTO_REQUIRE(!words || reading::hasCharacters(*words, 0, 200),
                "a search of up to 200 characters");
  JSONValue::Object input;
  if (spaceID) {
    input.insertOrAssign("spaceId", *spaceID);
  } else {
    input.insertOrAssign("forNewSpace", true);
  }
  if (words) input.insertOrAssign("q", *words);
  // The reader runs inside the try as well, so an unreadable answer also passes through the
  // handler, which rethrows it untouched unless its code is invalidInput.
  try {
    const auto answer =
        tools.call<JSONValue>("velto_space_security_catalog", JSONValue(std::move(input)), kTimeout);
    return SpaceSecurityCatalog::read(answer);
  } catch (const VeltoError& error) {
    // A server that cannot start a new space from a preset refuses the question itself.
    if (spaceID || error.code != VeltoError::Code::invalidInput) throw;
    // Only the question without a space is reworded: its invalidInput becomes unknownTool with
    // words a person can act on, and the status of the first error is carried over. With a
    // `spaceID`, the same invalidInput reaches the caller as it came.
    throw VeltoError(VeltoError::Code::unknownTool, std::string(kNeedsUpdate),
                     {.status = error.status});
  }
}

// The input comes from SecurityAskInput::make, as in securityApply, so one ask is sent in the same
// form to both tools and the preview speaks of the change an apply would ask for.
SpaceSecurityPreview SpacesAPI::securityPreview(const std::string& spaceID,
                                                const SpaceSecurityAsk& ask) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>("velto_space_security_preview",
                                            SecurityAskInput::make(spaceID, ask), kTimeout);
  return SpaceSecurityPreview::read(answer);
}

// With a single argument the string is a draft id, not a space id; no space is sent. It is only
// checked for not being empty, so a space id passed by mistake is not caught here.
SpaceSecurityPreview SpacesAPI::securityPreview(const std::string& draftID) const {
  VELTO_REQUIRE(!draftID.empty(), "a draft");
  const auto answer = tools.call<JSONValue>(
      "velto_space_security_preview", JSONValue(JSONValue::Object{{"draftId", draftID}}), kTimeout);
  return SpaceSecurityPreview::read(answer);
}

// A normal return does not mean the whole change took effect. What did not happen comes back in
// `notApplied` and `noAccount`, so a caller has to look at both; errors of the call itself are
// thrown.
SpaceSecurityApplied SpacesAPI::securityApply(const std::string& spaceID,
                                              const SpaceSecurityAsk& ask) const {
  VELTO_REQUIRE(isID(spaceID), "a space is named by its id");
  const auto answer = tools.call<JSONValue>("velto_space_security_apply",
                                            SecurityAskInput::make(spaceID, ask), kTimeout);
  return SpaceSecurityApplied::read(answer);
}

// A missing verdict is never handed on as an empty one: the reader throws when "verdict" or
// "words" gives no text.
SpaceSecurityVerdict SpacesAPI::securityCheck(const std::string& spaceID, const std::string& asker,
                                              const std::string& action) const {
  VELTO_REQUIRE(isID(spaceID) && !asker.empty() && !action.empty(),
                "a space, who asks and what they ask");
  const auto answer = tools.call<JSONValue>(
      "velto_space_security_check",
      JSONValue(JSONValue::Object{{"spaceId", spaceID}, {"asker", asker}, {"action", action}}),
      kTimeout);
  return SpaceSecurityVerdict::read(answer);
}

// There are two good outcomes. A "running" answer gives a run id, to be followed with securityRun;
// an answer with another status, or with none, is handed on whole. `name` and `about` are for a
// space not yet made, which is why neither may come with a `spaceID`.
BuilderStarted SpacesAPI::startSecurityDraft(const SpacesStartSecurityDraftRequest& draft) const {
  const auto& spaceID = draft.spaceID;
  const auto& name = draft.name;
  const auto& about = draft.about;
  const auto& request = draft.request;
  const auto& draftID = draft.draftID;
  constexpr std::string_view tool = "velto_space_security_author";
  VELTO_REQUIRE(!spaceID || isID(*spaceID), "a space is named by its id");
  VELTO_REQUIRE(!spaceID || (!name && !about), "a space that is has its own name");
  // Trimming serves only the test for blank words: a request of three spaces is refused, while "
  // hi " passes and is sent with its spaces.
  VELTO_REQUIRE(!text::trimmed(request).empty() && reading::hasCharacters(request, 1, 4000),
                "the person's words, at most 4,000 characters");
  JSONValue::Object input{{"request", request}, {"run", true}};
  if (spaceID) input.insertOrAssign("spaceId", *spaceID);
  if (name) input.insertOrAssign("name", *name);
  if (about) input.insertOrAssign("about", *about);
  if (draftID) input.insertOrAssign("draftId", *draftID);
  auto answer = tools.call<JSONValue>(Tool(std::string(tool)), JSONValue(std::move(input)), kTimeout);
  // An absent status compares unequal to kRunning too, since an empty optional never equals one
  // that holds a value, so such an answer is returned rather than refused.
  if (answer["status"].string() != std::optional<std::string_view>(kRunning)) {
    return BuilderStarted::answered(std::move(answer));
  }
  // A running answer without a usable run id is an error, because the caller would have nothing to
  // follow.
  auto runID = reading::displayText(answer["runId"], kRunIDLength);
  if (!runID) throw VeltoError::unreadable(tool);
  return BuilderStarted::run(std::move(*runID));
}

// Follows the run that startSecurityDraft named, through a BuilderRunsAPI made on the same tools.
// Neither argument is checked here.
BuilderRun SpacesAPI::securityRun(const std::string& runID,
                                  std::optional<std::int64_t> after) const {
  return BuilderRunsAPI{tools}.show(runID, after, BuilderRunsAPI::pollMs);
}

// The answer is dropped, so a failure shows only as a thrown error. removeKeptSecurity calls the
// same tool; the members sent tell the two apart, "draftId" with "name" here and "entryId" with
// "remove" there.
void SpacesAPI::keepSecurityDraft(const std::string& draftID, const std::string& name) const {
  VELTO_REQUIRE(!draftID.empty() && reading::hasCharacters(name, 1, 60), "a draft and a short name");
  (void)tools.call<JSONValue>(
      "velto_space_security_keep",
      JSONValue(JSONValue::Object{{"draftId", draftID}, {"name", name}}), kTimeout);
}

// Takes the id of the kept entry, not that of the draft given to keepSecurityDraft.
void SpacesAPI::removeKeptSecurity(const std::string& entryID) const {
  VELTO_REQUIRE(!entryID.empty(), "an entry");
  (void)tools.call<JSONValue>(
      "velto_space_security_keep",
      JSONValue(JSONValue::Object{{"entryId", entryID}, {"remove", true}}), kTimeout);
}

}  // namespace velto
