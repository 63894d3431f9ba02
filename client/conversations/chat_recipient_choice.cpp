// Recipient pages of a shared request and the author's choice of recipients, over the
// conversation sync tool.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/conversations/chat_set_recipients_request.h"
#include "client/conversations/thread_velto_routing.h"
#include "client/conversations/velto_recipient_page.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/optional_view.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_conversation_sync";
constexpr std::string_view kNoAccount = "Connect an account before synchronizing this conversation.";
constexpr std::string_view kResponse = "conversation sync response";
constexpr std::string_view kShape = "recipient choice";
constexpr std::string_view kList = "recipient list";
constexpr std::string_view kReceipt = "recipient receipt";

// Builds the part of the input that recipientPage and setRecipients share; each adds its own key
// afterwards, "cursor" or "payload". It dereferences expectedAccount without testing it, so a
// caller must have refused a missing account first.
JSONValue syncInput(const ChatAPI& api, std::string_view conversationID, std::string_view action,
                    std::string_view messageID, std::optional<std::string_view> discussion) {
  JSONValue::Object input{{"conversationId", conversationID},
                          {"expectedAccount", *api.expectedAccount},
                          {"action", action},
                          {"messageId", messageID}};
  // Without a discussion the key is left out of the input, whereas the answer must then carry an
  // explicit null, which namesTheSource checks.
  if (discussion) input.insertOrAssign("discussionId", *discussion);
  return JSONValue(std::move(input));
}

// Both operations go through here, so an answer that is not a JSON object is refused before any of
// its members is looked up.
JSONValue callSync(const ChatAPI& api, const JSONValue& input) {
  JSONValue answer = api.tools.call<JSONValue>(Tool(std::string(kTool)), input, kTimeout);
  if (!answer.object()) throw VeltoError::unreadable(kResponse);
  return answer;
}

// The members both a page and a receipt must carry: the schema, the message in lower case
// and the discussion (null when none was given).
bool namesTheSource(const JSONValue& answer, std::string_view messageID,
                    std::optional<std::string_view> discussion) {
  const auto schema = answer["schema"].string();
  const auto message = answer["message_id"].string();
  const JSONValueRef discussed = answer["discussion_id"];
  // Presence is tested before each dereference, so the order of these terms matters. Only the
  // requested id is put in lower case: an upper-case request matches a lower-case answer, but an
  // upper-case answer is refused.
  if (!schema || *schema != VeltoRecipientPage::schema || !message ||
      *message != text::lowercased(messageID) || !discussed) {
    return false;
  }
  // An absent discussion_id was refused above, so a null here is the server's own statement that
  // there is no discussion. An answer naming a discussion that was not asked for fails as well.
  if (!discussion) return discussed.isNull();
  const auto text = discussed.string();
  return text && *text == *discussion;
}

}  // namespace

