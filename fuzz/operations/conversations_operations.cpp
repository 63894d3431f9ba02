// The rows of the conversations area: every operation of ChatAPI that calls the server, with
// valid arguments (an account to act for where an operation needs one, the live streams read
// until the in-memory answer ends, downloads into a private folder made once), and the lists,
// pictures, links and site paths of what came back checked against their bounds, the
// site-path rule and the link rule.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "client/conversations/chat_api.h"
#include "client/core/app_group_container.h"
#include "client/directory/directory.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {
namespace {

// The rows for work pass this same id where they need to name the work.
constexpr const char* kConversation = "8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e";
// Stands for more than a message: rows also pass it as a discussion, an agent, an attachment and a
// request. A change to its form therefore reaches all of those arguments.
constexpr const char* kMessage = "3f1c2a9e-7b4d-4e6f-8a1b-2c3d4e5f6a7b";
// The account chatAs acts for. It is also the question's owner, the chosen recipient and the
// account in the stored file's custody, so those rows name one account throughout.
constexpr const char* kAccount = "5d6e7f80-1a2b-4c3d-8e9f-0a1b2c3d4e5f";
// Names the operation in the rows that change the directory, and doubles as a question id, a draft
// id and the second message of a read receipt.
constexpr const char* kOperation = "9a8b7c6d-5e4f-4a3b-9c2d-1e0f9a8b7c6d";
constexpr const char* kSpace = "01HZX3K5V9Q8W7E6R5T4Y3M2N1";
// 64 hex digits, the length of a SHA-256 in hex. It is a counting pattern, not the hash of some
// content.
constexpr const char* kHash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char* kKey = "key-0001";

// The most events read from one live stream; the in-memory answer ends well before.
constexpr int kMostEvents = 10'000;

// The limits declared by the chat types may have other integer types; this makes the conversion to
// std::int64_t explicit. It suits small constants, as a value beyond that type's range would not
// be kept.
template <typename Size>
constexpr std::int64_t bound(Size size) {
  return static_cast<std::int64_t>(size);
}

// The chat area acting for an account, as the operations that need one require.
ChatAPI chatAs(const VeltoAPI& api) { return api.chat().scoped(kAccount); }

// A caches folder of this process's own, made once, so downloads never touch the user's.
void privateFolders() {
  // The initialiser of a local static runs once, even when several threads arrive together, so the
  // rows can call this freely and still share one folder.
  static const bool made = [] {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string.
    // Afterwards it holds the real path of the new folder, which is what becomes the root.
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-ops-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) AppGroupContainer::setRootForTesting(pattern);
    return true;
  }();
  (void)made;
}

// Describes one file for the fileBytes and downloadFile rows. Size, name and hash match those in
// the uploadFile row, so the three rows speak of the same file.
JSONValue manifest() {
  // The size names std::int64_t outright, so the choice of JSONValue constructor does not rest on
  // how a plain int converts.
  return JSONValue(JSONValue::Object{{"attachment_id", JSONValue(kMessage)},
                                     {"sha256", JSONValue(kHash)},
                                     {"size_bytes", JSONValue(std::int64_t{12})},
                                     {"name", JSONValue("plans.txt")}});
}

// Many people have no picture, which is fine; only a picture that is present has a path to check.
void checkPicture(const std::optional<PersonPicture>& picture) {
  if (picture) staysOnSite(picture->path);
}

// A card's page link is a path on the server's own site or an https address.
void checkPageLink(const std::string& url) {
  if (url.starts_with('/')) {
    staysOnSite(url);
  } else {
    opensOnly(url, links::https);
  }
}

