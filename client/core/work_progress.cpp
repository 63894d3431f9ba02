/*
 * Turns a server object into a checked progress snapshot, picks the newer of two, and words its
 * state, timing and delay. WorkProgress::read sends the fields through small readers that return
 * none for a value that breaks a rule; a failing required field ends the read, while a failing
 * optional one is in general left empty. The wording methods work from the stored fields alone
 * and, for running work, take the later of the caller's server time and observedAt as the present.
 * They keep no state between calls, so their order does not matter.
 */
#include "client/core/work_progress.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>

#include "client/core/id_checks.h"
#include "client/core/key_readers.h"
#include "client/core/text.h"
#include "client/core/velto_time.h"
#include "client/core/work_words.h"
#include "contract/check.h"

namespace velto {

namespace {

using namespace std::string_view_literals;

// Both views must point at text that outlives the table; the rows below use string literals, which
// do.
struct Words {
  std::string_view key;
  std::string_view words;
};

// The words of a task's state, matched exactly.
constexpr std::array<Words, 15> kTaskStateWords{{
    {"considering_input", "Considering new input"},
    {"waiting_for_work", "Working on it"},
    {"waiting_for_approval", "Waiting for approval"},
    {"waiting_for_consent", "Waiting for you to connect an account"},
    {"sharing_result", "Sharing the result"},
    {"continuing_request", "Continuing the request"},
    {"recovering_attempt", "Recovering automatically"},
    {"continuation_failed", "Continuation failed"},
    {"continuation_stopped", "Stopped"},
    {"checking_result_sharing", "Checking result sharing"},
    {"result_sharing_needs_attention", "Result sharing needs attention"},
    {"result_withheld", "Result sharing withheld"},
    {"completed", "Task complete"},
    {"result_shared", "Reply shared \u00b7 task open"},
    {"outcome_unknown", "Task outcome unknown"},
}};

// The words of an attempt's state, matched exactly.
constexpr std::array<Words, 17> kStateWords{{
    {"queued", "Waiting to start"},
    {"claimed", "Preparing"},
    {"starting", "Starting"},
    {"accepted", "Working"},
    {"running", "Working"},
    {"working", "Working"},
    {"reading", "Reading"},
    {"thinking", "Thinking"},
    {"waiting", "Waiting"},
    {"waiting_for_device", "Waiting for a device"},
    {"stopping", "Stop requested"},
    {"completed", "Attempt finished"},
    {"finished", "Attempt finished"},
    {"failed", "Attempt failed"},
    {"interrupted", "Stopped"},
    {"unknown", "Recovering automatically"},
    {"execution_unconfirmed", "Checking execution"},
}};

constexpr std::string_view kStatusUnavailable = "Status unavailable";
constexpr std::string_view kTimingUnavailable = "Timing unavailable";
constexpr std::string_view kUnconfirmed =
    "Velto can\u2019t confirm whether this work is still running. Your request is saved.";
constexpr std::string_view kRecovering =
    "Taking longer than expected. Your message is saved; Velto is recovering automatically.";
constexpr std::string_view kContinuing =
    "Taking longer than expected. Your message is saved; Velto will continue automatically.";

constexpr std::size_t kLongestRequestID = 200;  // UTF-16 code units
constexpr std::size_t kLongestState = 80;       // characters
constexpr std::size_t kLongestSummary = 280;    // characters
constexpr std::size_t kLongestTime = 40;        // characters
// The latest readable time, in seconds after 1970.
constexpr double kLatestSeconds = 8'640'000'000'000.0;
// How long work may go without progress before it counts as late.
constexpr double kDelayAfterSeconds = 120;

// Scans the rows in order. The view it returns points into the table's literals and not into
// `key`, so it stays valid after the key is gone.
template <std::size_t N>
std::optional<std::string_view> wordsOf(const std::array<Words, N>& table, std::string_view key) {
  for (const auto& row : table) {
    if (row.key == key) return row.words;
  }
  return std::nullopt;
}

// Keeps fractions of a second, and is negative when `later` is in fact the earlier time. Callers
// that need a length clamp the result at 0.
double seconds(Date later, Date earlier) {
  return std::chrono::duration<double>(later - earlier).count();
}

// The time of a snapshot field: at most 40 characters, read by VeltoTime::date, from 1970
// on and not absurdly far after it.
std::optional<Date> readTime(const std::optional<std::string>& text) {
  if (!text || text::characterCount(*text) > kLongestTime) return std::nullopt;
  const auto date = VeltoTime::date(*text);
  if (!date) return std::nullopt;
  const double since = seconds(*date, Date{});
  if (since < 0 || since > kLatestSeconds) return std::nullopt;
  return date;
}

// Only the one text that firstText picks is tried: if it is not a readable time the result is
// none, even when the other key holds a good one.
std::optional<Date> timeOf(JSONValueRef json, KeyForms keys) {
  return readTime(firstText(json, keys));
}

// A whole sequence number from 0 to maximumSequence, from a JSON number.
std::optional<std::int64_t> sequenceOf(JSONValueRef value) {
  // The range is tested before the cast below because converting NaN or an oversized double to an
  // integer is undefined. maximumSequence is exact as a double, so the upper bound is not rounded;
  // 3.5 fails the last test.
  const auto number = value.number();
  if (!number || !std::isfinite(*number) || *number < 0 ||
      *number > static_cast<double>(WorkProgress::maximumSequence) ||
      std::trunc(*number) != *number) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*number);
}

// The time and the sequence only decide whether the summary counts; neither is kept. Trimming is
// likewise just a test for blank text, and the summary is returned with its outer spaces.
std::optional<std::string> readSummary(JSONValueRef milestone) {
  const auto summary = milestone["summary"].string();
  if (!summary || !timeOf(milestone, {"recordedAt", "recorded_at"}) ||
      !sequenceOf(milestone["sequence"])) {
    return std::nullopt;
  }
  if (text::trimmed(*summary).empty() || text::characterCount(*summary) > kLongestSummary) {
    return std::nullopt;
  }
  return std::string(*summary);
}

std::string concat(std::string_view a, std::string_view b) {
  std::string out;
  out.reserve(a.size() + b.size());
  out.append(a).append(b);
  return out;
}

}  // namespace

