/*
 * Checks the path for sharing a project with a space: reading the spaces that can be chosen,
 * preparing a proposal, and deciding on it. prepareShare asks again while the answer says
 * "preparing" and turns the ready proposal into a ProjectShareReview, whose request id and hash
 * decideShare then sends back. Answers are scripted per tool on the fixture's core, and the waits
 * between requests are read from a ManualClock. Broken arguments must be recorded as contract
 * violations before a request goes out.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/core/clock.h"
#include "client/core/task.h"
#include "client/core/velto_error.h"
#include "client/projects/project_share.h"
#include "client/spaces/spaces_api.h"
#include "contract/cancellation_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SpacesAPITest;
using testing::failureOf;
using namespace std::chrono_literals;

constexpr const char* kFile = "VeltoClient/project_sharing.cpp";
// 64 lower-case hexadecimal characters, the form a review accepts. The tests below use the same
// length in upper case to show that the case of the letters matters.
const std::string kHash(64, 'a');
constexpr const char* kSharingKey = "share:p1.atlas-1";

// A proposal for the project "p1" with `extra` members added to its one context.
std::string proposal(const std::string& review = R"({"version":2,"hash":")" + kHash + R"("})",
                     const std::string& context = R"("projectKey":"p1")",
                     const std::string& top = "") {
  // The review is spliced in as a whole value and the context as bare members. The top text lands
  // directly after the review, so it has to bring its own leading comma or the JSON will not
  // parse.
  return R"({"requestId":"req-1","review":)" + review + top +
         R"(,"scope":{"projectContexts":[{)" + context + R"(}]}})";
}

// The state is padded with spaces, so each test that gets a ready answer through this helper also
// depends on the state being trimmed before it is compared.
std::string ready(const std::string& proposalJSON) {
  return R"({"state":" ready ","proposal":)" + proposalJSON + "}";
}

TEST(ProjectShareSpace, ReadsChoicesFromSpaceSummaries) {
  // All reads in this test share this set, which is how an id already accepted is refused later:
  // the second "s1" gives nothing although its fields are complete.
  std::set<std::string> seen;
  const auto read = [&](const std::string& json) {
    return ProjectShareSpace::read(JSONValue::parse(json), seen);
  };
  // The J delimiter is needed because the member "(Solo)" puts a closing bracket right before a
  // quote, which would end a plain raw string early.
  const auto space = read(R"J({"id":"s1","name":"Atlas","role":"admin","members":[
      " Ann (Acme) ","(Solo)","  ",7,{"name":"Bob"},"Cy"]})J");
  ASSERT_TRUE(space);
  // A bracketed suffix is cut from a name, but a name that is nothing except brackets stays whole.
  // The blank member is dropped, the number 7 becomes text, and an object gives its name, so six
  // entries yield five people.
  EXPECT_EQ(space->people, (std::vector<std::string>{"Ann", "(Solo)", "7", "Bob", "Cy"}));
  EXPECT_EQ(space->count, 5);
  // At most three names are written out, and the rest is the count less those shown: 5 - 3 = 2.
  EXPECT_EQ(space->line(), "Ann, (Solo), 7 and 2 more");
  EXPECT_FALSE(read(R"({"id":"s1","name":"Again","role":"admin"})"));
  EXPECT_FALSE(read(R"({"id":"s2","name":"No role"})"));
  EXPECT_FALSE(read(R"({"id":"s3","name":"Joined","role":"member","origin":"joined"})"));
  EXPECT_EQ(read(R"({"id":"s4","name":"Mine","role":"admin","origin":"made","people":3})")->line(),
            "3 people");
  // The sent number of people is 1 but two members are named, so the count is raised to 2. This
  // keeps the rule that a space has at least as many people as it names.
  EXPECT_EQ(read(R"({"id":"s5","name":"Two","role":"admin","people":1,"members":["A","B"]})")->count,
            2);
}

TEST(ProjectShareSpace, WritesTheRowLine) {
  ScopedContractRecorder contracts;
  // The remainder comes from the count, not from the list: two names of 7 people leave 5 more, and
  // four names of 4 people show three and leave 1. Without names the line is the number alone, or
  // "Just you" for one person.
  const struct {
    std::vector<std::string> people;
    std::int64_t count;
    const char* line;
  } cases[] = {
      {{"Ann", "Bob"}, 7, "Ann, Bob and 5 more"},
      {{"Ann", "Bob"}, 2, "Ann, Bob"},
      {{"A", "B", "C", "D"}, 4, "A, B, C and 1 more"},
      {{}, 1, "Just you"},
      {{}, 12, "12 people"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ProjectShareSpace::make("s", "n", c.people, c.count).line(), c.line);
  }
  EXPECT_EQ(ProjectShareSpace::made("s9", "New").line(), "Just you");
  EXPECT_THAT(contracts.violations(), IsEmpty());
  (void)ProjectShareSpace::make("s", "n", {"A", "B"}, 1);
  // Two names with a count of 1 break the precondition. The recorder keeps the violation and the
  // call returns, so it can be checked here, after the earlier check has shown that the valid
  // cases left none.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "as many people as it names, and at least one",
                                      "VeltoClient/project_share.cpp")));
}

TEST(ProjectShareReview, ReadsTheProposalOfTheProject) {
  const auto review = ProjectShareReview::read(
      JSONValue::parse(proposal(R"({"version":"2","hash":")" + kHash + R"("})",
                                R"("id":9,"projectKey":"p1","name":" Atlas ",
          "overviewMaintenance":{"enabled":true},
          "policy":{"repositoryRoots":[{"repositoryId":"b"},{"repositoryId":"acme/a"},
            {"repositoryId":"b"},{"other":1}],
            "sourceEnvelope":{"sources":[{"accountId":"m1"}],"localRoots":[{},{}]}})",
                                R"(,"contextId":"9")")),
      "p1");
  // The version may arrive as the text "2", and the context id "9" matches the number 9.
  // Repository ids come out sorted and without repeats, and the entry lacking one is skipped, so
  // four entries give two. The two empty local roots still count as 2.
  ASSERT_TRUE(review);
  EXPECT_EQ(*review, ProjectShareReview::make("req-1", kHash, "Atlas", {"acme/a", "b"}, {"m1"},
                                              2, true));
  EXPECT_EQ(review->code(), "a, b");
}

// Each case spoils one part of an otherwise readable proposal. With a context id present, a
// matching project key is not enough: the context's own id must match too.
TEST(ProjectShareReview, GivesNoneForAnUnreadableProposal) {
  const std::string upper = R"({"version":2,"hash":")" + std::string(64, 'A') + R"("})";
  const struct {
    const char* name;
    std::string json;
  } cases[] = {
      {"version 3", proposal(R"({"version":3,"hash":")" + kHash + R"("})")},
      {"upper-case hash", proposal(upper)},
      {"no context of the project", proposal(R"({"version":2,"hash":")" + kHash + R"("})",
                                             R"("projectKey":"p2")")},
      {"no context of the context id",
       proposal(R"({"version":2,"hash":")" + kHash + R"("})", R"("projectKey":"p1","id":"c1")",
                R"(,"contextId":"c2")")},
      {"a request of 41 characters",
       R"({"requestId":")" + std::string(41, 'r') + R"(","review":{"version":2,"hash":")" + kHash +
           R"("},"scope":{"projectContexts":[{"projectKey":"p1"}]}})"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(ProjectShareReview::read(JSONValue::parse(c.json), "p1")) << c.name;
  }
  const auto bare = ProjectShareReview::read(JSONValue::parse(proposal()), "p1");
  ASSERT_TRUE(bare);
  // Without a name in the context the project key stands in for it, and without repositories
  // code() gives nothing instead of an empty string.
  EXPECT_EQ(bare->projectName, "p1");
  EXPECT_FALSE(bare->code());
}

// Trailing slashes are ignored when the last piece is taken, and an id made only of slashes is
// shown whole. The order given to make is kept, so the sorting seen in the proposal test belongs
// to reading. Five repositories less three shown leave 2 more.
TEST(ProjectShareReview, NamesUpToThreeRepositories) {
  const auto review = ProjectShareReview::make("r", kHash, "n", {"a/x", "b//", "///", "d", "e"},
                                               {}, 0, false);
  EXPECT_EQ(review.code(), "x, b, /// and 2 more");
}

// The API calls receive this clock as a raw pointer, so the fixture has to keep it alive through
// the test. GoogleTest builds a new fixture for each test, so recorded sleeps do not carry over.
class ProjectSharingTest : public SpacesAPITest {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(ProjectSharingTest, ListsTheChoicesOfTheSpacesAnswer) {
  // The second "s1" is a repeat, and "s2" is refused for its origin even though its role is admin.
  // A plain member still qualifies when the origin is "made", so A and "s3" remain.
  answer("velto_spaces", R"({"spaces":[{"id":"s1","name":"A","role":"admin"},
      {"id":"s1","name":"B","role":"admin"},{"id":"s2","name":"C","role":"admin","origin":"x"},
      {"id":"s3","name":"D","role":"member","origin":"made"}]})");
  const auto choices = api.shareChoices();
  EXPECT_EQ(onlyBody("velto_spaces"), "{}");
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].name, "A");
  EXPECT_EQ(choices[1].id, "s3");
  answer("velto_spaces", R"({"spaces":{}})");
  EXPECT_THAT(*failureOf<VeltoError>([&] { (void)api.shareChoices(); }),
              IsVeltoError(VeltoError::Code::unreadable,
                           "Velto's answer to velto_spaces couldn't be read. This app may need "
                           "an update."));
}

TEST_F(ProjectSharingTest, PreparesAndPollsWhileCorePrepares) {
  std::vector<std::string> answers = {R"({"state":"preparing","retryAfterMs":0})",
                                      R"({"state":"preparing","retryAfterMs":60000})",
                                      R"({"state":"preparing","retryAfterMs":"1500"})",
                                      R"({"state":"preparing","retryAfterMs":1.5})",
                                      R"({"state":"preparing","retryAfterMs":"soon"})",
                                      R"({"state":"preparing","retryAfterMs":-3})",
                                      R"({"state":"preparing"})",
                                      ready(proposal())};
  // The handler captures the answers, the index and the mutex by reference, so they must outlive
  // the requests. The index stops at the last answer, so an extra request would read "ready" again
  // instead of running past the end, and the request count below would reveal it.
  std::size_t next = 0;
  std::mutex mutex;
  core.on("POST", testing::toolPath("velto_space_project_prepare"),
          [&](const RecordedRequest&) {
            std::lock_guard lock(mutex);
            return Reply::json(answers[std::min(next++, answers.size() - 1)]);
          });
  const ProjectShareReview review = api.prepareShare("p1", "s1", kSharingKey, clock.get());
  EXPECT_EQ(review.requestID, "req-1");
  EXPECT_EQ(core.requestCount(), 8u);
  EXPECT_EQ(core.lastRequest().body,
            R"({"key":"share:p1.atlas-1","projectKey":"p1","spaceId":"s1"})");
  // Waits are held between 250 and 5000 milliseconds: 0 and -3 become 250, and 60000 becomes 5000.
  // The text "1500" is read as a number, while 1.5, "soon" and an absent value give the default of
  // 1000. Seven preparing answers make seven waits, and the eighth request gets the proposal.
  EXPECT_THAT(clock->sleeps(), ElementsAre(250ms, 5000ms, 1500ms, 1000ms, 1000ms, 250ms, 1000ms));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(ProjectSharingTest, GivesUpAfterTenWaits) {
  answer("velto_space_project_prepare", R"({"state":"preparing","retryAfterMs":300})");
  const auto error =
      failureOf<VeltoError>([&] { (void)api.prepareShare("p1", "s1", kSharingKey, clock.get()); });
  ASSERT_TRUE(error);
  EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unavailable,
                                   "Velto is still getting this sharing ready. Nothing was "
                                   "shared; try again in a moment."));
  // The tenth preparing answer is still followed by a wait, and only then does the call give up,
  // so requests and waits are equal in number.
  EXPECT_EQ(core.requestCount(), 10u);
  EXPECT_EQ(clock->sleeps().size(), 10u);
}

TEST_F(ProjectSharingTest, ReadsFailedAndUnreadablePreparations) {
  const std::string unreadable =
      "Velto's answer to velto_space_project_prepare couldn't be read. This app may need an "
      "update.";
  const std::string long1500(1500, 'm');
  // A failed state is reported as unavailable, with a standard sentence for a blank message and a
  // long one cut from 1500 to 1000 characters. An answer that does not fit the expected form is
  // unreadable instead. "Ready" belongs there because the state is trimmed but its case must
  // match.
  const struct {
    const char* name;
    std::string answer;
    VeltoError::Code code;
    std::string message;
  } cases[] = {
      {"failed, blank message", R"({"state":"failed","message":"  "})",
       VeltoError::Code::unavailable, "Velto couldn't get this sharing ready. Nothing was shared."},
      {"failed, long message", R"({"state":"failed","message":")" + long1500 + R"("})",
       VeltoError::Code::unavailable, std::string(1000, 'm')},
      {"state in other case", R"({"state":"Ready","proposal":{}})", VeltoError::Code::unreadable,
       unreadable},
      {"no state", R"({"proposal":{}})", VeltoError::Code::unreadable, unreadable},
      {"not an object", R"(["ready"])", VeltoError::Code::unreadable, unreadable},
      {"ready, bad proposal", ready(proposal(R"({"version":3,"hash":")" + kHash + R"("})")),
       VeltoError::Code::unreadable, unreadable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_space_project_prepare", c.answer);
    const auto error = failureOf<VeltoError>(
        [&] { (void)api.prepareShare("p1", "s1", kSharingKey, clock.get()); });
    ASSERT_TRUE(error);
    EXPECT_THAT(*error, IsVeltoError(c.code, c.message));
  }
  // None of these answers is a reason to ask again, so the call must fail at once without
  // sleeping.
  EXPECT_TRUE(clock->sleeps().empty());
}

TEST_F(ProjectSharingTest, StopsWaitingWhenCancelled) {
  answer("velto_space_project_prepare", R"({"state":"preparing"})");
  std::stop_source stop;
  // The stop is requested before the call begins. The test therefore accepts a cancellation
  // noticed either before the first request or after it, but not a second request.
  stop.request_stop();
  EXPECT_THROW(withCancellation(stop.get_token(),
                                [&] { (void)api.prepareShare("p1", "s1", kSharingKey, clock.get()); }),
               CancellationError);
  EXPECT_LE(core.requestCount(), 1u);
}

TEST_F(ProjectSharingTest, RefusesBrokenArgumentsWithoutSending) {
  // make lets the upper-case hash into the review, so it is decideShare that has to refuse it.
  const ProjectShareReview badHash =
      ProjectShareReview::make("req-1", std::string(64, 'A'), "n", {}, {}, 0, false);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"project with a dot", [&] { (void)api.prepareShare("p.1", "s1", kSharingKey, clock.get()); },
       "a project is named by its id"},
      {"space of 41", [&] { (void)api.prepareShare("p1", std::string(41, 's'), kSharingKey, clock.get()); },
       "a space is named by its id"},
      {"key of 7", [&] { (void)api.prepareShare("p1", "s1", "1234567", clock.get()); },
       "one key per sharing choice"},
      {"key with a slash", [&] { (void)api.prepareShare("p1", "s1", "share/p1/x", clock.get()); },
       "one key per sharing choice"},
      {"decide on a bad hash", [&] { (void)api.decideShare(badHash, true); },
       "the exact review shown, by its request and hash"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = contracts.violations().size();
    EXPECT_TRUE(failureOf<UnexpectedFailure>(c.call));
    const auto violations = contracts.violations();
    // Checked before back() is used, both because the list could be empty and because an older
    // violation at its end could otherwise be taken for the one this call should add.
    ASSERT_GT(violations.size(), before);
    EXPECT_THAT(violations.back(), IsViolation(ContractKind::precondition, c.phrase, kFile));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(ProjectSharingTest, DecidesTheExactReviewShown) {
  const auto review = ProjectShareReview::make("req-1", kHash, "n", {}, {}, 0, false);
  answer("velto_approval_decide", R"({"status":" denied "})");
  EXPECT_EQ(api.decideShare(review, false), "denied");
  // The body names the request, the hash and the version of the review that was shown, and false
  // is sent as "deny". The answered status is trimmed, so " denied " comes back as "denied".
  EXPECT_EQ(onlyBody("velto_approval_decide"),
            R"({"approvalId":"req-1","decision":"deny","kind":"space_memory","review":{"hash":")" +
                kHash + R"(","version":2}})");
  answer("velto_approval_decide", R"({"status":""})");
  EXPECT_THAT(*failureOf<VeltoError>([&] { (void)api.decideShare(review, true); }),
              IsVeltoError(VeltoError::Code::unreadable,
                           "Velto's answer to velto_approval_decide couldn't be read. This app "
                           "may need an update."));
  // The blank status fails only once the answer is read, so the request has already gone out and
  // its decision can be checked even though the call threw.
  EXPECT_EQ(core.lastRequest().body.find(R"("decision":"allow")") != std::string::npos, true);
}

}  // namespace
}  // namespace velto
