// The agent session directory: the person's agent sessions that run on their machines
// under a harness, as Velto observes them now or as history records them, read from
// velto_session_list (AgentsAPI::sessions) into SessionDirectoryPage and
// SessionDirectorySession, with the words shown for a session and the chat recipient that
// addresses it.
//
// Not for the messages of sessions (session_messages.h). Character counts are characters as
// a person sees them.
#ifndef VELTO_CLIENT_COLLABORATION_SESSION_DIRECTORY_H_
#define VELTO_CLIENT_COLLABORATION_SESSION_DIRECTORY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/chat_recipient.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// Which sessions a directory page lists: as observed now, or from history.
enum class SessionDirectoryView { observed, history };

template <>
struct RawValues<SessionDirectoryView> {
  static constexpr std::array values{RawCase{SessionDirectoryView::observed, "observed"},
                                     RawCase{SessionDirectoryView::history, "history"}};
};

// What a session is doing where it runs.
enum class SessionActivity { working, background, idle, unknown, needsApproval, needsInput };

template <>
struct RawValues<SessionActivity> {
  static constexpr std::array values{
      RawCase{SessionActivity::working, "working"},
      RawCase{SessionActivity::background, "background"},
      RawCase{SessionActivity::idle, "idle"},
      RawCase{SessionActivity::unknown, "unknown"},
      RawCase{SessionActivity::needsApproval, "needs_approval"},
      RawCase{SessionActivity::needsInput, "needs_input"}};
};

// The words shown for an activity: "A background command is running", "Needs your approval
// where it runs", "Has a question where it runs"; none for the others.
[[nodiscard]] std::optional<std::string_view> sessionActivityLine(SessionActivity activity);

// One directory lookup. Compared member by member.
struct SessionDirectoryQuery {
  SessionDirectoryView view = SessionDirectoryView::observed;
  std::optional<std::string> query;    // free search words, at most 200 characters
  std::optional<std::string> machine;  // machine filter, at most 1000 characters
  std::optional<std::string> repo;     // project filter, at most 1000 characters
  std::int64_t limit = 1;              // sessions per page, 1 to 200

  // The query as given. Preconditions, reported only: "a directory page holds 1 to 200
  // sessions", "a bounded search" and "bounded machine and project filters".
  [[nodiscard]] static SessionDirectoryQuery make(SessionDirectoryView view,
                                                  std::optional<std::string> query,
                                                  std::optional<std::string> machine,
                                                  std::optional<std::string> repo, std::int64_t limit);

  friend bool operator==(const SessionDirectoryQuery&, const SessionDirectoryQuery&) = default;
};

// Facts about the messages that wait for a session. Compared member by member.
struct SessionDeliveryFacts {
  std::int64_t open = 0;            // not yet delivered
  std::int64_t queued = 0;          // of those, queued
  std::int64_t unknown = 0;         // of those, unconfirmed
  std::int64_t delivered = 0;
  std::int64_t leftForHook = 0;    // never negative
  std::int64_t passiveExpired = 0;  // never negative
  std::optional<Date> oldestAt;
  std::optional<std::string> oldestID;

  // The facts of a "delivery" member: none when absent or null; a value of another kind
  // gives every count 0. A negative state count, "open" or "passiveExpired" reads as 0, so
  // the postcondition "delivery counts are never negative" holds for any answer.
  [[nodiscard]] static std::optional<SessionDeliveryFacts> read(JSONValueRef value);

  friend bool operator==(const SessionDeliveryFacts&, const SessionDeliveryFacts&) = default;
};

