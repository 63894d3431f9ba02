// AgentRunFiled: one mail message a run filed without showing the person: who sent it, what
// the run did with it and why, whether the person was offered and gave feedback, and the
// link to its thread; with the list reader of a run detail's filed mail.
//
// Not the card the person answers (the chat cards) nor the mail thread link (GmailLink).
#ifndef VELTO_CLIENT_AGENTS_AGENT_RUN_FILED_H_
#define VELTO_CLIENT_AGENTS_AGENT_RUN_FILED_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"

namespace velto {

// One filed mail message, identified by `id`. A value; equality member by member; safe to
// share between threads.
struct AgentRunFiled {
  // Its position among the first 300 elements of the list it was read from, from 0.
  std::int64_t id = 0;
  // The row number the server gave; never negative.
  std::optional<std::int64_t> row;
  // The server's card id: begins "filed:", at most 210 characters, no space.
  std::optional<std::string> filedID;
  // The sender and the subject, clipped (ResultWords::clipped).
  std::optional<std::string> from;
  std::optional<std::string> subject;
  // What the run did, in words (ResultWords::did); never empty.
  std::string did;
  // Why: trimmed, 1 to 200 characters.
  std::optional<std::string> reason;
  // The row carries a "feedback" member (the person was offered to give feedback).
  bool offered = false;
  // The person gave feedback ("feedback" is an object), and when.
  bool answered = false;
  std::optional<Date> answeredAt;
  // The link to the mail thread.
  std::optional<std::string> gmailLink;

  // How many elements of a list are read.
  static constexpr std::int64_t listBound = 300;

  // The rows of a JSON array: each of its first 300 elements that is an object, with its
  // position as `id` (positions of dropped elements are not reused). None for anything that
  // is not an array.
  [[nodiscard]] static std::optional<std::vector<AgentRunFiled>> list(JSONValueRef value);

  // The row of a JSON object at position `index`; none for anything else.
  [[nodiscard]] static std::optional<AgentRunFiled> read(JSONValueRef json, std::int64_t index);

  // The sender and subject joined with " · ", or "An email".
  [[nodiscard]] std::string line() const;
  // What the run did, with " · " and the reason when there is one.
  [[nodiscard]] std::string detail() const;
  // "You said Should've shown me", with ", " and the day of `at` when given.
  [[nodiscard]] static std::string answeredWords(std::optional<Date> at);
  // The card of this row for the run `cycle`: `filedID`, else "filed:<run id in lower
  // case>:<row>", else none. Precondition "a run by its id" (a UUID) is reported when broken.
  [[nodiscard]] std::optional<std::string> cardID(std::string_view cycle) const;

  friend bool operator==(const AgentRunFiled&, const AgentRunFiled&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_RUN_FILED_H_