// Shared by the cards and card rows, so one card read alone and a card in a page meet the same
// rules. A new list or link on Card should be added here.
void checkCard(const Card& card) {
  keepsBound(card.options);
  keepsBound(card.offers);
  keepsBound(card.sources);
  opensOnly(card.gmailLink, links::https);
  // The count is checked before the links themselves, against the limit CardPageLink declares, so
  // a changed limit is picked up without touching this code.
  keepsBound(card.links, bound(CardPageLink::maximumLinks));
  for (const CardPageLink& link : card.links) checkPageLink(link.url);
  // Unlike a page link, the consent path may only be a path on the server's own site, so it does
  // not go through checkPageLink.
  staysOnSite(card.calendarConsentPath);
  keepsBound(card.gaps, bound(CardGap::maximumGaps));
  keepsBound(card.recoveryDetails);
  keepsBound(card.presented, bound(Card::maximumSections));
}

// The participants, addAgent and removeAgent rows all end here, because each of those operations
// gives back a roster.
void checkRoster(const ChatRoster& roster) {
  keepsBound(roster.participants, bound(ChatRoster::maximumParticipantsRead));
  keepsBound(roster.bring, bound(ChatRoster::maximumBringRead));
  // Only participants carry a picture that is checked; for the bring list the size is enough.
  for (const ChatParticipant& participant : roster.participants) {
    checkPicture(participant.picture);
  }
}

// Covers both the full thread and threadFacts, which return the same page type. Lists with no
// number beside them are held to keepsBound's own default.
void checkThread(const ThreadPage& page) {
  keepsBound(page.messages);
  keepsBound(page.turns);
  keepsBound(page.work);
  keepsBound(page.receipts);
  keepsBound(page.agentsWorking, 20);
  keepsBound(page.agentApprovalLinks, 20);
  // Each entry pairs a line with its link. Only the link is checked; the line is named just to
  // unpack the pair.
  for (const auto& [line, link] : page.agentApprovalLinks) opensOnly(link, links::https);
  keepsBound(page.active);
  // The same 64 applies to the details in the ChatAPI::work row; keep the two in step.
  for (const ConversationWork& work : page.work) keepsBound(work.requestDetails, 64);
}

// Nothing in a started conversation has a bound or a link to check. The typed parameter still ties
// the start and conversation rows to this result type, so a changed return type shows up at
// compile time.
void checkStarted(const StartedConversation&) {}

// The caller supplies the limit, as it belongs to the list the contacts came in and not to the
// contact type.
void checkContacts(const std::vector<Contact>& contacts, std::int64_t most) {
  keepsBound(contacts, most);
  for (const Contact& contact : contacts) checkPicture(contact.picture);
}

// A template because the two live streams read here have different types; all it asks of them is a
// next() whose result can be tested.
template <typename Stream>
void drain(Stream& stream) {
  // The count is tested before next() is called, so at most kMostEvents calls are made even if a
  // stream kept giving events. The events are dropped: reading them is the whole exercise.
  for (int read = 0; read < kMostEvents && stream.next(); ++read) {
  }
}

}  // namespace

