// RunLog: the line-by-line record of one piece of work done for the person (a run of an
// agent, a session, or the work on a board item), schema "velto-run-log/v1": its lenient
// reader, the log built from a turn's plain steps, the cut of a log for a page, a card and a
// phone with a fold for the lines left out, the clock text, and the fixed sentences shown
// with a log.
//
// Not the readers of the answers that carry a log (a run's detail, a board item's detail, a
// request's work projection): they hand their member "log" to RunLog::read.
#ifndef VELTO_CLIENT_AGENTS_RUN_LOG_H_
#define VELTO_CLIENT_AGENTS_RUN_LOG_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// A run log. A value; equality member by member; safe to share between threads. Lengths are
// in characters (grapheme clusters) of the text as sent.
struct RunLog {
  // What a line records.
  enum class Kind { milestone, step, event };
  // A line's mark; glyph() gives its one-character sign.
  enum class Mark { done, work, failed, handoff, comment, lapse, ask, note };
  // What kind of work the log records.
  enum class Work { run, session, item };
  // The display forms a log is cut for: every line, cardLines, phoneLines.
  enum class Form { page, card, phone };

  // One line of the log. A value; equality member by member.
  struct Line {
    Kind kind = Kind::step;
    // When the line happened.
    std::optional<Date> at;
    // The line's time as whole seconds since the start of the work; not negative.
    std::int64_t t = 0;
    // Its words as sent: not blank, at most 2,000 characters.
    std::string text;
    Mark mark = Mark::done;
    // Its chapter number, from 1.
    std::int64_t n = 1;

    // A line from its fields. Preconditions "a line with words, at a time since the start"
    // (t >= 0, text not blank) and "a chapter number from 1" (n >= 1) are reported when
    // broken; the line is built all the same.
    [[nodiscard]] static Line make(Kind kind, std::optional<Date> at, std::int64_t t,
                                   std::string text, Mark mark, std::int64_t n);

    friend bool operator==(const Line&, const Line&) = default;
  };

  // The board item a log belongs to.
  struct Item {
    std::string id;       // as sent
    std::int64_t number = 0;
    std::string ref;      // at most 20 characters; "#" and the number when none was sent
    std::string space;    // as sent
    std::string title;    // at most 300 characters; may be empty
    bool personal = false;

    friend bool operator==(const Item&, const Item&) = default;
  };

  // Who took the work over, and when.
  struct TakenOver {
    std::string by;  // at most 200 characters, as sent
    std::optional<Date> at;

    friend bool operator==(const TakenOver&, const TakenOver&) = default;
  };

  // The result of the work.
  struct Outcome {
    std::string text;                   // at most 20,000 characters, as sent
    std::vector<std::string> evidence;  // at most 10, each at most 2,000 characters, as sent
    std::optional<Date> at;

    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

  // A log cut for a form: the lines shown and the fold for the lines left out.
  struct Cut {
    std::vector<Line> shown;
    // How many lines the fold stands for (earlier lines included).
    std::int64_t folded = 0;
    // The words of the first milestone inside the fold.
    std::optional<std::string> first;

    friend bool operator==(const Cut&, const Cut&) = default;
  };

  std::optional<Item> item;
  Work work = Work::item;
  // The log is shown to the owner of the work.
  bool forOwner = false;
  // The work is still going on.
  bool live = false;
  // The owner's display name, as sent; at most 200 characters.
  std::optional<std::string> ownerName;
  // The steps stay on the owner's computer and are not in the log.
  bool stepsKeptPrivate = false;
  std::optional<Date> startedAt;
  // The lines sent, earliest first; at most maxLines.
  std::vector<Line> lines;
  // Lines before the first of `lines` that are not in the log; not negative.
  std::int64_t earlier = 0;
  // Milestones and steps of the whole work; not negative.
  std::int64_t milestones = 0;
  std::int64_t steps = 0;
  std::optional<TakenOver> takenOver;
  std::optional<Outcome> outcome;
  // Who follows the work, in words, as sent; at most 1,000 characters.
  std::optional<std::string> watchers;

  static constexpr std::string_view schema = "velto-run-log/v1";
  static constexpr std::size_t maxLines = 200;
  static constexpr std::size_t cardLines = 8;
  static constexpr std::size_t phoneLines = 3;

  // The log of a JSON object whose "schema" is exactly "velto-run-log/v1" and whose "lines"
  // is an array of at most 200 elements; none for anything else, and nothing more is read
  // then. Lines that do not read are dropped. Members read under two spellings take the
  // snake_case one unless it is missing or null. Never fails otherwise: a member that does
  // not read is none, false, 0 or (for "work") `item`; counts missing from "counts" are
  // counted from the lines.
  [[nodiscard]] static std::optional<RunLog> read(JSONValueRef value);

