// MemoryAPI: the record of the area of the person's memory on the Core server. It holds the
// tool client that the area's operations use; each operation is declared here as the area adds
// it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_API_H_
#define VELTO_CLIENT_MEMORY_MEMORY_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/tool_client.h"
#include "client/home/first_session.h"
#include "client/keys/key_answers.h"
#include "client/memory/about_you.h"
#include "client/memory/browse_page.h"
#include "client/memory/coverage.h"
#include "client/memory/first_read.h"
#include "client/memory/memory_browse_request.h"
#include "client/memory/memory_choose_suggestion_request.h"
#include "client/memory/memory_person.h"
#include "client/memory/memory_project.h"
#include "client/memory/memory_recall_request.h"
#include "client/memory/memory_review_project_request.h"
#include "client/memory/memory_review_takeaway_request.h"
#include "client/memory/memory_unfiled_sessions_request.h"
#include "client/memory/memory_views_request.h"
#include "client/memory/originals_page.h"
#include "client/memory/recall_page.h"
#include "client/memory/remembered.h"
#include "client/memory/views_page.h"
#include "client/memory/who_answer.h"
#include "client/projects/project_operations.h"

namespace velto {

// The area of the person's memory: made from a tool client (`MemoryAPI{tools}`), or handed out
// by VeltoAPI::memory(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads.
//
// Memory handles name one item: "a/" an original, "o/" an observation, "v/" a view, then the
// item's id and, for originals and views, "@" and a version. Two handles name the same item
// when their texts before the first "@" are equal.
struct MemoryAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The largest page a recall may ask for.
  static constexpr std::int64_t pageLimit = 50;

  // ---- Reading and writing memory (memory_operations.cpp). Each operation tests its
  // arguments in the order given, by precondition checks with the phrases below: the first
  // broken one is reported and throws `UnexpectedFailure` before anything is sent. It then
  // makes one tool call with a 30-second time-out, sending every text as given and an
  // optional argument only when given; failures of the call (transport, time-out, a refused
  // answer, an answer that does not decode) pass through as ToolClient::call throws them.
  // An answer that decodes but fails the operation's own test throws VeltoError unreadable
  // naming the tool. "N characters" counts grapheme clusters.

  // Passages that answer `query` (velto_recall). Preconditions: "something to recall" (the
  // query not blank, at most 4,000 characters), "a source is named" (1 to 200), "a cursor
  // the last page gave" (1 to 1,000), "a page of 1 to 50". Unreadable unless every passage
  // has a non-empty handle and a text (an empty one counts).
  [[nodiscard]] RecallPage recall(const MemoryRecallRequest& request) const;

  // A stretch of the text of the item `handle` names (velto_show), from `start` (the `next`
  // of an earlier stretch), `chars` characters long. Preconditions: "a handle to read: a/,
  // o/ or v/ and its id" (3 to 200 characters, isHandle), "a start an earlier page gave" (1
  // to 200), "a page of 1 to 200,000 characters". Unreadable unless the answer's handle is
  // not empty and names the same item, in any version.
  [[nodiscard]] ShownOriginal show(const std::string& handle,
                                   const std::optional<std::string>& start = std::nullopt,
                                   std::optional<std::int64_t> chars = std::nullopt) const;

  // The originals that match `query` (velto_search). Preconditions: "something to search
  // for" (not blank, at most 4,000 characters), "a source is named" (1 to 200), "a page of 1
  // to 100". Unreadable unless every hit's handle has 3 to 200 characters and begins with
  // "a/" as one character pair, so every passage names an original show() reads.
  [[nodiscard]] OriginalsPage searchOriginals(
      const std::string& query, const std::optional<std::string>& source = std::nullopt,
      std::optional<std::int64_t> limit = std::nullopt) const;

  // The originals of a source, newest first (velto_source_browse; "order" is always
  // "newest"). Preconditions: "a source is named" (1 to 200), "a cursor the last page gave"
  // (1 to 1,000), "a page of 1 to 100". Unreadable unless every entry's handle, where it has
  // one, passes isHandle.
  [[nodiscard]] BrowsePage browse(const MemoryBrowseRequest& request = {}) const;

