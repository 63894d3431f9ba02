// The builders of work lines and the readers of a run log they use.
#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/text_scanner.h"
#include "client/core/work_words.h"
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
// Each phrase starts with a space, so it matches only after a preceding word. " took it" and "
// took it back" need separate entries: in "Ann took it back" the first leaves " back" over and
// fails, and the second reaches the end.
constexpr Custody kCustody[] = {
    {" took it", Tail::none},          {" took it back", Tail::none},
    {" put it back", Tail::reason},    {" gave it back", Tail::reason},
    {" put it on the board", Tail::none}, {" picked it up", Tail::again},
    {" asked to take it", Tail::none},
};

// Whether `text` holds `custody`'s words followed, to the end, only by what its tail allows:
// nothing; ": " and a reason on the same line; " again".
bool endsWith(std::string_view text, const Custody& custody) {
  // Tries each occurrence, since the words may also stand earlier in the line. In "Ann took it
  // after Ben took it" the first hit leaves text behind it and the second one ends the line.
  for (std::size_t at = text.find(custody.words); at != std::string_view::npos;
       at = text.find(custody.words, at + 1)) {
    text::Scanner scan(text.substr(at + custody.words.size()));
    if (custody.tail == Tail::reason && !scan.atEnd()) {
      // The reason may be empty but may not run past a newline: a second line leaves the scanner
      // short of the end, so the check below fails.
      if (!(scan.literal(": ") && scan.nonNewlines(0))) continue;
    }
    // The result is dropped because " again" is optional; whatever else follows is caught by the
    // end check.
    if (custody.tail == Tail::again) (void)scan.literal(" again");
    if (scan.atEnd()) return true;
  }
  return false;
}

// Whether a trimmed agent name is one of Velto's own: "Velto", "Velto in the cloud" or "Velto
// on " and a computer, as a whole.
bool isVeltoName(std::string_view name) {
  text::Scanner scan(name);
  // The literal alone is not enough, because "Veltonia" passes it too. One of the three endings
  // below must then use up the rest of the name.
  if (!scan.literal(kVelto)) return false;
  if (scan.atEnd()) return true;
  // Works on a copy, so that a partial match of the cloud wording leaves `scan` just after "Velto"
  // for the " on " test.
  text::Scanner cloud = scan;
  if (cloud.literal(" in the cloud") && cloud.atEnd()) return true;
  return scan.literal(" on ") && scan.nonNewlines(1) && scan.atEnd();
}

// Whether `label` begins with a word that ends in "'s" or "’s" after at least one scalar, and
// a space.
bool beginsWithPossessive(std::string_view label) {
  text::Scanner scan(label);
  // Three scalars are the least that fit: one for the name and two for the quote and "s". "'s Mac"
  // therefore fails, while "Ann's Mac" gives the run "Ann's".
  if (!scan.nonWhiteSpace(3)) return false;
  const std::string_view word = scan.lastRun();
  return (word.ends_with("'s") || word.ends_with("\u2019s")) && scan.literal(" ");
}

// `text` lowered, with every U+2019 as "'".
std::string foldedQuotes(std::string_view text) {
  std::string folded = text::lowercased(text);
  // The search resumes at the replaced position. The "'" put there cannot match again, so the loop
  // ends even when several quotes stand side by side.
  for (std::size_t at = folded.find(kRightQuote); at != std::string::npos;
       at = folded.find(kRightQuote, at)) {
    folded.replace(at, kRightQuote.size(), "'");
  }
  return folded;
}

// The trimmed name when it has 1 to 200 characters.
std::optional<std::string> usableName(const std::optional<std::string>& name, bool exceptVelto) {
  // With `exceptVelto`, a name that is exactly "Velto" counts as no name; the comparison is
  // case-sensitive. The result is a copy, because `trimmed` only views the caller's string.
  if (!name) return std::nullopt;
  const std::string_view trimmed = text::trimmed(*name);
  if (!reading::hasCharacters(trimmed, 1, kMaxName) || (exceptVelto && trimmed == kVelto)) {
    return std::nullopt;
  }
  return std::string(trimmed);
}

