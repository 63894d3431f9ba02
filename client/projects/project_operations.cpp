// The project operations of MemoryAPI: adding and describing a project, the folders note,
// sessions filed under projects, takeaways and the suggestions of projects and collaborators.
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/server_refusal.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/memory/memory_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::size_t kLongestCursor = 2048;
constexpr std::int64_t kLargestPage = 50;
constexpr std::size_t kMostSeenViews = 1000;

// Refuses an answer that fails a rule of its own (unreadable, reported once). Server data
// never reaches a failing check.
#define VELTO_PROJECTS_ENSURE(cond, tool, phrase)               \
  do {                                                          \
    if (!(cond)) throw reading::refuse(tool, "answer", phrase); \
  } while (false)

// ---- Rules of the arguments.

bool isCursor(const std::optional<std::string>& cursor) {
  // An absent cursor passes, since it asks for the first page. One that is present must have 1 to
  // 2048 characters, so an empty string fails here instead of being sent as if it were a position.
  if (!cursor) return true;
  const std::size_t count = text::characterCount(*cursor);
  return count >= 1 && count <= kLongestCursor;
}

// No limit passes and is left out of the request by pageInput. Both ends are included: 1 and 50
// pass, 0 and 51 fail.
bool isPage(std::optional<std::int64_t> limit) {
  return !limit || (*limit >= 1 && *limit <= kLargestPage);
}

// Not blank once trimmed.
bool isNotBlank(std::string_view text) { return !text::trimmed(text).empty(); }

// ---- Inputs.

JSONValue::Object pageInput(const std::optional<std::string>& cursor,
                            std::optional<std::int64_t> limit) {
  // An absent argument leaves its member out of the object instead of sending an empty value.
  // Callers run isCursor and isPage first, because the values are copied in here without a check.
  JSONValue::Object input;
  if (cursor) input.insertOrAssign("cursor", JSONValue(*cursor));
  if (limit) input.insertOrAssign("limit", JSONValue(*limit));
  return input;
}

// The optional members of a request go through here: with no text the object stays as it was.
// Rules on which members belong together must be checked by the caller beforehand.
void setWhenGiven(JSONValue::Object& input, std::string key, const std::optional<std::string>& text) {
  if (text) input.insertOrAssign(std::move(key), JSONValue(*text));
}

// A page without sessions passes. ProjectSession::fromJSON already drops a value with an empty
// reading key, so this restates that rule for the finished page, where a single failing session
// refuses the whole answer.
bool sessionsHaveReadingKeys(const SessionsPage& page) {
  return std::all_of(page.sessions.begin(), page.sessions.end(),
                     [](const ProjectSession& session) { return !session.readingKey.empty(); });
}

}  // namespace

// Adds a project under a caller-made key and returns the answer once it names the new project. The
// key is an argument, not made here, so a caller who repeats the call can pass the same one.
ProjectReviewed MemoryAPI::addProject(const std::string& name,
                                      const std::string& idempotencyKey) const {
  // Trimming is used just to test for blankness. The name is sent as given, so spaces around it
  // count towards the 200 characters.
  VELTO_REQUIRE(isNotBlank(name) && text::characterCount(name) <= 200,
                         "a name of up to 200 characters");
  VELTO_REQUIRE(isUUIDString(idempotencyKey), "one key per project added, a UUID");
  const JSONValue input(JSONValue::Object{
      {"action", "add"}, {"name", name}, {"idempotencyKey", idempotencyKey}});
  ProjectReviewed reviewed = tools.call<ProjectReviewed>("velto_project_review", input, kTimeout);
  // The presence test must stand before the id test, because the id is read through the optional.
  // An answer without a usable id is refused, since later calls such as describeProject require a
  // valid project key.
  VELTO_PROJECTS_ENSURE(reviewed.project && ProjectKey::valid(reviewed.project->id),
                        "velto_project_review", "the project added, by its id");
  return reviewed;
}

