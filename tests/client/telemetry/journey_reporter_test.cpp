/*
 * Drives the journey reporter through whole attempts and checks what each ending leaves behind:
 * recent records, hourly counts, queued outcomes, open attempts and contract violations. The
 * reporter's state is shared by the whole process, so tests reach it through static calls and the
 * journey_reporter_testing hooks. Tests call configure() before they end attempts, except where
 * the unconfigured state is itself the subject, because an ending before it leaves the queue as it
 * was. Time comes from the fixture's clock and moves only when a test advances it, which makes
 * ages, hours and time stamps exact. Saves run on a separate queue, so tests about writes hold
 * that queue or wait for it.
 */
#include "client/telemetry/journey_reporter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "client/core/task.h"
#include "contract/cancellation_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/telemetry/journey_reporter_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using namespace std::chrono_literals;

// The UTC hour that holds kAt. Counts are kept under it, so endings that happen before the clock
// is advanced land in this bucket.
constexpr const char* kHour = "2025-03-04T05:00:00Z";
// The clock's reading at the start of a test. An ending with no advance before it carries this
// time and 0 ms.
constexpr const char* kAt = "2025-03-04T05:06:07Z";

// Holds the save queue busy until released, so saves asked for meanwhile stay pending.
class SaveQueueBlocker {
 public:
  // Returns only when the blocking item is running, so a later pending() counts the saves asked
  // for afterwards and not the blocker itself.
  SaveQueueBlocker() {
    // The item holds its own handles: it may still run after the blocker is gone.
    auto started = std::make_shared<std::promise<void>>();
    auto done = started->get_future();
    // The future is shared because std::function needs a copyable callable and a plain std::future
    // can't be copied.
    journey_reporter_testing::saveQueue().async(
        [started, released = release_.get_future().share()] {
          started->set_value();
          released.wait();
        });
    // Without this wait the blocking item might still be in line itself, and a test that expects
    // one pending save could read two.
    done.wait();
  }
  ~SaveQueueBlocker() { release(); }
  void release() {
    // A second set_value on a promise throws std::future_error, and from the destructor that would
    // end the process. The flag lets a test release early and the destructor call again without
    // effect.
    if (!released_) release_.set_value();
    released_ = true;
  }

 private:
  std::promise<void> release_;
  bool released_ = false;
};

// ---- Attempts ------------------------------------------------------------------------