// Checks the ids, then the account, and only then calls the tool. The revisions and the copy kept
// in the page matter later: setRecipients sends the revisions back and holds the receipt against
// them and the copy.
VeltoRecipientPage ChatAPI::recipientPage(std::string_view conversationID,
                                          std::string_view messageID,
                                          std::optional<std::string_view> discussion,
                                          std::optional<std::string_view> after) const {
  if (!VELTO_PRE(isConversationID(conversationID) && isUUIDString(messageID),
                 "an exact shared source")) {
    throw UnexpectedFailure();
  }
  if (!expectedAccount) throw VeltoError(VeltoError::Code::unauthorized, std::string(kNoAccount));
  JSONValue input = syncInput(*this, conversationID, "recipient_page", messageID, discussion);
  if (after) input.object()->insertOrAssign("cursor", *after);
  const JSONValue answer = callSync(*this, input);

  const auto copy = answer["conversation_id"].string();
  const auto owner = answer["owner_id"].string();
  const auto revision = reading::whole(answer["revision"]);
  const auto sourceRevision = reading::whole(answer["source_revision"]);
  const auto membershipRevision = reading::whole(answer["membership_revision"]);
  const auto canCorrect = answer["can_correct"].boolValue();
  // Lists past their bound are refused whole; one element past it is enough to tell.
  const auto choices = reading::items(answer["choices"], VeltoRecipientPage::maximumChoices + 1);
  // At the bound itself the list passes; one element more makes size() exceed the bound and the
  // check below refuses it. Reading only up to the bound would hide the excess and accept a
  // shortened list.
  const auto selected =
      reading::items(answer["recipient_user_ids"], VeltoRecipientPage::maximumSelected + 1);
  // Each value is tested for presence before it is dereferenced. The array tests stand beside the
  // size tests because a member that is not an array would otherwise pass as an empty list. The
  // source revision must be at least 1, while the other two have no lower limit here.
  if (!namesTheSource(answer, messageID, discussion) || !copy || !isUUIDString(*copy) || !owner ||
      !isUUIDString(*owner) || !revision || !sourceRevision || *sourceRevision < 1 ||
      !membershipRevision || !canCorrect || answer["choices"].array() == nullptr ||
      choices.size() > VeltoRecipientPage::maximumChoices ||
      answer["recipient_user_ids"].array() == nullptr ||
      selected.size() > VeltoRecipientPage::maximumSelected) {
    throw VeltoError::unreadable(kShape);
  }

  VeltoRecipientPage page;
  page.revision = *revision;
  page.membershipRevision = *membershipRevision;
  page.sourceRevision = *sourceRevision;
  page.owner = std::string(*owner);
  page.copy = std::string(*copy);
  page.canCorrect = *canCorrect;
  for (const JSONValue& item : choices) {
    auto choice = ThreadVeltoRouting::Choice::read(item);
    // One unreadable choice fails the whole page, since dropping it would give the author a
    // shorter list than the server sent.
    if (!choice) throw VeltoError::unreadable(kList);
    page.choices.push_back(std::move(*choice));
  }
  for (const JSONValue& item : selected) {
    const auto id = item.string();
    // The second member of emplace's result is false for an id already in the set, so a repeated
    // id is refused rather than merged silently.
    if (!id || !isUUIDString(*id) || !page.selected.emplace(*id).second) {
      throw VeltoError::unreadable(kList);
    }
  }
  if (const auto next = answer["next_after"].string()) {
    // The cursor must be the id of the last choice on this page: after choices a, b and c only c
    // is accepted. The empty test has to come first, because back() on an empty vector is
    // undefined. Without a string in next_after, page.next stays unset.
    if (page.choices.empty() || page.choices.back().id != *next) throw VeltoError::unreadable(kList);
    page.next = std::string(*next);
  }
  if (const auto reason = answer["reason"].string()) page.reason = std::string(*reason);
  return page;
}

// Sends the choice together with the three revisions of the page it was made on, then compares the
// receipt with what was sent. The page in the request is not updated, so after a success its
// revision is one behind and a further change needs a newly read page.
void ChatAPI::setRecipients(const ChatSetRecipientsRequest& request) const {
  const std::string_view conversationID = request.conversationID;
  const std::string_view messageID = request.messageID;
  const std::optional<std::string_view> discussion = optionalView(request.discussion);
  const VeltoRecipientPage& page = request.page;
  const std::set<std::string>& recipients = request.recipients;
  // An empty set of recipients passes this check and is sent as an empty list.
  if (!VELTO_PRE(page.canCorrect && recipients.size() <= VeltoRecipientPage::maximumSelected,
                 "a versioned author choice")) {
    throw UnexpectedFailure();
  }
  // A std::set holds its texts in byte order, which for UTF-8 is code-point order.
  const JSONValue sentIDs =
      StoredForm::encode(std::vector<std::string>(recipients.begin(), recipients.end()));
  // The same encoded list goes into the payload and is compared with the receipt below, so both
  // uses share one order and one form.
  const JSONValue payload(JSONValue::Object{
      {"schema", VeltoRecipientPage::schema},
      {"expected_revision", page.revision},
      {"membership_revision", page.membershipRevision},
      {"source_revision", page.sourceRevision},
      {"recipient_user_ids", sentIDs},
  });
  if (!expectedAccount) throw VeltoError(VeltoError::Code::unauthorized, std::string(kNoAccount));
  JSONValue input = syncInput(*this, conversationID, "set_recipients", messageID, discussion);
  input.object()->insertOrAssign("payload", payload);
  const JSONValue receipt = callSync(*this, input);

  const auto copy = receipt["conversation_id"].string();
  const JSONValueRef listed = receipt["recipient_user_ids"];
  // The revision must have moved by exactly one and the other two must be unchanged: a page at
  // revision 4 needs a receipt at 5. The lists are compared as JSON arrays, so the right ids in
  // another order are refused too.
  if (!namesTheSource(receipt, messageID, discussion) || !copy || *copy != page.copy ||
      receipt["membership_revision"].intValue() != page.membershipRevision ||
      receipt["revision"].intValue() != page.revision + 1 ||
      receipt["source_revision"].intValue() != page.sourceRevision || !listed.array() ||
      *listed.get() != sentIDs) {
    // This failure comes after the call, so it does not tell the caller that the recipients were
    // left as they were.
    throw VeltoError::unreadable(kReceipt);
  }
}

}  // namespace velto
