// Report batches, the upload passes, the 429 pause and the delivery of failure reports,
// against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "tests/client/telemetry/journey_upload_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Outcome = JourneyReporter::Outcome;
using Count = JourneyReporter::Count;
using Delivery = JourneyReporter::FailureDelivery;

// The route the reporter posts to. Replies must be registered under exactly this path.
constexpr const char* kPath = "/report/v1/batch";

// A flush works in a fixed order: sweep, failure sender, claim of the queue, upload. An empty
// queue at the claim means no request.
TEST_F(JourneyUploadTest, EmptyQueueSweepsRunsTheSenderAndSendsNothing) {
  configureWithServer();
  int senderRuns = 0;
  const auto overdue = JourneyReporter::begin(Journey::signin);
  // Two hours is far beyond the budget of the attempt, so the sweep inside flush has something to
  // abandon.
  clock->advance(std::chrono::hours(2));

  // The sweep queues the overdue attempt; the sender empties the queue again, which shows
  // it ran after the sweep and before the claim.
  JourneyReporter::sendFailures([&] {
    ++senderRuns;
    // If the claim came before the sender, the outcome queued by the sweep would already be on its
    // way and the server would see a request.
    journey_reporter_testing::setQueue({});
  });
  JourneyReporter::flush();

  EXPECT_EQ(senderRuns, 1);
  EXPECT_FALSE(journey_reporter_testing::state().open.contains(overdue.requestID));
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_FALSE(journey_reporter_testing::state().flushing);
}

// Each pass takes at most 100 outcomes and removes them only after the server has accepted them,
// so 250 go out as 100, 100 and 50.
TEST_F(JourneyUploadTest, SendsPassesOfAHundredAndRemovesWhatWasAccepted) {
  configureWithServer();
  server.on("POST", kPath, Reply::json("{}", 202));
  queueOutcomes(outcomes(250), {Count{"sign_in", "2025-03-04T05:00:00Z", 3, 250}});

  JourneyReporter::flush();

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(outcomesIn(requests[0]), 100u);
  EXPECT_EQ(outcomesIn(requests[1]), 100u);
  EXPECT_EQ(outcomesIn(requests[2]), 50u);
  EXPECT_THAT(queue().outcomes, IsEmpty());
  EXPECT_THAT(queue().counts, IsEmpty());
  EXPECT_GE(journey_reporter_testing::fileWrites(), 2);
  // Checked first, because the next line dereferences the optional.
  ASSERT_TRUE(fileOnDisk());
  EXPECT_TRUE(fileOnDisk()->object()->find("outcomes")->array()->empty());
  // The claim must be given back at the end, or no later flush could start.
  EXPECT_FALSE(journey_reporter_testing::state().flushing);
}

// A limit on the work of one flush: ten passes of 100 send req-0 to req-999, and the remaining 500
// stay queued with req-1000 in front.
TEST_F(JourneyUploadTest, StopsAfterTenPasses) {
  configureWithServer();
  server.on("POST", kPath, Reply::json("{}", 202));
  queueOutcomes(outcomes(1500));

  JourneyReporter::flush();

  EXPECT_EQ(server.requestCount(), 10u);
  ASSERT_EQ(queue().outcomes.size(), 500u);
  EXPECT_EQ(queue().outcomes.front().requestID, "req-1000");
}

TEST_F(JourneyUploadTest, ReportBodyCarriesTheEightMembersAndTheIdentityHeaders) {
  configureWithServer();
  server.on("POST", kPath, Reply::json("{}", 202));
  auto first = outcome(1);
  // Set so that the body shows true; an unset value would not tell a flag that is carried from one
  // that is lost.
  first.cached = true;
  queueOutcomes({first}, {Count{"sign_in", "2025-03-04T05:00:00Z", 1, 1}});
  JourneyReporter::noteReportToken("rt-1");

  JourneyReporter::flush();

  const auto request = server.lastRequest();
  EXPECT_EQ(request.header("content-type"), "application/json");
  EXPECT_EQ(request.header("accept"), "application/json");
  EXPECT_EQ(request.header("x-velto-client"), journeyTestIdentity().client());
  EXPECT_EQ(request.header("x-velto-install"), journeyTestIdentity().install);
  // Reports go out with identity headers alone. No credential, journey header or cookie may be
  // attached to them.
  EXPECT_FALSE(request.header("authorization"));
  EXPECT_FALSE(request.header("x-velto-journey"));
  EXPECT_FALSE(request.header("cookie"));

  // Parsed values are compared, so spacing in the text doesn't matter. Unset optional members such
  // as code and check must be present as null, not left out.
  const JSONValue expected = JSONValue::parse(R"({
    "schema": "velto-journey-report/v1", "report_token": "rt-1",
    "install": "0b3f6d2e-54a1-4c9e-9f27-7d1e2a3b4c5d", "client": ")" +
                                              journeyTestIdentity().client() + R"(",
    "sent_at": "2025-03-04T05:06:07Z",
    "outcomes": [{"journey": "sign_in", "outcome": "http", "status": 500, "code": null,
                  "check": null, "request_id": "req-1", "attempt": 1, "ms": 12,
                  "at": "2025-03-04T05:06:07Z", "network": "wifi", "cached": true}],
    "counts": [{"journey": "sign_in", "hour": "2025-03-04T05:00:00Z", "ok": 1, "failed": 1}],
    "failures": []})");
  EXPECT_EQ(JSONValue::parse(request.body), expected);
}

