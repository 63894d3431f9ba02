// VeltoRecipientPage: one page of the people whose Velto a shared request may go to, with
// the recipients chosen so far and the revisions that bind a new choice.
//
// Not for fetching a page or sending a choice: ChatAPI::recipientPage and
// ChatAPI::setRecipients do that.
#ifndef VELTO_CLIENT_CONVERSATIONS_VELTO_RECIPIENT_PAGE_H_
#define VELTO_CLIENT_CONVERSATIONS_VELTO_RECIPIENT_PAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/conversations/thread_velto_routing.h"

namespace velto {

// One page; compared field by field. A plain value, safe to share between threads when not
// modified.
struct VeltoRecipientPage {
  std::int64_t revision = 0;            // the choice's revision the page was read at, >= 0
  std::int64_t membershipRevision = 0;  // the membership revision it was read at, >= 0
  std::int64_t sourceRevision = 1;      // the source revision it was read at, >= 1
  std::string owner;                    // the owner's user id, a UUID as sent
  std::string copy;                     // the conversation the answer names, a UUID as sent
  std::vector<ThreadVeltoRouting::Choice> choices;  // at most 25, in the server's order
  std::set<std::string> selected;       // the chosen user ids, UUIDs as sent, at most 20
  bool canCorrect = false;              // whether the author may change the recipients
  std::optional<std::string> next;      // the cursor of the next page: the last choice's id
  std::optional<std::string> reason;    // the server's reason, as sent

  // The schema both directions of the exchange carry.
  static constexpr std::string_view schema = "velto-recipients/v1";
  // The most choices on one page, and the most recipients chosen.
  static constexpr std::size_t maximumChoices = 25;
  static constexpr std::size_t maximumSelected = 20;

  friend bool operator==(const VeltoRecipientPage&, const VeltoRecipientPage&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_VELTO_RECIPIENT_PAGE_H_