// Sends a new description together with the heads the person had in view. The fixed members are
// set first, then the description writes itself into the same object, which is moved into the
// call; nothing may use that object afterwards.
ProjectReviewed MemoryAPI::describeProject(const std::string& project,
                                           const ProjectDescription& description,
                                           const std::vector<std::string>& expectedHeads) const {
  VELTO_REQUIRE(ProjectKey::valid(project), "a project is named by its id");
  // An empty list passes and is sent as an empty array. The limit is 50 heads.
  VELTO_REQUIRE(ProjectHeads::valid(expectedHeads),
                         "the heads the person saw, each a UUID, once");
  VELTO_REQUIRE(description.withinBounds(), "a description within Core's bounds");
  JSONValue::Array heads;
  // Heads go out in the order and letter case they were given; lower-casing happens just inside
  // the duplicate test.
  for (const std::string& head : expectedHeads) heads.push_back(JSONValue(head));
  JSONValue::Object input{
      {"projectId", project}, {"action", "describe"}, {"expectedHeads", std::move(heads)}};
  description.encode(input);
  ProjectReviewed reviewed =
      tools.call<ProjectReviewed>("velto_project_review", JSONValue(std::move(input)), kTimeout);
  // Success here means a recorded observation, so unlike addProject this looks at the
  // observation's id and not at the project. Presence is tested before the value is read.
  VELTO_PROJECTS_ENSURE(reviewed.observationId && isUUIDString(*reviewed.observationId),
                        "velto_project_review", "the observation that records it");
  return reviewed;
}

// Reads the note by calling the tool with no input; setFoldersNote calls the same tool with a
// "note" member to change it.
FoldersNote MemoryAPI::foldersNote() const {
  return tools.call<FoldersNote>("velto_folders_note", NoInput{}, kTimeout);
}

// None is a real argument here, standing for no note. A blank text is refused, so there is a
// single way to say that.
FoldersNote MemoryAPI::setFoldersNote(const std::optional<std::string>& note) const {
  VELTO_REQUIRE(
      !note || (isNotBlank(*note) && text::characterCount(*note) <= FoldersNote::longest),
      "a note of up to 2,000 characters, or none");
  // The "note" member is present in both cases; for none it holds a default JSONValue. Leaving it
  // out, as setWhenGiven does, would make the request look like the plain read of foldersNote.
  const JSONValue input(JSONValue::Object{{"note", note ? JSONValue(*note) : JSONValue()}});
  return tools.call<FoldersNote>("velto_folders_note", input, kTimeout);
}

// Fetches one page of a project's sessions. Arguments are checked before the request is built, and
// the answer is checked before it is returned, so a caller gets either a page that meets the rule
// or an exception.
SessionsPage MemoryAPI::projectSessions(const std::string& project,
                                        const std::optional<std::string>& cursor,
                                        std::optional<std::int64_t> limit) const {
  VELTO_REQUIRE(ProjectKey::valid(project), "a project is named by its id");
  VELTO_REQUIRE(isCursor(cursor), "a cursor the last page gave");
  VELTO_REQUIRE(isPage(limit), "a page of 1 to 50");
  JSONValue::Object input = pageInput(cursor, limit);
  // The project joins the paging members, which pageInput may have left empty. This member is what
  // sets the request apart from that of sessionsWeek, which uses the same tool.
  input.insertOrAssign("projectId", JSONValue(project));
  SessionsPage page =
      tools.call<SessionsPage>("velto_project_sessions", JSONValue(std::move(input)), kTimeout);
  VELTO_PROJECTS_ENSURE(sessionsHaveReadingKeys(page), "velto_project_sessions",
                        "each session by its reading key");
  return page;
}

// Calls the tool of projectSessions without input and reads the answer as another type: counts per
// project instead of a page of sessions.
SessionsWeek MemoryAPI::sessionsWeek() const {
  SessionsWeek week = tools.call<SessionsWeek>("velto_project_sessions", NoInput{}, kTimeout);
  VELTO_PROJECTS_ENSURE(std::all_of(week.projects.begin(), week.projects.end(),
                                    [](const SessionsWeek::Project& project) {
                                      // A count of 0 passes and a negative one does not. Keys must
                                      // meet the same rule that projectSessions puts on its
                                      // argument, so a key from this answer can be passed straight
                                      // to it.
                                      return ProjectKey::valid(project.key) &&
                                             project.sessions >= 0;
                                    }),
                        "velto_project_sessions", "a count per project, by its id");
  return week;
}