TEST_F(JourneyReporterTest, RecordBindsTheAttemptForEverySendOfItsBody) {
  configure();
  struct Send {
    std::string requestID;
    std::int64_t number;
    std::optional<Journey> journey;
  };
  // Reads the attempt bound to the running task. The optional is dereferenced unchecked, so this
  // may run only inside record's body or a task spawned from it.
  const auto stamp = [] {
    const auto context = JourneyContext::current();
    return Send{context->requestID(), context->nextSend(), context->journey()};
  };
  std::vector<Send> sends;
  const int result = JourneyReporter::record(Journey::chatSend, [&] {
    sends.push_back(stamp());
    // Waiting with get() before the next stamp fixes the numbering: the parent takes 1, the child
    // 2, the parent 3. It also keeps two threads from touching the vector at once.
    sends.push_back(spawn(stamp).get());  // a child task inherits the attempt
    sends.push_back(stamp());
    return 42;
  });

  EXPECT_EQ(result, 42);
  // The binding lasts only as long as the body; afterwards the caller has no current attempt
  // again.
  EXPECT_EQ(JourneyContext::current(), std::nullopt);
  // An assertion, not an expectation, because sends[0] is read below even outside the loop.
  ASSERT_THAT(sends, SizeIs(3));
  for (std::size_t i = 0; i < sends.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sends[i].requestID, sends[0].requestID);
    EXPECT_EQ(sends[i].number, static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(sends[i].journey, Journey::chatSend);
  }
  const auto q = queue();
  EXPECT_THAT(q.recent, ElementsAre(JourneyAttemptRecord{"chat.send", "ok", std::nullopt,
                                                         sends[0].requestID, kAt, 0}));
  // The last two numbers are successes and failures, here one success and no failure.
  EXPECT_THAT(q.counts, ElementsAre(JourneyReporter::Count{"chat.send", kHour, 1, 0}));
  // A success leaves a recent record and a count, but queues no outcome for upload.
  EXPECT_THAT(q.outcomes, IsEmpty());
  EXPECT_THAT(journey_reporter_testing::state().open, IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The send counter lives on after the ending, so a late request still gets a number of its own.
// The ending skips one number to mark its place.
TEST_F(JourneyReporterTest, AnEndingRecordsTheSendsMadeAndRaisesTheCounter) {
  configure();
  const auto twoSends = JourneyReporter::begin(Journey::chatOpen);
  EXPECT_EQ(twoSends.context.nextSend(), 1);
  EXPECT_EQ(twoSends.context.nextSend(), 2);
  twoSends.fail({.outcome = JourneyOutcome::timeout});
  // The ending read 2 and raised the counter to 3 in the same hold: a request still under
  // way numbers on after it.
  EXPECT_EQ(twoSends.context.nextSend(), 4);

  // No send: the ending reads 0, recorded as 1, and raises the counter to 1.
  const auto noSend = JourneyReporter::begin(Journey::chatOpen);
  noSend.fail({.outcome = JourneyOutcome::http, .status = 500});
  EXPECT_EQ(noSend.context.nextSend(), 2);

  // A success raises the counter too: one send makes it 1, the ending makes it 2, and the next
  // send gets 3.
  const auto okEnding = JourneyReporter::begin(Journey::chatOpen);
  EXPECT_EQ(okEnding.context.nextSend(), 1);
  okEnding.ok();
  EXPECT_EQ(okEnding.context.nextSend(), 3);
  // Only the two failures are queued, in the order they ended, with 2 sends and the minimum of 1.
  EXPECT_THAT(queue().outcomes, ElementsAre(Field(&JourneyReporter::Outcome::attempt, 2),
                                            Field(&JourneyReporter::Outcome::attempt, 1)));
}

// Whatever the body throws must reach the caller with its type unchanged. What is recorded depends
// on that type, and a cancellation leaves no trace at all.
TEST_F(JourneyReporterTest, RecordEndsByTheKindOfErrorAndThrowsItOn) {
  struct Case {
    std::string name;
    std::function<void()> thrower;
    // EXPECT_THROW needs the exception type at compile time, so each row brings its own check
    // instead of naming the type as data.
    std::function<void(const std::function<void()>&)> expectThrown;
    std::optional<JourneyReporter::ErrorOutcome> queued;  // none: nothing recorded
  };
  // It has a status but no reason, so the queued code falls back to the word for the error code,
  // "not_found".
  const VeltoError notFound(VeltoError::Code::notFound, "Velto doesn't have that.",
                            {.status = 404});
  const Case cases[] = {
      {"a VeltoError", [&] { throw notFound; },
       [](const auto& run) { EXPECT_THROW(run(), VeltoError); },
       JourneyReporter::ErrorOutcome{JourneyOutcome::http, 404, "not_found"}},
      {"any other error", [] { throw std::runtime_error("boom"); },
       [](const auto& run) { EXPECT_THROW(run(), std::runtime_error); },
       JourneyReporter::ErrorOutcome{JourneyOutcome::local, std::nullopt, std::nullopt}},
      {"an unexpected failure", [] { throw UnexpectedFailure(); },
       [](const auto& run) { EXPECT_THROW(run(), UnexpectedFailure); },
       JourneyReporter::ErrorOutcome{JourneyOutcome::local, std::nullopt, std::nullopt}},
      {"a cancellation", [] { throw CancellationError(); },
       [](const auto& run) { EXPECT_THROW(run(), CancellationError); }, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reporter outlives each case, so the state is reset first. The clock is set again after
    // the reset and before configure(), so every case starts at the same time.
    journey_reporter_testing::reset();
    journey_reporter_testing::setClock(clock);
    configure();
    std::string requestID;
    c.expectThrown([&] {
      JourneyReporter::record(Journey::signin, "setup", true, [&] {
        // Saved before the throw, because record hands back no attempt from which the ID could be
        // read later.
        requestID = JourneyContext::current()->requestID();
        c.thrower();
      });
    });
    const auto state = journey_reporter_testing::state();
    EXPECT_THAT(state.open, IsEmpty());
    if (!c.queued) {
      // Comparing with a default Queue covers all its parts at once, so a stray count or recent
      // record would fail here too.
      EXPECT_EQ(state.queue, JourneyReporter::Queue{}) << "no record, no count, no outcome";
      continue;
    }
    // No send was made, so the attempt number is the minimum of 1. The network is "unknown"
    // because no test hook set it, and the check "setup" and the cached flag pass through from
    // record's arguments.
    EXPECT_THAT(state.queue.outcomes,
                ElementsAre(JourneyReporter::Outcome{
                    "signin", std::string(rawValue(c.queued->outcome)), c.queued->status,
                    c.queued->code, "setup", requestID, 1, 0, kAt, "unknown", true}));
  }
}

// A check word belongs to particular journeys. With a wrong one, record throws before it runs the
// body and before it leaves an open attempt.
TEST_F(JourneyReporterTest, RecordRefusesACheckTheJourneyDoesNotHave) {
  configure();
  bool ran = false;
  EXPECT_THROW(JourneyReporter::record(Journey::chatOpen, "setup", std::nullopt,
                                       [&] { ran = true; }),
               UnexpectedFailure);
  EXPECT_FALSE(ran);
  EXPECT_THAT(journey_reporter_testing::state().open, IsEmpty());
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a check of chat.open",
                                      "VeltoClient/journey_reporter.cpp")));

  // The same word passes for signin, so the refusal above depends on the pair of journey and
  // check, not on the word alone.
  JourneyReporter::record(Journey::signin, "setup", std::nullopt, [&] { ran = true; });
  EXPECT_TRUE(ran);
}

