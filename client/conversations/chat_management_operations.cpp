// The operations of ChatAPI on conversations other than sending and paging: stopping an
// assistant turn, the read and delivery marks, starting a conversation, the contacts,
// archiving a row or a space, and the agent sessions a message can be addressed to.
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "client/agents/agents_api.h"
#include "client/collaboration/session_directory.h"
#include "client/conversations/chat_api.h"
#include "client/conversations/contact_list.h"
#include "client/conversations/internal/chat_file_store.h"
#include "client/conversations/started_conversation.h"
#include "client/core/sha256.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/directory/archive_answer.h"
#include "client/directory/directory_row_key.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr double kTimeout = 30;
constexpr const char* kRead = "velto_conversation_read";
constexpr const char* kWith = "velto_conversation_with";
constexpr const char* kArchive = "velto_conversation_archive";
// Kept in one place because both the precondition of archiveSpaceID and spaceByIDText use this
// wording.
constexpr std::string_view kSpaceByID = "a space, by its id";

// A stop key is cut to this many characters. A longer key keeps its first
// kStopKeyKept characters, ":" and the 64 hex digits of its SHA-256: still 200 characters,
// and two long keys that differ anywhere (the operation id at their end) stay apart.
constexpr std::size_t kLongestStopKey = 200;
constexpr std::size_t kStopKeyKept = 135;

constexpr std::size_t kShortestEmail = 3;
constexpr std::size_t kLongestEmail = 254;
constexpr std::size_t kLongestContactQuery = 120;
constexpr std::size_t kLongestUserID = 200;
constexpr std::size_t kLongestSpaceID = 40;
constexpr std::size_t kLongestRecipientQuery = 200;
// The number of sessions asked for, not of recipients returned: sessions without a recipient are
// dropped afterwards.
constexpr std::int64_t kRecipientPage = 40;

// Builds the input shared by both archive operations, which differ in `key`: "rowKey" for a row,
// "spaceId" for a space. The two options are added only when given. Nothing is checked here, so
// callers test the target and the options first.
JSONValue::Object archiveInput(std::string_view key, std::string_view target, bool archived,
                               std::optional<std::string_view> operationID,
                               std::optional<std::string_view> expectedVersion) {
  JSONValue::Object input{{key, std::string(target)}, {"archived", archived}};
  if (operationID) input.insertOrAssign("operationId", std::string(*operationID));
  if (expectedVersion) input.insertOrAssign("expectedVersion", std::string(*expectedVersion));
  return input;
}

}  // namespace

// Builds the key from the turn and the operation alone, with no clock or random part, so repeating
// a stop for the same pair gives the same key. With a 36-character turn id and no operation the
// key is 9 + 36 + 1 + 4 = 50 characters long.
std::string ChatAPI::stopKey(std::string_view turnID, std::optional<std::string_view> operationID) {
  std::string key = "app-stop:" + std::string(turnID) + ":" +
                    std::string(operationID.value_or("none"));
  // Exactly 200 characters still passes unchanged. With a 36-character turn id that leaves room
  // for an operation id of 154 characters; one of 155 makes 201 and takes the hashed form.
  if (text::characterCount(key) <= kLongestStopKey) return key;
  // The hash covers the full key, not just the part cut off, and the count is in characters, as in
  // the test above.
  return std::string(text::prefixCharacters(key, kStopKeyKept)) + ":" +
         Sha256::hexOf(key);
}

// Sends the operation id twice in different roles: inside the control key, and by itself as the
// operation expected to be running. Without one, the key says "none" and no expectation is sent.
// The answer is returned as received, for the caller to read.
JSONValue ChatAPI::stop(std::string_view conversationID, std::string_view turnID,
                        std::optional<std::string_view> operationID) const {
  VELTO_REQUIRE(isConversationID(conversationID) && isConversationID(turnID),
                "a conversation and its turn, by their ids");
  JSONValue::Object input{{"conversationId", std::string(conversationID)},
                          {"turnId", std::string(turnID)},
                          {"controlKey", stopKey(turnID, operationID)}};
  if (operationID) input.insertOrAssign("expectedOperationId", std::string(*operationID));
  return tools.call<JSONValue>("velto_turn_stop", JSONValue(std::move(input)), kTimeout);
}