// Pages like projectSessions but without a project. The names below are references into the
// request, which must outlive the call; nothing is copied until the input is built.
SessionsPage MemoryAPI::unfiledSessions(const MemoryUnfiledSessionsRequest& request) const {
  const auto& cursor = request.cursor;
  const auto& limit = request.limit;
  const auto& summary = request.summary;
  VELTO_REQUIRE(isCursor(cursor), "a cursor the last page gave");
  VELTO_REQUIRE(isPage(limit), "a page of 1 to 50");
  JSONValue::Object input = pageInput(cursor, limit);
  // This tests whether a summary was given, not what it says; whichever value is present is sent
  // on.
  if (summary) input.insertOrAssign("summary", JSONValue(*summary));
  SessionsPage page =
      tools.call<SessionsPage>("velto_unfiled_sessions", JSONValue(std::move(input)), kTimeout);
  VELTO_PROJECTS_ENSURE(sessionsHaveReadingKeys(page), "velto_unfiled_sessions",
                        "each session by its reading key");
  return page;
}

// Files a session, or a day of one, under a project or under none. ProjectSession::sessionScope
// builds the scope text for a whole session.
SessionFiled MemoryAPI::fileSession(const std::string& scope,
                                    const std::optional<std::string>& project,
                                    const std::string& idempotencyKey) const {
  // Just the length is tested, 1 to 620 characters, the same upper bound as a session's reading
  // key. The form of the scope is not looked at here.
  VELTO_REQUIRE(!scope.empty() && text::characterCount(scope) <= 620,
                         "a session's day or the whole session");
  VELTO_REQUIRE(!project || ProjectKey::valid(*project),
                         "a tracked project's id, or none");
  VELTO_REQUIRE(isUUIDString(idempotencyKey), "one key per choice, a UUID");
  // The choice of no project is sent as the word "none", so the "project" member is present in
  // either case and the choice is explicit.
  const JSONValue input(JSONValue::Object{{"scope", scope},
                                          {"project", project ? *project : std::string("none")},
                                          {"idempotencyKey", idempotencyKey}});
  return tools.call<SessionFiled>("velto_session_file", input, kTimeout);
}

// Fetches one page of a project's takeaway lines, with the argument rules and the request shape of
// projectSessions. The tool is also used by takeawaysBrief, which sends no project.
TakeawaysPage MemoryAPI::projectTakeaways(const std::string& project,
                                          const std::optional<std::string>& cursor,
                                          std::optional<std::int64_t> limit) const {
  VELTO_REQUIRE(ProjectKey::valid(project), "a project is named by its id");
  VELTO_REQUIRE(isCursor(cursor), "a cursor the last page gave");
  VELTO_REQUIRE(isPage(limit), "a page of 1 to 50");
  JSONValue::Object input = pageInput(cursor, limit);
  input.insertOrAssign("projectId", JSONValue(project));
  TakeawaysPage page =
      tools.call<TakeawaysPage>("velto_project_takeaways", JSONValue(std::move(input)), kTimeout);
  VELTO_PROJECTS_ENSURE(std::all_of(page.lines.begin(), page.lines.end(),
                                    [](const TakeawayLine& line) {
                                      // The comparison covers the start of the key alone. One line
                                      // from another kind of view refuses the whole page, while a
                                      // page without lines passes.
                                      return line.viewKey.starts_with(takeawaysViewPrefix);
                                    }),
                        "velto_project_takeaways", "each line in a takeaways view");
  return page;
}

