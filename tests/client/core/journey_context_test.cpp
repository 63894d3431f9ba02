/*
 * Checks how a request's context behaves: its id is lowercased, its send counter and phase box are
 * shared between copies, and it can be bound as the current context for the length of a callback.
 * The tests use only the public calls. Where contract reports matter, a recorder is set up before
 * the context, so reports made during construction are caught. The last test covers the text codes
 * of the directory timeout phases, which the phase box holds.
 */
#include "client/core/journey_context.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kUpper = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
constexpr const char* kLower = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

TEST(JourneyContext, StoresTheRequestIDInLowerCase) {
  ScopedContractRecorder contracts;
  const JourneyContext context(kUpper, Journey::chatOpen);
  EXPECT_EQ(context.requestID(), kLower);
  EXPECT_EQ(context.journey(), Journey::chatOpen);
  // Reading the counter does not advance it. It starts at 0, and the first nextSend() elsewhere in
  // these tests returns 1.
  EXPECT_EQ(context.counter()->value(), 0);
  // Every hexadecimal digit, in either case.
  const JourneyContext mixed("ABCDEF01-2345-4789-abcd-ef0123456789", std::nullopt);
  EXPECT_EQ(mixed.requestID(), "abcdef01-2345-4789-abcd-ef0123456789");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(JourneyContext, RequestIDThatIsNoUUIDIsReportedAndStillUsed) {
  struct Case {
    const char* id;
    const char* stored;
  };
  // A malformed id is still lowercased and kept at its own length. The third case has 11 digits in
  // its last group instead of 12, and the fourth is a valid UUID wrapped in braces.
  for (const Case& c : {Case{"NOT-A-UUID", "not-a-uuid"}, Case{"", ""},
                        Case{"6F9619FF-8B86-D011-B42D-00C04FC964F", "6f9619ff-8b86-d011-b42d-00c04fc964f"},
                        Case{"{6f9619ff-8b86-d011-b42d-00c04fc964ff}", "{6f9619ff-8b86-d011-b42d-00c04fc964ff}"}}) {
    SCOPED_TRACE(c.id);
    // A recorder for each case keeps the reports apart, so the single-element match below means
    // exactly one report per context, with none added by requestID() or nextSend().
    ScopedContractRecorder contracts;
    const JourneyContext context(c.id, std::nullopt);
    EXPECT_EQ(context.requestID(), c.stored);
    EXPECT_EQ(context.nextSend(), 1);
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, "an attempt's request id is a UUID",
                                        "VeltoClient/journey_context.cpp")));
  }
}

TEST(JourneyContext, CopiesShareOneCounter) {
  const JourneyContext context(kLower, std::nullopt);
  // Copied before any send, so a counter created only at the first send would not be shared and
  // the next line but one would give 1 instead of 2.
  const JourneyContext copyBeforeFirstSend = context;
  EXPECT_EQ(context.nextSend(), 1);
  EXPECT_EQ(copyBeforeFirstSend.nextSend(), 2);
  EXPECT_EQ(context.nextSend(), 3);
  EXPECT_EQ(context.counter(), copyBeforeFirstSend.counter());
  // The same id does not join the earlier count: the counter belongs to a context and its copies,
  // not to the request id.
  EXPECT_EQ(JourneyContext(kLower, std::nullopt).nextSend(), 1) << "a new context counts anew";
}

TEST(JourneyContext, OnlyTheChatListJourneyHasAPhaseBox) {
  for (const auto journey : allCases<Journey>()) {
    SCOPED_TRACE(rawValue(journey));
    const JourneyContext context(kLower, journey);
    // Called for every journey, because setting a phase on a context without a box must do nothing
    // rather than fail.
    context.setDirectoryPhase(DirectoryTimeoutPhase::transport);
    if (journey == Journey::chatList) {
      ASSERT_NE(context.directoryPhase(), nullptr);
      EXPECT_EQ(context.directoryPhase()->phase(), DirectoryTimeoutPhase::transport);
    } else {
      EXPECT_EQ(context.directoryPhase(), nullptr);
    }
  }
  const JourneyContext none(kLower, std::nullopt);
  none.setDirectoryPhase(DirectoryTimeoutPhase::renewal);
  EXPECT_EQ(none.directoryPhase(), nullptr);
}