std::optional<WorkProgress> WorkProgress::read(JSONValueRef json) {
  const auto* object = json.object();
  if (object == nullptr || object->empty()) return std::nullopt;
  // A missing or non-text schema compares as an empty optional, which differs from the expected
  // one, so it is refused here too.
  if (json["schema"].string() != std::optional(schema)) return std::nullopt;

  WorkProgress progress;
  auto requestID = firstText(json, {"requestId", "request_id"});
  if (!requestID || text::utf16Count(*requestID) > kLongestRequestID) return std::nullopt;
  progress.requestID = std::move(*requestID);

  const auto sequence = sequenceOf(json["sequence"]);
  if (!sequence) return std::nullopt;
  progress.sequence = *sequence;

  const auto state = json["state"].string();
  if (!state || state->empty() || text::characterCount(*state) > kLongestState) return std::nullopt;
  progress.state = std::string(*state);

  const auto requestedAt = timeOf(json, {"requestedAt", "requested_at"});
  const auto observedAt = timeOf(json, {"observedAt", "observed_at"});
  // Equal times pass, so a snapshot observed at the very moment of the request is accepted.
  if (!requestedAt || !observedAt || *observedAt < *requestedAt) return std::nullopt;
  progress.requestedAt = *requestedAt;
  progress.observedAt = *observedAt;

  const auto terminal = json["terminal"].boolValue();
  if (!terminal) return std::nullopt;
  progress.terminal = *terminal;

  progress.finishedAt = timeOf(json, {"finishedAt", "finished_at"});
  // An unreadable finish time has already become none and does no harm, but a readable one before
  // the request rejects the whole snapshot. Without this, the elapsed time would be clamped to 0
  // and look real.
  if (progress.finishedAt && *progress.finishedAt < *requestedAt) return std::nullopt;

  if (auto taskState = firstText(json, {"taskState", "task_state"});
      taskState && text::characterCount(*taskState) <= kLongestState) {
    progress.taskState = std::move(taskState);
  }
  progress.taskWaiting = json["taskWaiting"].boolValue();
  // The test is for presence, not truth: a camelCase false is kept, and the snake_case key is read
  // only when the first gave no boolean.
  if (!progress.taskWaiting) progress.taskWaiting = json["task_waiting"].boolValue();
  progress.startedAt = timeOf(json, {"startedAt", "started_at"});
  progress.lastActivityAt = timeOf(json, {"lastActivityAt", "last_activity_at"});
  progress.lastProgressAt = timeOf(json, {"lastProgressAt", "last_progress_at"});
  progress.lastRecoveryAt = timeOf(json, {"lastRecoveryAt", "last_recovery_at"});
  if (auto reason = firstText(json, {"delayReason", "delay_reason"});
      reason && (*reason == "earlier_request" || *reason == "recovering")) {
    progress.delayReason = std::move(reason);
  }
  if (const auto blocking = firstText(json, {"blockingMessageId", "blocking_message_id"})) {
    progress.blockingMessageID = lowercasedUUID(*blocking);
  }
  progress.summary = readSummary(json["milestone"]);
  return progress;
}