// Reports which views, at which versions, the person has read. The answer is taken as raw JSON
// because nothing in it is returned; it serves just to confirm that the server took the full list.
void MemoryAPI::markTakeawaysSeen(const std::string& project,
                                  const std::vector<ProjectSeen::View>& views) const {
  // From 1 to 1000 views may be sent at once. With at least one view sent, a confirmation that
  // lists nothing can't match the count below.
  VELTO_REQUIRE(
      ProjectKey::valid(project) && !views.empty() && views.size() <= kMostSeenViews,
      "a project and the views its page read");
  JSONValue::Array items;
  for (const ProjectSeen::View& view : views) {
    items.push_back(JSONValue(
        JSONValue::Object{{"viewKey", view.viewKey}, {"version", JSONValue(view.version)}}));
  }
  const JSONValue input(JSONValue::Object{{"projectId", project}, {"views", std::move(items)}});
  const JSONValue answer = tools.call<JSONValue>("velto_project_takeaways_seen", input, kTimeout);
  // One past the views sent is enough to know the list is longer.
  const auto seen =
      reading::items(answer["seen"]["views"], static_cast<std::int64_t>(views.size()) + 1);
  // The confirmation is by number, not by key. With 3 views sent at most 4 are read back, so an
  // answer of 10 gives 4, which differs from 3 and is refused; an answer of 2 is refused as well.
  if (answer["seen"].object() == nullptr || seen.size() != views.size()) {
    throw VeltoError::unreadable("velto_project_takeaways_seen");
  }
}

// Asks the tool of projectTakeaways for its other answer, a brief over projects, by sending no
// input.
TakeawaysBrief MemoryAPI::takeawaysBrief() const {
  TakeawaysBrief brief =
      tools.call<TakeawaysBrief>("velto_project_takeaways", NoInput{}, kTimeout);
  VELTO_PROJECTS_ENSURE(std::all_of(brief.projects.begin(), brief.projects.end(),
                                    [](const TakeawaysBrief::Project& project) {
                                      // A project with 0 lines is accepted; a negative count or a
                                      // malformed key refuses the whole brief.
                                      return ProjectKey::valid(project.key) && project.lines >= 0;
                                    }),
                        "velto_project_takeaways", "a brief per project, by its id");
  return brief;
}

// Sends the person's choice on one takeaway line. The checks run from the line's address to the
// choice and its text, and the request is built after the last of them.
TakeawayReviewed MemoryAPI::reviewTakeaway(const MemoryReviewTakeawayRequest& request) const {
  const auto& viewKey = request.viewKey;
  const auto& lineID = request.lineID;
  const auto& action = request.action;
  const auto& text = request.text;
  const auto& idempotencyKey = request.idempotencyKey;
  VELTO_REQUIRE(isTakeawaysView(viewKey), "a takeaways view");
  VELTO_REQUIRE(isUUIDString(lineID), "a line by its identity");
  // Comparing the two truth values covers both mistakes at once: a correction without text fails,
  // and so does a text given with another action.
  VELTO_REQUIRE(text.has_value() == (action == TakeawayChoice::correct),
                         "a correction, and only a correction, says the line in the person's "
                         "words");
  VELTO_REQUIRE(!text || TakeawayLineRule::isLine(*text),
                         "one line of up to 2,000 characters");
  VELTO_REQUIRE(isUUIDString(idempotencyKey), "one key per choice, a UUID");
  JSONValue::Object input{{"viewKey", viewKey},
                          {"lineId", lineID},
                          {"action", std::string(rawValue(action))},
                          {"idempotencyKey", idempotencyKey}};
  // After the checks above, "text" is present exactly when the action is a correction.
  setWhenGiven(input, "text", text);
  return tools.call<TakeawayReviewed>("velto_takeaway_review", JSONValue(std::move(input)),
                                      kTimeout);
}

// Returns the suggestions after making sure no id appears twice, so that a choice sent by id means
// one suggestion.
SuggestionsRead MemoryAPI::projectSuggestions() const {
  SuggestionsRead read =
      tools.call<SuggestionsRead>("velto_project_suggestions", NoInput{}, kTimeout);
  // The set holds views into the ids of `read`, so the suggestions must not be changed before the
  // sizes are compared. Three suggestions with ids a, b and a leave 2 entries against 3, and the
  // answer is refused.
  std::set<std::string_view> ids;
  for (const ProjectSuggestion& suggestion : read.suggestions) ids.insert(suggestion.id);
  VELTO_PROJECTS_ENSURE(ids.size() == read.suggestions.size(), "velto_project_suggestions",
                        "each suggestion once");
  return read;
}