  // The views Velto keeps, optionally found by words (velto_view_list; no argument sends
  // {}). Preconditions: "words to find views by" (not blank, at most 8,000 characters), "a
  // cursor the last page gave" (1 to 2,048), "a page of 1 to 200". Unreadable when two views
  // share an id.
  [[nodiscard]] ViewsPage views(const MemoryViewsRequest& request = {}) const;

  // Whether `text` has at least 3 characters and begins with "a/", "o/" or "v/" (exactly;
  // no upper bound on the length).
  [[nodiscard]] static bool isHandle(std::string_view text);

  // Sends words to remember (velto_remember, "fromUser" true), with `context`, and as the
  // correction of the item `correcting` names ("supersedes"). Preconditions: "words to
  // remember, at most 20,000 characters" (not blank), "a context of at most 4,000
  // characters" (an empty one passes), "a correction names a handle" (3 to 200 characters,
  // isHandle), "one key per text sent" (1 to 200 characters, any). Unreadable unless the
  // observation's handle begins with "o/".
  [[nodiscard]] Remembered remember(const std::string& text,
                                    const std::optional<std::string>& context,
                                    const std::optional<std::string>& correcting,
                                    const std::string& idempotencyKey) const;

  // Withdraws the observation `handle` (velto_forget), with `why`. Preconditions: "an
  // observation's handle, o/ and its id" (isObservation), "a reason of up to 2,000
  // characters" (not blank, at most 2,000 UTF-16 code units), "one key per withdrawal" (1 to
  // 200 of A-Z, a-z, 0-9, "_", ".", ":", "-"). Unreadable unless "withdrawn" is true and a
  // "target" names `handle` once both are lower-cased.
  [[nodiscard]] Forgotten forget(const std::string& handle, const std::optional<std::string>& why,
                                 const std::string& idempotencyKey) const;

  // Whether `text` is "o/" and exactly 36 hexadecimal digits (either case) and "-", the
  // whole text (a trailing line break fails).
  [[nodiscard]] static bool isObservation(std::string_view text);

  // ---- People and projects memory found, and their review (memory_review.cpp). Shaped
  // as the operations above.

  // The people memory found (velto_person_list, "state" when given). Precondition "a state
  // to keep" (1 to 40 characters). Unreadable when a person's id is empty.
  [[nodiscard]] PeopleRead people(const std::optional<std::string>& state = std::nullopt) const;

  // Reviews the person `personID` (velto_person_review: "personId", "action" the raw value).
  // Precondition "a person is named by their id" (1 to 200 characters). The answer as read.
  [[nodiscard]] PersonReviewed reviewPerson(const std::string& personID, PersonReview action) const;

  // Asks memory to know a person it has not found (velto_person_review, "action" "add").
  // Preconditions "a name of up to 200 characters" (not blank), "an email of up to 254
  // characters" (1 to 254; not tested as an address). Unreadable unless "recorded" is true.
  [[nodiscard]] PersonReviewed addPerson(const std::string& name,
                                         const std::optional<std::string>& contact = std::nullopt) const;

  // The projects memory found (velto_project_list, "state" when given). Precondition "a
  // state to keep". Unreadable when a project's id is empty.
  [[nodiscard]] ProjectsRead projects(const std::optional<std::string>& state = std::nullopt) const;

  // Reviews the project `projectID` (velto_project_review). Preconditions, in order: "a
  // project is named by its id" (1 to 200 characters), "a name of up to 200 characters" (not
  // blank), "a rename says the new name", "a merge, and only a merge, names the project it
  // goes into", "a merge goes into another project" (1 to 200 characters, not `projectID`
  // exactly), "who works on it is said by the collaborators action alone", "at most 50
  // people, each named in up to 200 characters" (not blank), "the heads the person saw, each
  // a UUID, once" (ProjectHeads::valid), "one key per choice, a UUID". The answer as read.
  [[nodiscard]] ProjectReviewed reviewProject(const MemoryReviewProjectRequest& request) const;

