// WorkLines: every word shown with a work line (the header, the waiting words, the clock,
// step and asked-ago words, the fixed texts of buttons and notes), the waiting question an
// answer in the thread closes, and the builders that make a line from Core's data: from a
// delegated task's work projection or from one turn of the person's own assistant, with the
// readers of a run log and of who works on which computer.
//
// Not the line itself (work_line.h). Every member is static and pure, safe on any thread.
#ifndef VELTO_CLIENT_WAITING_WORK_LINES_H_
#define VELTO_CLIENT_WAITING_WORK_LINES_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/run_log.h"
#include "client/conversations/conversation_work.h"
#include "client/conversations/thread_turn.h"
#include "client/conversations/waiting_question.h"
#include "client/core/clock.h"
#include "client/core/date.h"
#include "client/waiting/work_line.h"

namespace velto {

// The words and builders of work lines. Static members only; nothing throws.
struct WorkLines {
  // Fixed texts, for the builders and for the host app's buttons and notes.
  static constexpr std::string_view waitingOnYou = "waiting on you";
  static constexpr std::string_view waitingToStart = "waiting to start";
  static constexpr std::string_view afterEarlier = "next, after the request above";
  static constexpr std::string_view joinsAbove = "joins the request above";
  static constexpr std::string_view replyInWords = "or reply in words below";
  static constexpr std::string_view stop = "Stop";
  static constexpr std::string_view answerInThread = "Answer in thread";
  static constexpr std::string_view dismiss = "Dismiss";
  static constexpr std::string_view replyTaskOpen = "Reply shared \u00b7 task open";
  static constexpr std::string_view waitingOnReply = "waiting on a reply";
  static constexpr std::string_view wholeLog = "The whole log";
  static constexpr std::string_view askedYou = "It asked you something in this conversation.";
  static constexpr std::string_view needsApproval = "It needs your approval.";
  static constexpr std::string_view needsAccount = "It needs you to connect an account.";
  static constexpr std::string_view answerOnWaiting = "Answer on Waiting on you";
  static constexpr std::size_t stepsShown = WorkLine::stepsShown;
  // The outcomes that say nothing real about an answer.
  static constexpr std::array<std::string_view, 2> standInOutcomes{"It finished.",
                                                                   "It did not finish."};
  // What joins the parts of a line's words: a space, U+00B7 and a space.
  static constexpr std::string_view separator = " \u00b7 ";

  // ---- Words.

  // The header of `line`. By state: working, `doing` or "Working"; waiting on you,
  // "waiting on you"; queued, `doing` or "waiting to start"; waiting for a computer,
  // "waiting for " and `waitingFor`, else the line's computer, else "a computer"; done,
  // `doing` or "answered", " in " and `elapsed` (not after "Reply shared · task open"), and
  // the steps; stopped, `doing` or "stopped", " after " and `elapsed`, and the steps. The
  // steps part is " · " and stepsWords(stepCount) when the count is 1 or more.
  [[nodiscard]] static std::string headWords(
      const WorkLine& line, const std::optional<std::string>& waitingFor = std::nullopt);
  // "waiting on you", then " · " and `elapsed` when it is not empty.
  [[nodiscard]] static std::string waitingHeadWords(const WorkLine& line);
  // The clock in the header: `elapsed` while working, queued or waiting for a computer.
  [[nodiscard]] static std::optional<std::string> headClock(const WorkLine& line);
  // "on " and the computer, and "for " and for whom, joined with " · "; none without both.
  [[nodiscard]] static std::optional<std::string> metaWords(const WorkLine& line);

  // A clock below an hour ("0:00", "12:34"), else how long it has run ("running 1 hour",
  // "running 2 days"). Seconds are rounded down and capped at 2^53 - 1. A negative or NaN
  // duration breaks "a nonnegative duration" (reported) and counts as 0.
  [[nodiscard]] static std::string clockWords(double seconds);
  // "1 step", "0 steps", "12 steps". A negative count breaks "a count" (reported).
  [[nodiscard]] static std::string stepsWords(std::int64_t count);
  // "All " and stepsWords(count) for a count of 1 or more, else "The whole log".
  [[nodiscard]] static std::string allStepsWords(std::int64_t count);
  // "asked just now", "asked 5 min ago", "asked 2 hours ago", "asked 1 day ago". A negative
  // or NaN duration breaks "a nonnegative duration" (reported) and counts as 0.
  [[nodiscard]] static std::string askedAgoWords(double seconds);
  // `text` unchanged when, trimmed, it is not empty and not one of standInOutcomes.
  [[nodiscard]] static std::optional<std::string> answerWords(
      const std::optional<std::string>& text);