// Marks everything up to the given message and returns the unread count found in the answer, not
// one worked out here.
std::int64_t ChatAPI::markRead(std::string_view conversationID, std::string_view messageID) const {
  VELTO_REQUIRE(isConversationID(conversationID) && isConversationID(messageID),
                "a conversation and one of its messages, by their ids");
  const auto answer = tools.call<JSONValue>(
      kRead,
      JSONValue(JSONValue::Object{{"conversationId", std::string(conversationID)},
                                  {"upTo", std::string(messageID)}}),
      kTimeout);
  return reading::countOrDigits(answer["unread"]);
}

// As markRead, but the word "latest" takes the place of a message id, so the caller needn't know
// the newest message.
std::int64_t ChatAPI::markReadLatest(std::string_view conversationID) const {
  VELTO_REQUIRE(isConversationID(conversationID), "a conversation, by its id");
  const auto answer = tools.call<JSONValue>(
      kRead,
      JSONValue(JSONValue::Object{{"conversationId", std::string(conversationID)},
                                  {"upTo", "latest"}}),
      kTimeout);
  return reading::countOrDigits(answer["unread"]);
}

// Shares its tool with the read marks; the key "deliveredUpTo" instead of "upTo" is what makes
// this a delivery mark. The result is the answer's own flag, so a call that returns normally can
// still give false.
bool ChatAPI::markDelivered(std::string_view conversationID, std::string_view messageID) const {
  VELTO_REQUIRE(isConversationID(conversationID) && isConversationID(messageID),
                "a conversation and its received message");
  const auto answer = tools.call<JSONValue>(
      kRead,
      JSONValue(JSONValue::Object{{"conversationId", std::string(conversationID)},
                                  {"deliveredUpTo", std::string(messageID)}}),
      kTimeout);
  return reading::flag(answer["delivered"]);
}

StartedConversation ChatAPI::start(std::string_view email, std::optional<std::string_view> text,
                                   bool withVelto) const {
  // Trimmed before it is measured, so surrounding space neither counts towards the 3 to 254
  // characters nor is sent. Only the length is tested here, not the form of an address.
  const std::string_view address = text::trimmed(email);
  VELTO_REQUIRE(reading::hasCharacters(address, kShortestEmail, kLongestEmail), "an email");
  JSONValue::Object input{{"email", std::string(address)}};
  if (text) input.insertOrAssign("text", std::string(*text));
  // Sent only when false; leaving the key out stands for true. The same holds in conversation().
  if (!withVelto) input.insertOrAssign("withVelto", false);
  return StartedConversation::read(
      tools.call<JSONValue>("velto_conversation_start", JSONValue(std::move(input)), kTimeout));
}

// No query and an empty query differ: the first leaves the key out, the second fails the
// precondition. The two flags are sent only when true.
ContactList ChatAPI::contacts(std::optional<std::string_view> query, bool hidden,
                              bool discover) const {
  VELTO_REQUIRE(!query || reading::hasCharacters(*query, 1, kLongestContactQuery),
                "a short query");
  JSONValue::Object input;
  if (query) input.insertOrAssign("query", std::string(*query));
  if (hidden) input.insertOrAssign("hidden", true);
  if (discover) input.insertOrAssign("discover", true);
  return ContactList::read(
      tools.call<JSONValue>("velto_contacts", JSONValue(std::move(input)), kTimeout));
}

// Hides or shows one contact, with `hidden` giving the direction. The result is read from the
// contact in the answer, and the requested value is passed to that reading as well.
bool ChatAPI::hide(std::string_view userID, bool hidden) const {
  VELTO_REQUIRE(reading::hasCharacters(userID, 1, kLongestUserID), "someone, by their user id");
  const auto answer = tools.call<JSONValue>(
      "velto_contact_hide",
      JSONValue(JSONValue::Object{{"userId", std::string(userID)}, {"hidden", hidden}}),
      kTimeout);
  return reading::flag(answer["contact"]["hidden"], hidden);
}

