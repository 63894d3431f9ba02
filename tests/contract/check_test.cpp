/*
 * Exercises the contract checks and the reporting of unexpected exceptions. A check that holds
 * leaves its message unevaluated, while one that fails builds the message and routes one violation
 * to the ScopedContractRecorder, which the test creates beforehand and reads afterwards. The later
 * tests hand exceptions to VELTO_FAILED and VELTO_UNEXPECTED and look at the type name recorded,
 * at the errors passed over and at the exception handed back.
 */
#include "contract/check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "contract/cancellation_error.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// This type and those after it give the naming test its different shapes of type name: plain,
// nested, templated, and nested in a template. They live in an unnamed namespace inside velto, so
// the short names expected below also show that those qualifiers are dropped.
struct Oops : std::exception {};
struct Outer {
  struct Inner : std::exception {};
};
template <typename T>
struct Box : std::exception {};
template <typename A, typename B>
struct Pair : std::exception {};
template <typename T>
struct Holder {
  struct Inside : std::exception {};
};
// Has no std::exception base, so a handler for std::exception would not catch it; its name must
// still be found.
struct NotAnException {};
// Type names of exactly 100 and 101 characters.
struct Namexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx : std::exception {};
struct Namexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx : std::exception {};
using Name100 = Namexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx;
using Name101 = Namexxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx;
// Shows that a type derived from CancellationError is passed over like the base type.
struct LateCancellation : CancellationError {};

TEST(Check, HoldingCheckNeitherEvaluatesTheMessageNorRoutes) {
  ScopedContractRecorder contracts;
  int evaluated = 0;
  auto message = [&] {
    ++evaluated;
    return std::string("a rule");
  };
  EXPECT_TRUE(check(ContractKind::precondition, true, message, "VeltoTests/a.cpp", 1));
  EXPECT_TRUE(pre(true, message, "VeltoTests/a.cpp", 1));
  // The macro is given an expression and not a callable, so it must itself hold back the call to
  // message() while the condition is true.
  EXPECT_TRUE(VELTO_INVARIANT(true, message()));
  // ensures hands its value on: 5 is above 0, so 5 comes back and the message stays unevaluated.
  EXPECT_EQ(ensures(5, [](int v) { return v > 0; }, message, "VeltoTests/a.cpp", 1), 5);
  EXPECT_EQ(evaluated, 0);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(Check, FailingCheckEvaluatesTheMessageOnceAndRoutesOneViolation) {
  ScopedContractRecorder contracts;
  int evaluated = 0;
  // The message callable returns a string literal here and a std::string in the test above; both
  // forms are accepted.
  EXPECT_FALSE(check(
      ContractKind::precondition, false,
      [&] {
        ++evaluated;
        return "a page of 1 to 100";
      },
      "VeltoClient/chat_api.cpp", 57));
  EXPECT_EQ(evaluated, 1);
  // Kept in a local because v below refers to an element of it.
  const auto violations = contracts.violations();
  ASSERT_EQ(violations.size(), 1u);
  const ContractViolation& v = violations[0];
  EXPECT_EQ(v.kind(), ContractKind::precondition);
  // A failed condition involves no exception, so there is no error type to record.
  EXPECT_EQ(v.errorType(), std::nullopt);
  EXPECT_EQ(v.description(),
            "precondition failed: a page of 1 to 100 (VeltoClient/chat_api.cpp:57)");
}

TEST(Check, EachCheckRoutesItsKindAtItsLine) {
  struct Case {
    const char* name;
    bool (*fails)();
    ContractKind kind;
  };
  const Case cases[] = {
      {"pre", [] { return pre(false, "p", "VeltoTests/k.cpp", 1); }, ContractKind::precondition},
      {"post", [] { return post(false, "p", "VeltoTests/k.cpp", 1); },
       ContractKind::postcondition},
      {"invariant", [] { return invariant(false, "p", "VeltoTests/k.cpp", 1); },
       ContractKind::invariant},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Created inside the loop so that each case finds its own violation and none from the case
    // before.
    ScopedContractRecorder contracts;
    EXPECT_FALSE(c.fails());
    EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(c.kind, "p", "VeltoTests/k.cpp")));
  }

  ScopedContractRecorder contracts;
  // The macro records the line it stands on, so the check must directly follow this one. Even a
  // comment put between the two would break the expected line.
  const std::uint32_t line = __LINE__ + 1;
  EXPECT_FALSE(VELTO_POST(1 > 2, std::string("one above ") + "two"));
  ASSERT_EQ(contracts.violations().size(), 1u);
  EXPECT_EQ(contracts.violations()[0],
            ContractViolation(ContractKind::postcondition, "one above two",
                              "VeltoTests/check_test.cpp", line));
}

TEST(Check, EnsuresReturnsTheValueAndEnsuredThrowsWhenTheConditionFails) {
  ScopedContractRecorder contracts;
  const auto positive = [](const std::vector<int>& v) { return !v.empty() && v[0] > 0; };
  // The condition fails for -1, yet ensures records the violation and still returns the value;
  // ensured, further down, throws instead.
  EXPECT_EQ(ensures(std::vector<int>{-1}, positive, "positive", "VeltoTests/e.cpp", 7),
            std::vector<int>{-1});
  EXPECT_EQ(ensured(std::vector<int>{2}, positive, "positive", "VeltoTests/e.cpp", 8),
            std::vector<int>{2});
  try {
    (void)ensured(std::vector<int>{-2}, positive, "positive", "VeltoTests/e.cpp", 9);
    ADD_FAILURE() << "ensured did not throw";
  } catch (const UnexpectedFailure& failure) {
    // Both texts are fixed and leave out the message "positive", which goes to the recorder alone.
    EXPECT_STREQ(failure.what(), "an unexpected failure, already reported");
    EXPECT_EQ(failure.errorDescription(), "Something went wrong. Check before you try again.");
  }
  // Two violations for three calls: the failing ensures and the failing ensured record one each,
  // and the ensured call that holds records none.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::postcondition, "positive", "VeltoTests/e.cpp"),
                          IsViolation(ContractKind::postcondition, "positive",
                                      "VeltoTests/e.cpp")));
}