// The mapping depends on the error alone, so no fixture and no configuration are needed.
TEST(JourneyReporter, OutcomeOfAnError) {
  using C = VeltoError::Code;
  using O = JourneyOutcome;
  struct Case {
    std::string name;
    VeltoError error;
    JourneyReporter::ErrorOutcome expected;
  };
  // The rows show which fact wins. A transport code overrides the error code: offline with 28
  // becomes timeout, and notAllowed with 60 becomes tls. A status gives http, with the reason as
  // its code when there is one. With neither, the error code chooses the outcome, and only some of
  // those outcomes carry a code word.
  const Case cases[] = {
      {"status without reason", VeltoError(C::notFound, "gone", {.status = 404}),
       {O::http, 404, "not_found"}},
      {"status with reason",
       VeltoError(C::notFound, "gone", {.reason = "maintenance", .status = 404}),
       {O::http, 404, "maintenance"}},
      {"unavailable, no status", VeltoError(C::unavailable, "later"),
       {O::local, std::nullopt, "unavailable"}},
      {"offline", VeltoError(C::offline, "offline"), {O::offline, std::nullopt, std::nullopt}},
      {"unreadable", VeltoError(C::unreadable, "what"),
       {O::unreadable, std::nullopt, std::nullopt}},
      {"unauthorized", VeltoError(C::unauthorized, "no"), {O::refused, std::nullopt, "unauthorized"}},
      {"needs a person", VeltoError(C::needsPerson, "no"), {O::refused, std::nullopt, "needs_person"}},
      {"not allowed", VeltoError(C::notAllowed, "no"), {O::refused, std::nullopt, "not_allowed"}},
      {"invalid input", VeltoError(C::invalidInput, "no"), {O::local, std::nullopt, "invalid_input"}},
      {"timed out in transport", VeltoError(C::offline, "slow", {.transportCode = 28}),
       {O::timeout, std::nullopt, std::nullopt}},
      {"certificate in transport", VeltoError(C::notAllowed, "cert", {.transportCode = 60}),
       {O::tls, std::nullopt, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JourneyReporter::outcome(c.error), c.expected);
  }
}

// Name resolution, TLS and timeouts have outcomes of their own. The other connection failures
// listed here all become offline.
TEST(JourneyReporter, TransportOutcomeOfACurlCode) {
  struct Case {
    int code;
    JourneyOutcome expected;
  };
  const Case cases[] = {
      {28, JourneyOutcome::timeout},  // timed out
      {6, JourneyOutcome::dns},       {5, JourneyOutcome::dns},  // host, proxy not resolved
      {35, JourneyOutcome::tls},      // handshake
      {60, JourneyOutcome::tls},      // server certificate untrusted or out of date
      {58, JourneyOutcome::tls},      // our client certificate
      {7, JourneyOutcome::offline},   // could not connect
      {56, JourneyOutcome::offline},  // connection lost while receiving
      {52, JourneyOutcome::offline},  // nothing came back
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(JourneyReporter::transportOutcome(c.code), c.expected);
  }
}

// Each journey looks only at the error details that concern it. A detail it does not know is
// ignored, and the code stays the general "unavailable".
TEST_F(JourneyReporterTest, FailTakesTheErrorsOwnFailureWordByJourney) {
  configure();
  using F = VeltoError::CredentialFailure;
  using H = VeltoError::HistoryOpenFailure;
  using P = VeltoError::LivePhase;
  // The error code is the same each time and there is no status, so any difference between the
  // rows comes from the three optional details.
  const auto broker = [](std::optional<F> credential, std::optional<H> history,
                         std::optional<P> phase) {
    return VeltoError(VeltoError::Code::unavailable, "Velto can't reach that now.",
                      {.livePhase = phase, .credentialFailure = credential,
                       .historyOpenFailure = history});
  };
  struct Case {
    std::string name;
    Journey journey;
    VeltoError error;
    std::string code;
  };
  // chatList reads the credential failure, chatOpen the history failure, and chatLive the
  // credential first and then the phase. The prefix follows the journey: initialAuthRefusal
  // becomes directory_initial_auth_refusal for the list and live_initial_auth_refusal for live.
  const Case cases[] = {
      {"list: credential", Journey::chatList, broker(F::initialAuthRefusal, {}, {}),
       "directory_initial_auth_refusal"},
      {"list: history is not its word", Journey::chatList, broker({}, H::pageUnavailable, {}),
       "unavailable"},
      {"open: history", Journey::chatOpen, broker({}, H::pageUnavailable, {}),
       "history_page_unavailable"},
      {"open: credential is not its word", Journey::chatOpen, broker(F::initialXPCError, {}, {}),
       "unavailable"},
      {"live: phase", Journey::chatLive, broker({}, {}, P::afterReady), "live_after_ready"},
      {"live: credential wins over phase", Journey::chatLive,
       broker(F::initialAuthRefusal, {}, P::afterReady), "live_initial_auth_refusal"},
      {"live: service refusal", Journey::chatLive, broker(F::initialRefusal, {}, {}),
       "live_initial_service_refusal"},
      {"live: renewal xpc", Journey::chatLive, broker(F::renewalXPCError, {}, {}),
       "live_renewal_xpc_error"},
      {"send: nothing replaced", Journey::chatSend, broker(F::renewalRefusal, {}, {}),
       "unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue is not reset between rows, so the newest outcome is read with back().
    JourneyReporter::begin(c.journey).fail(c.error);
    // back() on an empty vector is undefined, so the case must stop here if nothing was queued.
    ASSERT_FALSE(queue().outcomes.empty());
    EXPECT_EQ(queue().outcomes.back().code, c.code);
    // The special word replaces only the code. The outcome still comes from the general mapping,
    // which gives local for unavailable without a status.
    EXPECT_EQ(queue().outcomes.back().outcome, "local");
  }
}

// The phase supplies a code only when the outcome is timeout, a phase is set and the caller gave
// no code. The four endings below drop one of these conditions at a time.
TEST_F(JourneyReporterTest, AChatListTimeoutNamesItsDirectoryPhase) {
  configure();
  const auto withPhase = [](std::optional<DirectoryTimeoutPhase> phase) {
    auto attempt = JourneyReporter::begin(Journey::chatList);
    // The phase is stored in the attempt's context, where the ending finds it; fail gets no
    // argument for it.
    attempt.context.setDirectoryPhase(phase);
    return attempt;
  };
  withPhase(DirectoryTimeoutPhase::responseStarted).fail({.outcome = JourneyOutcome::timeout});
  withPhase(DirectoryTimeoutPhase::responseStarted).fail({.outcome = JourneyOutcome::timeout,
                                                          .code = "mine"});
  withPhase(std::nullopt).fail({.outcome = JourneyOutcome::timeout});
  withPhase(DirectoryTimeoutPhase::transport).fail({.outcome = JourneyOutcome::offline});
  std::vector<std::optional<std::string>> codes;
  for (const auto& outcome : queue().outcomes) codes.push_back(outcome.code);
  EXPECT_THAT(codes, ElementsAre("directory_response_started", "mine", std::nullopt, std::nullopt));
}

// Leaving early is normal behaviour, not a failure. The limit for chatOpen is 10 s and includes
// its last millisecond: 10,000 ms is quiet, 10,001 ms is recorded as abandoned.
TEST_F(JourneyReporterTest, LeaveIsQuietOnlyWithinTheBudget) {
  configure();
  struct Case {
    std::chrono::milliseconds after;
    bool queued;
  };
  const Case cases[] = {{9s, false}, {10s, false}, {10001ms, true}, {11s, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after.count());
    // Outcomes pile up over the cases, so each case compares with the size it started from.
    const auto before = queue().outcomes.size();
    // Begun after the earlier advances, so its age is c.after alone and not the sum of all cases
    // so far.
    const auto attempt = JourneyReporter::begin(Journey::chatOpen);
    clock->advance(c.after);
    attempt.leave();
    // Quiet or recorded, a leave closes the attempt, so no later sweep can find it.
    EXPECT_FALSE(journey_reporter_testing::state().open.contains(attempt.requestID));
    ASSERT_EQ(queue().outcomes.size(), before + (c.queued ? 1 : 0));
    if (c.queued) {
      EXPECT_EQ(queue().outcomes.back().outcome, "abandoned");
      EXPECT_EQ(queue().outcomes.back().ms, c.after.count());
    }
  }
  EXPECT_EQ(queue().recent.size(), 2u) << "a quiet leave is no record";
}

// At 16 s one attempt is over its 15 s and the other well within its 45 s, so a single sweep must
// tell them apart.
TEST_F(JourneyReporterTest, SweepAbandonsOnlyAttemptsPastTheirBudget) {
  configure();
  const auto live = JourneyReporter::begin(Journey::chatLive);  // budget 15 s
  const auto send = JourneyReporter::begin(Journey::chatSend);  // budget 45 s
  clock->advance(16s);
  JourneyReporter::sweep();
  live.ok();  // too late: it was swept
  send.ok();
  const auto q = queue();
  ASSERT_THAT(q.outcomes, SizeIs(1));
  EXPECT_EQ(q.outcomes[0].requestID, live.requestID);
  EXPECT_EQ(q.outcomes[0].outcome, "abandoned");
  // The duration is the age at the moment of the sweep, 16,000 ms, not the budget of 15,000 ms.
  EXPECT_EQ(q.outcomes[0].ms, 16000);
  // An abandoned attempt counts as a failure. The late ok() on it adds no success, and it is no
  // contract violation either.
  EXPECT_THAT(q.counts, ElementsAre(JourneyReporter::Count{"chat.live", kHour, 0, 1},
                                    JourneyReporter::Count{"chat.send", kHour, 1, 0}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// For failures noticed when no attempt was begun: one call makes the outcome, with 0 ms and
// attempt number 1, and leaves nothing open.
TEST_F(JourneyReporterTest, FailWithoutAnAttemptQueuesOneOutcome) {
  configure();
  JourneyReporter::fail(Journey::signin, JourneyOutcome::timeout, "keychain");
  const auto q = queue();
  ASSERT_THAT(q.outcomes, SizeIs(1));
  // The request ID is created inside the call and can't be predicted, so it is compared with
  // itself; the other fields are really checked.
  EXPECT_EQ(q.outcomes[0], (JourneyReporter::Outcome{"signin", "timeout", std::nullopt,
                                                     std::nullopt, "keychain",
                                                     q.outcomes[0].requestID, 1, 0, kAt,
                                                     "unknown", std::nullopt}));
  EXPECT_THAT(journey_reporter_testing::state().open, IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A check word the journey does not have is reported and still recorded as given.
  JourneyReporter::fail(Journey::chatOpen, JourneyOutcome::timeout, "setup");
  EXPECT_EQ(queue().outcomes.back().check, "setup");
  // Unlike record, which throws on a wrong check, fail keeps the outcome. Two places report the
  // misuse, and the matcher fixes their order.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a failure of the journey, with its check",
                                      "VeltoClient/journey_reporter.cpp"),
                          IsViolation(ContractKind::precondition, "a check of chat.open, not setup",
                                      "VeltoClient/journey_attempt.cpp")));
}

// ---- Bookkeeping ---------------------------------------------------------------------

TEST_F(JourneyReporterTest, AnAttemptIsRecordedOnceHoweverOftenItEnds) {
  configure();
  // The copy below stands for the same attempt: once one of them has ended, later endings through
  // either handle change nothing, so the first result stands.
  const auto attempt = JourneyReporter::begin(Journey::chatOpen);
  const auto copy = attempt;
  attempt.ok();
  copy.fail({.outcome = JourneyOutcome::timeout});
  attempt.abandon(false);
  const auto q = queue();
  EXPECT_THAT(q.counts, ElementsAre(JourneyReporter::Count{"chat.open", kHour, 1, 0}));
  EXPECT_THAT(q.recent, SizeIs(1));
  EXPECT_THAT(q.outcomes, IsEmpty());
}

// Attempts can be begun before configure() and are tracked as open. Their ending closes them but
// writes no record, count or outcome.
TEST_F(JourneyReporterTest, BeforeConfigurationNothingIsCountedButASaveIsScheduled) {
  // Holding the queue keeps the save pending. Otherwise it could finish before the state is read,
  // and both saving and pending() would depend on timing.
  SaveQueueBlocker blocker;
  const auto attempt = JourneyReporter::begin(Journey::chatOpen);
  EXPECT_TRUE(journey_reporter_testing::state().open.contains(attempt.requestID));
  attempt.fail({.outcome = JourneyOutcome::timeout});
  const auto state = journey_reporter_testing::state();
  EXPECT_THAT(state.open, IsEmpty());
  EXPECT_EQ(state.queue, JourneyReporter::Queue{});
  EXPECT_TRUE(state.saving);
  EXPECT_EQ(journey_reporter_testing::saveQueue().pending(), 1u);
  // No outcome was queued, so there is nothing to ask an upload for.
  EXPECT_EQ(journey_reporter_testing::flushRequests(), 0);
}

// While a save waits, further requests join it. The two endings and the 50 explicit calls add up
// to one pending item and one file write.
TEST_F(JourneyReporterTest, SaveRequestsWhileOneIsPendingCostOneWrite) {
  configure();
  SaveQueueBlocker blocker;
  JourneyReporter::begin(Journey::chatOpen).ok();
  JourneyReporter::begin(Journey::chatOpen).fail({.outcome = JourneyOutcome::timeout});  // main thread
  for (int i = 0; i < 50; ++i) JourneyReporter::scheduleSave();
  EXPECT_EQ(journey_reporter_testing::saveQueue().pending(), 1u);
  EXPECT_EQ(journey_reporter_testing::flushRequests(), 1) << "a queued failure asks for an upload";
  blocker.release();
  // The empty item lines up behind the pending save, so sync returns only after the write is done.
  journey_reporter_testing::saveQueue().sync([] {});
  EXPECT_EQ(journey_reporter_testing::fileWrites(), 1);
  // The pending save must take the queue as it is when it runs, not as it was when first asked
  // for; otherwise the second ending would be absent from the file.
  EXPECT_EQ(JourneyReporter::loadQueue(folder), queue()) << "both changes are in the one write";
}

// Off the main thread an ending does not leave the write for later: the file already holds the
// outcome when fail returns.
TEST_F(JourneyReporterTest, AFailureEndedOffTheMainThreadIsInTheFileWhenTheEndingReturns) {
  configure();
  std::optional<JSONValue> fileAfterEnding;
  std::thread([&] {
    JourneyReporter::fail(Journey::signin, JourneyOutcome::offline);
    // Read on the same thread straight after fail. Reading after join() would also pass if the
    // write had come a little late.
    fileAfterEnding = fileOnDisk();
  }).join();
  ASSERT_TRUE(fileAfterEnding.has_value());
  const auto outcomes = (*fileAfterEnding)["outcomes"].array();
  ASSERT_NE(outcomes, nullptr);
  EXPECT_EQ(outcomes->size(), 1u);
  EXPECT_EQ(journey_reporter_testing::flushRequests(), 1);
}

TEST_F(JourneyReporterTest, RecentKeepsTheLastFiftyInOrderOfEnding) {
  configure();
  std::vector<std::string> ids;
  // One more than the 50 that are kept, so exactly the first attempt, ids[0], must fall out.
  for (int i = 0; i < 51; ++i) {
    const auto attempt = JourneyReporter::begin(Journey::spaceOpen);
    ids.push_back(attempt.requestID);
    attempt.ok();
  }
  const auto recent = JourneyReporter::recentAttempts();
  ASSERT_THAT(recent, SizeIs(50));
  EXPECT_EQ(recent.front().requestID, ids[1]);
  EXPECT_EQ(recent.back().requestID, ids[50]);
  // The limit applies to the recent list alone; the count still shows all 51 successes.
  EXPECT_THAT(queue().counts, ElementsAre(JourneyReporter::Count{"space.open", kHour, 51, 0}));
}

TEST_F(JourneyReporterTest, CountsAreKeptPerJourneyAndUTCHour) {
  configure();
  JourneyReporter::begin(Journey::chatOpen).ok();
  JourneyReporter::begin(Journey::chatSend).ok();
  JourneyReporter::begin(Journey::chatOpen).fail({.outcome = JourneyOutcome::timeout});
  // 05:06:07 plus 53 min 52 s is the last second of the hour, so this ending still belongs to the
  // first bucket.
  clock->advance(53min + 52s);  // 05:59:59
  JourneyReporter::begin(Journey::chatOpen).ok();
  clock->advance(1s);  // 06:00:00
  JourneyReporter::begin(Journey::chatOpen).ok();
  // Buckets stand in the order they first appeared. The 05:00 bucket of chat.open holds the first
  // success, the failure and the success at 05:59:59, which gives 2 and 1.
  EXPECT_THAT(queue().counts,
              ElementsAre(JourneyReporter::Count{"chat.open", kHour, 2, 1},
                          JourneyReporter::Count{"chat.send", kHour, 1, 0},
                          JourneyReporter::Count{"chat.open", "2025-03-04T06:00:00Z", 1, 0}));
  EXPECT_THAT(queue().outcomes, SizeIs(1));
}

// Facts given to fail are joined with those the reporter knows itself: network, time, duration and
// request ID.
TEST_F(JourneyReporterTest, AQueuedOutcomeCarriesTheEndingsFacts) {
  configure();
  journey_reporter_testing::setNetwork("wifi");
  const auto attempt = JourneyReporter::begin(Journey::chatSend);
  clock->advance(1500ms);
  attempt.fail({.outcome = JourneyOutcome::http, .status = 503, .code = "upstream",
                .cached = false});
  // 1.5 s after 05:06:07 is 05:06:08.5. The time is cut to whole seconds, while the duration keeps
  // all 1,500 ms.
  EXPECT_THAT(queue().outcomes,
              ElementsAre(JourneyReporter::Outcome{"chat.send", "http", 503, "upstream",
                                                   std::nullopt, attempt.requestID, 1, 1500,
                                                   "2025-03-04T05:06:08Z", "wifi", false}));
}

// Pruning happens when a failure is queued. The new one makes 501 outcomes, and removing the
// outdated id-0 brings them back to 500.
TEST_F(JourneyReporterTest, QueuingAFailurePrunesTheQueue) {
  configure();
  JourneyReporter::Queue full;
  for (int i = 0; i < 500; ++i) {
    full.outcomes.push_back({"chat.open", "timeout", {}, {}, {}, "id-" + std::to_string(i), 1,
                             0, kAt, "wired", {}});
  }
  full.outcomes.front().at = "2025-02-25T05:06:06Z";  // a second older than 7 days
  journey_reporter_testing::setQueue(full);
  JourneyReporter::begin(Journey::chatOpen).fail({.outcome = JourneyOutcome::dns});
  const auto q = queue();
  EXPECT_THAT(q.outcomes, SizeIs(500));
  EXPECT_EQ(q.outcomes.front().requestID, "id-1");
  EXPECT_EQ(q.outcomes.back().outcome, "dns");
  // A pruned outcome is not forgotten silently: it raises the dropped number.
  EXPECT_EQ(q.dropped, 1);
}

// The text can be asked for at any time. Without an identity it is just "unknown"; otherwise two
// identity lines come first, then one line for each recent record, oldest first.
TEST_F(JourneyReporterTest, DiagnosticsTextNamesTheInstallFirst) {
  EXPECT_EQ(JourneyReporter::diagnosticsText(), "unknown");
  configure();
  EXPECT_EQ(JourneyReporter::diagnosticsText(),
            "mac/1.4.0 (812)\ninstall 0b3f6d2e-54a1-4c9e-9f27-7d1e2a3b4c5d");
  const auto ok = JourneyReporter::begin(Journey::chatOpen);
  ok.ok();
  const auto missing = JourneyReporter::begin(Journey::chatOpen);
  missing.fail({.outcome = JourneyOutcome::http, .status = 404});
  // Success shows only "ok", while an HTTP failure adds its status. There is no newline after the
  // last line.
  EXPECT_EQ(JourneyReporter::diagnosticsText(),
            "mac/1.4.0 (812)\ninstall 0b3f6d2e-54a1-4c9e-9f27-7d1e2a3b4c5d\n" + std::string(kAt) +
                "  chat.open  ok  " + ok.requestID + "\n" + kAt + "  chat.open  http 404  " +
                missing.requestID);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