// One session, identified by its factKey. Compared member by member.
struct SessionDirectorySession {
  std::string factKey;                       // never empty
  std::string displayName;                   // "displayName", else "name", else factKey
  std::string provider;                      // "harness", else "provider", else kUnknownProvider
  std::optional<std::string> machine;        // "machineLabel"
  std::optional<std::string> nativeSessionID;  // "nativeSessionId"
  std::optional<std::string> parentFactKey;  // "parent"."parentFactKey"
  std::optional<std::string> workspace;      // "repoRoot", else "cwd"
  std::optional<Date> observedAt;            // "presence"."observedAt"
  std::string presence;                      // "observed" or "unknown"
  std::string presenceFreshness;             // "presence"."freshness" as sent, else "unobserved"
  std::optional<SessionActivity> activity;   // "presence"."activity"."state"
  std::optional<JSONValue> nameProvenance;   // as received
  std::optional<JSONValue> route;            // as received
  std::vector<JSONValue> work;               // as received, its first reading::kListBound
                                             // elements (no bound of its own)
  JSONValue evidence;                        // the whole session as sent
  std::optional<std::string> lastOutputExcerpt;
  std::optional<Date> lastActivityAt;
  std::optional<std::string> driveID;
  std::optional<std::string> bindingID;
  std::optional<SessionDeliveryFacts> delivery;

  // The provider of a session that names none.
  static constexpr std::string_view unknownProvider = "Unknown provider";

  [[nodiscard]] const std::string& id() const& { return factKey; }
  const std::string& id() const&& = delete;  // would dangle

  // The session in `value`: none unless it is a non-empty object whose "factKey" has a
  // display text (JSONValue::readText).
  [[nodiscard]] static std::optional<SessionDirectorySession> read(const JSONValue& value);

  // "Lead · <drive>" for a binding starting "lead:", else "Managed · <drive>"; none
  // without a drive.
  [[nodiscard]] std::optional<std::string> roleWords() const;
  // Whether the route's "worker" is the string "live".
  [[nodiscard]] bool workerLive() const;
  // The waiting messages in words ("3 messages waiting · delivery unconfirmed", "1 context
  // message expired before delivery"); none without delivery facts or anything to say.
  [[nodiscard]] std::optional<std::string> waitingWords() const;
  // The chat recipient that addresses this session: none for a factKey over 200
  // characters; label the name (" on " and the machine); detail the provider, machine,
  // workspace folder, "profile" and the short native session id, joined by " · ".
  [[nodiscard]] std::optional<ChatRecipient> recipient() const;

  friend bool operator==(const SessionDirectorySession&, const SessionDirectorySession&) = default;
};

// One page of the directory. Compared member by member.
struct SessionDirectoryPage {
  std::vector<SessionDirectorySession> sessions;  // server order, factKeys unique
  std::optional<std::string> nextCursor;
  std::int64_t matched = 0;                       // never fewer than sessions holds
  std::optional<Date> readAt;
  JSONValue coverage;                             // as received; null when absent
  JSONValue scope;                                // as received; null when absent
  std::optional<std::string> memoryNote;          // 1 to 600 characters, when memory is down

  // The note shown when memory is down and the server gives none of its own.
  static constexpr std::string_view builtInMemoryNote =
      "Memory is unavailable right now, so these sessions come from Velto's control store "
      "alone: their names are here and you can still message them, but their latest output "
      "is left out until memory is back.";

  // The page of one velto_session_list answer for a query of `limit`. Throws VeltoError
  // unreadable "session directory" (schema, schemaVersion 1, more sessions than `limit`,
  // "read"."matched" missing or below the count) and "session directory identities" (a
  // session that does not read, or a repeated factKey).
  [[nodiscard]] static SessionDirectoryPage read(const JSONValue& json, std::int64_t limit);

  friend bool operator==(const SessionDirectoryPage&, const SessionDirectoryPage&) = default;
};

}  // namespace velto

// Hashes a query member by member, so equal queries hash alike.
template <>
struct std::hash<velto::SessionDirectoryQuery> {
  std::size_t operator()(const velto::SessionDirectoryQuery& query) const noexcept {
    std::size_t hash = static_cast<std::size_t>(query.view);
    for (const auto* member : {&query.query, &query.machine, &query.repo}) {
      hash = hash * 31 + std::hash<std::optional<std::string>>{}(*member);
    }
    return hash * 31 + std::hash<std::int64_t>{}(query.limit);
  }
};

#endif  // VELTO_CLIENT_COLLABORATION_SESSION_DIRECTORY_H_
