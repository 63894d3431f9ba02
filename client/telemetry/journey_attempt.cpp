/*
 * Turns each way an attempt can finish into one call to the journey reporter. Both failure forms
 * meet in the one taking a JourneyAttemptFailure, so its checks and its directory phase rule hold
 * for errors too. Nothing is marked on the attempt itself, which is why every method is const: the
 * reporter receives the attempt and does the bookkeeping.
 */
#include "client/telemetry/journey_attempt.h"

#include <utility>

#include "client/telemetry/journey_reporter.h"
#include "contract/check.h"
#include "contract/raw_value.h"

namespace velto {

void JourneyAttempt::ok(std::optional<bool> cached) const {
  JourneyReporter::end(*this, JourneyOutcome::ok, std::nullopt, std::nullopt, std::nullopt,
                       cached);
}

void JourneyAttempt::fail(JourneyAttemptFailure failure) const {
  const JourneyOutcome outcome = failure.outcome;
  const std::optional<int> status = failure.status;
  // References into the by-value parameter: the code can be filled in below, and both strings are
  // moved out only in the last statement, after the checks have read them.
  std::optional<std::string>& code = failure.code;
  std::optional<std::string>& check = failure.check;
  const std::optional<bool> cached = failure.cached;
  VELTO_PRE(outcome != JourneyOutcome::ok, "a failure is not ok");
  VELTO_PRE(JourneyCatalog::acceptsCheck(journey, check),
            "a check of " + std::string(rawValue(journey)) + ", not " + check.value_or(""));
  // A directory read that timed out says how far it got, unless the caller named a code.
  if (!code && outcome == JourneyOutcome::timeout && context.directoryPhase()) {
    // With no phase set yet, the failure goes out without a code.
    if (const auto phase = context.directoryPhase()->phase()) code = std::string(rawValue(*phase));
  }
  JourneyReporter::end(*this, outcome, status, std::move(code), std::move(check), cached);
}

void JourneyAttempt::fail(const VeltoError& error, std::optional<std::string> check,
                          std::optional<bool> cached) const {
  // The general mapping gives all three values; the switch replaces at most the code, so outcome
  // and status stay as mapped.
  auto [outcome, status, code] = JourneyReporter::outcome(error);
  switch (journey) {
    case Journey::chatList:
      if (error.credentialFailure) code = std::string(rawValue(*error.credentialFailure));
      break;
    case Journey::chatOpen:
      if (error.historyOpenFailure) code = std::string(rawValue(*error.historyOpenFailure));
      break;
    case Journey::chatLive:
      if (error.livePhase) code = std::string(rawValue(*error.livePhase));
      if (error.credentialFailure) {
        // The broker's word names the directory; a live stream reports it as its own.
        constexpr std::string_view directory = "directory_";
        std::string_view word = rawValue(*error.credentialFailure);
        // A word "directory_x" becomes "live_x"; a word "x" without the prefix also becomes
        // "live_x".
        if (word.starts_with(directory)) word.remove_prefix(directory.size());
        code = "live_" + std::string(word);
      }
      break;
    default:
      break;
  }
  fail({.outcome = outcome,
        .status = status,
        .code = std::move(code),
        .check = std::move(check),
        .cached = cached});
}

void JourneyAttempt::leave() const { abandon(true); }

void JourneyAttempt::abandon(bool quietWithinBudget) const {
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(JourneyReporter::now() - started);
  // The cast drops fractions of a millisecond and the limit is inclusive: with a budget of 5000,
  // 5000.9 ms still leaves quietly and 5001 ms is recorded as abandoned.
  if (quietWithinBudget && elapsed.count() <= budgetMs(journey)) {
    JourneyReporter::close(*this);
    return;
  }
  JourneyReporter::end(*this, JourneyOutcome::abandoned, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt);
}

}  // namespace velto
