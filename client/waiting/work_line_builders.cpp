// The builders of work lines and the readers of a run log they use.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/conversations/work_words.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/text_scanner.h"
#include "client/waiting/work_lines.h"
#include "contract/check.h"

namespace velto {

namespace {

using Kind = RunLog::Kind;
using Mark = RunLog::Mark;

constexpr std::size_t kMaxName = 200;
constexpr std::string_view kVelto = "Velto";
constexpr std::string_view kBackWithAPerson = "Back with a person";
constexpr std::string_view kRightQuote = "\u2019";

// What may follow the words of a hand-over before the end of the line.
enum class Tail { none, reason, again };

// The hand-overs a log line records, as words that end the line.
struct Custody {
  std::string_view words;
  Tail tail;
};
constexpr Custody kCustody[] = {
    {" took it", Tail::none},          {" took it back", Tail::none},
    {" put it back", Tail::reason},    {" gave it back", Tail::reason},
    {" put it on the board", Tail::none}, {" picked it up", Tail::again},
    {" asked to take it", Tail::none},
};

// Whether `text` holds `custody`'s words followed, to the end, only by what its tail allows:
// nothing; ": " and a reason on the same line; " again".
bool endsWith(std::string_view text, const Custody& custody) {
  for (std::size_t at = text.find(custody.words); at != std::string_view::npos;
       at = text.find(custody.words, at + 1)) {
    text::Scanner scan(text.substr(at + custody.words.size()));
    if (custody.tail == Tail::reason && !scan.atEnd()) {
      if (!(scan.literal(": ") && scan.nonNewlines(0))) continue;
    }
    if (custody.tail == Tail::again) (void)scan.literal(" again");
    if (scan.atEnd()) return true;
  }
  return false;
}

// Whether a trimmed agent name is one of Velto's own: "Velto", "Velto in the cloud" or "Velto
// on " and a computer, as a whole.
bool isVeltoName(std::string_view name) {
  text::Scanner scan(name);
  if (!scan.literal(kVelto)) return false;
  if (scan.atEnd()) return true;
  text::Scanner cloud = scan;
  if (cloud.literal(" in the cloud") && cloud.atEnd()) return true;
  return scan.literal(" on ") && scan.nonNewlines(1) && scan.atEnd();
}

// Whether `label` begins with a word that ends in "'s" or "’s" after at least one scalar, and
// a space.
bool beginsWithPossessive(std::string_view label) {
  text::Scanner scan(label);
  if (!scan.nonWhiteSpace(3)) return false;
  const std::string_view word = scan.lastRun();
  return (word.ends_with("'s") || word.ends_with("\u2019s")) && scan.literal(" ");
}

// `text` lowered, with every U+2019 as "'".
std::string foldedQuotes(std::string_view text) {
  std::string folded = text::lowercased(text);
  for (std::size_t at = folded.find(kRightQuote); at != std::string::npos;
       at = folded.find(kRightQuote, at)) {
    folded.replace(at, kRightQuote.size(), "'");
  }
  return folded;
}

// The trimmed name when it has 1 to 200 characters.
std::optional<std::string> usableName(const std::optional<std::string>& name, bool exceptVelto) {
  if (!name) return std::nullopt;
  const std::string_view trimmed = text::trimmed(*name);
  if (!reading::hasCharacters(trimmed, 1, kMaxName) || (exceptVelto && trimmed == kVelto)) {
    return std::nullopt;
  }
  return std::string(trimmed);
}

}  // namespace

bool WorkLines::isCustody(const RunLog::Line& line) {
  if (line.kind != Kind::event ||
      (line.mark != Mark::handoff && line.mark != Mark::ask && line.mark != Mark::note)) {
    return false;
  }
  return std::any_of(std::begin(kCustody), std::end(kCustody),
                     [&](const Custody& custody) { return endsWith(line.text, custody); });
}

std::optional<std::string> WorkLines::askedWords(const RunLog::Line& line) {
  if (line.kind != Kind::event || line.mark != Mark::ask || isCustody(line)) return std::nullopt;
  text::Scanner scan(line.text);
  std::string_view rest = line.text;
  if (scan.oneOf({"Asked", "Needs a person"}) && scan.literal(": ")) rest = scan.rest();
  const std::string_view words = text::trimmed(rest);
  if (words.empty() || words == kBackWithAPerson) return std::nullopt;
  return std::string(words);
}

std::optional<std::string> WorkLines::openQuestion(const std::optional<RunLog>& log) {
  if (!log) return std::nullopt;
  for (auto line = log->lines.rbegin(); line != log->lines.rend(); ++line) {
    if (auto words = askedWords(*line)) return words;
  }
  return std::nullopt;
}

std::vector<RunLog::Line> WorkLines::realSteps(const std::optional<RunLog>& log) {
  std::vector<RunLog::Line> steps;
  if (!log) return steps;
  for (const RunLog::Line& line : log->lines) {
    if (line.mark == Mark::comment || line.mark == Mark::ask) continue;
    if (line.kind == Kind::event && line.mark != Mark::failed && line.mark != Mark::lapse) {
      continue;
    }
    if (!steps.empty() && steps.back().text == line.text) {
      steps.back() = line;
    } else {
      steps.push_back(line);
    }
  }
  bool sound = true;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    sound = sound && !isCustody(steps[i]) && (i == 0 || steps[i - 1].text != steps[i].text);
  }
  VELTO_POST(sound, "real steps, each once in a row");
  return steps;
}

