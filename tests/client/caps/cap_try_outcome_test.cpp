/*
 * Checks how the outcome of a trial run is read from JSON and how a failed run is put into a
 * sentence. CapTryOutcome::read gives nullopt unless the operation and a true or false "ok" are
 * there, and a failed run must also bring an error message. The "ok" flag decides which of result
 * and error is kept. The sentence from because() is built from the error, so the last test sets
 * that by hand without reading any JSON.
 */
#include "client/caps/cap_try_outcome.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

std::optional<CapTryOutcome> outcome(std::string_view json) {
  return CapTryOutcome::read(JSONValue::parse(json));
}

TEST(CapTryOutcome, ReadsAWorkingAndAFailedRun) {
  const auto worked = outcome(R"({"operation":"lookup","ok":true,"error":{"message":"x"}})");
  ASSERT_TRUE(worked);
  // A run that worked without a result holds a JSON null, not nullopt, and the stray error is
  // dropped.
  EXPECT_EQ(worked->result, JSONValue());
  EXPECT_EQ(worked->error, std::nullopt);
  EXPECT_EQ(worked->because(), std::nullopt);
  EXPECT_EQ(outcome(R"({"operation":"o","ok":true,"result":{"a":1}})")->result,
            JSONValue(JSONValue::Object{{"a", 1}}));

  const auto failed = outcome(R"({"operation":"o","ok":false,"result":1,"error":{"message":"m"}})");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->result, std::nullopt);
  // The result is dropped for a failed run, and a missing code becomes "failed".
  EXPECT_EQ(failed->error, (CapTryOutcome::Failure{"failed", "m", std::nullopt}));

  for (const char* json : {R"({"operation":"o","ok":"true"})", R"({"ok":true})",
                           R"({"operation":"o","ok":false,"error":{"code":"c"}})",
                           R"({"operation":"o","ok":false})", R"([1])"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(outcome(json), std::nullopt);
  }
}

TEST(CapTryOutcome, ADetailThatIsOnlyALineReferenceFallsBackToTheMessage) {
  // The raw string needs its own delimiter because the JSON holds a bracket followed by a quote,
  // which would end a plain one.
  const auto failed =
      outcome(R"j({"operation":"o","ok":false,"error":{"message":"Broke.","detail":" (line 3)"}})j");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->because(), "It did not work: Broke.");
}

TEST(CapTryOutcome, SaysWhyARunDidNotWork) {
  const struct {
    const char* code;
    const char* message;
    std::optional<std::string> detail;
    const char* sentence;
  } cases[] = {
      {"failed", "Timed out.", std::nullopt, "It did not work: Timed out."},
      {"failed", "m", "KeyError: 'city' (line 12)", "It did not work: KeyError: 'city'."},
      {"invalid_input", "Give a city.", "KeyError (line 3)", "It did not work: Give a city."},
      {"failed", "Fell over", " (line 3)", "It did not work: Fell over."},
      {"failed", "Fell over", "(line 3)", "It did not work: Fell over."},
      {"failed", "m", "(line 3) then more", "It did not work: (line 3) then more."},
      {"failed", "m", "(line )", "It did not work: (line )."},
      {"failed", "m", "Ends with two..", "It did not work: Ends with two.."},
      {"failed", "m", "  spaced (line x)  ", "It did not work: spaced (line x)."},
  };
  // A line reference is cut only at the end and only with digits, so "(line )" and "(line x)"
  // stay. A full stop is added only where the text has none.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sentence);
    CapTryOutcome run;
    run.operation = "o";
    run.error = CapTryOutcome::Failure{c.code, c.message, c.detail};
    EXPECT_EQ(run.because(), c.sentence);
  }
}

}  // namespace
}  // namespace velto