CollaboratorsRead MemoryAPI::collaboratorSuggestions() const {
  return tools.call<CollaboratorsRead>("velto_collaborator_suggestions", NoInput{}, kTimeout);
}

// Sends a choice about a collaborator suggestion and returns the server's sentence in "said".
// There is no idempotency key here, unlike in chooseSuggestion.
std::string MemoryAPI::chooseCollaborator(const std::string& suggestion, CollaboratorChoice choice,
                                          const std::optional<std::string>& person) const {
  VELTO_REQUIRE(CollaboratorSuggestion::valid(suggestion), "a suggestion, by its key");
  // A person must be given for the choice `same` and must be absent for the others; either
  // mismatch fails.
  VELTO_REQUIRE(person.has_value() == (choice == CollaboratorChoice::same),
                         "someone named exactly for This is");
  JSONValue::Object input{{"suggestion", suggestion}, {"choice", std::string(rawValue(choice))}};
  setWhenGiven(input, "person", person);
  const JSONValue answer = tools.call<JSONValue>("velto_collaborator_suggestion_choose",
                                                 JSONValue(std::move(input)), kTimeout);
  const auto said = answer["said"].string();
  // An answer without a string, or with an empty one, is unreadable, so callers can show the
  // result without testing for emptiness.
  if (!said || said->empty()) throw VeltoError::unreadable("velto_collaborator_suggestion_choose");
  return std::string(*said);
}

// Sends a choice about a project suggestion. Two members depend on the choice: `track` needs a
// name and `add` needs a project. A note may go with any choice.
SuggestionChosen MemoryAPI::chooseSuggestion(const MemoryChooseSuggestionRequest& request) const {
  const auto& suggestion = request.suggestion;
  const auto& choice = request.choice;
  const auto& name = request.name;
  const auto& projectID = request.projectID;
  const auto& note = request.note;
  const auto& idempotencyKey = request.idempotencyKey;
  VELTO_REQUIRE(SuggestionKey::valid(suggestion), "a suggestion, by its id");
  VELTO_REQUIRE(name.has_value() == (choice == SuggestionChoice::track),
                         "a track, and only a track, says the project's name");
  // Length is counted in UTF-16 units here, while addProject counts characters. A character beyond
  // U+FFFF takes two units, so a name of 100 such emoji counts as 200 and passes, and 101 count as
  // 202 and fail.
  VELTO_REQUIRE(!name || (isNotBlank(*name) && text::utf16Count(*name) <= 200),
                         "a name of up to 200 characters");
  VELTO_REQUIRE(projectID.has_value() == (choice == SuggestionChoice::add),
                         "an add, and only an add, names a tracked project");
  VELTO_REQUIRE(!projectID || ProjectKey::valid(*projectID),
                         "a tracked project, by its id");
  // An empty note is refused, so the absence of a note is said by none. The limit is again in
  // UTF-16 units.
  VELTO_REQUIRE(!note || (!note->empty() && text::utf16Count(*note) <= 4000),
                         "a note of up to 4,000 characters, or none");
  VELTO_REQUIRE(isUUIDString(idempotencyKey), "one key per choice, a UUID");
  JSONValue::Object input{{"suggestionId", suggestion},
                          {"choice", std::string(rawValue(choice))},
                          {"idempotencyKey", idempotencyKey}};
  // At most one of name and project id is present at this point, because each is tied to a
  // different choice above.
  setWhenGiven(input, "name", name);
  setWhenGiven(input, "projectId", projectID);
  setWhenGiven(input, "note", note);
  return tools.call<SuggestionChosen>("velto_project_suggestion_choose",
                                      JSONValue(std::move(input)), kTimeout);
}

}  // namespace velto