  // The passages memory holds for a project (velto_project_evidence). Precondition "a
  // project is named by its id". Unreadable when a passage's handle is empty.
  [[nodiscard]] EvidencePage projectEvidence(const std::string& projectID) const;

  // The passages memory holds for a person (velto_person_evidence). Precondition "a person
  // is named by their id". Unreadable when a passage's handle is empty.
  [[nodiscard]] EvidencePage personEvidence(const std::string& personID) const;

  // ---- Who, coverage and the first read (memory_who.cpp). Shaped as the operations above.

  // Who a person or a project is (velto_who, "name" as given). Precondition "a person's or a
  // project's name": not empty once spaces and tabs are trimmed (newlines are kept), at most
  // 200 characters, not beginning with "@".
  [[nodiscard]] WhoAnswer who(const std::string& name) const;

  // How much of each source memory covers (velto_coverage, {}). Unreadable when a source's
  // count of originals is negative.
  [[nodiscard]] Coverage coverage() const;

  // The first read of the person's sources (velto_first_read, {}).
  [[nodiscard]] FirstRead firstRead() const;

  // Where Velto posted its briefing message (velto_first_read with {"briefing": true}, 30
  // seconds), read with its exact keys. Throws the unreadable VeltoError naming
  // velto_first_read without a "briefing", or for a conversation id that is not 1 to 210
  // characters or an empty message id; the tool client's failures unchanged. Defined in
  // client/home/first_session_api.cpp. Blocks.
  [[nodiscard]] FirstMessage firstMessage() const;

  // Sends a missing source's key-add as the whole input of velto_key_add. Preconditions "a
  // service velto_key_add takes" (1 to 40 characters), "a key named by its id" (1 to 40),
  // "extras velto_key_add takes" (at most 32, each 1 to 40). Unreadable unless the answer has
  // an "openUrl" that parses as a URL or a "key".
  [[nodiscard]] KeyAdded approve(const FirstRead::KeyAdd& add) const;

  // ---- The about-you card (about_you_operations.cpp), with a 30-second time-out.

  // The card, or why there is none yet (velto_about_you, {}). An answer AboutYou's decoder
  // rejects is unreadable.
  [[nodiscard]] AboutYou aboutYou() const;

  // Marks `version` of the card seen (velto_about_you_seen, {"version"}). Precondition "a
  // version of the card" (above 0). Unreadable unless the answer holds an object "seen"
  // whose "version" is a whole number (not compared with `version`).
  void markCardSeen(std::int64_t version) const;

  // Reviews a line of the card (velto_takeaway_review, "viewKey" "card:self", "lineId" and
  // "text" when given, "action" the raw value, "idempotencyKey"; texts as given).
  // Preconditions, in order: "a withdraw and a correct name a line, an add none" (a UUID in
  // any letter case), "a correct and an add say one line of up to 200 characters"
  // (CardChoiceRule::isLine; a withdraw says none), "one key per choice, a UUID".
  [[nodiscard]] TakeawayReviewed reviewCard(CardChoice choice, const std::optional<std::string>& line,
                                            const std::optional<std::string>& text,
                                            const std::string& idempotencyKey) const;

  // ---- Projects (client/projects/project_operations.cpp): adding and describing a project,
  // the folders note, sessions filed under projects, takeaways and suggestions. Each tests
  // its arguments as the memory operations do, then makes one tool call with a 30-second
  // time-out. The rule phrases and answer tests are listed with each operation.

  // Adds a project named `name` (velto_project_review, "add"). Preconditions: "a name of up
  // to 200 characters" (not blank), "one key per project added, a UUID". Unreadable unless
  // the answer's project has a project key as its id.
  [[nodiscard]] ProjectReviewed addProject(const std::string& name,
                                           const std::string& idempotencyKey) const;

  // Describes the project `project` (velto_project_review, "describe"). Preconditions: "a
  // project is named by its id", "the heads the person saw, each a UUID, once", "a
  // description within Core's bounds". Unreadable unless "observationId" is a UUID.
  [[nodiscard]] ProjectReviewed describeProject(const std::string& project,
                                                const ProjectDescription& description,
                                                const std::vector<std::string>& expectedHeads) const;