TEST_F(JourneyUploadTest, ReportTokenComesFromTheNotedTokenThenTheReaderElseNull) {
  const auto identity = journeyTestIdentity();
  // Builds a new empty body on each call, so every check below sees the token that applies at that
  // moment.
  auto token = [&] {
    const JSONValue body = JourneyReporter::batchBody(identity, {}, {}, {});
    return *body.object()->find("report_token");
  };
  EXPECT_TRUE(token().isNull());

  journey_reporter_testing::install(identity, folder);
  JourneyReporter::configure(identity, std::nullopt, folder, [] { return std::string("from-reader"); });
  EXPECT_EQ(token(), JSONValue("from-reader"));
  // A noted token wins over the reader, though the reader is still installed.
  JourneyReporter::noteReportToken("noted");
  EXPECT_EQ(token(), JSONValue("noted"));
  // Forgetting drops only the noted token, so the reader answers again.
  JourneyReporter::forgetReportToken();
  EXPECT_EQ(token(), JSONValue("from-reader"));
}

// Only 202 means accepted. Even 200 and 204 leave the queue whole, so nothing is lost to a server
// that answered without taking the batch.
TEST_F(JourneyUploadTest, AnyStatusButAcceptedRemovesNothing) {
  for (const int status : {200, 204, 400, 500}) {
    SCOPED_TRACE(status);
    journey_reporter_testing::reset();
    journey_reporter_testing::setClock(clock);
    server.clearRequests();
    configureWithServer();
    server.on("POST", kPath, Reply::withStatus(status));
    queueOutcomes(outcomes(150));

    JourneyReporter::flush();

    // 150 outcomes would need two passes. One request shows that the first unaccepted answer ends
    // the flush.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(queue().outcomes.size(), 150u);
    EXPECT_FALSE(journey_reporter_testing::state().flushing);
  }
}

TEST_F(JourneyUploadTest, ATooManyRequestsAnswerPausesWithinItsBounds) {
  struct Case {
    std::optional<std::string> retryAfter;
    std::int64_t seconds;
  };
  // The wait is held between 60 and 3,600 seconds: 5 is raised to 60, 86400 lowered to 3600, and
  // 120 kept. No header, a date or "nan" gives the minimum of 60.
  const std::vector<Case> cases = {{"5", 60},   {"86400", 3600},
                                   {std::nullopt, 60}, {"Wed, 21 Oct 2015 07:28:00 GMT", 60},
                                   {"120", 120}, {"nan", 60}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.retryAfter.value_or("(none)"));
    journey_reporter_testing::reset();
    journey_reporter_testing::setClock(clock);
    server.clearRequests();
    configureWithServer();
    Reply reply = Reply::withStatus(429);
    if (c.retryAfter) reply.header("Retry-After", *c.retryAfter);
    server.on("POST", kPath, reply);
    queueOutcomes(outcomes(3));

    JourneyReporter::flush();
    EXPECT_EQ(journey_reporter_testing::state().pausedUntil,
              clock->now() + std::chrono::seconds(c.seconds));

    // Inside the pause a flush and a delivery send nothing.
    clock->advance(std::chrono::seconds(c.seconds - 1));
    JourneyReporter::flush();
    // The pause covers single failure deliveries as well as flushes, and the caller learns to try
    // again later.
    EXPECT_EQ(JourneyReporter::sendFailure(JSONValue::Object{{"kind", "crash"}}), Delivery::later);
    EXPECT_EQ(server.requestCount(), 1u);
    // Now the clock stands exactly on pausedUntil. The pause is over at that instant, so the next
    // flush sends.
    clock->advance(std::chrono::seconds(1));
    JourneyReporter::flush();
    EXPECT_EQ(server.requestCount(), 2u);
    // A 429 removes nothing, neither the first time nor the second.
    EXPECT_EQ(queue().outcomes.size(), 3u);
    // Takes back the full advance, c.seconds - 1 plus 1, because all cases share one clock.
    clock->advance(-std::chrono::seconds(c.seconds));
  }
}

