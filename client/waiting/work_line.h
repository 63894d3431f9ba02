// WorkLine: the one-line status of a piece of delegated work as the host app shows it in a
// conversation or a list (who does it, what it does now, its clock and last steps, whether it
// waits on the viewer), with how the viewer answers its question (WorkAnswer) and makes the
// wait go away (WorkDismiss).
//
// Not the words shown with a line nor the builders that make one (work_lines.h).
#ifndef VELTO_CLIENT_WAITING_WORK_LINE_H_
#define VELTO_CLIENT_WAITING_WORK_LINE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "contract/raw_value.h"

namespace velto {

// How the viewer answers the question a line waits on. A value; equal when the case and
// every payload field are equal.
struct WorkAnswer {
  // Reply in the thread to the message `messageID` that asks the waiting question `waitID`
  // of the owner `ownerID`, at the message's revision.
  struct Reply {
    std::string messageID;
    std::string waitID;
    std::string ownerID;
    std::optional<std::int64_t> revision;

    friend bool operator==(const Reply&, const Reply&) = default;
  };
  // Answer on the Waiting card.
  struct Card {
    std::optional<std::string> cardID;

    friend bool operator==(const Card&, const Card&) = default;
  };

  std::variant<Reply, Card> value;

  // The reply, or null for the card.
  [[nodiscard]] const Reply* reply() const& { return std::get_if<Reply>(&value); }
  const Reply* reply() const&& = delete;  // would dangle

  friend bool operator==(const WorkAnswer&, const WorkAnswer&) = default;
};

// How the viewer makes a wait go away. A value; equal when the case and payload are equal.
struct WorkDismiss {
  // Put the waiting question `waitID` of the owner `ownerID` away.
  struct PutAway {
    std::string ownerID;
    std::string waitID;

    friend bool operator==(const PutAway&, const PutAway&) = default;
  };
  // The owner stops the work.
  struct Stop {
    friend bool operator==(const Stop&, const Stop&) = default;
  };

  std::variant<PutAway, Stop> value;

  // The put-away, or null for a stop.
  [[nodiscard]] const PutAway* putAway() const& { return std::get_if<PutAway>(&value); }
  const PutAway* putAway() const&& = delete;  // would dangle

  friend bool operator==(const WorkDismiss&, const WorkDismiss&) = default;
};

// The one-line status of a piece of work. A value; equality member by member; safe to share
// between threads. Build it with designated initializers and pass it through make(), which
// states the line's rules.
struct WorkLine {
  // The line's state. Raw values: "working", "waiting_on_you", "queued",
  // "waiting_for_computer", "done", "stopped".
  enum class State { working, waitingOnYou, queued, waitingForComputer, done, stopped };

  // The most steps a line shows.
  static constexpr std::size_t stepsShown = 3;

  // The work's id; not empty.
  std::string workID;
  // Who does the work, in words; not empty.
  std::string who;
  // The viewer owns the work.
  bool mine = false;
  State state = State::working;
  // What it is doing now, in words.
  std::optional<std::string> doing;
  // The title of the board item the work is for.
  std::optional<std::string> task;
  // Seconds for the clock; finite and 0 or more.
  std::optional<double> elapsedSeconds;
  // The clock or duration in words.
  std::optional<std::string> elapsed;
  // The last steps, oldest first; at most 3.
  std::vector<std::string> steps;
  // How many steps the work has taken; 0 or more.
  std::int64_t stepCount = 0;
  // The text of the latest step.
  std::optional<std::string> lastStep;
  // The question the work waits on.
  std::optional<std::string> question;
  // Whom the work waits on: "you" for the viewer, else a first name or words.
  std::optional<std::string> waitingOn;
  // The computer it runs on, in words.
  std::optional<std::string> computer;
  // For whom it works: "you", or the asker's first name.
  std::optional<std::string> forWhom;
  // The viewer may stop it now.
  bool canStop = false;
  // The lower-case id of the message that carries the delivered answer.
  std::optional<std::string> answerMessageID;
  // How the viewer answers the work's question.
  std::optional<WorkAnswer> answer;
  // How the viewer makes the wait go away.
  std::optional<WorkDismiss> dismiss;

  // `line` unchanged, after its rules are checked; a broken one is reported and the line is
  // returned all the same: "a line names its work and who does it" (workID and who not
  // empty), "a short list of steps and a count" (at most 3 steps, a count of 0 or more), "a
  // nonnegative clock" (elapsedSeconds absent, or finite and 0 or more) and "waiting on you:
  // an answer path and a dismiss" (a waitingOnYou line has both, and waitingOn "you").
  [[nodiscard]] static WorkLine make(WorkLine line);

  // Whether the work goes on: its state is neither done nor stopped.
  [[nodiscard]] bool live() const { return state != State::done && state != State::stopped; }

  friend bool operator==(const WorkLine&, const WorkLine&) = default;
};

template <>
struct RawValues<WorkLine::State> {
  using T = WorkLine::State;
  static constexpr std::array values{
      RawCase{T::working, "working"},       RawCase{T::waitingOnYou, "waiting_on_you"},
      RawCase{T::queued, "queued"},         RawCase{T::waitingForComputer, "waiting_for_computer"},
      RawCase{T::done, "done"},             RawCase{T::stopped, "stopped"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_WAITING_WORK_LINE_H_