// The order of the tests is the rule. With the same request, a held terminal snapshot at sequence
// 7 beats a running one at 9, because the terminal test comes before the sequence test.
WorkProgress WorkProgress::keepingNewest(const WorkProgress& received) const {
  VELTO_PRE(!requestID.empty() && !received.requestID.empty(), "two identified progress snapshots");
  if (requestID != received.requestID) return received;
  if (terminal && !received.terminal) return *this;
  if (sequence != received.sequence) return sequence > received.sequence ? *this : received;
  // When the observation times are equal as well, the received snapshot is taken.
  return observedAt > received.observedAt ? *this : received;
}

std::optional<double> WorkProgress::elapsed(std::optional<Date> serverNow) const {
  if (terminal) {
    if (!finishedAt) return std::nullopt;
    return std::max(0.0, seconds(*finishedAt, requestedAt));
  }
  // An estimate behind the snapshot must not shorten the time the server has already seen pass.
  // With the request at 0 and observation at 30, a serverNow of 20 gives 30 seconds and one of 50
  // gives 50.
  const Date now = std::max(serverNow.value_or(observedAt), observedAt);
  return std::max(0.0, seconds(now, requestedAt));
}

std::string WorkProgress::stateWords() const {
  // The task's words come first: task state "completed" with attempt state "running" reads "Task
  // complete". A task state without words falls through to the attempt's state.
  if (auto words = taskStateWords()) return std::move(*words);
  return std::string(wordsOf(kStateWords, state).value_or(kStatusUnavailable));
}

std::optional<std::string> WorkProgress::taskStateWords() const {
  return taskStateWords(true, std::nullopt);
}

std::optional<std::string> WorkProgress::taskStateWords(
    bool you, std::optional<std::string_view> name) const {
  if (!taskState) return std::nullopt;
  // This state is handled apart from the table because its words depend on who is reading and on
  // the name.
  if (*taskState == "waiting_for_input") return waitingOn(you, name);
  const auto words = wordsOf(kTaskStateWords, *taskState);
  if (!words) return std::nullopt;
  return std::string(*words);
}