// Identity, server and folder are all required. Each flush below lacks at least one of them, and
// the queued outcomes must survive every try.
TEST_F(JourneyUploadTest, NoUploadWithoutServerFolderOrIdentity) {
  server.on("POST", kPath, Reply::json("{}", 202));
  queueOutcomes(outcomes(2));
  JourneyReporter::flush();  // no identity
  journey_reporter_testing::install(journeyTestIdentity(), folder);
  JourneyReporter::flush();  // no server
  journey_reporter_testing::install(journeyTestIdentity(), std::nullopt);
  // Now the server is known and the identity is still installed, so only the folder is absent.
  JourneyReporter::use(*VeltoServer::make(server.origin()));
  JourneyReporter::flush();  // no folder
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(queue().outcomes.size(), 2u);
}

TEST_F(JourneyUploadTest, ARedirectToAnotherOriginIsNotFollowed) {
  FakeCoreServer other;
  other.on("POST", kPath, Reply::json("{}", 202));
  configureWithServer();
  // 307 asks the client to repeat the same method and body, so following it would hand the whole
  // report to another origin.
  server.on("POST", kPath, Reply::redirect(307, other.url(kPath)));
  queueOutcomes(outcomes(2));

  JourneyReporter::flush();

  EXPECT_EQ(other.requestCount(), 0u);
  // The redirect itself is not a 202, so the outcomes stay queued.
  EXPECT_EQ(queue().outcomes.size(), 2u);
}

// A batch has a byte limit. Outcomes are halved until the body fits, and the set of request IDs
// tells the caller which ones are really in it.
TEST(JourneyReporterBatch, HalvesOutcomesUntilTheBodyFits) {
  const auto identity = journeyTestIdentity();
  // 100 outcomes of about 700 bytes each: about 70,000 bytes, so 50 go.
  std::vector<Outcome> large;
  for (int i = 0; i < 100; ++i) {
    auto o = JourneyUploadTest::outcome(i, std::string(560, 'x'));
    large.push_back(o);
  }
  auto made = JourneyReporter::batch(large, {}, identity);
  ASSERT_TRUE(made);
  EXPECT_EQ(made->requestIDs.size(), 50u);
  // The front half is kept, req-0 to req-49, so the oldest outcomes go first.
  EXPECT_TRUE(made->requestIDs.contains("req-0"));
  EXPECT_FALSE(made->requestIDs.contains("req-50"));
  EXPECT_LE(made->body.size(), JourneyReporter::maximumBatchBytes);

  // Outcomes too large for any batch: only the counts go.
  std::vector<Outcome> huge = {JourneyUploadTest::outcome(0, std::string(70000, 'y'))};
  const std::vector<Count> counts = {Count{"sign_in", "2025-03-04T05:00:00Z", 1, 0}};
  // Halving a single outcome leaves none, and the counts are sent alone. The empty ID set makes
  // sure that the outcome is not taken for sent.
  made = JourneyReporter::batch(huge, counts, identity);
  ASSERT_TRUE(made);
  EXPECT_THAT(made->requestIDs, IsEmpty());
  EXPECT_EQ(made->counts, counts);
  // Nothing fits and no counts: no batch.
  EXPECT_FALSE(JourneyReporter::batch(huge, {}, identity));
  // Empty input gives no batch either, so a caller can use the result to decide whether there is
  // anything to send.
  EXPECT_FALSE(JourneyReporter::batch({}, {}, identity));
}

// Counts are not halved as outcomes are. 100 counts with names of 700 characters exceed 65,536
// bytes, so no batch can be made and the flush must stop instead of trying again without end.
TEST_F(JourneyUploadTest, CountsTooLargeForABatchEndTheFlush) {
  configureWithServer();
  server.on("POST", kPath, Reply::json("{}", 202));
  std::vector<Count> counts;
  for (int i = 0; i < 100; ++i) counts.push_back(Count{std::string(700, 'j'), "h" + std::to_string(i), 1, 0});
  queueOutcomes({}, counts);

  JourneyReporter::flush();

  EXPECT_EQ(server.requestCount(), 0u);
  // The claim is given back on this way out too.
  EXPECT_FALSE(journey_reporter_testing::state().flushing);
}