// Like start, but names the person by user id. Text that is given must not be empty; a caller with
// nothing to say passes none.
StartedConversation ChatAPI::conversation(std::string_view userID,
                                          std::optional<std::string_view> text,
                                          bool withVelto) const {
  VELTO_REQUIRE(reading::hasCharacters(userID, 1, kLongestUserID), "someone, by their user id");
  VELTO_REQUIRE(!text || !text->empty(), "words, when there are any");
  JSONValue::Object input{{"userId", std::string(userID)}};
  if (text) input.insertOrAssign("text", std::string(*text));
  if (!withVelto) input.insertOrAssign("withVelto", false);
  StartedConversation started =
      StartedConversation::read(tools.call<JSONValue>(kWith, JSONValue(std::move(input)), kTimeout));
  // The conversation's id is required here, so callers may use it without testing. start makes no
  // such check, and its callers must allow for an absent id.
  if (!started.conversationID) throw VeltoError::unreadable(kWith);
  return started;
}

// The key is tested before the options, and both before anything is sent. `archived` also goes to
// the reader of the answer, so the answer is read in light of the change asked for.
ArchiveAnswer ChatAPI::archiveRow(std::string_view rowKey, bool archived,
                                  std::optional<std::string_view> operationID,
                                  std::optional<std::string_view> expectedVersion) const {
  VELTO_REQUIRE(DirectoryRowKey::isArchivable(rowKey), "a row, by its archive key");
  VELTO_REQUIRE(archiveOptionsFit(archived, operationID, expectedVersion),
                "the options that go with the change");
  const auto answer = tools.call<JSONValue>(
      kArchive, JSONValue(archiveInput("rowKey", rowKey, archived, operationID, expectedVersion)),
      kTimeout);
  return ArchiveAnswer::read(answer, archived);
}

// Works as archiveRow does, through the same tool, but a space's id is tested only for its length,
// 1 to 40 characters.
ArchiveAnswer ChatAPI::archiveSpaceID(std::string_view spaceID, bool archived,
                                      std::optional<std::string_view> operationID,
                                      std::optional<std::string_view> expectedVersion) const {
  VELTO_REQUIRE(reading::hasCharacters(spaceID, 1, kLongestSpaceID), kSpaceByID);
  VELTO_REQUIRE(archiveOptionsFit(archived, operationID, expectedVersion),
                "the options that go with the change");
  const auto answer = tools.call<JSONValue>(
      kArchive,
      JSONValue(archiveInput("spaceId", spaceID, archived, operationID, expectedVersion)),
      kTimeout);
  return ArchiveAnswer::read(answer, archived);
}

// Lists the sessions a message can be addressed to, from a single directory page; no further page
// is fetched. Sessions that offer no recipient are skipped, so the list can be shorter than the
// page, or empty.
ChatRecipientList ChatAPI::recipients(std::optional<std::string_view> query) const {
  VELTO_REQUIRE(!query || reading::hasCharacters(*query, 0, kLongestRecipientQuery),
                "a short query");
  const AgentsAPI agents{tools};
  SessionDirectoryQuery ask;
  // Presence decides, not content: an empty query still searches the history view, while no query
  // at all lists the observed one.
  ask.view = query ? SessionDirectoryView::history : SessionDirectoryView::observed;
  if (query) ask.query = std::string(*query);
  ask.limit = kRecipientPage;
  const SessionDirectoryPage page = agents.sessions(ask, std::nullopt);
  ChatRecipientList list;
  std::set<std::string> values;
  bool distinct = true;
  for (const SessionDirectorySession& session : page.sessions) {
    if (auto recipient = session.recipient()) {
      // The insert stands first so that it runs even after a repeat was found; with the operands
      // swapped, later values would go unrecorded. The value must also be read before the
      // recipient is moved on the next line.
      distinct = values.insert(recipient->value).second && distinct;
      list.sessions.push_back(std::move(*recipient));
    }
  }
  // Checked once after the loop: a repeated value isn't dropped from the list, it breaks this
  // guarantee.
  VELTO_ENSURE(distinct, "each recipient once");
  list.memoryNote = page.memoryNote;
  return list;
}

// False whenever `archiving` is false, whatever the text. Otherwise the text must be a UUID that
// lowercasing leaves unchanged, so one with a capital hex digit fails.
bool ChatAPI::isLowercaseUUID(std::string_view text, bool archiving) {
  return archiving && isUUIDString(text) && text::lowercased(text) == text;
}

std::string_view ChatAPI::spaceByIDText() { return kSpaceByID; }

}  // namespace velto
