/*
 * Drives the people, project and evidence calls of the memory API against a fake core server and
 * checks three stages of a call. First comes what is sent, as exact JSON; then which arguments are
 * refused before anything is sent; then which answers are refused before the caller sees them.
 * Each stage is a table of cases run by a helper of the MemoryAPITest fixture, which also supplies
 * the api, the core and the contract recorder used here. The last test follows one answer through
 * to the values returned.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/memory/memory_api.h"
#include "tests/client/memory/memory_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::MemoryAPITest;

// Goes to expectRefusedBeforeSending once for the whole table, so the refusals listed there have
// to belong to this one file.
constexpr const char* kFile = "VeltoClient/memory_review.cpp";
// Differs from kUpperHead only in the case of the last three letters, so the two are the same UUID
// but not the same string. kOtherHead differs from both whatever the case.
constexpr const char* kHead = "12345678-1234-1234-1234-123456789abc";
constexpr const char* kUpperHead = "12345678-1234-1234-1234-123456789ABC";
constexpr const char* kOtherHead = "abcdefab-1234-1234-1234-123456789abc";

using Names = std::optional<std::vector<std::string>>;

// Registers a good answer for each tool, so that a sending case can fail only over what was sent.
// The replies are small but must pass the answer checks: addPerson refuses an answer without
// recorded true, while a project review accepts an empty object.
void answerEveryTool(FakeCoreServer& core) {
  core.on("POST", testing::toolPath("velto_person_list"), Reply::json(R"({"people":[]})"));
  core.on("POST", testing::toolPath("velto_person_review"), Reply::json(R"({"recorded":true})"));
  core.on("POST", testing::toolPath("velto_project_list"), Reply::json(R"({"projects":[]})"));
  core.on("POST", testing::toolPath("velto_project_review"), Reply::json(R"({})"));
  core.on("POST", testing::toolPath("velto_project_evidence"), Reply::json(R"({"passages":[]})"));
  core.on("POST", testing::toolPath("velto_person_evidence"), Reply::json(R"({"passages":[]})"));
}

// Expected bodies are compared as text, so their keys stand in alphabetical order. Absent
// arguments leave no key at all, whereas an empty list is sent as []. Text goes out untouched, as
// " Ann " and the upper-case key show. Lengths sit at the largest accepted value, and the refusal
// test takes the next one up.
TEST_F(MemoryAPITest, SendsEachReviewInputAsGiven) {
  answerEveryTool(core);
  // The longest state accepted; 41 characters are refused.
  const std::string state40(40, 's');
  // 246 letters plus the 8 characters of "@x.org.z" make 254, the longest contact accepted.
  const std::string contact254 = std::string(246, 'a') + "@x.org.z";
  const struct {
    const char* name;
    // The calls capture locals by reference, so state40 and contact254 must live until expectSends
    // has run them.
    std::function<void()> call;
    const char* tool;
    // The body must match how the request is written: Names holding an empty vector means "send an
    // empty list", which is different from an empty Names, meaning "say nothing". Merging "p" into
    // "P" is sent, because project ids are compared with case.
    std::string body;
  } cases[] = {
      {"people, no state", [&] { (void)api.people(); }, "velto_person_list", "{}"},
      {"people, a state of 40", [&] { (void)api.people(state40); }, "velto_person_list",
       R"({"state":")" + state40 + R"("})"},
      {"review a person, not close", [&] { (void)api.reviewPerson("p1", PersonReview::notClose); },
       "velto_person_review", R"({"action":"not_close","personId":"p1"})"},
      {"add a person, spaces kept", [&] { (void)api.addPerson(" Ann "); }, "velto_person_review",
       R"({"action":"add","name":" Ann "})"},
      {"add a person with a contact of 254", [&] { (void)api.addPerson("Ann", contact254); },
       "velto_person_review", R"({"action":"add","contact":")" + contact254 + R"(","name":"Ann"})"},
      {"projects, no state", [&] { (void)api.projects(); }, "velto_project_list", "{}"},
      {"track with a name", [&] { (void)api.reviewProject({.projectID = "p",
                                                           .action = ProjectReview::track,
                                                           .name = " New "}); },
       "velto_project_review", R"({"action":"track","name":" New ","projectId":"p"})"},
      {"not now", [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::notNow}); },
       "velto_project_review", R"({"action":"defer","projectId":"p"})"},
      {"merge into the same id in another case",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::merge, .name = {},
                                      .into = "P"}); }, "velto_project_review",
       R"({"action":"merge","into":"P","projectId":"p"})"},
      {"collaborators, an empty list",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::collaborators,
                                      .name = {}, .into = {},
                                      .people = Names{std::vector<std::string>{}}}); },
       "velto_project_review", R"({"action":"collaborators","people":[],"projectId":"p"})"},
      {"collaborators, 50 people",
       [&] {
         (void)api.reviewProject({.projectID = "p", .action = ProjectReview::collaborators,
                                  .name = {}, .into = {},
                                  .people = Names{std::vector<std::string>(50, " Ann ")}});
       },
       "velto_project_review",
       [] {
         // Builds the same 50 names as the request, each with its spaces, since trimming them
         // would change the body.
         std::string people;
         // Only the first name goes without a leading comma, which keeps the array valid JSON.
         for (int i = 0; i < 50; ++i) people += (i ? ",\" Ann \"" : "\" Ann \"");
         return R"({"action":"collaborators","people":[)" + people + R"(],"projectId":"p"})";
       }()},
      {"undo with empty heads and an upper-case key",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::undo, .name = {},
                                      .into = {}, .people = {},
                                      .expectedHeads = Names{std::vector<std::string>{}},
                                      .idempotencyKey = kUpperHead}); },
       "velto_project_review",
       R"({"action":"undo","expectedHeads":[],"idempotencyKey":")" + std::string(kUpperHead) +
           R"(","projectId":"p"})"},
      {"rename with heads as given",
       [&] {
         (void)api.reviewProject({.projectID = "p", .action = ProjectReview::rename, .name = "N",
                                  .into = {}, .people = {},
                                  .expectedHeads = Names{{kUpperHead, kOtherHead}}});
       },
       "velto_project_review",
       R"({"action":"rename","expectedHeads":[")" + std::string(kUpperHead) + R"(",")" +
           kOtherHead + R"("],"name":"N","projectId":"p"})"},
      {"project evidence", [&] { (void)api.projectEvidence("p1"); }, "velto_project_evidence",
       R"({"projectId":"p1"})"},
      {"person evidence", [&] { (void)api.personEvidence("u1"); }, "velto_person_evidence",
       R"({"personId":"u1"})"},
  };
  expectSends(cases);
  // Inputs at their limits are still within the contract, so nothing may have been recorded.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each case breaks one rule and names the phrase that rule is reported with. Some rules are tried
// from both sides: a merge without a target and a track with one share a phrase, as do
// collaborators without people and a track with people. This test registers no answers, since no
// request should get as far as the core.
TEST_F(MemoryAPITest, RefusesBrokenReviewPreconditionsWithoutSending) {
  const struct {
    const char* name;
    // The requests use designated initialisers, which must follow the order in which the fields
    // are declared; a new field in the middle means placing it at that point here too.
    std::function<void()> call;
    // Says which rule was hit, so that a case cannot pass because some other check refused it. An
    // empty merge target is present but useless, so it gets the phrase about another project and
    // not the one about a missing target.
    const char* phrase;
  } cases[] = {
      {"people, empty state", [&] { (void)api.people(""); }, "a state to keep"},
      {"people, state of 41", [&] { (void)api.people(std::string(41, 's')); }, "a state to keep"},
      {"projects, state of 41", [&] { (void)api.projects(std::string(41, 's')); }, "a state to keep"},
      {"review a person, empty id", [&] { (void)api.reviewPerson("", PersonReview::close); },
       "a person is named by their id"},
      {"add, a blank name", [&] { (void)api.addPerson(" \n "); }, "a name of up to 200 characters"},
      {"add, a name of 201", [&] { (void)api.addPerson(std::string(201, 'n')); },
       "a name of up to 200 characters"},
      {"add, an empty contact", [&] { (void)api.addPerson("Ann", ""); },
       "an email of up to 254 characters"},
      {"add, a contact of 255", [&] { (void)api.addPerson("Ann", std::string(255, 'c')); },
       "an email of up to 254 characters"},
      {"review a project, id of 201",
       [&] { (void)api.reviewProject({.projectID = std::string(201, 'p'),
                                      .action = ProjectReview::track}); },
       "a project is named by its id"},
      {"a blank name", [&] { (void)api.reviewProject({.projectID = "p",
                                                      .action = ProjectReview::track, .name = " "}); },
       "a name of up to 200 characters"},
      {"a rename without a name", [&] { (void)api.reviewProject({.projectID = "p",
                                                                 .action = ProjectReview::rename}); },
       "a rename says the new name"},
      {"a merge without into", [&] { (void)api.reviewProject({.projectID = "p",
                                                              .action = ProjectReview::merge}); },
       "a merge, and only a merge, names the project it goes into"},
      {"a track with into", [&] { (void)api.reviewProject({.projectID = "p",
                                                           .action = ProjectReview::track,
                                                           .name = {}, .into = "q"}); },
       "a merge, and only a merge, names the project it goes into"},
      {"a merge into itself", [&] { (void)api.reviewProject({.projectID = "p",
                                                             .action = ProjectReview::merge,
                                                             .name = {}, .into = "p"}); },
       "a merge goes into another project"},
      {"a merge into an empty id", [&] { (void)api.reviewProject({.projectID = "p",
                                                                  .action = ProjectReview::merge,
                                                                  .name = {}, .into = ""}); },
       "a merge goes into another project"},
      {"collaborators without people",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::collaborators}); },
       "who works on it is said by the collaborators action alone"},
      {"a track with people",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::track, .name = {},
                                      .into = {}, .people = Names{std::vector<std::string>{}}}); },
       "who works on it is said by the collaborators action alone"},
      {"51 people",
       [&] {
         (void)api.reviewProject({.projectID = "p", .action = ProjectReview::collaborators,
                                  .name = {}, .into = {},
                                  .people = Names{std::vector<std::string>(51, "A")}});
       },
       "at most 50 people, each named in up to 200 characters"},
      {"a person of only spaces",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::collaborators,
                                      .name = {}, .into = {}, .people = Names{{"A", "  "}}}); },
       "at most 50 people, each named in up to 200 characters"},
      {"heads equal but for case",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::undo, .name = {},
                                      .into = {}, .people = {},
                                      .expectedHeads = Names{{kHead, kUpperHead}}}); },
       "the heads the person saw, each a UUID, once"},
      {"51 heads",
       [&] {
         // The heads must be valid and all different, or the list would be refused for its format
         // or for a repeat before its length of 51 was put to the test.
         std::vector<std::string> heads;
         for (int i = 0; i < 51; ++i) {
           // 36 characters of UUID text plus the terminating zero.
           char head[37];
           // Pads the number to the 12 digits of the last group, so i = 50 ends in 000000000050.
           // Decimal digits are also hex digits, so each result is a well-formed UUID.
           std::snprintf(head, sizeof head, "12345678-1234-1234-1234-%012d", i);
           heads.emplace_back(head);
         }
         (void)api.reviewProject({.projectID = "p", .action = ProjectReview::undo, .name = {},
                                  .into = {}, .people = {}, .expectedHeads = Names{heads}});
       },
       "the heads the person saw, each a UUID, once"},
      {"a key that is no UUID",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::undo, .name = {},
                                      .into = {}, .people = {}, .expectedHeads = {},
                                      .idempotencyKey = "key-1"}); },
       "one key per choice, a UUID"},
      {"a key one digit past a UUID",
       [&] { (void)api.reviewProject({.projectID = "p", .action = ProjectReview::undo, .name = {},
                                      .into = {}, .people = {}, .expectedHeads = {},
                                      .idempotencyKey = std::string(kHead) + "a"}); },
       "one key per choice, a UUID"},
      {"project evidence, empty id", [&] { (void)api.projectEvidence(""); },
       "a project is named by its id"},
      {"person evidence, id of 201", [&] { (void)api.personEvidence(std::string(201, 'u')); },
       "a person is named by their id"},
  };
  // Unlike project ids, heads are compared without regard to case, so kHead beside kUpperHead
  // counts as a repeat. The key with one digit too many shows that the whole string must be a
  // UUID, not just its start.
  expectRefusedBeforeSending(cases, kFile);
}

// The closing flag of a case says whether the answer must be refused. addPerson needs recorded to
// be true, so false and absent both fail, while reviewPerson hands back an answer that was not
// recorded. Ids and handles must not be empty.
TEST_F(MemoryAPITest, TestsEachReviewAnswerBeforeItIsReturned) {
  // In two cases the faulty item stands second, after a good one, so a check that looked only at
  // the first item would be caught.
  const testing::AnswerCase cases[] = {
      {"people, one empty id", "velto_person_list", R"({"people":[{"id":"a"},{"id":""}]})",
       [&] { (void)api.people(); }, true},
      {"people, a person without an id", "velto_person_list", R"({"people":[{"name":"A"}]})",
       [&] { (void)api.people(); }, true},
      {"add, not recorded", "velto_person_review", R"({"recorded":false})",
       [&] { (void)api.addPerson("Ann"); }, true},
      {"add, recorded absent", "velto_person_review", R"({"person":{"id":"a"}})",
       [&] { (void)api.addPerson("Ann"); }, true},
      {"review a person, not recorded", "velto_person_review", R"({"recorded":false})",
       [&] { (void)api.reviewPerson("a", PersonReview::remove); }, false},
      {"projects, one empty id", "velto_project_list", R"({"projects":[{"id":""}]})",
       [&] { (void)api.projects(); }, true},
      {"project evidence, an empty handle", "velto_project_evidence",
       R"({"passages":[{"handle":"","text":"t"}]})", [&] { (void)api.projectEvidence("p"); }, true},
      {"person evidence, an empty handle", "velto_person_evidence",
       R"({"passages":[{"handle":"o/1"},{"handle":""}]})", [&] { (void)api.personEvidence("u"); },
       true},
      {"person evidence, handles", "velto_person_evidence", R"({"passages":[{"handle":"o/1"}]})",
       [&] { (void)api.personEvidence("u"); }, false},
  };
  // A person without an id already fails in decoding, because PeopleRead needs a string id; the
  // empty ids and handles are strings, so they call for a check of their content.
  expectAnswerTests(cases);
  // A bad answer is the server's doing, not a broken promise by the caller, so even the refused
  // answers must leave the recorder empty.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MemoryAPITest, ReturnsThePeopleAsRead) {
  // The answer must be in place before the call. It mixes a padded name, a state without a close
  // flag and a plain activity list, so that the results depend on the person's own methods.
  answer("velto_person_list",
         R"({"people":[{"id":"a@x.org","name":" Ann ","state":"close","activity":[2,3]}]})");
  const PeopleRead read = api.people();
  // Stops the test here if the list is not of length one, since the lines below index into it.
  ASSERT_EQ(read.people.size(), 1u);
  EXPECT_EQ(read.people[0].title(), "Ann");
  EXPECT_TRUE(read.people[0].isClose());
  // The two weeks add up: 2 + 3 = 5.
  EXPECT_EQ(read.people[0].activityTotal(), 5);
}

}  // namespace
}  // namespace velto
