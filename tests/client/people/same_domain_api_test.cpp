/*
 * Drives SameDomainAPI against a scripted server: a test registers replies by method and path on
 * core, makes the call, then checks the recorded request, the value or error returned, and the
 * contract violations. The reply has to be registered before the call that needs it. Two kinds of
 * failure are kept apart: a broken argument states a precondition and throws UnexpectedFailure
 * with nothing sent, while a bad answer throws VeltoError or, for some reads, becomes an empty
 * optional.
 */
#include "client/people/same_domain_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "contract/unexpected_failure.h"
#include "tests/client/people/people_test_support.h"
#include "tests/support/stop_mode.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::thrownBy;

// The source file each expected violation has to name.
constexpr const char* kFile = "VeltoClient/same_domain_api.cpp";
// The four characters of "app:" and a 36-character UUID make 40, so the case that cuts it to 39
// loses only the last digit.
constexpr const char* kKey = "app:00000000-0000-4000-8000-000000000001";

// Builds the exact message of an unreadable answer. The route is named without its handle: a write
// to ana is reported as "POST /api/v1/same-domain/people".
std::string unreadable(std::string_view name) {
  return "Velto's answer to " + std::string(name) +
         " couldn't be read. This app may need an update.";
}

class SameDomainAPITest : public testing::PeopleServerTest {
 protected:
  // tools comes from the base fixture, which is constructed before this member.
  SameDomainAPI api{tools};
};