  // The person's note about their folders (velto_folders_note, {}).
  [[nodiscard]] FoldersNote foldersNote() const;

  // Sets the folders note, or clears it with none (sent as null). Precondition "a note of up
  // to 2,000 characters, or none" (not blank).
  [[nodiscard]] FoldersNote setFoldersNote(const std::optional<std::string>& note) const;

  // A page of the sessions of `project` (velto_project_sessions). Preconditions: "a project
  // is named by its id", "a cursor the last page gave" (1 to 2,048 characters), "a page of 1
  // to 50".
  [[nodiscard]] SessionsPage projectSessions(const std::string& project,
                                             const std::optional<std::string>& cursor = std::nullopt,
                                             std::optional<std::int64_t> limit = std::nullopt) const;

  // The sessions of each project over the week (velto_project_sessions, {}).
  [[nodiscard]] SessionsWeek sessionsWeek() const;

  // A page of the sessions filed under no project (velto_unfiled_sessions). Preconditions as
  // projectSessions for the cursor and the page.
  [[nodiscard]] SessionsPage unfiledSessions(
      const MemoryUnfiledSessionsRequest& request = {}) const;

  // Files the session day or whole session `scope` under `project`, or under none (sent as
  // "none") (velto_session_file). Preconditions: "a session's day or the whole session" (1 to
  // 620 characters), "a tracked project's id, or none", "one key per choice, a UUID".
  [[nodiscard]] SessionFiled fileSession(const std::string& scope,
                                         const std::optional<std::string>& project,
                                         const std::string& idempotencyKey) const;

  // A page of the takeaways of `project` (velto_project_takeaways). Preconditions as
  // projectSessions. Unreadable unless every line is in a takeaways view.
  [[nodiscard]] TakeawaysPage projectTakeaways(const std::string& project,
                                               const std::optional<std::string>& cursor = std::nullopt,
                                               std::optional<std::int64_t> limit = std::nullopt) const;

  // Tells Core the person saw `views` of `project` (velto_project_takeaways_seen).
  // Precondition "a project and the views its page read" (1 to 1,000 views). Unreadable
  // unless "seen"."views" is an array of as many elements as were sent.
  void markTakeawaysSeen(const std::string& project, const std::vector<ProjectSeen::View>& views) const;

  // The takeaway lines of each project (velto_project_takeaways, {}).
  [[nodiscard]] TakeawaysBrief takeawaysBrief() const;

  // Withdraws a line or corrects its words (velto_takeaway_review). Preconditions: "a
  // takeaways view", "a line by its identity" (a UUID), "a correction, and only a correction,
  // says the line in the person's words", "one line of up to 2,000 characters", "one key per
  // choice, a UUID".
  [[nodiscard]] TakeawayReviewed reviewTakeaway(const MemoryReviewTakeawayRequest& request) const;

  // The projects Core suggests tracking (velto_project_suggestions, {}).
  [[nodiscard]] SuggestionsRead projectSuggestions() const;

  // The collaborators Core suggests (velto_collaborator_suggestions, {}).
  [[nodiscard]] CollaboratorsRead collaboratorSuggestions() const;

  // Answers a collaborator suggestion (velto_collaborator_suggestion_choose) and returns the
  // answer's "said" as sent. Preconditions: "a suggestion, by its key", "someone named
  // exactly for This is" (a person exactly for same). Unreadable unless "said" is a
  // non-empty string.
  [[nodiscard]] std::string chooseCollaborator(const std::string& suggestion,
                                               CollaboratorChoice choice,
                                               const std::optional<std::string>& person) const;

  // Answers a project suggestion (velto_project_suggestion_choose). Preconditions: "a
  // suggestion, by its id", "a track, and only a track, says the project's name", "a name of
  // up to 200 characters" (UTF-16 code units), "an add, and only an add, names a tracked
  // project", "a tracked project, by its id", "a note of up to 4,000 characters, or none",
  // "one key per choice, a UUID".
  [[nodiscard]] SuggestionChosen chooseSuggestion(const MemoryChooseSuggestionRequest& request) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_API_H_