TEST(JourneyContext, ChatListPhaseStartsEmptyIsSharedAndCanBeCleared) {
  const JourneyContext context(kLower, Journey::chatList);
  const JourneyContext copy = context;
  // The box exists from the start and holds no phase, which differs from the null box of other
  // journeys.
  EXPECT_EQ(context.directoryPhase()->phase(), std::nullopt);
  copy.setDirectoryPhase(DirectoryTimeoutPhase::responseStarted);
  EXPECT_EQ(context.directoryPhase()->phase(), DirectoryTimeoutPhase::responseStarted);
  context.setDirectoryPhase(std::nullopt);
  EXPECT_EQ(copy.directoryPhase()->phase(), std::nullopt);
}

TEST(JourneyContext, FreshContextsHaveDistinctLowerCaseUUIDs) {
  ScopedContractRecorder contracts;
  const auto a = JourneyContext::fresh(Journey::signin);
  const auto b = JourneyContext::fresh();
  // The fixed 4 and the [89ab] digit are the version and variant marks of a random UUID.
  EXPECT_THAT(a.requestID(), ::testing::MatchesRegex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}"));
  EXPECT_NE(a.requestID(), b.requestID());
  EXPECT_EQ(a.journey(), Journey::signin);
  EXPECT_EQ(b.journey(), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(JourneyContext, BindingIsScopedAndRestoredOnThrow) {
  EXPECT_EQ(JourneyContext::current(), std::nullopt);
  EXPECT_EQ(JourneyContext::currentInPlace(), nullptr);
  const JourneyContext outer(kLower, Journey::chatSend);
  JourneyContext::withCurrent(outer, [&] {
    ASSERT_TRUE(JourneyContext::current());
    // Equal counters show that the bound context shares state with outer. Equal ids alone would
    // not prove that.
    EXPECT_EQ(JourneyContext::current()->counter(), outer.counter());
    ASSERT_NE(JourneyContext::currentInPlace(), nullptr);
    EXPECT_EQ(JourneyContext::currentInPlace()->counter(), outer.counter());
    // The inner context has no journey and a new id, so finding kLower again after the throw
    // proves that the outer binding came back during unwinding.
    EXPECT_THROW(JourneyContext::withCurrent(JourneyContext::fresh(), [] {
      EXPECT_NE(JourneyContext::current()->journey(), Journey::chatSend);
      EXPECT_EQ(JourneyContext::currentInPlace()->requestID(), JourneyContext::current()->requestID());
      throw std::runtime_error("failed");
    }),
                 std::runtime_error);
    EXPECT_EQ(JourneyContext::current()->requestID(), kLower);
    EXPECT_EQ(JourneyContext::currentInPlace()->requestID(), kLower);
    // Binding no context hides the outer one instead of falling through to it.
    JourneyContext::withCurrent(std::nullopt, [] {
      EXPECT_EQ(JourneyContext::current(), std::nullopt);
      EXPECT_EQ(JourneyContext::currentInPlace(), nullptr);
    });
  });
  EXPECT_EQ(JourneyContext::current(), std::nullopt);
  EXPECT_EQ(JourneyContext::currentInPlace(), nullptr);
}

TEST(DirectoryTimeoutPhase, RawValuesAreTheFourFailureCodes) {
  EXPECT_THAT(allCases<DirectoryTimeoutPhase>(),
              ElementsAre(DirectoryTimeoutPhase::transport, DirectoryTimeoutPhase::responseStarted,
                          DirectoryTimeoutPhase::renewal, DirectoryTimeoutPhase::joinedRenewal));
  EXPECT_EQ(rawValue(DirectoryTimeoutPhase::responseStarted), "directory_response_started");
  EXPECT_EQ(fromRawValue<DirectoryTimeoutPhase>("directory_joined_renewal"),
            DirectoryTimeoutPhase::joinedRenewal);
  // Parsing is exact: a code without its prefix, with a capital, with a trailing space or empty
  // gives no phase.
  for (const char* other : {"transport", "Directory_renewal", "directory_renewal ", ""}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(fromRawValue<DirectoryTimeoutPhase>(other), std::nullopt);
  }
}

}  // namespace
}  // namespace velto
