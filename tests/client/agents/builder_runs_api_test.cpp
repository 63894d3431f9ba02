/*
 * Drives BuilderRunsAPI against a fake Core server and checks both the request bodies it sends and
 * how it reads the replies. Arguments are checked first: a broken precondition is recorded and
 * thrown as UnexpectedFailure before anything is sent. A reply that lacks what the operation
 * needs, or names the wrong run, becomes an unreadable VeltoError naming the tool, while an error
 * reported by the server keeps its own code. Replies queued with inTurn are handed out one per
 * call, so the order of calls within a test matters.
 */
#include "client/agents/builder_runs_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "client/core/curl_transport.h"
#include "client/core/json_value.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using ::testing::Throws;

std::string toolPath(std::string_view tool) { return "/agent/api/v1/" + std::string(tool); }

// BuilderRunsAPI over plain HTTP to a fresh fake Core server, with a contract recorder.
class BuilderRunsAPITest : public ::testing::Test {
 protected:
  // The reply stays in place for repeated calls, which lets several table cases share one tool.
  void answer(std::string_view tool, std::string json) {
    core.on("POST", toolPath(tool), Reply::json(std::move(json)));
  }
  // The body of the one request the server received, after checking it went to `tool`.
  [[nodiscard]] std::string onlyBody(std::string_view tool) const {
    // These are EXPECT and not ASSERT because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(core.requestCount(), 1u);
    const RecordedRequest request = core.lastRequest();
    EXPECT_EQ(request.path, toolPath(tool));
    return request.body;
  }
  // The unreadable failure naming `tool`.
  static auto unreadable(std::string_view tool) {
    // A matcher for a callable: it runs the lambda given to EXPECT_THAT and checks the code and
    // message of what it throws.
    return Throws<VeltoError>(IsVeltoError(
        VeltoError::Code::unreadable,
        "Velto's answer to " + std::string(tool) + " couldn't be read. This app may need an update."));
  }

  ScopedContractRecorder contracts;
  FakeCoreServer core;
  std::shared_ptr<FakeTokenProvider> tokens = std::make_shared<FakeTokenProvider>();
  VeltoHTTP http{VeltoHTTP::Options{}};
  // Must stay last: it is built from the server's origin, the tokens and the HTTP client declared
  // above.
  BuilderRunsAPI api{ToolClient({.server = VeltoServer::fromOrigin(core.origin()),
                                 .tokens = tokens,
                                 .http = http})};
};