// The violation's message takes the type name without its qualifiers, including those inside
// template arguments. The separate error type keeps that name only if it is plain enough: the
// cases with a comma or a space, and the one of 101 characters, fall back to "error". Angle
// brackets alone do no harm, as Box<int> shows, and a name of 4 + 96 = 100 characters is still
// kept.
TEST(Check, FailedNamesTheUnqualifiedTypeAndKeepsPlainNamesAsTheErrorType) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    std::string typeName;
    std::string errorType;
  };
  const Case cases[] = {
      {"own type", std::make_exception_ptr(Oops()), "Oops", "Oops"},
      {"standard type", std::make_exception_ptr(std::runtime_error("x")), "runtime_error",
       "runtime_error"},
      {"nested type", std::make_exception_ptr(Outer::Inner()), "Inner", "Inner"},
      {"member of a template", std::make_exception_ptr(Holder<int>::Inside()), "Inside",
       "Inside"},
      {"template", std::make_exception_ptr(Box<int>()), "Box<int>", "Box<int>"},
      {"comma", std::make_exception_ptr(Pair<int, char>()), "Pair<int, char>", "error"},
      {"space", std::make_exception_ptr(Box<unsigned int>()), "Box<unsigned int>", "error"},
      {"qualified argument", std::make_exception_ptr(Box<std::vector<int>>()),
       "Box<vector<int, allocator<int> > >", "error"},
      {"100 characters", std::make_exception_ptr(Name100()), "Name" + std::string(96, 'x'),
       "Name" + std::string(96, 'x')},
      {"101 characters", std::make_exception_ptr(Name101()), "Name" + std::string(97, 'x'),
       "error"},
      {"not a std::exception", std::make_exception_ptr(NotAnException()), "NotAnException",
       "NotAnException"},
      {"an int", std::make_exception_ptr(42), "int", "int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedContractRecorder contracts;
    // As above, VELTO_FAILED must stay on the very next line for the recorded line to match.
    const std::uint32_t line = __LINE__ + 1;
    VELTO_FAILED(c.error);
    const auto violations = contracts.violations();
    ASSERT_EQ(violations.size(), 1u);
    const ContractViolation& v = violations[0];
    EXPECT_EQ(v.kind(), ContractKind::invariant);
    // The message carries the full name even where the error type falls back to "error".
    EXPECT_EQ(v.message(), "an unexpected error: " + c.typeName);
    EXPECT_EQ(v.errorType(), c.errorType);
    EXPECT_EQ(v.file(), "VeltoTests/check_test.cpp");
    EXPECT_EQ(v.line(), line);
  }
}

// Cancellations and failures already reported add no violation, whether passed as objects or as
// exception pointers, and neither does a null pointer.
TEST(Check, FailedPassesOverCancellationsAndAlreadyReportedFailures) {
  ScopedContractRecorder contracts;
  VELTO_FAILED(CancellationError());
  VELTO_FAILED(LateCancellation());
  VELTO_FAILED(UnexpectedFailure());
  VELTO_FAILED(std::make_exception_ptr(CancellationError()));
  VELTO_FAILED(std::make_exception_ptr(UnexpectedFailure()));
  VELTO_FAILED(std::exception_ptr());
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // An ordinary error is recorded by the same recorder, so the empty list above is not due to a
  // recorder that collects nothing.
  VELTO_FAILED(Oops());
  EXPECT_THAT(contracts.violations(), ElementsAre(HasErrorType("Oops")));
}

TEST(Check, UnexpectedKeepsACancellationAndTurnsTheRestIntoUnexpectedFailure) {
  ScopedContractRecorder contracts;
  const auto cancellation = std::make_exception_ptr(CancellationError());
  // Exception pointers compare equal when they refer to the same exception object, so this
  // requires the cancellation itself to come back.
  EXPECT_EQ(VELTO_UNEXPECTED(cancellation), cancellation);

  // An exception_ptr does not reveal its type directly, so the helper rethrows it and sees which
  // handler catches it. The pointer must not be null.
  const auto rethrown = [](std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const UnexpectedFailure&) {
      return true;
    } catch (...) {
      return false;
    }
  };
  const auto reported = std::make_exception_ptr(UnexpectedFailure());
  const auto fromReported = VELTO_UNEXPECTED(reported);
  EXPECT_TRUE(rethrown(fromReported));
  // An already reported failure comes back as a different exception object of the same type, and
  // the empty list below shows it is not reported a second time.
  EXPECT_NE(fromReported, reported);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A logic_error is neither a cancellation nor already reported, so it is recorded once under its
  // own name and the caller gets an UnexpectedFailure in its place.
  EXPECT_TRUE(rethrown(VELTO_UNEXPECTED(std::make_exception_ptr(std::logic_error("x")))));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::invariant, "an unexpected error: logic_error",
                                      "VeltoTests/check_test.cpp")));
}

}  // namespace
}  // namespace velto