// A state outside this list counts as still going on, so a state word added elsewhere keeps its
// work stoppable and its clock running until it is listed here.
constexpr std::array<std::string_view, 5> kTerminalStates{"completed", "finished", "failed",
                                                          "interrupted", "stood_down"};
// "waiting_for_input" is left out on purpose: WorkLines::of counts it as the owner's wait only
// when there is no list of questions for the viewer.
constexpr std::array<std::string_view, 2> kApprovalTaskStates{"waiting_for_approval",
                                                              "waiting_for_consent"};
// Used when the viewer is not the owner: in these task states the work is shown as waiting on its
// owner.
constexpr std::array<std::string_view, 3> kOwnerWaitTaskStates{
    "waiting_for_input", "waiting_for_approval", "waiting_for_consent"};
// Compared with the progress snapshot's state, and only while that snapshot has no start time.
constexpr std::array<std::string_view, 3> kNotStartedStates{"queued", "claimed", "starting"};

template <std::size_t N>
bool isOneOf(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The doing words of a state, when neither a step nor a summary says what the work does.
std::string_view doingWordsOf(std::string_view state) {
  // Falls through to "Working" for any unlisted state, so the result is never empty. WorkLines::of
  // relies on that when it checks its doing words.
  if (state == "queued" || state == "starting") return "Starting";
  if (state == "claimed") return "Preparing";
  if (state == "stopping") return "Stopping";
  if (state == "unknown") return "Checking it still runs";
  return "Working";
}

// The view borrows from `text`, so the string has to outlive it; do not pass a temporary whose
// view is kept.
std::optional<std::string_view> viewOf(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

}  // namespace

bool WorkLines::isCustody(const RunLog::Line& line) {
  // The kind and mark are checked before the text, so a work step that happens to end in " took
  // it" is not mistaken for a hand-over.
  if (line.kind != Kind::event ||
      (line.mark != Mark::handoff && line.mark != Mark::ask && line.mark != Mark::note)) {
    return false;
  }
  return std::any_of(std::begin(kCustody), std::end(kCustody),
                     [&](const Custody& custody) { return endsWith(line.text, custody); });
}

std::optional<std::string> WorkLines::askedWords(const RunLog::Line& line) {
  // A hand-over can carry the ask mark too, as in "Ann asked to take it", and must not be shown as
  // a question.
  if (line.kind != Kind::event || line.mark != Mark::ask || isCustody(line)) return std::nullopt;
  text::Scanner scan(line.text);
  std::string_view rest = line.text;
  // The prefix is cut only when both parts match. "Asked: Which file?" gives "Which file?", while
  // "Asked twice" stays whole because `rest` still views the full line.
  if (scan.oneOf({"Asked", "Needs a person"}) && scan.literal(": ")) rest = scan.rest();
  const std::string_view words = text::trimmed(rest);
  if (words.empty() || words == kBackWithAPerson) return std::nullopt;
  return std::string(words);
}

std::optional<std::string> WorkLines::openQuestion(const std::optional<RunLog>& log) {
  if (!log) return std::nullopt;
  // Walks from the newest line back and takes the first ask with usable words, whatever was logged
  // after it. It does not tell whether that ask is still open; WorkLines::of calls it only after
  // deciding that something waits.
  for (auto line = log->lines.rbegin(); line != log->lines.rend(); ++line) {
    if (auto words = askedWords(*line)) return words;
  }
  return std::nullopt;
}

std::vector<RunLog::Line> WorkLines::realSteps(const std::optional<RunLog>& log) {
  std::vector<RunLog::Line> steps;
  if (!log) return steps;
  for (const RunLog::Line& line : log->lines) {
    // Comments and asks are dropped whatever their kind; asks reach the line through openQuestion
    // instead.
    if (line.mark == Mark::comment || line.mark == Mark::ask) continue;
    if (line.kind == Kind::event && line.mark != Mark::failed && line.mark != Mark::lapse) {
      continue;
    }
    // Compares with the last step kept, not the last line read, so skipped lines do not break up a
    // repeat. "Build", a comment and "Build" again give one step, and it is the later line, with
    // its newer mark and details.
    if (!steps.empty() && steps.back().text == line.text) {
      steps.back() = line;
    } else {
      steps.push_back(line);
    }
  }
  bool sound = true;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    // No hand-over can get through, since the only events kept are marked failed or lapse and
    // isCustody wants handoff, ask or note.
    sound = sound && !isCustody(steps[i]) && (i == 0 || steps[i - 1].text != steps[i].text);
  }
  VELTO_POST(sound, "real steps, each once in a row");
  return steps;
}

