// The words of work lines.
#include "client/waiting/work_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/core/text_scanner.h"
#include "contract/check.h"

namespace velto {

namespace {

// The largest whole number of seconds a clock counts: 2^53 - 1.
constexpr double kMaxSeconds = 9007199254740991.0;
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kDay = 86400;

// Whole seconds of a duration: rounded down and capped; a negative or NaN one is 0.
std::int64_t wholeSeconds(double seconds) {
  // Written as a negated comparison so that NaN, for which every ordering test is false, also ends
  // up as 0.
  if (!(seconds > 0)) return 0;
  // The cap comes before the conversion, since converting a double that does not fit in 64 bits is
  // undefined.
  return static_cast<std::int64_t>(std::floor(std::min(seconds, kMaxSeconds)));
}

// Infinity fails as well as NaN and negative values, although wholeSeconds would still cap it.
bool isDuration(double seconds) { return std::isfinite(seconds) && seconds >= 0; }

// `count`, a space, `unit`, and "s" unless the count is 1.
std::string counted(std::int64_t count, std::string_view unit) {
  return fmt::format("{} {}{}", count, unit, count == 1 ? "" : "s");
}

// " · " and the steps in words when there are any.
std::string stepsPart(const WorkLine& line) {
  // Returns nothing for a count of 0, so a header never ends in a bare separator.
  if (line.stepCount < 1) return {};
  return std::string(WorkLines::separator) + WorkLines::stepsWords(line.stepCount);
}

// Whether the words are a clock, digits ":" and two digits, as a whole.
bool isClock(std::string_view words) {
  text::Scanner scan(words);
  // The minutes may have one or more digits, the seconds exactly two, and nothing may follow.
  return scan.asciiDigits(1) && scan.literal(":") && scan.asciiDigits(2, 2) && scan.atEnd();
}

}  // namespace

std::string WorkLines::clockWords(double seconds) {
  VELTO_PRE(isDuration(seconds), "a nonnegative duration");
  const std::int64_t s = wholeSeconds(seconds);
  std::string words;
  // Each unit is cut down, not rounded: 754 seconds give "12:34", 7199 give "running 1 hour" and
  // 90000 give "running 1 day".
  if (s < kHour) {
    // Only the seconds are padded, so 65 seconds read "1:05".
    words = fmt::format("{}:{:02d}", s / kMinute, s % kMinute);
  } else if (s < kDay) {
    words = "running " + counted(s / kHour, "hour");
  } else {
    words = "running " + counted(s / kDay, "day");
  }
  VELTO_POST(isClock(words) || words.starts_with("running "), "a clock or how long it has run");
  return words;
}

std::string WorkLines::stepsWords(std::int64_t count) {
  VELTO_PRE(count >= 0, "a count");
  return counted(count, "step");
}

std::string WorkLines::allStepsWords(std::int64_t count) {
  VELTO_PRE(count >= 0, "a count");
  // A count of 0 gets the fixed text because "All 0 steps" would promise a list that has nothing
  // in it; 1 gives "All 1 step".
  std::string words = count >= 1 ? "All " + stepsWords(count) : std::string(wholeLog);
  VELTO_POST(words != "All steps", "a count, or the whole log");
  return words;
}

std::string WorkLines::askedAgoWords(double seconds) {
  VELTO_PRE(isDuration(seconds), "a nonnegative duration");
  // Works in whole minutes from here on: 59 seconds are 0 minutes, "asked just now"; 150 minutes
  // are "asked 2 hours ago"; 1440 start the days.
  const std::int64_t minutes = wholeSeconds(seconds) / kMinute;
  std::string words;
  if (minutes == 0) {
    words = "asked just now";
  } else if (minutes < 60) {
    words = fmt::format("asked {} min ago", minutes);
  } else if (minutes < 1440) {
    words = "asked " + counted(minutes / 60, "hour") + " ago";
  } else {
    words = "asked " + counted(minutes / 1440, "day") + " ago";
  }
  VELTO_POST(words.starts_with("asked "), "when it asked");
  return words;
}

std::string WorkLines::headWords(const WorkLine& line,
                                 const std::optional<std::string>& waitingFor) {
  std::string words;
  // There is no default case. A state added to the enum without a case here would leave `words`
  // empty and fail the check at the end.
  switch (line.state) {
    case WorkLine::State::working:
      words = line.doing.value_or("Working");
      break;
    case WorkLine::State::waitingOnYou:
      // Ignores `doing`, which a builder may have filled with other words for the same line.
      words = waitingOnYou;
      break;
    case WorkLine::State::queued:
      words = line.doing.value_or(std::string(waitingToStart));
      break;
    case WorkLine::State::waitingForComputer:
      // The caller's name for the computer goes before the line's own, and the fixed words make
      // sure the phrase is never cut short.
      words = "waiting for " + (waitingFor       ? *waitingFor
                                : line.computer ? *line.computer
                                                : std::string("a computer"));
      break;
    case WorkLine::State::done:
      words = line.doing.value_or("answered");
      // The task-open text describes a task that has not finished, so no duration follows it.
      // Otherwise an `elapsed` of "2 min" and 3 steps give "answered in 2 min · 3 steps".
      if (line.doing != replyTaskOpen && line.elapsed) words += " in " + *line.elapsed;
      words += stepsPart(line);
      break;
    case WorkLine::State::stopped:
      words = line.doing.value_or("stopped");
      if (line.elapsed) words += " after " + *line.elapsed;
      words += stepsPart(line);
      break;
  }
  VELTO_POST(!words.empty(), "the header's words");
  return words;
}

std::string WorkLines::waitingHeadWords(const WorkLine& line) {
  std::string words(waitingOnYou);
  // For a line from WorkLines::of, `elapsed` is usually asked-ago words here, giving "waiting on
  // you · asked 5 min ago"; with no start time known it can be a running clock.
  if (line.elapsed && !line.elapsed->empty()) words += std::string(separator) + *line.elapsed;
  const std::string_view trimmed = text::trimmed(words);
  VELTO_POST(words.starts_with(waitingOnYou) && !trimmed.starts_with("\u00b7"),
             "the waiting words, never led by a separator");
  return words;
}

std::optional<std::string> WorkLines::headClock(const WorkLine& line) {
  // The other three states return none because their elapsed time already appears in words,
  // through headWords or waitingHeadWords, and would show twice.
  switch (line.state) {
    case WorkLine::State::working:
    case WorkLine::State::queued:
    case WorkLine::State::waitingForComputer:
      return line.elapsed;
    case WorkLine::State::waitingOnYou:
    case WorkLine::State::done:
    case WorkLine::State::stopped:
      break;
  }
  return std::nullopt;
}

std::optional<std::string> WorkLines::metaWords(const WorkLine& line) {
  std::string words;
  if (line.computer) words = "on " + *line.computer;
  if (line.forWhom) {
    // The separator is added only when a computer came first, so "for you" alone has nothing in
    // front of it.
    if (!words.empty()) words += separator;
    words += "for " + *line.forWhom;
  }
  if (!line.computer && !line.forWhom) return std::nullopt;
  return words;
}

std::optional<std::string> WorkLines::answerWords(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const std::string_view trimmed = text::trimmed(*text);
  if (trimmed.empty() ||
      std::find(standInOutcomes.begin(), standInOutcomes.end(), trimmed) !=
          standInOutcomes.end()) {
    return std::nullopt;
  }
  return text;
}

std::optional<WaitingQuestion> WorkLines::waitingQuestion(
    const WorkLine& line, const std::vector<WaitingQuestion>& listed) {
  // Only a reply names a wait. A line answered on its card, or with no answer, has no question to
  // close.
  const WorkAnswer::Reply* reply = line.answer ? line.answer->reply() : nullptr;
  if (reply == nullptr) return std::nullopt;
  const std::string waitID = text::lowercased(reply->waitID);
  const std::string ownerID = text::lowercased(reply->ownerID);
  std::optional<WaitingQuestion> found;
  for (const WaitingQuestion& question : listed) {
    // Only the reply's IDs are lowered, so a listed question matches only if its own IDs are
    // already in lower case. Both must agree, as the wait ID alone is not taken as enough.
    if (question.id == waitID && question.ownerID == ownerID) {
      found = question;
      break;
    }
  }
  if (!found) {
    // Nothing listed matches, so the question is rebuilt as JSON and read by the usual reader,
    // which applies its own checks and may return none. The keys must stay the ones that reader
    // expects.
    JSONValue::Object json{{"id", reply->waitID},
                           {"ownerId", reply->ownerID},
                           {"messageId", reply->messageID},
                           {"question", line.question.value_or(std::string(askedYou))},
                           {"agent", JSONValue::Object{{"name", line.who}}},
                           {"yours", line.mine}};
    // The revision is optional, and its key is left out entirely when the reply has none.
    if (reply->revision) json.insertOrAssign("messageRevision", *reply->revision);
    const JSONValue value(std::move(json));
    found = WaitingQuestion::read(value);
  }
  VELTO_POST(!found || (found->id == waitID && found->ownerID == ownerID),
             "the wait the line names");
  return found;
}

}  // namespace velto
