/*
 * Runs the project operations of MemoryAPI against a scripted server in which each operation posts
 * to a named tool. The tests follow a call from end to end: good arguments become an exact body,
 * broken ones are refused before anything is sent, arguments at their limits still go through, and
 * answers are read or rejected. Each tool needs its reply registered before the call. Contract
 * violations are reserved for the caller's mistakes, so a bad answer raises a VeltoError and
 * leaves the recorder empty.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "client/memory/memory_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/memory/memory_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::failureOf;
using ::testing::IsEmpty;
using testing::MemoryAPITest;

// The source file that the refusals have to name.
constexpr const char* kFile = "VeltoClient/project_operations.cpp";
// A bare UUID, with no "app:" in front, which is the form these operations accept as a key.
constexpr const char* kKey = "12345678-1234-1234-1234-123456789abc";
// In capitals, so the expected bodies also show that an id is sent in the spelling it was given
// and not folded to lower case.
constexpr const char* kHead = "ABCDEF00-1234-1234-1234-123456789ABC";
const std::string kHex32 = "0123456789abcdef0123456789abcdef";
// Built from kHex32, which has to be defined above it: within one source file such globals are
// initialized in order of definition.
const std::string kSuggestion = "g-" + kHex32;
// Differs from kSuggestion only in its first letter, so either one can serve as the wrong kind of
// key for the other's operation.
const std::string kCollaborator = "c-" + kHex32;
// Serves both adding and describing, which share a tool but need different parts of the answer:
// adding needs the project with a valid id, describing needs the observation id.
const char* kReview = R"({"recorded":true,"project":{"id":"p1"},
    "observationId":"12345678-1234-1234-1234-123456789abc"})";

// Registers one acceptable answer per tool, so a test can go through many operations without
// setting up each one. A new operation on a tool that isn't in this table needs a row here first.
void answerEveryTool(FakeCoreServer& core) {
  // The answers carry little beyond what their readers insist on. velto_project_sessions has both
  // sessions and projects because the sessions of one project and the week's sessions come from
  // the same tool. The seen answer lists one view and so fits only calls that mark exactly one.
  const std::pair<const char*, const char*> answers[] = {
      {"velto_project_review", kReview},
      {"velto_folders_note", R"({"note":null})"},
      {"velto_project_sessions", R"({"sessions":[],"projects":[]})"},
      {"velto_unfiled_sessions", R"({"sessions":[]})"},
      {"velto_session_file", R"({"duplicate":false,"readings":[]})"},
      {"velto_project_takeaways", R"({"lines":[]})"},
      {"velto_project_takeaways_seen", R"({"seen":{"views":[1]}})"},
      {"velto_takeaway_review", R"({"applied":{"status":"applied"}})"},
      {"velto_project_suggestions", R"({"suggestions":[]})"},
      {"velto_collaborator_suggestions", R"({"suggestions":[],"caption":"c"})"},
      {"velto_collaborator_suggestion_choose", R"({"said":" Done. "})"},
      {"velto_project_suggestion_choose", R"({"recorded":true,"complete":true})"},
  };
  for (const auto& [tool, json] : answers) core.on("POST", testing::toolPath(tool), Reply::json(json));
}

// Pins the exact JSON of each operation. Text such as " Atlas " and " ~/code " is sent with its
// spaces, and an argument not given is left out instead of being sent as null. Null is kept for
// clearing, so foldersNote() sends {} to read the note while setFoldersNote(nullopt) sends
// {"note":null} to erase it.
TEST_F(MemoryAPITest, ProjectOperationsSendTheirInputsAsGiven) {
  answerEveryTool(core);
  // Exactly one view, to match the one in the answer registered for the seen tool; another number
  // would make markTakeawaysSeen reject that answer.
  const std::vector<ProjectSeen::View> oneView{{"takeaways:p1", 3}};
  // Bodies are compared as text, so the order of the fields matters: it is alphabetical in each
  // expected body, at both levels, as with version before viewKey. Filing under no project is sent
  // as the word "none", not as null or a missing field. A describe sends expectedHeads even when
  // the list is empty.
  const struct {
    const char* name;
    std::function<void()> call;
    // Several operations share a tool and differ only in the body, so the tool and the body have
    // to be checked together.
    const char* tool;
    std::string body;
  } cases[] = {
      {"add", [&] { (void)api.addProject(" Atlas ", kKey); }, "velto_project_review",
       R"({"action":"add","idempotencyKey":")" + std::string(kKey) + R"(","name":" Atlas "})"},
      {"describe, repositories only",
       [&] {
         (void)api.describeProject(
             "p1", ProjectDescription(std::nullopt, std::vector<std::string>{}, std::nullopt), {});
       },
       "velto_project_review",
       R"({"action":"describe","expectedHeads":[],"projectId":"p1","repositories":[]})"},
      {"describe, cleared, with heads",
       [&] {
         (void)api.describeProject(
             "p1", ProjectDescription(std::optional<std::string>(), std::nullopt, std::nullopt),
             {kHead});
       },
       "velto_project_review",
       R"({"action":"describe","description":null,"expectedHeads":[")" + std::string(kHead) +
           R"("],"projectId":"p1"})"},
      {"folders note", [&] { (void)api.foldersNote(); }, "velto_folders_note", "{}"},
      {"clear the folders note", [&] { (void)api.setFoldersNote(std::nullopt); },
       "velto_folders_note", R"({"note":null})"},
      {"set the folders note", [&] { (void)api.setFoldersNote(" ~/code "); }, "velto_folders_note",
       R"({"note":" ~/code "})"},
      {"project sessions, no page", [&] { (void)api.projectSessions("p1"); },
       "velto_project_sessions", R"({"projectId":"p1"})"},
      {"project sessions, a page", [&] { (void)api.projectSessions("p1", "c", 50); },
       "velto_project_sessions", R"({"cursor":"c","limit":50,"projectId":"p1"})"},
      {"the week", [&] { (void)api.sessionsWeek(); }, "velto_project_sessions", "{}"},
      {"unfiled, nothing given", [&] { (void)api.unfiledSessions(); }, "velto_unfiled_sessions",
       "{}"},
      {"unfiled, every argument", [&] { (void)api.unfiledSessions({.cursor = "c", .limit = 1,
                                                                   .summary = false}); },
       "velto_unfiled_sessions", R"({"cursor":"c","limit":1,"summary":false})"},
      {"file under none", [&] { (void)api.fileSession("session:cli:42", std::nullopt, kKey); },
       "velto_session_file",
       R"({"idempotencyKey":")" + std::string(kKey) + R"(","project":"none","scope":"session:cli:42"})"},
      {"file under a project", [&] { (void)api.fileSession("d", "p1", kKey); },
       "velto_session_file",
       R"({"idempotencyKey":")" + std::string(kKey) + R"(","project":"p1","scope":"d"})"},
      {"takeaways", [&] { (void)api.projectTakeaways("p1", std::nullopt, 10); },
       "velto_project_takeaways", R"({"limit":10,"projectId":"p1"})"},
      {"seen", [&] { api.markTakeawaysSeen("p1", oneView); }, "velto_project_takeaways_seen",
       R"({"projectId":"p1","views":[{"version":3,"viewKey":"takeaways:p1"}]})"},
      {"brief", [&] { (void)api.takeawaysBrief(); }, "velto_project_takeaways", "{}"},
      {"withdraw",
       [&] { (void)api.reviewTakeaway({.viewKey = "takeaways:p1", .lineID = kHead,
                                       .action = TakeawayChoice::withdraw, .text = {},
                                       .idempotencyKey = kKey}); },
       "velto_takeaway_review",
       R"({"action":"withdraw","idempotencyKey":")" + std::string(kKey) + R"(","lineId":")" +
           kHead + R"(","viewKey":"takeaways:p1"})"},
      {"correct",
       [&] { (void)api.reviewTakeaway({.viewKey = "takeaways:p1", .lineID = kHead,
                                       .action = TakeawayChoice::correct, .text = " w ",
                                       .idempotencyKey = kKey}); },
       "velto_takeaway_review",
       R"({"action":"correct","idempotencyKey":")" + std::string(kKey) + R"(","lineId":")" +
           kHead + R"(","text":" w ","viewKey":"takeaways:p1"})"},
      {"suggestions", [&] { (void)api.projectSuggestions(); }, "velto_project_suggestions", "{}"},
      {"collaborators", [&] { (void)api.collaboratorSuggestions(); },
       "velto_collaborator_suggestions", "{}"},
      {"this is someone",
       [&] { (void)api.chooseCollaborator(kCollaborator, CollaboratorChoice::same, "p9"); },
       "velto_collaborator_suggestion_choose",
       R"({"choice":"same","person":"p9","suggestion":")" + kCollaborator + R"("})"},
      {"invite",
       [&] { (void)api.chooseCollaborator(kCollaborator, CollaboratorChoice::invite, {}); },
       "velto_collaborator_suggestion_choose",
       R"({"choice":"invite","suggestion":")" + kCollaborator + R"("})"},
      {"track",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion,
                                         .choice = SuggestionChoice::track, .name = "N",
                                         .projectID = {}, .note = "n", .idempotencyKey = kKey}); },
       "velto_project_suggestion_choose",
       R"({"choice":"track","idempotencyKey":")" + std::string(kKey) +
           R"(","name":"N","note":"n","suggestionId":")" + kSuggestion + R"("})"},
      {"add",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion, .choice = SuggestionChoice::add,
                                         .name = {}, .projectID = "p1", .note = {},
                                         .idempotencyKey = kKey}); },
       "velto_project_suggestion_choose",
       R"({"choice":"add","idempotencyKey":")" + std::string(kKey) +
           R"(","projectId":"p1","suggestionId":")" + kSuggestion + R"("})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Keeps the count below to this case alone.
    core.clearRequests();
    // If the call fails there may be no body to read, so the whole test stops here instead of
    // going on to misleading failures.
    ASSERT_NO_THROW(c.call());
    // One call means one request; a retry or an extra lookup would show up here.
    ASSERT_EQ(core.requestCount(), 1u);
    EXPECT_EQ(lastBody(c.tool), c.body);
  }
  // Covers all the cases at once, since the recorder isn't reset in the loop.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each case is refused by the rule in its phrase. Several sit one past a limit: a name of 201, a
// folders note of 2,001, a cursor of 2,049, a scope of 621, a page of 51 and a suggestion note of
// 4,001. Others break a pairing: words belong to a correction only, a name to a track only and a
// project to an add only, so both a missing and a surplus value are refused.
TEST_F(MemoryAPITest, ProjectOperationsRefuseBrokenArgumentsWithoutSending) {
  // With a readable answer ready for every tool, a refusal can come only from the argument and not
  // from the reply.
  answerEveryTool(core);
  // One scalar but two UTF-16 units, used below to show how the length of a name is counted.
  const std::string astral = "\U0001F600";
  std::string note4001(4001, 'n');
  // Constructing this already states a broken rule in the name of another source file, but the
  // object is still built. It is made out here, before the cases run, so that report comes before
  // any of theirs.
  const ProjectDescription twoFolders(std::nullopt, std::nullopt,
                                      std::vector<std::string>{"/a", "/a"});
  // The order of the checks shows in the describe cases, which all pass the broken twoFolders. A
  // bad project id is reported first, then a repeated head, and only with both in order the
  // description itself. Moving a check would change the phrase that comes out. The two heads
  // differ only in letter case, which still counts as a repeat.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"add, blank name", [&] { (void)api.addProject("  ", kKey); },
       "a name of up to 200 characters"},
      {"add, 201 characters", [&] { (void)api.addProject(std::string(201, 'n'), kKey); },
       "a name of up to 200 characters"},
      {"add, key not a UUID", [&] { (void)api.addProject("n", "k"); },
       "one key per project added, a UUID"},
      {"describe, bad project", [&] { (void)api.describeProject("p 1", twoFolders, {}); },
       "a project is named by its id"},
      {"describe, a head twice",
       [&] {
         (void)api.describeProject(
             "p1", twoFolders, {kKey, "12345678-1234-1234-1234-123456789ABC"});
       },
       "the heads the person saw, each a UUID, once"},
      {"describe, two equal folders", [&] { (void)api.describeProject("p1", twoFolders, {}); },
       "a description within Core's bounds"},
      {"folders note of blanks", [&] { (void)api.setFoldersNote(" \n"); },
       "a note of up to 2,000 characters, or none"},
      {"folders note of 2,001", [&] { (void)api.setFoldersNote(std::string(2001, 'n')); },
       "a note of up to 2,000 characters, or none"},
      {"sessions, empty cursor", [&] { (void)api.projectSessions("p1", ""); },
       "a cursor the last page gave"},
      {"sessions, cursor of 2,049",
       [&] { (void)api.projectSessions("p1", std::string(2049, 'c')); },
       "a cursor the last page gave"},
      {"sessions, page of 0", [&] { (void)api.projectSessions("p1", {}, 0); }, "a page of 1 to 50"},
      {"unfiled, page of 51", [&] { (void)api.unfiledSessions({.cursor = {}, .limit = 51}); }, "a page of 1 to 50"},
      {"file, scope of 621", [&] { (void)api.fileSession(std::string(621, 's'), {}, kKey); },
       "a session's day or the whole session"},
      {"file, bad project", [&] { (void)api.fileSession("s", "a.b", kKey); },
       "a tracked project's id, or none"},
      {"file, bad key", [&] { (void)api.fileSession("s", {}, "k"); }, "one key per choice, a UUID"},
      {"takeaways, bad project", [&] { (void)api.projectTakeaways(""); },
       "a project is named by its id"},
      {"seen, no views", [&] { api.markTakeawaysSeen("p1", {}); },
       "a project and the views its page read"},
      {"seen, 1,001 views",
       [&] {
         // The repeat constructor makes 1,001 copies of one view, so the list fails by its length
         // although each view has the ordinary form.
         api.markTakeawaysSeen("p1", std::vector<ProjectSeen::View>(1001, {"takeaways:p", 1}));
       },
       "a project and the views its page read"},
      {"review, card view",
       [&] { (void)api.reviewTakeaway({.viewKey = "card:self", .lineID = kHead,
                                       .action = TakeawayChoice::withdraw, .text = {},
                                       .idempotencyKey = kKey}); },
       "a takeaways view"},
      {"review, line not a UUID",
       [&] { (void)api.reviewTakeaway({.viewKey = "takeaways:p", .lineID = "l1",
                                       .action = TakeawayChoice::withdraw, .text = {},
                                       .idempotencyKey = kKey}); },
       "a line by its identity"},
      {"review, withdraw with words",
       [&] { (void)api.reviewTakeaway({.viewKey = "takeaways:p", .lineID = kHead,
                                       .action = TakeawayChoice::withdraw, .text = "w",
                                       .idempotencyKey = kKey}); },
       "a correction, and only a correction, says the line in the person's words"},
      {"review, correct without words",
       [&] { (void)api.reviewTakeaway({.viewKey = "takeaways:p", .lineID = kHead,
                                       .action = TakeawayChoice::correct, .text = {},
                                       .idempotencyKey = kKey}); },
       "a correction, and only a correction, says the line in the person's words"},
      {"review, two lines",
       [&] { (void)api.reviewTakeaway({.viewKey = "takeaways:p", .lineID = kHead,
                                       .action = TakeawayChoice::correct, .text = "a\nb",
                                       .idempotencyKey = kKey}); },
       "one line of up to 2,000 characters"},
      {"collaborator, bad key",
       [&] { (void)api.chooseCollaborator(kSuggestion, CollaboratorChoice::dismiss, {}); },
       "a suggestion, by its key"},
      {"collaborator, same without a person",
       [&] { (void)api.chooseCollaborator(kCollaborator, CollaboratorChoice::same, {}); },
       "someone named exactly for This is"},
      {"suggestion, collaborator key",
       [&] { (void)api.chooseSuggestion({.suggestion = kCollaborator,
                                         .choice = SuggestionChoice::dismiss, .name = {},
                                         .projectID = {}, .note = {}, .idempotencyKey = kKey}); },
       "a suggestion, by its id"},
      {"track without a name",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion,
                                         .choice = SuggestionChoice::track, .name = {},
                                         .projectID = {}, .note = {}, .idempotencyKey = kKey}); },
       "a track, and only a track, says the project's name"},
      {"dismiss with a name",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion,
                                         .choice = SuggestionChoice::dismiss, .name = "n",
                                         .projectID = {}, .note = {}, .idempotencyKey = kKey}); },
       "a track, and only a track, says the project's name"},
      {"track, name of 201 UTF-16 units",
       [&] {
         // 199 letters leave room for one more unit within the limit of 200.
         std::string name(199, 'n');
         // Adds two units and makes 201, though only 200 scalars. The refusal therefore shows that
         // UTF-16 units are counted; counting scalars would accept this name.
         name += astral;
         (void)api.chooseSuggestion({.suggestion = kSuggestion, .choice = SuggestionChoice::track,
                                     .name = name, .projectID = {}, .note = {},
                                     .idempotencyKey = kKey});
       },
       "a name of up to 200 characters"},
      {"add without a project",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion, .choice = SuggestionChoice::add,
                                         .name = {}, .projectID = {}, .note = {},
                                         .idempotencyKey = kKey}); },
       "an add, and only an add, names a tracked project"},
      {"dismiss with a project",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion,
                                         .choice = SuggestionChoice::dismiss, .name = {},
                                         .projectID = "p", .note = {}, .idempotencyKey = kKey}); },
       "an add, and only an add, names a tracked project"},
      {"add, bad project",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion, .choice = SuggestionChoice::add,
                                         .name = {}, .projectID = "p/1", .note = {},
                                         .idempotencyKey = kKey}); },
       "a tracked project, by its id"},
      {"note of 4,001",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion,
                                         .choice = SuggestionChoice::dismiss, .name = {},
                                         .projectID = {}, .note = note4001, .idempotencyKey = kKey}); },
       "a note of up to 4,000 characters, or none"},
      {"suggestion, bad key",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion,
                                         .choice = SuggestionChoice::dismiss, .name = {},
                                         .projectID = {}, .note = {}, .idempotencyKey = "k"}); },
       "one key per choice, a UUID"},
  };
  // The case type is a local struct without a name, so the helper has to be generic and take the
  // table as it stands. The file name is passed along because every refusal in this table is
  // expected from the same source file.
  expectRefusedBeforeSending(cases, kFile);
}

// The counterpart of the refusals: the largest accepted values go through, which pins each limit
// from the inside. Together with the cases one past the limit, a check that is off by one fails in
// one of the two tests.
TEST_F(MemoryAPITest, ProjectOperationsAcceptArgumentsAtTheirBounds) {
  answerEveryTool(core);
  // Two limits in one call, a name of 200 and a note of 4,000 characters, each one below its
  // refused case.
  EXPECT_NO_THROW((void)api.chooseSuggestion({.suggestion = kSuggestion,
                                              .choice = SuggestionChoice::track,
                                              .name = std::string(200, 'n'), .projectID = {},
                                              .note = std::string(4000, 'x'),
                                              .idempotencyKey = kKey}));
  EXPECT_NO_THROW((void)api.setFoldersNote(std::string(2000, 'n')));
  // A scope of 620 and a project id of 100 characters, the longest a project key may be.
  EXPECT_NO_THROW((void)api.fileSession(std::string(620, 's'), std::string(100, 'p'), kKey));
  // Shows that all three calls reached the server; not throwing alone wouldn't prove that.
  EXPECT_EQ(core.requestCount(), 3u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Checks values taken out of the answers, where the earlier tests look only at what was sent.
TEST_F(MemoryAPITest, ProjectOperationsReadTheirAnswers) {
  answer("velto_collaborator_suggestion_choose", R"({"said":" Invited. "})");
  // The sentence comes back with its spaces, exactly as the server said it.
  EXPECT_EQ(api.chooseCollaborator(kCollaborator, CollaboratorChoice::invite, {}), " Invited. ");
  answer("velto_project_review", kReview);
  const ProjectReviewed added = api.addProject("Atlas", kKey);
  // Reached through a pointer-like field, because the answer to a review need not carry a project.
  // After addProject it is there, since an answer without one is refused as unreadable.
  EXPECT_EQ(added.project->id, "p1");
  // An incomplete outcome is still a valid receipt as long as recorded is true. It is returned for
  // the caller to show and isn't turned into an error.
  answer("velto_project_suggestion_choose",
         R"({"recorded":true,"complete":false,"outcome":"incomplete"})");
  EXPECT_EQ(api.chooseSuggestion({.suggestion = kSuggestion, .choice = SuggestionChoice::dismiss,
                                  .name = {}, .projectID = {}, .note = {}, .idempotencyKey = kKey}).outcome,
            "incomplete");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// An answer can be well-formed JSON and still fail the test its operation sets. In each case the
// operation has to throw an unreadable error that names the tool, so that a half-understood answer
// never passes for success.
TEST_F(MemoryAPITest, ProjectOperationsRefuseAnswersThatFailTheirTests) {
  // Two views are marked, so the answer has to account for two; one listing a single view is
  // refused.
  const std::vector<ProjectSeen::View> twoViews{{"takeaways:a", 1}, {"takeaways:b", 1}};
  // Several answers come close. {"recorded":true} confirms the write but has no project, and "a b"
  // isn't a valid project id. "o1" isn't a UUID. {"views":[1,2]} has the right number of views but
  // not inside seen. The last has complete without recorded, so nothing confirms that the choice
  // was kept. The description with an empty folders list is within bounds, so that case fails by
  // its answer alone.
  const testing::UnreadableCase cases[] = {
      {"added without a project", "velto_project_review", R"({"recorded":true})",
       [&] { (void)api.addProject("n", kKey); }},
      {"added with a bad project id", "velto_project_review", R"({"project":{"id":"a b"}})",
       [&] { (void)api.addProject("n", kKey); }},
      {"described without an observation", "velto_project_review", R"({"observationId":"o1"})",
       [&] {
         (void)api.describeProject(
             "p1", ProjectDescription(std::nullopt, std::nullopt, std::vector<std::string>{}), {});
       }},
      {"seen, one view fewer", "velto_project_takeaways_seen", R"({"seen":{"views":[1]}})",
       [&] { api.markTakeawaysSeen("p1", twoViews); }},
      {"seen, no seen", "velto_project_takeaways_seen", R"({"views":[1,2]})",
       [&] { api.markTakeawaysSeen("p1", twoViews); }},
      {"said empty", "velto_collaborator_suggestion_choose", R"({"said":""})",
       [&] { (void)api.chooseCollaborator(kCollaborator, CollaboratorChoice::dismiss, {}); }},
      {"note answer without the note", "velto_folders_note", "{}",
       [&] { (void)api.foldersNote(); }},
      {"suggestions missing", "velto_project_suggestions", "{}",
       [&] { (void)api.projectSuggestions(); }},
      {"receipt unconfirmed", "velto_project_suggestion_choose", R"({"complete":true})",
       [&] { (void)api.chooseSuggestion({.suggestion = kSuggestion,
                                         .choice = SuggestionChoice::dismiss, .name = {},
                                         .projectID = {}, .note = {}, .idempotencyKey = kKey}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Replaces the reply left by an earlier case for the same tool, so it has to come before the
    // call.
    answer(c.tool, c.answer);
    const auto error = failureOf<VeltoError>(c.call);
    // Without an error there is nothing to dereference below, so the test has to stop here.
    ASSERT_TRUE(error.has_value());
    // The tool's own name stands in the message, where the same-domain operations put a method and
    // a route.
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable,
                                     "Velto's answer to " + std::string(c.tool) +
                                         " couldn't be read. This app may need an update."));
  }
  // The arguments were all good, so a poor answer from the server must not be booked as a mistake
  // of the caller.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