// Page 0 is asked for with no query, while pages 1 and 999 add "?page=". A handle outside ASCII is
// escaped byte by byte in UTF-8, so the two bytes C3 A9 become "%C3%A9".
TEST_F(SameDomainAPITest, ReadsEachRoute) {
  core.on("GET", "/api/v1/same-domain",
          Reply::json(R"({"domain":"a.example","state":"unproved"})"));
  // Registered without a query, yet it also has to answer the calls for pages 1 and 999.
  core.on("GET", "/api/v1/same-domain/people",
          Reply::json(R"({"domain":"a.example","state":"listed"})"));
  // One prefix reply serves both handles, since this test is about the target sent and not about
  // who comes back.
  core.onPrefix("GET", "/api/v1/same-domain/people/",
                Reply::json(R"({"name":"Ana","domain":"a.example"})"));
  core.on("GET", "/api/v1/same-domain/me",
          Reply::json(R"({"domain":"a.example","title":"T","sub":"S"})"));
  const struct {
    const char* name;
    std::function<bool()> call;
    const char* target;
  } cases[] = {
      {"section", [&] { return api.section().has_value(); }, "/api/v1/same-domain"},
      {"page 0", [&] { return api.everyone(0).has_value(); }, "/api/v1/same-domain/people"},
      {"page 1", [&] { return api.everyone(1).has_value(); }, "/api/v1/same-domain/people?page=1"},
      {"page 999", [&] { return api.everyone(999).has_value(); },
       "/api/v1/same-domain/people?page=999"},
      {"a person", [&] { return api.person("ana-b_1").has_value(); },
       "/api/v1/same-domain/people/ana-b_1"},
      {"a person in another script", [&] { return api.person("\xC3\xA9lo\xC3\xAFse").has_value(); },
       "/api/v1/same-domain/people/%C3%A9lo%C3%AFse"},
      {"standing", [&] { return api.standing().has_value(); }, "/api/v1/same-domain/me"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the previous case's request, so that onlyRequest finds just this one.
    core.clearRequests();
    EXPECT_TRUE(c.call());
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, c.target);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each case breaks one rule and has to be stopped by it. The "xyz:" key keeps the full 40
// characters, so its prefix alone is at fault, and the text of spaces and a newline shows that
// blanks don't count as words.
TEST_F(SameDomainAPITest, RefusesBeforeSending) {
  const std::string text10001(10'001, 't');
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"page 1000", [&] { (void)api.everyone(1000); }, "a page the list has"},
      {"page -1", [&] { (void)api.everyone(-1); }, "a page the list has"},
      {"dot", [&] { (void)api.person("."); }, "a handle the list gave"},
      {"dot dot", [&] { (void)api.person(".."); }, "a handle the list gave"},
      {"a slash", [&] { (void)api.person("a/b"); }, "a handle the list gave"},
      {"empty", [&] { (void)api.person(""); }, "a handle the list gave"},
      {"241 characters", [&] { (void)api.person(std::string(241, 'h')); },
       "a handle the list gave"},
      {"write to dot dot", [&] { (void)api.write("..", "hi", kKey); }, "a handle the list gave"},
      {"write to a slash", [&] { (void)api.write("a/../b", "hi", kKey); },
       "a handle the list gave"},
      {"spaces only", [&] { (void)api.write("ana", " \n ", kKey); }, "words"},
      {"10,001 characters", [&] { (void)api.write("ana", text10001, kKey); }, "words"},
      {"key of 39", [&] { (void)api.write("ana", "hi", std::string(kKey).substr(0, 39)); },
       "the app's key for this send"},
      {"key without app:",
       [&] { (void)api.write("ana", "hi", "xyz:" + std::string(kKey).substr(4)); },
       "the app's key for this send"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Violations pile up over the loop, so each case looks only at those added after this count.
    const auto before = contracts.violations().size();
    EXPECT_THROW(c.call(), UnexpectedFailure);
    // ElementsAre with one matcher also demands that nothing else was reported.
    EXPECT_THAT(testing::violationsAfter(contracts, before),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  // Checked once after the loop, this covers every case, because the requests are never cleared
  // here.
  EXPECT_EQ(core.requestCount(), 0u);
}

// For standing, a 404, a needs_person refusal and an answer lacking title and sub all mean an
// empty optional. A 500 still throws, so a server failure isn't mistaken for having nothing to
// show.
TEST_F(SameDomainAPITest, ReadingFailuresThatMeanNothingToShow) {
  const struct {
    const char* name;
    Reply reply;
    bool thrown;
  } cases[] = {
      {"404", Reply::json(R"({"error":"gone"})", 404), false},
      {"needs_person",
       Reply::json(R"({"error":{"code":"needs_person","message":"Ask Ana."}})", 403), false},
      {"unreadable", Reply::json(R"({"domain":"a.example"})"), false},
      {"500", Reply::json("{}", 500), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Registering the same route again has to replace the previous case's reply.
    core.on("GET", "/api/v1/same-domain/me", c.reply);
    if (c.thrown) {
      EXPECT_THROW((void)api.standing(), VeltoError);
    } else {
      EXPECT_EQ(api.standing(), std::nullopt);
    }
  }
}

// The text travels with its outer spaces, while the conversation id in the answer is trimmed from
// " c-9 " to "c-9".
TEST_F(SameDomainAPITest, WriteSendsTheTextAsGiven) {
  core.on("POST", "/api/v1/same-domain/people/ana/messages",
          Reply::json(R"({"conversation":{"conversationId":" c-9 "}})"));
  EXPECT_EQ(api.write("ana", " Hello ", kKey), "c-9");
  const RecordedRequest request = onlyRequest();
  EXPECT_EQ(request.body, std::string(R"({"key":")") + kKey + R"(","text":" Hello "})");
  EXPECT_EQ(request.header("content-type"), "application/json");
}

// Unlike standing, write turns only the 404 into an empty optional; an unreadable answer and
// needs_person both throw, so the caller learns why there is no conversation.
TEST_F(SameDomainAPITest, WriteAnswers) {
  core.on("POST", "/api/v1/same-domain/people/ana/messages", Reply::json("{}", 404));
  EXPECT_EQ(api.write("ana", "hi", kKey), std::nullopt);

  core.on("POST", "/api/v1/same-domain/people/ana/messages", Reply::json(R"({"conversation":{}})"));
  EXPECT_THAT([&] { (void)api.write("ana", "hi", kKey); },
              ::testing::Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable, unreadable("POST /api/v1/same-domain/people"))));

  core.on("POST", "/api/v1/same-domain/people/ana/messages",
          Reply::json(R"({"error":{"code":"needs_person","message":"Ask Ana."}})", 403));
  const auto failure = thrownBy<VeltoError>([&] { (void)api.write("ana", "hi", kKey); });
  // Stops the test here if nothing was thrown, because the next line reads through failure.
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::needsPerson);
}

TEST_F(SameDomainAPITest, SetFindableReturnsWhatTheServerDid) {
  core.on("POST", "/api/v1/same-domain/me",
          Reply::json(R"({"domain":"a.example","title":"T","sub":"S","findable":true})"));
  EXPECT_TRUE(api.setFindable(true).findable);
  // Has to come before the second call, after which more than one request is recorded and
  // lastRequest is used instead.
  EXPECT_EQ(onlyRequest().body, R"({"findable":true})");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // The server acted but did not do what was asked: the host is told what it did, and the
  // broken rule is reported, never a contract check.
  EXPECT_TRUE(api.setFindable(false).findable);
  EXPECT_EQ(core.lastRequest().body, R"({"findable":false})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
  testing::expectNoStop([&] { (void)api.setFindable(false); });

  // Without title and sub there is no standing to return, so this throws where standing would give
  // an empty optional.
  core.on("POST", "/api/v1/same-domain/me", Reply::json(R"({"domain":"a.example"})"));
  EXPECT_THAT([&] { (void)api.setFindable(true); },
              ::testing::Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable, unreadable("POST /api/v1/same-domain/me"))));
}

TEST_F(SameDomainAPITest, ConfirmEmailGivesTheWords) {
  core.on("POST", "/api/v1/same-domain/me/confirm",
          Reply::json(R"({"words":" Check your mail. "})"));
  EXPECT_EQ(api.confirmEmail(), "Check your mail.");
  EXPECT_EQ(onlyRequest().body, "{}");
  // Empty words leave nothing to show the person, so they count as an unreadable answer.
  core.on("POST", "/api/v1/same-domain/me/confirm", Reply::json(R"({"words":""})"));
  EXPECT_THAT(
      [&] { (void)api.confirmEmail(); },
      ::testing::Throws<VeltoError>(IsVeltoError(
          VeltoError::Code::unreadable, unreadable("POST /api/v1/same-domain/me/confirm"))));
}

}  // namespace
}  // namespace velto
