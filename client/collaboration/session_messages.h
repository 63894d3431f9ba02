// Session messages: the rows of messages between the person, the person's agents and agent
// sessions, and Velto's reminders, each with the view the server prepared for display
// (who to whom, who spoke, the words or a route to them, delivery, a reply, how the
// receiving session handled it), read from velto_inbox_list (AgentsAPI::messages); and the
// latest output of one session from velto_session_ask (AgentsAPI::latestOutput).
//
// Not for the session directory (session_directory.h). Readers are lenient row by row: a
// row whose view breaks a rule keeps no view. Character counts are characters as a person
// sees them.
#ifndef VELTO_CLIENT_COLLABORATION_SESSION_MESSAGES_H_
#define VELTO_CLIENT_COLLABORATION_SESSION_MESSAGES_H_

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

enum class SessionMessageGroup { yourAgents, fromYou, veltoReminders };
enum class SessionMessageKind { tell, ask, reminder };
enum class SessionMessageWhose { you, yours, theirs, velto };
enum class SessionMessageDelivered { yes, no, open };
enum class SessionMessageStatus { accepted, needsInput, declined, completed, stopped, answered };

template <>
struct RawValues<SessionMessageGroup> {
  static constexpr std::array values{RawCase{SessionMessageGroup::yourAgents, "your_agents"},
                                     RawCase{SessionMessageGroup::fromYou, "from_you"},
                                     RawCase{SessionMessageGroup::veltoReminders, "velto_reminders"}};
};
template <>
struct RawValues<SessionMessageKind> {
  static constexpr std::array values{RawCase{SessionMessageKind::tell, "tell"},
                                     RawCase{SessionMessageKind::ask, "ask"},
                                     RawCase{SessionMessageKind::reminder, "reminder"}};
};
template <>
struct RawValues<SessionMessageWhose> {
  static constexpr std::array values{
      RawCase{SessionMessageWhose::you, "you"}, RawCase{SessionMessageWhose::yours, "yours"},
      RawCase{SessionMessageWhose::theirs, "theirs"}, RawCase{SessionMessageWhose::velto, "velto"}};
};
template <>
struct RawValues<SessionMessageDelivered> {
  static constexpr std::array values{RawCase{SessionMessageDelivered::yes, "yes"},
                                     RawCase{SessionMessageDelivered::no, "no"},
                                     RawCase{SessionMessageDelivered::open, "open"}};
};
template <>
struct RawValues<SessionMessageStatus> {
  static constexpr std::array values{RawCase{SessionMessageStatus::accepted, "accepted"},
                                     RawCase{SessionMessageStatus::needsInput, "needs_input"},
                                     RawCase{SessionMessageStatus::declined, "declined"},
                                     RawCase{SessionMessageStatus::completed, "completed"},
                                     RawCase{SessionMessageStatus::stopped, "stopped"},
                                     RawCase{SessionMessageStatus::answered, "answered"}};
};

// Whether `text` is an in-app route path: at most 500 characters, one leading "/" (not
// "//"), no white space, control or format character, none of "\", "?" and "#", no "://"
// and no ".." segment.
[[nodiscard]] bool isInAppRoute(std::string_view text);

// One end of a message. Compared member by member.
struct SessionMessageParty {
  std::string name;                    // 1 to 1000 characters
  std::optional<std::string> machine;  // at most 500 characters
  std::optional<std::string> person;   // at most 500 characters
  SessionMessageWhose whose = SessionMessageWhose::you;

  friend bool operator==(const SessionMessageParty&, const SessionMessageParty&) = default;
};

// A message's words themselves (at most 200000 characters, as received, maybe empty), or an
// in-app route where they can be read.
struct SessionMessageWords {
  enum class Kind { words, route };
  Kind kind = Kind::words;
  std::string text;

  friend bool operator==(const SessionMessageWords&, const SessionMessageWords&) = default;
};

struct SessionMessageReply {
  std::string said;  // who spoke, 1 to 200 characters
  SessionMessageParty from;
  SessionMessageWords words;
  std::optional<Date> at;

  friend bool operator==(const SessionMessageReply&, const SessionMessageReply&) = default;
};

// How the receiving session handled a message.
struct SessionMessageHandling {
  using Status = SessionMessageStatus;
  Status status = Status::accepted;
  std::string words;                // 1 to 200 characters
  std::optional<std::string> note;  // at most 4000 characters, as received

  friend bool operator==(const SessionMessageHandling&, const SessionMessageHandling&) = default;
};

// A row as the server prepared it for display.
struct SessionMessageView {
  SessionMessageGroup group = SessionMessageGroup::yourAgents;
  SessionMessageKind kind = SessionMessageKind::tell;
  SessionMessageParty from;
  SessionMessageParty to;
  std::string said;      // 1 to 200 characters
  std::string line;      // 1 to 2000 characters
  std::string delivery;  // 1 to 1000 characters
  SessionMessageDelivered delivered = SessionMessageDelivered::open;
  bool read = false;
  SessionMessageWords words;
  std::optional<SessionMessageReply> reply;
  std::int64_t moreReplies = 0;  // 0 to 10000
  std::optional<SessionMessageHandling> handling;
  std::optional<std::string> receipt;  // an in-app route
  bool elsewhere = false;              // kept in another person's account; no receipt

  // The view in `value` (keys camelCased already), or none when a rule breaks: "derived"
  // must be true; group, kind, parties, delivered, line, said, delivery and words must read;
  // a present reply, handling, receipt or moreReplies must read.
  [[nodiscard]] static std::optional<SessionMessageView> readView(JSONValueRef value);

  friend bool operator==(const SessionMessageView&, const SessionMessageView&) = default;
};

// One row, identified by `id`.
struct SessionMessage {
  std::string id;  // 1 to 500 characters, or "unreadable-" and a fresh lower-case UUID
  std::optional<Date> createdAt;
  std::optional<SessionMessageView> view;

  // The row in `value`, its keys camelCased first (snake_case keys read alike). Never fails.
  [[nodiscard]] static SessionMessage read(const JSONValue& value);

  friend bool operator==(const SessionMessage&, const SessionMessage&) = default;
};

// A page of rows.
struct SessionMessagePage {
  std::vector<SessionMessage> messages;  // at most 50, ids unique, server order
  std::optional<std::string> next;       // 1 to 500 characters

  static constexpr std::int64_t pageSize = 20;
  static constexpr std::int64_t sessionPageSize = 5;
  static constexpr std::int64_t maxPageSize = 50;

  // The page of one velto_inbox_list answer; of rows sharing an id the first stays. Throws
  // VeltoError unreadable "velto_inbox_list" unless "messages" is an array of at most 50
  // and "next" is absent, null or a display text of at most 500 characters.
  [[nodiscard]] static SessionMessagePage read(const JSONValue& json);

  friend bool operator==(const SessionMessagePage&, const SessionMessagePage&) = default;
};

// The latest output of one session.
struct SessionLatestOutput {
  std::string text;                         // as received; empty when none
  std::string state;                        // never empty
  std::optional<std::string> snapshotWords;  // "coverage"."snapshot"
  std::optional<Date> readAt;

  // The output of one velto_session_ask answer. Throws VeltoError unreadable
  // "velto_session_ask" without a "state" text.
  [[nodiscard]] static SessionLatestOutput read(const JSONValue& json);

  friend bool operator==(const SessionLatestOutput&, const SessionLatestOutput&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_SESSION_MESSAGES_H_