  // A log from its parts; a missing `milestones` or `steps` is the number of lines of that
  // kind. Preconditions "a bounded log" (at most 200 lines) and "counts that are not
  // negative" are reported when broken; the log is built all the same.
  [[nodiscard]] static RunLog make(std::optional<Item> item, Work work, bool forOwner, bool live,
                                   std::optional<std::string> ownerName, bool stepsKeptPrivate,
                                   std::optional<Date> startedAt, std::vector<Line> lines,
                                   std::int64_t earlier, std::optional<std::int64_t> milestones,
                                   std::optional<std::int64_t> steps,
                                   std::optional<TakenOver> takenOver,
                                   std::optional<Outcome> outcome,
                                   std::optional<std::string> watchers);

  // The log of a turn's plain steps: a `milestone` line first when `milestone` is not blank
  // (marked `work` when live and no step is kept), then a `step` line for each step that is
  // not blank (the last marked `work` when live, the rest `done`); no times, t 0, chapter 1;
  // work `run`, for the owner. Fewer than 200 steps ("a bounded list of steps", reported
  // when broken; every step is still kept).
  [[nodiscard]] static RunLog fromSteps(const std::vector<std::string>& steps,
                                        const std::optional<std::string>& milestone, bool live);

  // The elapsed-time text of `seconds`: "0:59", "59:59" below an hour, "1:00:00" and
  // "100:00:00" from an hour on. A negative number breaks "whole seconds" (reported) and
  // reads as 0.
  [[nodiscard]] static std::string clock(std::int64_t seconds);

  // The one-character sign of a mark ("✓" for done, "•" for work, ...).
  [[nodiscard]] static std::string_view glyph(Mark mark);

  // The log cut for `form`: a page shows every line; a phone the last 3; a card at most the
  // last 8, never starting before the second-to-last milestone line (the only one when there
  // is one). The fold counts `earlier` and the lines left out, and names the first milestone
  // among them.
  [[nodiscard]] Cut cut(Form form) const;

  // The words of a cut's fold: "12 earlier lines", "3 earlier steps · Plan" ("steps" only
  // for the owner's log with steps). Precondition "a cut that folds lines" (folded > 0) is
  // reported when broken; the words are given all the same.
  [[nodiscard]] std::string earlierWords(const Cut& cut) const;

  // "<who> took this over at <at>; this run's later steps were not kept." ("session" for a
  // session's log; "Someone" without a take-over). `at` is the time as the caller shows it.
  // Precondition "a log of work that was taken over, and when" is reported when there is no
  // take-over or `at` is empty; the sentence is given all the same.
  [[nodiscard]] std::string takenOverWords(std::string_view at) const;

  // "Steps on Ada's computer stay with Ada." when the steps are kept private (without an
  // owner name: "Steps on its owner’s computer stay with them."); none otherwise.
  [[nodiscard]] std::optional<std::string> privateStepsWords() const;

  // The fold's heading: "What it did · 2 milestones, 1 step", or "What it did" alone.
  [[nodiscard]] std::string whatItDidWords() const;

  // Whether the log has no line and no earlier line.
  [[nodiscard]] bool isEmpty() const { return lines.empty() && earlier == 0; }

  friend bool operator==(const RunLog&, const RunLog&) = default;
};

template <>
struct RawValues<RunLog::Kind> {
  static constexpr std::array values{RawCase{RunLog::Kind::milestone, "milestone"},
                                     RawCase{RunLog::Kind::step, "step"},
                                     RawCase{RunLog::Kind::event, "event"}};
};

template <>
struct RawValues<RunLog::Mark> {
  static constexpr std::array values{
      RawCase{RunLog::Mark::done, "done"},       RawCase{RunLog::Mark::work, "work"},
      RawCase{RunLog::Mark::failed, "failed"},   RawCase{RunLog::Mark::handoff, "handoff"},
      RawCase{RunLog::Mark::comment, "comment"}, RawCase{RunLog::Mark::lapse, "lapse"},
      RawCase{RunLog::Mark::ask, "ask"},         RawCase{RunLog::Mark::note, "note"}};
};

template <>
struct RawValues<RunLog::Work> {
  static constexpr std::array values{RawCase{RunLog::Work::run, "run"},
                                     RawCase{RunLog::Work::session, "session"},
                                     RawCase{RunLog::Work::item, "item"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_RUN_LOG_H_