// syncReceipt and markRead have two rows each, one per overload, so a name does not identify a
// single row. Rows that act for an account go through chatAs; the others use the chat area as it
// is.
std::vector<Operation> conversationsOperations() {
  return {
      {"ChatAPI::defaultConversation",
       [](const VeltoAPI& api) { (void)api.chat().defaultConversation(); }},
      {"ChatAPI::turnSent",
       [](const VeltoAPI& api) { (void)api.chat().turnSent(kConversation, kKey); }},
      // The in-memory answer is the whole stream: it is read to its end.
      {"ChatAPI::events",
       [](const VeltoAPI& api) {
         // The stream needs a name because drain takes a non-const reference, which a temporary
         // cannot bind to.
         ConversationEventStream stream = api.chat().events(kConversation, "ev-1");
         drain(stream);
       }},
      {"ChatAPI::coreUserID", [](const VeltoAPI& api) { (void)api.chat().coreUserID(); }},
      {"ChatAPI::entry",
       [](const VeltoAPI& api) {
         // Kept in a local for clarity: the history is the only list of the row that is checked,
         // against the limit the row type declares.
         const ConversationRow row = api.chat().entry(kConversation);
         keepsBound(row.history, ConversationRow::maximumHistory);
       }},
      {"ChatAPI::setMarkedUnread",
       [](const VeltoAPI& api) { api.chat().setMarkedUnread(kConversation, true); }},
      {"ChatAPI::newConversation",
       [](const VeltoAPI& api) { (void)api.chat().newConversation("Shed", kKey); }},
      {"ChatAPI::directedReceipts",
       [](const VeltoAPI& api) {
         keepsBound(api.chat().directedReceipts(kConversation), ChatAPI::maximumDirectedMessages);
       }},
      {"ChatAPI::send",
       [](const VeltoAPI& api) {
         (void)api.chat().send({.conversationID = kConversation,
                                .key = kKey,
                                .text = "See you Friday",
                                .replyTo = kMessage});
       }},
      {"ChatAPI::stopRouting",
       [](const VeltoAPI& api) { (void)api.chat().stopRouting("delivery-1", kKey); }},
      {"ChatAPI::search",
       [](const VeltoAPI& api) {
         // Every filter of the search is filled in at once. The limit of 20 is repeated as the
         // bound on the hits below, so the two must change together.
         const ChatSearchPage page = api.chat().search({.words = "shed",
                                                       .conversationID = kConversation,
                                                       .discussionID = kMessage,
                                                       .cursor = "c1",
                                                       .limit = 20});
         keepsBound(page.hits, 20);
       }},
      {"ChatAPI::thread",
       [](const VeltoAPI& api) {
         // chatAs makes a temporary that lives until the whole expression ends, so it outlasts the
         // call made on it.
         checkThread(chatAs(api).thread(
             {.conversationID = kConversation, .limit = 50, .discussionID = kMessage}));
       }},
      {"ChatAPI::threadFacts",
       [](const VeltoAPI& api) { checkThread(api.chat().threadFacts(kConversation, kMessage)); }},
      {"ChatAPI::turnActivity",
       [](const VeltoAPI& api) {
         // The entries are checked against the default bound, as this call passes no limit of its
         // own.
         keepsBound(api.chat().turnActivity(kConversation, "turn-1", "c1").entries);
       }},
      {"ChatAPI::waitingQuestions",
       [](const VeltoAPI& api) {
         keepsBound(api.chat().waitingQuestions(kConversation),
                    bound(ChatAPI::maximumWaitingQuestions));
       }},
      {"ChatAPI::dismissQuestion",
       [](const VeltoAPI& api) {
         // Only these four fields are set; the rest keep the defaults of WaitingQuestion. The
         // operation takes the question itself rather than its id.
         WaitingQuestion question;
         question.id = kOperation;
         question.ownerID = kAccount;
         question.messageID = kMessage;
         question.question = "Which boards?";
         api.chat().dismissQuestion(question);
       }},

      {"ChatAPI::participants",
       [](const VeltoAPI& api) { checkRoster(api.chat().participants(kConversation)); }},
      {"ChatAPI::addAgent",
       [](const VeltoAPI& api) {
         // The agent is added to a conversation here and removed from a space in the next row, so
         // between them the rows cover both kinds of place.
         checkRoster(api.chat()
                         .addAgent(ChatAgentRef::agent(kMessage),
                                   ChatAgentPlace::conversation(kConversation))
                         .roster);
       }},
      {"ChatAPI::removeAgent",
       [](const VeltoAPI& api) {
         checkRoster(api.chat()
                         .removeAgent(ChatAgentRef::agent(kMessage), ChatAgentPlace::space(kSpace))
                         .roster);
       }},

      {"ChatAPI::syncChanges",
       [](const VeltoAPI& api) { (void)chatAs(api).syncChanges(kConversation, "c1"); }},
      {"ChatAPI::syncCommand",
       [](const VeltoAPI& api) { (void)chatAs(api).syncCommand(kConversation, kKey); }},
      {"ChatAPI::syncStopCommand",
       [](const VeltoAPI& api) { (void)chatAs(api).syncStopCommand(kConversation, kKey); }},
      {"ChatAPI::syncLegacySend",
       [](const VeltoAPI& api) {
         // The payload is built by hand as JSON, unlike syncSend below, which takes a typed
         // request.
         const JSONValue payload(JSONValue::Object{{"client_message_key", JSONValue(kKey)},
                                                   {"text", JSONValue("Hello")}});
         (void)chatAs(api).syncLegacySend(kConversation, payload, nullptr);
       }},
      {"ChatAPI::syncDraft",
       [](const VeltoAPI& api) {
         (void)chatAs(api).syncDraft(kConversation, kOperation, 3, kMessage);
       }},
      {"ChatAPI::syncDraftBranches",
       [](const VeltoAPI& api) {
         (void)chatAs(api).syncDraftBranches(kConversation, "c1", kMessage);
       }},
      {"ChatAPI::syncDraftUpdate",
       [](const VeltoAPI& api) {
         (void)chatAs(api).syncDraftUpdate(kConversation, kOperation, kMessage, "AQID", kMessage);
       }},
      {"ChatAPI::syncReceipt",
       [](const VeltoAPI& api) { chatAs(api).syncReceipt(kConversation, kMessage, true); }},
      {"ChatAPI::syncReceipt",
       [](const VeltoAPI& api) {
         // The vector type is spelled out to pick the overload for several messages. A bare pair
         // of C strings in braces could also be taken for one string built from a range of two
         // pointers.
         chatAs(api).syncReceipt(kConversation, std::vector<std::string>{kMessage, kOperation},
                                 false);
       }},
      {"ChatAPI::syncEdit",
       [](const VeltoAPI& api) {
         (void)chatAs(api).syncEdit(kConversation, kMessage, 2, "See you Saturday");
       }},
      {"ChatAPI::syncSend",
       [](const VeltoAPI& api) {
         ChatAPI::SyncSend send;
         send.key = kKey;
         send.text = "See you Friday";
         // The reply target here is the text "42", whereas the ChatAPI::send row gives a message's
         // UUID.
         send.replyTo = "42";
         (void)chatAs(api).syncSend(kConversation, send);
       }},

      {"ChatAPI::conversationMedia",
       [](const VeltoAPI& api) {
         // Names one block of one message at one revision. Fields that are not set keep their
         // defaults.
         ConversationMedia media;
         media.messageID = kMessage;
         media.blockIndex = 0;
         media.revision = 1;
         media.mediaType = "image/png";
         (void)chatAs(api).conversationMedia(kConversation, media, std::nullopt,
                                             ConversationOpenAccess::live);
       }},
      {"ChatAPI::readHistory",
       [](const VeltoAPI& api) {
         ChatAPI::HistoryRead request;
         request.limit = 20;
         // The read is capped in two ways: by the limit of 20 and by 1 << 20, that is 1,048,576
         // bytes.
         request.maximumBytes = 1 << 20;
         (void)chatAs(api).readHistory("default", request);
       }},
      {"ChatAPI::requestAccess",
       [](const VeltoAPI& api) {
         (void)api.chat().requestAccess(kConversation, "The shed plans");
       }},

      {"ChatAPI::cards",
       [](const VeltoAPI& api) {
         // The page asks for 50 cards, and 50 is also the bound checked below. Each card then goes
         // through the same checks as a card read alone.
         const CardPage page = api.chat().cards(
             {.conversationID = kConversation, .state = CardState::waiting, .cursor = "c1",
              .limit = 50});
         keepsBound(page.cards, 50);
         for (const Card& card : page.cards) checkCard(card);
       }},
      {"ChatAPI::card", [](const VeltoAPI& api) { checkCard(api.chat().card("card-1")); }},
      {"ChatAPI::answer",
       [](const VeltoAPI& api) {
         (void)api.chat().answer({.cardID = "card-1", .option = "yes", .text = "Friday works"});
       }},
      {"ChatAPI::act",
       [](const VeltoAPI& api) {
         (void)api.chat().act({.cardID = "card-1",
                               .action = CardAction::send,
                               .version = "v1",
                               .body = "Hello",
                               .hold = true});
       }},
      {"ChatAPI::notUseful",
       [](const VeltoAPI& api) {
         (void)api.chat().notUseful("card-1", NotUsefulReason::notUrgent, "Later");
       }},
      {"ChatAPI::shouldHaveShown",
       [](const VeltoAPI& api) { (void)api.chat().shouldHaveShown("filed:row-1"); }},
      {"ChatAPI::wake", [](const VeltoAPI& api) { (void)api.chat().wake("card-1"); }},
      {"ChatAPI::draftPreview",
       [](const VeltoAPI& api) {
         // There may be no draft for the card; the row then ends early, and that counts as a
         // normal outcome.
         const auto draft = api.chat().draftPreview("card-1");
         if (!draft) return;
         opensOnly(draft->gmailLink, links::https);
         // The attachments are optional too, so they are tested before being dereferenced.
         if (draft->attachments) keepsBound(*draft->attachments);
       }},
      {"ChatAPI::react",
       [](const VeltoAPI& api) { chatAs(api).react(kConversation, kMessage, kAccount, "👍"); }},
      {"ChatAPI::recipientPage",
       [](const VeltoAPI& api) {
         // Choices and selected recipients have separate limits, both declared by the page type.
         const VeltoRecipientPage page =
             chatAs(api).recipientPage(kConversation, kMessage, std::nullopt, std::nullopt);
         keepsBound(page.choices, bound(VeltoRecipientPage::maximumChoices));
         keepsBound(page.selected, bound(VeltoRecipientPage::maximumSelected));
       }},
      {"ChatAPI::setRecipients",
       [](const VeltoAPI& api) {
         // One scoped area makes both calls, so the page is read and corrected for the same
         // account.
         const ChatAPI chat = chatAs(api);
         const VeltoRecipientPage page =
             chat.recipientPage(kConversation, kMessage, std::nullopt, std::nullopt);
         // Only a page the author may correct takes a choice.
         if (!page.canCorrect) return;
         // setRecipients takes the page just read as an argument, so the read has to come first.
         // The choice is a single recipient, kAccount.
         chat.setRecipients(kConversation, kMessage, std::nullopt, page, {kAccount});
       }},

      {"ChatAPI::stopRequest",
       [](const VeltoAPI& api) {
         (void)api.chat().stopRequest(kMessage, ChatAgentPlace::conversation(kConversation),
                                      kAccount);
       }},
      {"ChatAPI::askOwner",
       [](const VeltoAPI& api) {
         (void)api.chat().askOwner(kMessage, ChatAgentPlace::space(kSpace), kAccount);
       }},
      {"ChatAPI::retryRequest",
       [](const VeltoAPI& api) {
         (void)api.chat().retryRequest(kMessage, ChatAgentPlace::conversation(kConversation), true);
       }},
      {"ChatAPI::chooseRequestTask",
       [](const VeltoAPI& api) {
         (void)api.chat().chooseRequestTask(kMessage, ChatAgentPlace::conversation(kConversation),
                                            kOperation);
       }},
      {"ChatAPI::stopAllRequests",
       [](const VeltoAPI& api) {
         // Stopped and delegated requests come back as two lists from one call, and each is
         // checked by itself.
         const ChatRequestsCleared cleared =
             api.chat().stopAllRequests(ChatAgentPlace::conversation(kConversation));
         keepsBound(cleared.stopped);
         keepsBound(cleared.delegated);
       }},

      {"ChatAPI::uploadFile",
       [](const VeltoAPI& api) {
         // Must run before the upload, so that the private root is in place when app folders are
         // looked up.
         privateFolders();
         // The values are given by position and several neighbours are strings, so a reordered
         // ChatStoredFile could still compile with the wrong values. The custody names the same
         // server and account that the call below acts for.
         const ChatStoredFile file{kMessage,
                                   kOperation,
                                   "plans.txt",
                                   "text/plain",
                                   12,
                                   kHash,
                                   "0000000000000001:" + std::string(kMessage),
                                   ChatStoredFile::custodyOf(api.server.origin(), kAccount)};
         (void)chatAs(api).uploadFile(kConversation, file);
       }},
      {"ChatAPI::fileBytes",
       [](const VeltoAPI& api) { (void)api.chat().fileBytes(kConversation, manifest()); }},
      {"ChatAPI::downloadFile",
       [](const VeltoAPI& api) {
         // Must come before downloadFile, which would otherwise write under whatever root was set
         // before.
         privateFolders();
         const std::filesystem::path path = api.chat().downloadFile(kConversation, manifest());
         // With an error_code remove_all reports a failure instead of throwing, so a failed
         // tidy-up does not end the row.
         std::error_code ignored;
         // Removes the folder around the file along with everything in it, which relies on a
         // download having a folder to itself.
         std::filesystem::remove_all(path.parent_path(), ignored);
       }},
      {"ChatAPI::directory", [](const VeltoAPI& api) { (void)api.chat().directory("work"); }},

      {"ChatAPI::markRead",
       [](const VeltoAPI& api) {
         (void)api.chat().markRead(std::vector<std::string>{"velto", "space:abc-1"});
       }},
      {"ChatAPI::markAllRead", [](const VeltoAPI& api) { (void)api.chat().markAllRead(); }},
      {"ChatAPI::mute", [](const VeltoAPI& api) { api.chat().mute("space:abc-1", true); }},
      {"ChatAPI::move",
       [](const VeltoAPI& api) {
         (void)api.chat().move("space:abc-1", DirectorySectionKey::pinned(), DirectoryBefore::end(),
                               std::nullopt, std::nullopt, kOperation);
       }},
      {"ChatAPI::sort",
       [](const VeltoAPI& api) {
         (void)api.chat().sort(DirectorySectionKey::spaces(), DirectorySort::az,
                               std::vector<std::string>{"space:abc-1"}, kOperation);
       }},
      {"ChatAPI::sectionsAgentsApart",
       [](const VeltoAPI& api) { (void)api.chat().sectionsAgentsApart(true, kOperation); }},
      {"ChatAPI::sectionsOrgsApart",
       [](const VeltoAPI& api) { (void)api.chat().sectionsOrgsApart(false, kOperation); }},
      {"ChatAPI::group",
       [](const VeltoAPI& api) {
         // The change wraps one alternative, a rename of "group-1" to "Family"; other kinds of
         // change are not covered by this row.
         const DirectoryGroupChange change{DirectoryGroupChange::Rename{"group-1", "Family"}};
         (void)api.chat().group(change, kOperation, DirectoryExpected::version("3"));
       }},
      {"ChatAPI::sendTimings",
       [](const VeltoAPI& api) {
         // Sends a list with a single timing, an object whose only field is its name.
         api.chat().sendTimings({JSONValue(JSONValue::Object{{"name", JSONValue("open")}})});
       }},

      {"ChatAPI::stop",
       [](const VeltoAPI& api) { (void)api.chat().stop(kConversation, "turn-1", kOperation); }},
      {"ChatAPI::markRead",
       [](const VeltoAPI& api) { (void)api.chat().markRead(kConversation, kMessage); }},
      {"ChatAPI::markReadLatest",
       [](const VeltoAPI& api) { (void)api.chat().markReadLatest(kConversation); }},
      {"ChatAPI::markDelivered",
       [](const VeltoAPI& api) { (void)api.chat().markDelivered(kConversation, kMessage); }},
      {"ChatAPI::start",
       [](const VeltoAPI& api) {
         // The conversation row further down returns the same type and goes through the same
         // function.
         checkStarted(api.chat().start("ana@example.com", "Hello", true));
       }},
      {"ChatAPI::contacts",
       [](const VeltoAPI& api) {
         // Only the contacts are taken from the result; the limit comes from the list type that
         // carries them.
         checkContacts(api.chat().contacts("ana", true, true).contacts,
                       ContactList::maximumContacts);
       }},
      {"ChatAPI::hide", [](const VeltoAPI& api) { (void)api.chat().hide("user-1", true); }},
      {"ChatAPI::conversation",
       [](const VeltoAPI& api) {
         checkStarted(api.chat().conversation("user-1", "Hello", false));
       }},
      {"ChatAPI::archiveRow",
       [](const VeltoAPI& api) {
         (void)api.chat().archiveRow("space:abc-1", true, kOperation, std::nullopt);
       }},
      {"ChatAPI::archiveSpaceID",
       [](const VeltoAPI& api) {
         (void)api.chat().archiveSpaceID(kSpace, false, std::nullopt, "v3");
       }},
      {"ChatAPI::recipients",
       [](const VeltoAPI& api) { keepsBound(api.chat().recipients("shed").sessions, 40); }},
      {"ChatAPI::privateRecipientDetails",
       [](const VeltoAPI& api) { (void)api.chat().privateRecipientDetails("delivery-1"); }},
      {"ChatAPI::history",
       [](const VeltoAPI& api) {
         // The last argument, 20, is also the most chapters accepted back; the 120 has no part in
         // the check.
         keepsBound(api.chat().history(kConversation, 120, 20).chapters, 20);
       }},
      {"ChatAPI::markUnread", [](const VeltoAPI& api) { api.chat().markUnread(kConversation); }},

      {"ChatAPI::historyHeads",
       [](const VeltoAPI& api) {
         // Two conversations are asked about, so no more than two heads may come back. Adding an
         // id to the list means raising the bound.
         keepsBound(chatAs(api).historyHeads({kConversation, kMessage}), 2);
       }},
      {"ChatAPI::locateSpaceMessage",
       [](const VeltoAPI& api) {
         (void)chatAs(api).locateSpaceMessage(kSpace, kMessage, kOperation, true);
       }},
      // The in-memory answer is the whole feed: it is read to its end.
      {"ChatAPI::historyEvents",
       [](const VeltoAPI& api) {
         // A plain server-sent event stream, not the ConversationEventStream of the events row,
         // yet the same drain reads both.
         EventStream<ServerSentEvent> stream = chatAs(api).historyEvents("12,3");
         drain(stream);
       }},

      {"ChatAPI::work",
       [](const VeltoAPI& api) { keepsBound(api.chat().work(kConversation).requestDetails, 64); }},
      {"ChatAPI::stopWork",
       [](const VeltoAPI& api) { (void)api.chat().stopWork(kConversation, kKey); }},
      {"ChatAPI::moveWork",
       [](const VeltoAPI& api) { (void)api.chat().moveWork(kConversation, kAccount, kKey); }},
      {"ChatAPI::retryWork",
       [](const VeltoAPI& api) { (void)api.chat().retryWork(kConversation, 4, false); }},
      {"ChatAPI::retryWorkDelivery",
       [](const VeltoAPI& api) { (void)api.chat().retryWorkDelivery(kConversation, kMessage); }},

      {"ChatAPI::assistantHere",
       [](const VeltoAPI& api) { (void)api.chat().assistantHere(kConversation); }},
      {"ChatAPI::setAssistantHere",
       [](const VeltoAPI& api) {
         // The change is built on its own before the call, with the two optional values left out
         // and the device set to keep.
         const auto change = ConversationAssistantChange::make(
             true, std::nullopt, std::nullopt, ConversationAssistantChange::Device::keep(), false);
         (void)api.chat().setAssistantHere(kConversation, change);
       }},

      {"ChatAPI::suggestedDestination",
       [](const VeltoAPI& api) {
         (void)api.chat().suggestedDestination(kSpace, kMessage, "r1", "Which boards?",
                                               std::nullopt);
       }},
      {"ChatAPI::previewAgents",
       [](const VeltoAPI& api) {
         // The last argument is an empty list, so the row covers a preview with nothing given
         // there. The returned ids are held to the limit ChatAgentGroup declares.
         const ChatAgentGroup group =
             api.chat().previewAgents(kConversation, kSpace, std::nullopt, {});
         keepsBound(group.agentIds, bound(ChatAgentGroup::maximumAgents));
       }},
  };
}

}  // namespace velto::fuzz