std::string WorkLines::who(const std::optional<std::string>& agentName,
                           const std::optional<std::string>& ownerName, bool mine,
                           const std::optional<std::string>& logOwner) {
  std::string words;
  // Plain "Velto" is let through here because isVeltoName below rejects it together with its
  // longer forms.
  const auto own = usableName(agentName, false);
  if (own && !isVeltoName(*own) && !own->ends_with("'s Velto") &&
      !own->ends_with("\u2019s Velto")) {
    words = *own;
  } else if (mine) {
    // Comes before the owner's name, so people see "Your Velto" for their own work and not their
    // own first name. For someone else's agent "Velto on Mac" with owner "Ann Lee" the result is
    // "Ann's Velto".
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
  // Here "Velto" itself is refused, as it names no computer.
  const auto label = usableName(deviceLabel, true);
  if (!label) return std::nullopt;
  std::string words;
  const auto first =
      firstWord(ownerName ? std::optional<std::string_view>(*ownerName) : std::nullopt);
  if (beginsWithPossessive(*label)) {
    words = *label;
  } else if (first) {
    // Catches what the case-sensitive possessive test misses. With owner "Ann", the label "ANN'S
    // Mac" folds to "ann's mac", which starts with "ann's ", so it is kept and does not become
    // "Ann's ANN'S Mac".
    if (foldedQuotes(*label).starts_with(foldedQuotes(*first) + "'s ")) {
      words = *label;
    } else {
      words = mine ? "your " + *label : *first + "'s " + *label;
    }
  } else {
    words = mine ? "your " + *label : *label;
  }
  // Words are only ever put in front of the label, so it stays intact at the end in each branch.
  VELTO_POST(words.ends_with(*label), "the computer, by its name");
  return words;
}

WorkLine WorkLines::ofTurn(const ThreadTurn& turn, bool waitsOnYou, std::optional<Date> now) {
  const std::optional<WorkProgress>& progress = turn.progress;
  // An unknown state is shown as stopped and without a clock, because nothing confirms that the
  // turn still runs.
  const bool unconfirmed = turn.state == "unknown";
  std::vector<std::string> activity;
  for (const std::string& text : turn.activity) {
    // Blank lines are dropped before anything is counted, so they affect neither the steps nor the
    // count; the lines kept are not trimmed.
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
    // Waiting on the viewer outranks waiting to run. The doing words below may still say "waiting
    // to start", but headWords ignores them for a line that waits on the viewer.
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
      // Only an accepted or running turn takes its newest activity as doing words; in other states
      // that line stays among the steps.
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
  // Counts the whole activity, including the line used as doing words, so it can exceed the number
  // of steps shown.
  line.stepCount = static_cast<std::int64_t>(activity.size());
  if (!activity.empty()) line.lastStep = activity.back();

  if (!turn.cloud && turn.machine) {
    // Trimming only decides whether there is a name at all; the words use the machine's name as
    // given.
    const std::string_view machine = text::trimmedWhere(
        *turn.machine, [](char32_t scalar) { return scalar == U' ' || scalar == U'\t'; });
    if (!machine.empty()) line.computer = "your " + *turn.machine;
  }
  // A turn without an operation ID cannot be stopped, nor can one that is already stopping.
  line.canStop = turn.operationID.has_value() && turn.state != "stopping";
  if (waitsOnYou) {
    line.waitingOn = "you";
    line.answer = WorkAnswer{WorkAnswer::Card{}};
    line.dismiss = WorkDismiss{WorkDismiss::Stop{}};
  }
  VELTO_POST(line.steps.size() <= stepsShown, "the person's own turn, briefly");
  return WorkLine::make(std::move(line));
}

WorkLine WorkLines::of(const ConversationWork& work, const std::optional<std::string>& viewerID,
                       std::optional<Date> now, const std::shared_ptr<const Clock>& clock) {
  const std::optional<RunLog>& log = work.log;
  const std::optional<WorkProgress>& progress = work.progress;

  // Whose it is, the effective state, the asker and the question facts.
  const bool mine = viewerID ? text::lowercased(*viewerID) == text::lowercased(work.ownerID)
                             : (log && log->forOwner) || work.privateResult.has_value() ||
                                   !work.requestDetails.empty();
  // The execution state, when present, overrides the work's own state for the rules below. The raw
  // `work.state` is looked at once more, for Stop.
  const std::string& state = work.executionState ? *work.executionState : work.state;
  const bool terminal = isOneOf(state, kTerminalStates);
  const std::optional<std::string> asker =
      work.askedByViewer ? std::optional<std::string>("you") : firstWord(viewOf(work.askedByName));
  const std::int64_t openCount = work.questions ? work.questions->openCount : 0;
  // A missing list and an empty one mean different things. An empty list says that no open
  // question is for this viewer; a missing one says nothing, so the rules below fall back on the
  // task state and on who asked.
  const bool forYouMissing = !work.questions || !work.questions->forYou;
  // Points into `work`, and only at the first question: the reply, the dismissal and the asked-ago
  // time are all taken from that one.
  const WorkQuestionForYou* forYou =
      !forYouMissing && !work.questions->forYou->empty() ? &work.questions->forYou->front()
                                                         : nullptr;
  // An empty string stands for no task state and matches none of the states tested below.
  const std::string taskState = progress && progress->taskState ? *progress->taskState : "";

  // Whether it waits on the viewer or on someone else.
  const bool approvalWait =
      mine && (isOneOf(taskState, kApprovalTaskStates) ||
               (forYouMissing && taskState == "waiting_for_input"));
  // With no known asker, the owner's own work counts as asked by the owner.
  const std::string askerOrMine = asker ? *asker : (mine ? "you" : "");
  // The last case guesses from the asker. With 2 open questions, no list and the viewer as asker,
  // it waits on the viewer; with an empty list, the same 2 questions wait on someone else.
  const bool waitsOnYou = forYou != nullptr || approvalWait ||
                          (openCount > 0 && forYouMissing && askerOrMine == "you");
  std::optional<std::string> question;
  std::optional<std::string> waitingOn;
  std::optional<WorkAnswer> answer;
  std::optional<WorkDismiss> dismiss;
  bool waitsOnOther = false;
  if (waitsOnYou) {
    question = openQuestion(log);
    // A question must exist whenever the line waits on the viewer, as the check near the end
    // demands, so a fixed text fills in when the log holds no ask.
    if (!question) {
      question = std::string(forYou != nullptr || openCount > 0 ? askedYou
                             : taskState == "waiting_for_consent" ? needsAccount
                                                                  : needsApproval);
    }
    waitingOn = "you";
    if (forYou != nullptr) {
      answer = WorkAnswer{WorkAnswer::Reply{forYou->messageID, forYou->id, forYou->ownerID,
                                            forYou->messageRevision}};
      dismiss = WorkDismiss{WorkDismiss::PutAway{forYou->ownerID, forYou->id}};
    } else {
      answer = WorkAnswer{WorkAnswer::Card{}};
      // Only the owner may stop the work, so an asker who is not the owner gets no dismissal here.
      // Without one, the rules below say "waiting on a reply" and not "waiting on you".
      if (mine) dismiss = WorkDismiss{WorkDismiss::Stop{}};
    }
  } else if (openCount > 0) {
    waitsOnOther = true;
    question = openQuestion(log);
    // The asker is named only when there is no list. It cannot be "you" here, because that case
    // was already taken as waiting on the viewer.
    if (forYouMissing) waitingOn = asker;
  } else if (!mine && isOneOf(taskState, kOwnerWaitTaskStates)) {
    waitsOnOther = true;
    question = openQuestion(log);
    const auto owner = firstWord(viewOf(work.ownerName));
    waitingOn = owner ? *owner : std::string("its owner");
  }

  // The state and doing words, the first rule that applies.
  WorkLine line;
  // Set only when the waiting rule wins. A takeover comes first, so `waitsOnYou` can be true while
  // this stays false; the clock, the answer and the dismissal follow this flag.
  bool waitingOnYouRule = false;
  const std::vector<RunLog::Line> steps = realSteps(log);
  if (log && log->takenOver) {
    line.state = WorkLine::State::stopped;
    line.doing = "taken over by " + log->takenOver->by;
  } else if (waitsOnYou && dismiss) {
    waitingOnYouRule = true;
    line.state = WorkLine::State::waitingOnYou;
    line.doing = std::string(WorkLines::waitingOnYou);
  } else if (waitsOnOther) {
    line.state = WorkLine::State::working;
    line.doing = waitingOn ? "waiting on " + *waitingOn : std::string(waitingOnReply);
  } else if (waitsOnYou) {
    line.state = WorkLine::State::working;
    line.doing = std::string(waitingOnReply);
  } else if (!terminal) {
    // No doing words are set here: headWords builds "waiting for …" from the computer.
    if ((work.waitingReason && !work.waitingReason->empty()) ||
        (progress && progress->state == "waiting_for_device")) {
      line.state = WorkLine::State::waitingForComputer;
    } else if ((!progress && state == "queued") ||
               (progress && !progress->startedAt && isOneOf(progress->state, kNotStartedStates)) ||
               (progress && progress->delayReason == "earlier_request")) {
      line.state = WorkLine::State::queued;
      line.doing = std::string(progress && progress->delayReason == "earlier_request"
                                   ? afterEarlier
                                   : waitingToStart);
    } else if (state == "stopping") {
      line.state = WorkLine::State::working;
      line.doing = "stopping";
    } else {
      line.state = WorkLine::State::working;
      // Searches from the newest step back. A later failed or lapse line does not hide the work
      // line before it.
      const auto newestWork = std::find_if(steps.rbegin(), steps.rend(), [](const RunLog::Line& l) {
        return l.mark == Mark::work;
      });
      if (newestWork != steps.rend()) {
        line.doing = newestWork->text;
      } else if (progress && progress->summary) {
        line.doing = progress->summary;
      } else {
        line.doing = std::string(doingWordsOf(state));
      }
      VELTO_POST(!line.doing->empty(), "what it is doing");
    }
  } else if (progress && progress->taskWaiting == true) {
    line.state = WorkLine::State::working;
    if (taskState == "waiting_for_input") {
      line.doing = std::string(waitingOnReply);
    } else {
      line.doing = progress->taskStateWords(true, std::nullopt).value_or("Working");
    }
  } else if (state == "completed" || state == "finished") {
    line.state = WorkLine::State::done;
    // The delivery must say outright that the task is not complete; an unset value does not count.
    // headWords compares the doing words with replyTaskOpen, so this exact text also keeps the
    // duration off.
    const bool shared = taskState == "result_shared" ||
                        (work.delivery && work.delivery->state == "delivered" &&
                         work.delivery->taskComplete == false);
    line.doing = shared ? std::string(replyTaskOpen) : std::string("answered");
  } else {
    line.state = WorkLine::State::stopped;
    // A lost computer is named before the state itself, so work that failed because of it says so.
    // "interrupted" falls to plain "stopped".
    line.doing = work.computerLost        ? "ended: its computer went offline"
                 : state == "stood_down" ? "stood down"
                 : state == "failed"     ? "failed"
                                         : "stopped";
  }

  // The clock.
  const auto progressSeconds = [&]() -> std::optional<double> {
    return progress ? progress->elapsed(now) : std::nullopt;
  };
  if (waitingOnYouRule) {
    // Counts from when the question was asked, or else from the end of a finished run. Asked at
    // 12:00:00 and seen at 12:05:30 gives 330 seconds, "asked 5 min ago".
    std::optional<Date> start = forYou != nullptr ? forYou->askedAt : std::nullopt;
    if (!start && progress && progress->terminal) start = progress->finishedAt;
    if (start) {
      const Date end = now ? *now : progress ? progress->observedAt : clock->now();
      // The two times may come from different clocks, so the start can lie after the end; clamping
      // at 0 keeps the nonnegative duration that askedAgoWords requires.
      line.elapsedSeconds =
          std::max(0.0, std::chrono::duration<double>(end - *start).count());
      line.elapsed = askedAgoWords(*line.elapsedSeconds);
    } else if (!terminal) {
      line.elapsedSeconds = progressSeconds();
      if (line.elapsedSeconds) line.elapsed = clockWords(*line.elapsedSeconds);
    }
  } else {
    line.elapsedSeconds = progressSeconds();
    if (line.elapsedSeconds) {
      // Judged by the line's state and not by `terminal`, so an ended run whose task still waits
      // keeps clock words. The duration form is what headWords puts after " in " or " after ".
      const bool ended =
          line.state == WorkLine::State::done || line.state == WorkLine::State::stopped;
      line.elapsed = ended ? WorkProgress::durationWords(*line.elapsedSeconds)
                           : clockWords(*line.elapsedSeconds);
    }
  }

  // The steps.
  std::vector<std::string> shown;
  for (const RunLog::Line& step : steps) {
    // Work lines stay off the list while the work goes on, when the newest one serves as the doing
    // words. Once it has ended they are listed as well.
    if (!terminal && step.mark == Mark::work) continue;
    shown.push_back(step.text);
  }
  const std::size_t first = shown.size() > stepsShown ? shown.size() - stepsShown : 0;
  line.steps.assign(shown.begin() + static_cast<std::ptrdiff_t>(first), shown.end());
  if (!line.steps.empty()) line.lastStep = line.steps.back();
  if (log) {
    // The log's own count can exceed the lines it holds, and the larger number wins: 4 real steps
    // against a count of 12 give 12, and against a count of 2 give 4.
    const std::int64_t counted = log->forOwner && log->steps > 0 ? log->steps : log->milestones;
    line.stepCount = std::max(static_cast<std::int64_t>(steps.size()), counted);
  }

  // The other fields.
  line.workID = text::lowercased(work.id);
  line.who = who(work.agentName, work.ownerName, mine, log ? log->ownerName : std::nullopt);
  line.mine = mine;
  // A personal item's title is withheld, and the line then has no task.
  if (log && log->item && !log->item->title.empty() && !log->item->personal) {
    line.task = log->item->title;
  }
  line.computer = computer(work.deviceLabel, work.ownerName, mine);
  line.forWhom = asker ? asker : (mine ? std::optional<std::string>("you") : std::nullopt);
  if (work.delivery && work.delivery->state == "delivered" && work.delivery->messageID) {
    line.answerMessageID = lowercasedUUID(*work.delivery->messageID);
  }
  // Both states are tested, because the execution state may still say something else after the
  // work itself has moved to "stopping".
  if (terminal || state == "stopping" || work.state == "stopping") {
    line.canStop = false;
  } else if (mine) {
    line.canStop = true;
  } else {
    // Someone who is not the owner may stop only what they asked for, and only when the message
    // that asked has a well-formed ID.
    line.canStop =
        work.askedByViewer && work.sourceMessageID && isUUIDString(*work.sourceMessageID);
  }
  // The question and whom it waits on are kept even when another rule set the state; ways to
  // answer or dismiss are offered only under the waiting rule.
  line.question = question;
  line.waitingOn = waitingOn;
  if (waitingOnYouRule) {
    line.answer = answer;
    line.dismiss = dismiss;
  }

  // What holds by construction.
  VELTO_POST(!terminal || !line.canStop, "Stop only while it goes on");
  VELTO_POST(line.state != WorkLine::State::waitingOnYou || line.question.has_value(),
             "waiting on you: the question it waits on");
  // Points into `line`, so these checks have to run before the line is moved out below.
  const WorkDismiss::PutAway* putAway = line.dismiss ? line.dismiss->putAway() : nullptr;
  VELTO_POST(putAway == nullptr ||
                 (!forYouMissing &&
                  std::any_of(work.questions->forYou->begin(), work.questions->forYou->end(),
                              [&](const WorkQuestionForYou& q) {
                                return q.id == putAway->waitID && q.ownerID == putAway->ownerID;
                              })),
             "it puts away a question Waiting on you lists");
  // A dismissal that puts nothing away is a stop, and that one is set only for the owner.
  VELTO_POST(!line.dismiss || putAway != nullptr || mine, "or its owner stops it");
  return WorkLine::make(std::move(line));
}

}  // namespace velto