// Attempts may end while a batch is under way. Subtracting what was sent, instead of deleting the
// whole count, keeps those late endings for the next report.
TEST(JourneyReporterRemoveSent, RemovesByRequestIDAndReducesCountsThatGrew) {
  JourneyReporter::State state;
  state.queue.outcomes = {JourneyUploadTest::outcome(1), JourneyUploadTest::outcome(2),
                          JourneyUploadTest::outcome(3)};
  state.queue.counts = {Count{"a", "h1", 5, 1}, Count{"b", "h1", 2, 2}, Count{"c", "h1", 1, 0},
                        Count{"d", "h1", 4, 4}};
  // The third argument is the counts as they were sent. For "a" the queue holds 5 and 1, the batch
  // carried 3 and 1, so 2 and 0 remain. For "c" 1 minus 2 would be negative, so the count stays as
  // it is.
  JourneyReporter::removeSent(state, {"req-1", "req-3"},
                              {Count{"a", "h1", 3, 1},    // grew in flight: reduced
                               Count{"b", "h1", 2, 2},    // unchanged: removed
                               Count{"c", "h1", 2, 0},    // shrank: left alone
                               Count{"d", "h1", -1, 0},   // negative: left alone
                               Count{"e", "h1", 1, 1}});  // no match: nothing
  ASSERT_EQ(state.queue.outcomes.size(), 1u);
  EXPECT_EQ(state.queue.outcomes[0].requestID, "req-2");
  EXPECT_THAT(state.queue.counts, ElementsAre(Count{"a", "h1", 2, 0}, Count{"c", "h1", 1, 0},
                                              Count{"d", "h1", 4, 4}));
}

// ---- Failure delivery ----------------------------------------------------------------

TEST_F(JourneyUploadTest, FailureDeliveryMapsTheAnswerToItsResult) {
  configureWithServer();
  struct Case {
    const char* name;
    std::string report;
    int status;
    std::string answer;
    Delivery expected;
  };
  const std::string crash = R"({"kind":"crash","reportId":"R1"})";
  const std::string diagnostic = R"({"kind":"diagnostic","reportId":"AB-CD"})";
  const std::string runtime = R"({"kind":"runtime_state","reportId":"AB-CD"})";
  // Taken needs status 202, exactly one accepted, none refused and no limit. The kinds diagnostic
  // and runtime_state also need a receipt that holds their reportId in lower case: "AB-CD" is
  // matched by "ab-cd" only. A clear refusal is final, and every doubtful answer in these rows
  // means later, so the report is kept and not lost.
  const std::vector<Case> cases = {
      {"taken", crash, 202, R"({"accepted":1,"refused":0})", Delivery::taken},
      {"no kind taken", "{}", 202, R"({"accepted":1,"refused":0})", Delivery::taken},
      {"diagnostic without receipts", diagnostic, 202, R"({"accepted":1,"refused":0})",
       Delivery::later},
      {"receipt in lower case", runtime, 202,
       R"({"accepted":1,"refused":0,"report_receipts":["x","ab-cd"]})", Delivery::taken},
      {"receipt in capitals", runtime, 202,
       R"({"accepted":1,"refused":0,"report_receipts":["AB-CD"]})", Delivery::later},
      {"receipt id not a text", R"({"kind":"diagnostic","reportId":7})", 202,
       R"({"accepted":1,"refused":0,"report_receipts":["7"]})", Delivery::later},
      {"limited", crash, 202, R"({"limited":true,"accepted":1,"refused":0})", Delivery::later},
      {"refused", crash, 202, R"({"accepted":0,"refused":1})", Delivery::refused},
      {"refused missing", crash, 202, R"({"accepted":1})", Delivery::later},
      {"two accepted", crash, 202, R"({"accepted":2,"refused":0})", Delivery::later},
      {"fraction", crash, 202, R"({"accepted":1.5,"refused":0})", Delivery::later},
      {"not JSON", crash, 202, "accepted", Delivery::later},
      {"status 200", crash, 200, R"({"accepted":1,"refused":0})", Delivery::later},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Registered anew for each case, so the latest reply answers the next delivery.
    server.on("POST", kPath, Reply::json(c.answer, c.status));
    EXPECT_EQ(JourneyReporter::sendFailure(JSONValue::parse(c.report)), c.expected);
    const JSONValue body = JSONValue::parse(server.lastRequest().body);
    // The report must arrive unchanged and as the only entry.
    EXPECT_EQ(*body.object()->find("failures"), JSONValue(JSONValue::Array{JSONValue::parse(c.report)}));
    EXPECT_TRUE(body.object()->find("outcomes")->array()->empty());
  }
}

