// ThreadWorking: what the assistant is doing about the person's latest request right now
// (its phase, the request, the computer doing the work and since when, whether it can be
// stopped, what waits behind it, what it waits for, and the choice the person is asked to
// make), read from a conversation page's "working" member, with the small values shown
// beside it.
//
// Not for the request controls that act on it, nor for how the host words a phase.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_WORKING_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_WORKING_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/work_progress.h"

namespace velto {

// The assistant's working state; compared field by field. Every reader here is pure,
// never throws and drops what breaks its rule. A plain value, safe to share between threads
// when not modified.
struct ThreadWorking {
  // The choice the person is asked to make.
  struct Choice {
    // One earlier piece of work the request may belong to.
    struct Offered {
      std::string id;                         // the UUID of that work's message, as received
      std::optional<std::string> authorName;  // at most 320 characters
      std::string text;                       // the first 140 characters of that message

      // An object whose "messageId"/"message_id" display text is a UUID; the author's name
      // ("authorName"/"author_name") when at most 320 characters; "text" cut to 140
      // characters (no ellipsis), empty when missing. None otherwise.
      [[nodiscard]] static std::optional<Offered> read(JSONValueRef value);

      friend bool operator==(const Offered&, const Offered&) = default;
    };

    std::string kind;              // "task", "author" or "routing"
    std::string words;             // the question shown, 1 to 300 characters
    std::vector<Offered> tasks;    // at most 8; empty unless `kind` is "task"
    std::optional<Date> chooseBy;  // only for "task"

    // The kinds a choice may have.
    static constexpr std::array<std::string_view, 3> kinds{"task", "author", "routing"};
    // How many offered tasks are kept, and how many elements of "tasks" are read.
    static constexpr std::size_t maximumTasks = 8;
    static constexpr std::int64_t readBound = 1000;

    // Whether the person is asked which task the request belongs to: `kind` is "task".
    [[nodiscard]] bool mine() const { return kind == "task"; }

    // An object with "words" (display text of at most 300 characters) and a "kind" of
    // `kinds`; for "task" the first 8 readable offered items of "tasks" and the time of
    // "chooseBy"/"choose_by". None otherwise.
    [[nodiscard]] static std::optional<Choice> read(JSONValueRef value);

    friend bool operator==(const Choice&, const Choice&) = default;
  };

  // A computer as the server observed it; every field optional.
  struct ObservedDevice {
    std::optional<std::string> label;     // at most 320 characters
    std::optional<std::string> platform;  // at most 80 characters
    std::optional<Date> removedAt;
    std::optional<Date> checkedInAt;
    std::optional<bool> speaksConversationContract;
    std::optional<bool> accountProven;
    std::optional<bool> takesAssistant;

    // The computer an object describes; any other value gives every field absent.
    [[nodiscard]] static ObservedDevice read(JSONValueRef value);

    friend bool operator==(const ObservedDevice&, const ObservedDevice&) = default;
  };

  // The computer chosen for the work, and the second computer that vouched for the choice.
  struct ChosenDevice {
    ObservedDevice device;
    std::optional<ObservedDevice> voucher;
    std::optional<bool> voucherLive;  // only with a voucher

    // The chosen computer of a value that is present and not null; its "voucher" when
    // present and not null, with the voucher's "live" boolean. None otherwise.
    [[nodiscard]] static std::optional<ChosenDevice> read(JSONValueRef value);

    friend bool operator==(const ChosenDevice&, const ChosenDevice&) = default;
  };

  // What the assistant waits for.
  struct AgentWait {
    std::string reason;                      // at most 40 characters; empty when not given
    std::string words;                       // what is shown, 1 to 500 characters
    std::optional<std::string> approvalURL;  // an https link; only for reason "approval"

    // An object with "words" (display text of at most 500 characters); "reason" (display
    // text, empty when missing or longer than 40 characters); for reason "approval" the
    // "approvalUrl"/"approval_url" link when it has at most 2000 characters, parses as a
    // URL with a host and its scheme is https in any case. None without words.
    [[nodiscard]] static std::optional<AgentWait> read(JSONValueRef value);

    friend bool operator==(const AgentWait&, const AgentWait&) = default;
  };

  // The request being worked on.
  struct Request {
    std::string text;                      // 1 to 2000 characters, exactly as received
    bool truncated = false;                // the server cut the text
    std::string authorName;                // 1 to 320 characters
    std::optional<std::string> agentName;  // at most 320 characters
    std::optional<Date> sentAt;

    // An object whose "text" is a JSON string not blank and of at most 2000 characters
    // (kept untrimmed) and whose "authorName"/"author_name" display text has at most 320
    // characters. None otherwise.
    [[nodiscard]] static std::optional<Request> read(JSONValueRef value);

    friend bool operator==(const Request&, const Request&) = default;
  };

  std::optional<WorkProgress> progress;        // progress of the delegated request
  std::string phase;                           // "queued", "waiting_for_device", "choosing"...
  std::optional<std::string> messageID;        // the message the work is about
  std::optional<std::string> deviceLabel;      // the computer doing the work
  bool signedOut = false;                      // the chosen computer's account is not proven
  std::optional<Date> since;                   // start of the current work, as the server says
  std::optional<Request> request;              // the request being worked on
  bool stoppable = false;                      // the request can be stopped now
  std::int64_t alsoWaiting = 0;                // requests waiting behind it, 0 to 1000
  std::optional<std::string> answerAs;         // the name the answer will come under
  std::optional<AgentWait> agentWait;          // what the assistant waits for
  std::optional<ChosenDevice> chosenDevice;    // the computer chosen for the work
  std::optional<Choice> choice;                // only in phase "choosing"

  // The name shown when the answer comes under no other.
  static constexpr std::string_view yourVelto = "Your Velto";
  // The most requests counted as waiting behind this one.
  static constexpr std::int64_t maximumAlsoWaiting = 1000;

  // The working state of a page's "working" value: none without a "phase" display text;
  // every other member is read by its own rule and dropped when it breaks it.
  [[nodiscard]] static std::optional<ThreadWorking> read(JSONValueRef value);

  // `answerAs`, or "Your Velto".
  [[nodiscard]] std::string answerer() const;
  // Whether the request waits its turn: phase exactly "queued" or "waiting_for_device".
  [[nodiscard]] bool waiting() const;
  // Seconds the work has taken, never negative: the progress's own elapsed time when there
  // is progress; otherwise from `since` (else the request's sending) to `serverNow`; none
  // without a start or without `serverNow`.
  [[nodiscard]] std::optional<double> elapsed(std::optional<Date> serverNow) const;

  friend bool operator==(const ThreadWorking&, const ThreadWorking&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_WORKING_H_