std::string WorkProgress::timingWords(std::optional<Date> serverNow) const {
  if (terminal) {
    if (!finishedAt) return std::string(kTimingUnavailable);
    const std::string took = durationWords(std::max(0.0, seconds(*finishedAt, requestedAt)));
    // Only an explicit true chooses the first form; false and none both give the second. A finish
    // 125 seconds after the request reads "Attempt took 2m 5s" or "2m 5s total".
    return taskWaiting == std::optional(true) ? concat("Attempt took ", took)
                                              : concat(took, " total");
  }
  const Date now = std::max(serverNow.value_or(observedAt), observedAt);
  // read does not compare startedAt with the other times, so it can lie after `now`; the clamp
  // keeps durationWords' precondition in that case.
  const auto since = [&](Date from) { return durationWords(std::max(0.0, seconds(now, from))); };
  // Tested before startedAt, so an attempt in doubt is timed from its request and is not said to
  // be working, even when it has a start.
  if (state == "unknown" || state == "execution_unconfirmed") {
    return concat(since(requestedAt), " since request");
  }
  if (startedAt) return concat("Working for ", since(*startedAt));
  return concat("Waiting ", since(requestedAt));
}

std::optional<std::string> WorkProgress::delayWords(std::optional<Date> serverNow) const {
  if (terminal) return std::nullopt;
  // Stands before both the "choosing" test and the two-minute test, so neither of them can hide
  // this reason.
  if (delayReason == std::optional<std::string>("earlier_request")) {
    return std::string(earlierRequest);
  }
  if (state == "choosing") return std::nullopt;
  const Date now = std::max(serverNow.value_or(observedAt), observedAt);
  // The latest milestone of the three that is present, in order of preference, starts the count.
  // With a start at 50 and no progress, 169 is 119 seconds and gives none, while 170 gives words.
  // lastActivityAt plays no part, so activity without progress does not put the words off.
  const Date reference = lastProgressAt.value_or(startedAt.value_or(requestedAt));
  if (seconds(now, reference) < kDelayAfterSeconds) return std::nullopt;
  // Comes before the recovery test, so this state keeps its own words even when delayReason is
  // "recovering".
  if (state == "execution_unconfirmed") return std::string(kUnconfirmed);
  if (state == "unknown" || delayReason == std::optional<std::string>("recovering")) {
    return std::string(kRecovering);
  }
  return std::string(kContinuing);
}

std::string WorkProgress::waitingOn(bool you, std::optional<std::string_view> name) {
  auto word = firstWord(name);
  // A name such as "You Smith" would otherwise produce "Waiting on You", telling another reader
  // that the work waits on them. Dropping the word leads to waitingOnOwner.
  if (word && text::lowercased(*word) == "you") word.reset();
  std::string result;
  if (you) {
    result = waitingOnYou;
  } else if (word) {
    result = concat("Waiting on ", *word);
  } else {
    result = waitingOnOwner;
  }
  VELTO_POST((result == waitingOnYou) == you, "only the asker is told it waits on them");
  return result;
}

std::string WorkProgress::durationWords(double seconds) {
  const bool finite = std::isfinite(seconds);
  VELTO_PRE(finite && seconds >= 0, "a finite nonnegative duration");
  const auto largest = static_cast<double>(maximumSequence);
  double clamped = 0;
  // NaN fails the comparison with 0 and so stays at 0 like a negative value. Clamping must precede
  // the integer cast, which is undefined for values out of range.
  if (seconds > 0) clamped = finite ? std::min(std::floor(seconds), largest) : largest;
  const auto s = static_cast<std::int64_t>(clamped);
  if (s < 60) return std::to_string(s) + "s";
  if (s < 3600) return std::to_string(s / 60) + "m " + std::to_string(s % 60) + "s";
  // The remainder is taken before the division: 7325 seconds gives 2 hours, 125 / 60 = 2 minutes
  // and 5 seconds, "2h 2m 5s". Hours are the largest unit, so 90000 seconds reads "25h 0m 0s".
  return std::to_string(s / 3600) + "h " + std::to_string(s % 3600 / 60) + "m " +
         std::to_string(s % 60) + "s";
}

}  // namespace velto