  // The waiting question an answer in the thread closes: for a line answered by `reply`, the
  // first of `listed` whose id and owner are the reply's wait and owner in lower case, else
  // the question read (WaitingQuestion::read) from the reply, the line's question (or
  // askedYou), its who as the agent's name and its `mine` as `yours`; none for any other
  // line and when the reply's ids are not UUIDs.
  [[nodiscard]] static std::optional<WaitingQuestion> waitingQuestion(
      const WorkLine& line, const std::vector<WaitingQuestion>& listed);

  // ---- Builders (work_line_builders.cpp).

  // The line of a delegated task's work as the viewer `viewerID` sees it at the server's
  // time `now`: whose it is (the viewer owns it, or without a viewer id its log is the
  // owner's, it has a private result or request details), whether it waits on the viewer
  // and how they answer (a reply to the first question for them, else the card) and dismiss
  // it (putting that question away, else stopping their own work), what it does, its clock
  // (asked-ago words while it waits on the viewer, a clock while it runs, a duration once it
  // ended), its last 3 real steps and whether the viewer may stop it. `clock` stands in for
  // the server's time when neither `now` nor a progress snapshot gives one.
  [[nodiscard]] static WorkLine of(const ConversationWork& work,
                                   const std::optional<std::string>& viewerID,
                                   std::optional<Date> now,
                                   const std::shared_ptr<const Clock>& clock = Clock::system());

  // The line of one turn of the person's own assistant: Velto (or Velto in the cloud) on the
  // viewer's computer, its state and doing words from the turn's state and its activity, its
  // clock from the progress (WorkProgress::elapsed of `now`), at most 3 steps.
  [[nodiscard]] static WorkLine ofTurn(const ThreadTurn& turn, bool waitsOnYou,
                                       std::optional<Date> now);

  // Who does the work: the agent's own name, trimmed, when it is 1 to 200 characters and not
  // a generic one ("Velto", "Velto on …", "Velto in the cloud", or ending "'s Velto" or
  // "’s Velto"); else "Your Velto" when `mine`, else the first word of the owner's name (or
  // of the log's owner) and "'s Velto", else "Velto".
  [[nodiscard]] static std::string who(const std::optional<std::string>& agentName,
                                       const std::optional<std::string>& ownerName, bool mine,
                                       const std::optional<std::string>& logOwner);
  // The computer in words: the trimmed label (1 to 200 characters, not "Velto") as it is
  // when it begins with a possessive ("Ann's Mac") or with the owner's first name and "'s ";
  // else "your " and the label when `mine`, else the owner's first name, "'s " and the
  // label, else the label. None for a label that does not count.
  [[nodiscard]] static std::optional<std::string> computer(
      const std::optional<std::string>& deviceLabel, const std::optional<std::string>& ownerName,
      bool mine);
  // The real steps of a log, oldest first: lines not marked comment or ask, of a kind other
  // than event unless marked failed or lapse; a line with the text of the one kept before it
  // takes its place.
  [[nodiscard]] static std::vector<RunLog::Line> realSteps(const std::optional<RunLog>& log);
  // The words of the newest ask of the log (askedWords), or none.
  [[nodiscard]] static std::optional<std::string> openQuestion(const std::optional<RunLog>& log);
  // The question of an ask: an event marked ask that is no hand-over, without a leading
  // "Asked: " or "Needs a person: ", trimmed; none when nothing is left, for "Back with a
  // person", and for every other line.
  [[nodiscard]] static std::optional<std::string> askedWords(const RunLog::Line& line);
  // Whether the line records a hand-over of the work: an event marked handoff, ask or note
  // whose text ends " took it", " took it back", " put it back" (or that and ": " and a
  // reason), " gave it back" (the same), " put it on the board", " picked it up" (or
  // " again") or " asked to take it".
  [[nodiscard]] static bool isCustody(const RunLog::Line& line);
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WORK_LINES_H_