std::string WorkLines::who(const std::optional<std::string>& agentName,
                           const std::optional<std::string>& ownerName, bool mine,
                           const std::optional<std::string>& logOwner) {
  std::string words;
  const auto own = usableName(agentName, false);
  if (own && !isVeltoName(*own) && !own->ends_with("'s Velto") &&
      !own->ends_with("\u2019s Velto")) {
    words = *own;
  } else if (mine) {
    words = "Your Velto";
  } else if (auto first = firstWord(ownerName ? std::optional<std::string_view>(*ownerName)
                                              : std::nullopt)) {
    words = *first + "'s Velto";
  } else if (auto logFirst = firstWord(logOwner ? std::optional<std::string_view>(*logOwner)
                                                : std::nullopt)) {
    words = *logFirst + "'s Velto";
  } else {
    words = kVelto;
  }
  VELTO_POST(!words.empty(), "who does it");
  return words;
}

std::optional<std::string> WorkLines::computer(const std::optional<std::string>& deviceLabel,
                                               const std::optional<std::string>& ownerName,
                                               bool mine) {
  const auto label = usableName(deviceLabel, true);
  if (!label) return std::nullopt;
  std::string words;
  const auto first =
      firstWord(ownerName ? std::optional<std::string_view>(*ownerName) : std::nullopt);
  if (beginsWithPossessive(*label)) {
    words = *label;
  } else if (first) {
    if (foldedQuotes(*label).starts_with(foldedQuotes(*first) + "'s ")) {
      words = *label;
    } else {
      words = mine ? "your " + *label : *first + "'s " + *label;
    }
  } else {
    words = mine ? "your " + *label : *label;
  }
  VELTO_POST(words.ends_with(*label), "the computer, by its name");
  return words;
}

WorkLine WorkLines::ofTurn(const ThreadTurn& turn, bool waitsOnYou, std::optional<Date> now) {
  const std::optional<WorkProgress>& progress = turn.progress;
  const bool unconfirmed = turn.state == "unknown";
  std::vector<std::string> activity;
  for (const std::string& text : turn.activity) {
    if (!text::trimmed(text).empty()) activity.push_back(text);
  }
  const bool running = turn.state == "accepted" || turn.state == "running";
  const bool waitingToRun =
      turn.state == "queued" || turn.state == "claimed" || turn.state == "starting";

  WorkLine line;
  line.workID = turn.id;
  line.mine = true;
  line.who = turn.cloud ? "Velto in the cloud" : "Velto";
  if (!unconfirmed && progress) line.elapsedSeconds = progress->elapsed(now);
  if (line.elapsedSeconds) line.elapsed = clockWords(*line.elapsedSeconds);

  if (unconfirmed) {
    line.state = WorkLine::State::stopped;
    line.doing = "status unconfirmed";
  } else {
    line.state = waitsOnYou ? WorkLine::State::waitingOnYou : WorkLine::State::working;
    if (!waitsOnYou && waitingToRun) {
      line.state = turn.record.waitingNotice ? WorkLine::State::waitingForComputer
                                             : WorkLine::State::queued;
    }
    if (waitingToRun) {
      line.doing = progress && progress->delayReason == "earlier_request"
                       ? std::string(afterEarlier)
                       : std::string(waitingToStart);
    } else if (turn.state == "stopping") {
      line.doing = "stopping";
    } else if (running && !activity.empty()) {
      line.doing = activity.back();
    } else if (progress && progress->summary) {
      line.doing = progress->summary;
    } else {
      line.doing = "Working";
    }
  }

  // A running turn's newest line is its doing words, not a step.
  const std::size_t shownFrom =
      running && !activity.empty() ? activity.size() - 1 : activity.size();
  const std::size_t first = shownFrom > stepsShown ? shownFrom - stepsShown : 0;
  line.steps.assign(activity.begin() + static_cast<std::ptrdiff_t>(first),
                    activity.begin() + static_cast<std::ptrdiff_t>(shownFrom));
  line.stepCount = static_cast<std::int64_t>(activity.size());
  if (!activity.empty()) line.lastStep = activity.back();

  if (!turn.cloud && turn.machine) {
    const std::string_view machine = text::trimmedWhere(
        *turn.machine, [](char32_t scalar) { return scalar == U' ' || scalar == U'\t'; });
    if (!machine.empty()) line.computer = "your " + *turn.machine;
  }
  line.canStop = turn.operationID.has_value() && turn.state != "stopping";
  if (waitsOnYou) {
    line.waitingOn = "you";
    line.answer = WorkAnswer{WorkAnswer::Card{}};
    line.dismiss = WorkDismiss{WorkDismiss::Stop{}};
  }
  VELTO_POST(line.steps.size() <= stepsShown, "the person's own turn, briefly");
  return WorkLine::make(std::move(line));
}

}  // namespace velto