// Two kinds of not sent: unsendable can never succeed and may be given up, while later depends on
// conditions that can change.
TEST_F(JourneyUploadTest, UnsendableAndLaterReportsSendNothing) {
  server.on("POST", kPath, Reply::json(R"({"accepted":1,"refused":0})", 202));
  // No identity yet: later.
  EXPECT_EQ(JourneyReporter::sendFailure(JSONValue::Object{{"kind", "crash"}}), Delivery::later);
  configureWithServer();
  // A report must be a JSON object; an array or a plain text is turned down before any request.
  EXPECT_EQ(JourneyReporter::sendFailure(JSONValue::parse("[1]")), Delivery::unsendable);
  EXPECT_EQ(JourneyReporter::sendFailure(JSONValue("text")), Delivery::unsendable);
  // A report can't be split as a queue can, so one larger than a whole batch has no way to be
  // sent.
  EXPECT_EQ(JourneyReporter::sendFailure(JSONValue::Object{{"blob", std::string(70000, 'z')}}),
            Delivery::unsendable);
  EXPECT_EQ(server.requestCount(), 0u);

  // A server that is not there: later.
  FakeCoreServer gone;
  // Read while the server still runs, since the address is needed after it has stopped.
  const std::string origin = gone.origin();
  gone.stop();
  JourneyReporter::use(*VeltoServer::make(origin));
  EXPECT_EQ(JourneyReporter::sendFailure(JSONValue::Object{{"kind", "crash"}}), Delivery::later);
}

TEST_F(JourneyUploadTest, PostSendsOnlyOneBoundedBatch) {
  const auto target = *VeltoServer::make(server.origin());
  EXPECT_FALSE(JourneyReporter::post("", target, journeyTestIdentity()));
  // One byte over the limit of 65,536, which pins the exact bound.
  EXPECT_FALSE(JourneyReporter::post(std::string(65537, 'x'), target, journeyTestIdentity()));
  EXPECT_EQ(server.requestCount(), 0u);
  // An empty body and an oversized one are both mistakes of the caller, so each is reported as a
  // violation as well as refused.
  EXPECT_EQ(contracts.violations().size(), 2u);

  // Only the first 4,096 bytes of the answer are kept.
  server.on("POST", kPath, Reply::text(std::string(10000, 'a'), 202));
  // post hands back the status and the shortened body, and leaves it to the caller to judge them.
  const auto answer = JourneyReporter::post("{}", target, journeyTestIdentity());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 202);
  EXPECT_EQ(answer->body, std::string(4096, 'a'));
}

// Forgetting counts only when it is also saved. If the write fails, the reports return to memory,
// so memory and file do not disagree about what is still owed.
TEST_F(JourneyUploadTest, ForgettingQueuedFailuresSavesOrPutsThemBack) {
  // None queued: true, nothing written.
  configure();
  EXPECT_TRUE(JourneyReporter::forgetQueuedFailures());
  EXPECT_EQ(journey_reporter_testing::fileWrites(), 0);

  JourneyReporter::Queue q;
  q.failures = {JSONValue::Object{{"kind", "crash"}}};
  journey_reporter_testing::setQueue(q);
  EXPECT_EQ(JourneyReporter::queuedFailures(), q.failures);
  EXPECT_TRUE(JourneyReporter::forgetQueuedFailures());
  EXPECT_THAT(JourneyReporter::queuedFailures(), IsEmpty());
  // The file is checked as well as memory, because a report left there could come back when the
  // queue is loaded again.
  EXPECT_TRUE(fileOnDisk()->object()->find("failures")->array()->empty());

  // Without a folder the save fails: the reports come back.
  journey_reporter_testing::install(journeyTestIdentity(), std::nullopt);
  journey_reporter_testing::setQueue(q);
  // False tells the caller that the reports are still queued and must not be treated as gone.
  EXPECT_FALSE(JourneyReporter::forgetQueuedFailures());
  EXPECT_EQ(JourneyReporter::queuedFailures(), q.failures);
}

}  // namespace
}  // namespace velto