TEST_F(BuilderRunsAPITest, SendsEachOperationsInput) {
  // Replies only need to satisfy each operation's reader, since the bodies sent are what counts
  // here. Pick up answers r2 because getting the asked run's own id back is an error.
  answer("velto_cap_author", R"({"status":"running","runId":"r1"})");
  answer("velto_cap_change", R"({"status":"running","runId":"r1"})");
  answer("velto_cap_answer", R"({"status":"running","runId":"r1"})");
  answer("velto_key_assistant", R"({"status":"running","runId":"r1"})");
  answer("velto_author_run_show", R"({"run":{"runId":"r1","status":"running"}})");
  answer("velto_author_run_list", R"({"runs":[]})");
  answer("velto_author_run_dismiss", R"({"dismissed":true})");
  answer("velto_author_run_stop", R"({"stopped":true,"runId":"r1"})");
  answer("velto_author_run_pick_up", R"({"runId":"r2"})");
  // Longer than the 200 characters a label is cut to when a template is used; the call without a
  // template sends all 250.
  const std::string label250(250, 'l');
  // The raw length is 4,002; the limit of 4,000 applies after trimming, so this is the longest
  // request accepted.
  const std::string request4000 = " " + std::string(4000, 'q') + "\n";
  const AuthorTemplate from = AuthorTemplate::make("tpl1", "conv1");
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    // The body is compared as text, keys sorted. No lifetime sends forever true, a lifetime sends
    // ttlSeconds instead, and a blank label is left out. Requests and answers are trimmed, but the
    // assistant's opening message goes out with its spaces. For show, waitMs is sent just when
    // after is given, and after is capped, so 75 goes out as 60.
    std::string body;
  } cases[] = {
      {"author forever", [&] { (void)api.startAuthor(" A cap ", std::nullopt, std::nullopt, std::nullopt); },
       "velto_cap_author", R"({"forever":true,"request":"A cap","run":true})"},
      {"author for an hour, in a space",
       [&] { (void)api.startAuthor("A cap", "  ", 3600, std::string("sp1")); },
       "velto_cap_author", R"({"request":"A cap","run":true,"spaceId":"sp1","ttlSeconds":3600})"},
      {"author with a long label", [&] { (void)api.startAuthor("A cap", " " + label250, 60, std::nullopt); },
       "velto_cap_author",
       R"({"label":")" + label250 + R"(","request":"A cap","run":true,"ttlSeconds":60})"},
      {"author 4,000 characters", [&] { (void)api.startAuthor(request4000, std::nullopt, 60, std::nullopt); },
       "velto_cap_author",
       R"({"request":")" + std::string(4000, 'q') + R"(","run":true,"ttlSeconds":60})"},
      {"author from a template",
       [&] { (void)api.startAuthor({.request = "A cap", .label = label250, .from = from}); },
       "velto_cap_author",
       R"({"forever":true,"label":")" + std::string(200, 'l') +
           R"(","request":"A cap","run":true,"template":{"conversation":"conv1","id":"tpl1"}})"},
      {"improve", [&] { (void)api.startImprove("cap1", " Shorter ", std::nullopt, std::nullopt); },
       "velto_cap_change", R"({"capId":"cap1","request":"Shorter","run":true})"},
      {"improve a version",
       [&] { (void)api.startImprove("cap1", "Shorter", std::string("v2"), std::string("s 3")); },
       "velto_cap_change",
       R"({"capId":"cap1","request":"Shorter","run":true,"suggestionId":"s 3","versionId":"v2"})"},
      {"answer", [&] { (void)api.startAnswer("ses1", "  Weekly\n"); }, "velto_cap_answer",
       R"({"answer":"Weekly","run":true,"sessionId":"ses1"})"},
      {"assistant start", [&] { (void)api.startAssistant(AssistantTurn::start(" Connect mail ")); },
       "velto_key_assistant", R"({"action":"start","message":" Connect mail ","run":true})"},
      {"assistant fix", [&] { (void)api.startAssistant(AssistantTurn::fix("key1")); },
       "velto_key_assistant", R"({"action":"connector","keyId":"key1","run":true})"},
      {"assistant reply", [&] { (void)api.startAssistant(AssistantTurn::reply("as1", "Yes")); },
       "velto_key_assistant",
       R"({"action":"reply","assistantId":"as1","message":"Yes","run":true})"},
      {"assistant go on", [&] { (void)api.startAssistant(AssistantTurn::goOn("as1")); },
       "velto_key_assistant", R"({"action":"continue","assistantId":"as1","run":true})"},
      {"show", [&] { (void)api.show("r1", std::nullopt, 500); }, "velto_author_run_show",
       R"({"runId":"r1"})"},
      {"show after lines", [&] { (void)api.show("r1", 5, BuilderRunsAPI::pollMs); },
       "velto_author_run_show", R"({"after":5,"runId":"r1","waitMs":15000})"},
      {"show after more lines than the bound", [&] { (void)api.show("r1", 75, 0); },
       "velto_author_run_show", R"({"after":60,"runId":"r1","waitMs":0})"},
      {"list", [&] { (void)api.list(); }, "velto_author_run_list", R"({"kind":"cap"})"},
      {"dismiss", [&] { api.dismiss("r1"); }, "velto_author_run_dismiss", R"({"runId":"r1"})"},
      {"stop", [&] { (void)api.stop("r1"); }, "velto_author_run_stop", R"({"runId":"r1"})"},
      {"pick up", [&] { (void)api.pickUp("r1"); }, "velto_author_run_pick_up", R"({"runId":"r1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, onlyBody would see the requests of earlier cases and its count of one would
    // fail.
    core.clearRequests();
    ASSERT_NO_THROW(c.call());
    EXPECT_EQ(onlyBody(c.tool), c.body);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(BuilderRunsAPITest, RefusesBrokenPreconditionsWithoutSending) {
  // Registered for the whole prefix so that a request, if one were sent, would get an answer; the
  // count at the end is what proves that none was.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(R"({"status":"running","runId":"r1"})"));
  const std::string id41(41, 'i');
  const struct {
    const char* name;
    std::function<void()> call;
    // The rule text recorded for the case. Upper limits are tested one past the edge: 4,001 for a
    // request, 1,001 for an answer or an assistant message, 41 for an id and 15,001 for a wait,
    // where pollMs is 15,000. A lifetime must be above zero.
    const char* phrase;
  } cases[] = {
      {"lifetime 0", [&] { (void)api.startAuthor("A cap", std::nullopt, 0, std::nullopt); },
       "a lifetime in seconds"},
      {"request of 4,001", [&] { (void)api.startAuthor(std::string(4001, 'q'), std::nullopt, std::nullopt, std::nullopt); },
       "the person's words, at most 4,000 characters"},
      {"blank request", [&] { (void)api.startAuthor(" \n", std::nullopt, std::nullopt, std::nullopt); },
       "the person's words, at most 4,000 characters"},
      {"space of 41", [&] { (void)api.startAuthor("A cap", std::nullopt, std::nullopt, id41); },
       "a space is named by its id"},
      {"template, lifetime -1",
       [&] { (void)api.startAuthor({.request = "A cap", .ttlSeconds = -1, .from = AuthorTemplate::make("t", "c")}); },
       "a lifetime in seconds"},
      {"empty cap", [&] { (void)api.startImprove("", "x", std::nullopt, std::nullopt); },
       "a cap and the person's words"},
      {"version of 41", [&] { (void)api.startImprove("cap1", "x", id41, std::nullopt); },
       "a change named by its version"},
      {"answer of 1,001", [&] { (void)api.startAnswer("ses1", std::string(1001, 'a')); },
       "a session and an answer"},
      {"start of 1,001", [&] { (void)api.startAssistant(AssistantTurn::start(std::string(1001, 'm'))); },
       "the person's words, at most 1,000 characters"},
      {"key of 41", [&] { (void)api.startAssistant(AssistantTurn::fix(id41)); },
       "a key is named by its id"},
      {"reply without a conversation", [&] { (void)api.startAssistant(AssistantTurn::reply("", "Yes")); },
       "a conversation, and the person's answer"},
      {"go on without a conversation", [&] { (void)api.startAssistant(AssistantTurn::goOn("")); },
       "a conversation"},
      {"show a run of 41", [&] { (void)api.show(id41, std::nullopt, 0); }, "a run, by its id"},
      {"show after -1", [&] { (void)api.show("r1", -1, 0); }, "the lines the app has"},
      {"show waiting 15,001", [&] { (void)api.show("r1", 0, 15001); }, "a wait of at most 15 s"},
      {"dismiss no run", [&] { api.dismiss(""); }, "a run, by its id"},
      {"stop a run of 41", [&] { (void)api.stop(id41); }, "a run, by its id"},
      {"pick up no run", [&] { (void)api.pickUp(""); }, "a run, by its id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder keeps adding up over the loop, so each case is judged by the one violation it
    // adds.
    const std::size_t before = contracts.violations().size();
    // Here a broken rule stops the call with an exception, unlike the makers, which report and go
    // on to return a value.
    EXPECT_THROW(c.call(), UnexpectedFailure);
    const auto violations = contracts.violations();
    ASSERT_EQ(violations.size(), before + 1);
    EXPECT_THAT(violations.back(), IsViolation(ContractKind::precondition, c.phrase,
                                               "VeltoClient/builder_runs_api.cpp"));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(BuilderRunsAPITest, ReadsStartAnswers) {
  core.on("POST", toolPath("velto_cap_author"),
          FakeCoreServer::inTurn({Reply::json(R"({"status":"running","runId":42})"),
                                  Reply::json(R"({"status":"made","capId":"cap1"})"),
                                  Reply::json(R"({"status":"running"})")}));
  const auto start = [&] { return api.startAuthor("A cap", std::nullopt, std::nullopt, std::nullopt); };
  EXPECT_EQ(start(), BuilderStarted::run("42"));
  // The made answer is handed back whole, since there is no run to follow.
  EXPECT_EQ(start(), BuilderStarted::answered(JSONValue::parse(R"({"status":"made","capId":"cap1"})")));
  // A running answer without a run id is useless to the caller, who would have nothing to ask
  // about later.
  EXPECT_THAT([&] { (void)start(); }, unreadable("velto_cap_author"));
}

TEST_F(BuilderRunsAPITest, ShowReadsTheRunAskedFor) {
  core.on("POST", toolPath("velto_author_run_show"),
          FakeCoreServer::inTurn(
              {Reply::json(R"({"run":{"runId":"r1","status":"running","lines":[{"text":"Reading","tone":"work"}]}})"),
               Reply::json(R"({"run":{"runId":"r2","status":"running"}})"),
               Reply::json(R"({"runId":"r1","status":"running"})")}));
  const BuilderRun run = api.show("r1", 0, 1000);
  EXPECT_EQ(run.id, "r1");
  EXPECT_THAT(run.lines, ElementsAre(BuilderLine{"Reading", BuilderLine::Tone::work}));
  // The reply describes r2, and lines of another run must not be taken for those of r1.
  EXPECT_THAT([&] { (void)api.show("r1", 1, 1000); }, unreadable("velto_author_run_show"));
  EXPECT_THAT([&] { (void)api.show("r1", 1, 1000); }, unreadable("velto_author_run_show"));
}

// Builds a list reply that opens with two unusable rows, a run id with a hyphen and a bare number,
// followed by r0 up to count minus one. A repeated id goes last, so rows(10, "r3") ends with r8,
// r9, r3.
std::string rows(int count, const std::string& repeated = "") {
  std::string json = R"({"runs":[{"runId":"bad-id","status":"s","request":"q"},5)";
  for (int i = 0; i < count; ++i) {
    json += R"(,{"status":"running","request":"q","runId":"r)" + std::to_string(i) + "\"}";
  }
  if (!repeated.empty()) json += R"(,{"status":"s","request":"q","runId":")" + repeated + "\"}";
  return json + "]}";
}

TEST_F(BuilderRunsAPITest, ListsTwentyDistinctRuns) {
  core.on("POST", toolPath("velto_author_run_list"),
          FakeCoreServer::inTurn({Reply::json(rows(25)), Reply::json(rows(10, "r3")),
                                  Reply::json(rows(20, "r3")), Reply::json(R"({"runs":{}})")}));
  // Of 27 rows sent, the two unusable ones are passed over without using up the limit, and the
  // first twenty of the rest are kept in order, r0 to r19.
  const auto runs = api.list();
  ASSERT_THAT(runs, SizeIs(20));
  EXPECT_EQ(runs.front().id, "r0");
  EXPECT_EQ(runs.back().id, "r19");
  // The second r3 is the eleventh usable row, inside the first twenty, so the whole answer is
  // refused and not just the repeat.
  EXPECT_THAT([&] { (void)api.list(); }, unreadable("velto_author_run_list"));
  EXPECT_THAT(api.list(), SizeIs(20));  // the repeat is the 21st row
  // An object where the list of runs belongs is unreadable, unlike an empty list, which the first
  // test accepts.
  EXPECT_THAT([&] { (void)api.list(); }, unreadable("velto_author_run_list"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(BuilderRunsAPITest, ReadsDismissStopAndPickUpAnswers) {
  core.on("POST", toolPath("velto_author_run_dismiss"),
          FakeCoreServer::inTurn({Reply::json(R"({"dismissed":true})"),
                                  Reply::json(R"({"dismissed":"true"})")}));
  EXPECT_NO_THROW(api.dismiss("r1"));
  EXPECT_THAT([&] { api.dismiss("r1"); }, unreadable("velto_author_run_dismiss"));

  core.on("POST", toolPath("velto_author_run_stop"),
          FakeCoreServer::inTurn({Reply::json(R"({"stopped":false,"runId":" r1 "})"),
                                  Reply::json(R"({"stopped":true,"runId":"r2"})"),
                                  Reply::json(R"({"runId":"r1"})")}));
  // False is a readable answer and is returned, not thrown; the id matches once its spaces are
  // trimmed.
  EXPECT_FALSE(api.stop("r1"));
  // The first refusal is for naming r2, the second for the missing stopped flag.
  EXPECT_THAT([&] { (void)api.stop("r1"); }, unreadable("velto_author_run_stop"));
  EXPECT_THAT([&] { (void)api.stop("r1"); }, unreadable("velto_author_run_stop"));

  core.on("POST", toolPath("velto_author_run_pick_up"),
          FakeCoreServer::inTurn({Reply::json(R"({"runId":"r2"})"), Reply::json(R"({"runId":"r1"})"),
                                  Reply::json(R"({})")}));
  // Picking up yields a different run and returns its id, so a reply repeating r1 is refused just
  // like one with no id.
  EXPECT_EQ(api.pickUp("r1"), "r2");
  EXPECT_THAT([&] { (void)api.pickUp("r1"); }, unreadable("velto_author_run_pick_up"));
  EXPECT_THAT([&] { (void)api.pickUp("r1"); }, unreadable("velto_author_run_pick_up"));
}

TEST_F(BuilderRunsAPITest, ServerFailuresPassThrough) {
  // A 404 whose body holds a readable error is passed on with its own code, notFound, and is not
  // turned into the unreadable failure.
  core.on("POST", toolPath("velto_author_run_show"),
          Reply::json(R"({"error":{"code":"not_found","message":"No such run."}})", 404));
  EXPECT_THAT([&] { (void)api.show("r1", std::nullopt, 0); },
              Throws<VeltoError>(Field(&VeltoError::code, VeltoError::Code::notFound)));
}

}  // namespace
}  // namespace velto
