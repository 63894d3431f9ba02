// ThreadPage: one page of a conversation's history as the client holds it: its messages and
// turns, the work delegated from it, its cursors, the people's read and delivery
// watermarks, and the live state shown with it; the turn that belongs to a message, the
// receipt stage and receipt details of the viewer's own message, and the fold of a sync
// snapshot's message over the page's copy.
//
// Not for reading a page answer from the server or for applying history changes; the chat
// and sync operations build and refresh pages with these values.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_PAGE_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_PAGE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/conversations/conversation_change.h"
#include "client/conversations/conversation_history_authority.h"
#include "client/conversations/conversation_history_binding.h"
#include "client/conversations/conversation_work.h"
#include "client/conversations/thread_message.h"
#include "client/conversations/thread_receipt.h"
#include "client/conversations/thread_turn.h"
#include "client/conversations/thread_working.h"
#include "contract/raw_value.h"

namespace velto {

class AnswerBody;

// How far the viewer's own message in a shared conversation has got to the people it was
// meant for.
enum class ChatReceiptStage { sent, delivered, read };

template <>
struct RawValues<ChatReceiptStage> {
  static constexpr std::array values{RawCase{ChatReceiptStage::sent, "sent"},
                                     RawCase{ChatReceiptStage::delivered, "delivered"},
                                     RawCase{ChatReceiptStage::read, "read"}};
};

// One page; compared field by field. Fields marked "fixed" are by custom set only by make();
// the others are replaced by the page's owners afterwards. A plain value, safe to share
// between threads when not modified.
struct ThreadPage {
  std::string conversationID;             // fixed; never empty
  bool shared = false;                    // fixed; messages come from the shared reader
  std::vector<ThreadMessage> messages;    // each id once
  std::vector<ThreadTurn> turns;          // in the server's order
  std::vector<ConversationWork> work;     // work delegated from the conversation
  std::optional<std::string> cursor;      // fixed; where the live change stream resumes
  std::optional<std::string> before;      // where the next older page starts
  std::vector<ThreadReceipt> receipts;    // one entry per person
  std::optional<std::string> working;     // fixed; the assistant's working phase
  std::optional<ThreadWorking> workingDetail;
  bool typing = false;                    // fixed
  std::vector<std::string> agentsWorking;  // fixed; at most 20 lines, none empty
  std::map<std::int64_t, std::string> agentApprovalLinks;  // by line of agentsWorking
  std::vector<ConversationChange> active;  // fixed; live changes in progress
  std::optional<std::string> cardsRevision;  // fixed; none or 1 to 200 characters
  bool supportsResponseAssociation = false;  // fixed
  std::optional<ConversationHistoryAuthority> historyAuthority;
  std::optional<ConversationHistoryBinding> historyBinding;
  bool confirmedHistory = false;

  // The arguments of make(), in its order.
  struct Parts {
    std::string conversationID{};
    bool shared = false;
    std::vector<ThreadMessage> messages{};
    std::vector<ThreadTurn> turns{};
    std::optional<std::string> cursor{};
    std::optional<std::string> before{};
    std::map<std::string, std::string> read{};  // user id -> last message read
    std::optional<std::string> working{};
    bool typing = false;
    std::vector<ConversationChange> active{};
    std::vector<ConversationWork> work{};
    std::optional<std::vector<ThreadReceipt>> receipts{};
    std::optional<ThreadWorking> workingDetail{};
    std::optional<std::string> cardsRevision{};
    std::vector<std::string> agentsWorking{};
    bool supportsResponseAssociation = false;
  };

  static constexpr std::size_t maximumAgentsWorking = 20;
  static constexpr std::size_t maximumCardsRevision = 200;

  // The page of `parts`. Rules, each reported when broken (the page is still built): "a page
  // is of a conversation", "at most twenty agents at work, each in words", "every message
  // once", "a cards revision of at most 200 characters". Receipts none are made from the
  // `read` map (ThreadReceipt::readWatermarks); given receipts, even empty, win and `read`
  // is ignored.
  [[nodiscard]] static ThreadPage make(Parts parts);

  // User id -> the message up to which they have read, from `receipts` in order (the later
  // receipt of one user wins; receipts without a read watermark are left out).
  [[nodiscard]] std::map<std::string, std::string> read() const;

  // The turn of a message: the turns whose userMessageID is the message's id or whose
  // clientKey equals the message's clientKey (both set); of those, the numbered one (a
  // decimal id above zero) with the greatest number, the first of equals; else the last
  // one in page order.
  [[nodiscard]] std::optional<ThreadTurn> latestTurn(const ThreadMessage& message) const;

  // The turn that answered `answering`: the first turn whose assistantMessageID is the
  // message's id and that has no respondingTurnID; none without one.
  [[nodiscard]] std::optional<ThreadTurn> turn(const ThreadMessage& answering) const;
  // Every work reference behind `message`: its evidence's references and projects, then the
  // sources and results of the turn that answered it, the first of each id kept in that
  // order. Postcondition "each original once", reported only.
  [[nodiscard]] std::vector<ThreadReference> references(const ThreadMessage& message) const;

  // The stage of the viewer's own message in a shared page from its human receipts: read
  // when every intended recipient has read it, delivered when each has it delivered or
  // read, sent otherwise and for everything that is not such a message.
  [[nodiscard]] ChatReceiptStage receiptStage(const ThreadMessage& message,
                                              const std::optional<std::string>& viewerID) const;

  // The receipt details of the viewer's own message in a shared page: every intended person
  // once with the line of their human-client evidence and the agent lines the server gave
  // (under "Velto/agent: "), then people the server listed who were not intended and have
  // agent lines. None for other messages or with neither intended nor listed people.
  // Postcondition "details include every intended human exactly once".
  [[nodiscard]] std::optional<ThreadMessageReceiptInfo> humanReceiptInfo(
      const ThreadMessage& message, const std::optional<std::string>& viewerID) const;
  // The same, observed at `now` when the message holds no details of its own.
  [[nodiscard]] std::optional<ThreadMessageReceiptInfo> humanReceiptInfo(
      const ThreadMessage& message, const std::optional<std::string>& viewerID, Date now) const;

  // The human lines and the agent-line prefix of the receipt details.
  static constexpr std::string_view readLine = "Read on a visible human client";
  static constexpr std::string_view deliveredLine =
      "Delivered to a human client; reading unconfirmed";
  static constexpr std::string_view agentLinePrefix = "Velto/agent: ";

  // The most elements read from each list of a page answer or a sync snapshot (messages,
  // turns, work, read marks, active changes); no honest answer comes near it, and further
  // elements are never read.
  static constexpr std::int64_t maximumItemsRead = 10'000;
  // The schema of the response-association contract a page may announce.
  static constexpr std::string_view responseAssociationSchema = "velto-response-association/v1";
  // What a failed page or snapshot read names.
  static constexpr std::string_view showTool = "velto_conversation_show";
  static constexpr std::string_view snapshotAnswer = "conversation sync snapshot";

  // The page of `conversationID` in a velto_conversation_show answer. Throws the unreadable
  // VeltoError naming velto_conversation_show when "messages" is missing or not an array;
  // everything else is lenient (camelCase keys, and snake_case where a member has both):
  // messages are read with the shared or own reader ("shared" a boolean), the first of each
  // id kept, ordered by "seq" where two messages both have one and by answer order
  // otherwise; "before" (else "nextBeforeMessageSeq") only unless "hasMore" is false; read
  // marks, turns, work, active changes, agents at work, cards revision (at most 200
  // characters) and the response-association contract each read by their own rule.
  [[nodiscard]] static ThreadPage read(JSONValueRef answer, std::string_view conversationID);
  // read(JSONValue::parse(json), conversationID), read in one pass from the text wherever
  // readInOnePass vouches for it; throws parse's DecodingError for text that is not JSON.
  [[nodiscard]] static ThreadPage readJSON(std::string_view json, std::string_view conversationID);
  // As above for an answer's body, read where it lies.
  [[nodiscard]] static ThreadPage readJSON(const AnswerBody& body, std::string_view conversationID);
  // The page read straight from the text, without a JSONValue of the whole answer: what
  // read(JSONValue::parse(json), conversationID) gives, or none wherever the walk cannot
  // vouch for that (text that is not JSON, a failure, a page member met twice, a key with
  // an escape or a byte past ASCII, deep nesting). A message holding members the walk does
  // not read itself is read from its own JSONValue.
  [[nodiscard]] static std::optional<ThreadPage> readInOnePass(std::string_view json,
                                                               std::string_view conversationID);
  // As above for an answer's body, read where it lies.
  [[nodiscard]] static std::optional<ThreadPage> readInOnePass(const AnswerBody& body,
                                                               std::string_view conversationID);

  // Applies a sync snapshot (snake_case keys) to this page: its messages, refreshed with the
  // page's copies and stamped with `cursor`, become the page's messages (`discussion`: only
  // the page's own messages are refreshed, in place, none added); its "read" marks replace
  // the receipts; for the whole conversation, "before" becomes the snapshot's whole
  // "before" when "has_older" is true, and none otherwise. Throws the unreadable VeltoError
  // naming "conversation sync snapshot" when "messages" is missing or not an array, or when
  // the whole conversation would hold a message twice; a failure leaves the page unchanged.
  void readSnapshot(JSONValueRef snapshot, bool discussion, std::optional<std::int64_t> cursor);

  friend bool operator==(const ThreadPage&, const ThreadPage&) = default;

 private:
  // make() for parts whose messages hold each id once already, as read() keeps them: the
  // other rules are checked as make() checks them.
  [[nodiscard]] static ThreadPage makeOfDistinctMessages(Parts parts);
  // The page of `parts`, whose messages are read already (each readable one, in answer
  // order), with the rest of `answer` read into it.
  [[nodiscard]] static ThreadPage completed(Parts parts, JSONValueRef answer);
  // The page of `parts`, its rules checked already.
  [[nodiscard]] static ThreadPage build(Parts&& parts);
  // readInOnePass of `text`, a std::string_view or an AnswerBody.
  template <typename Text>
  [[nodiscard]] static std::optional<ThreadPage> readTextInOnePass(const Text& text,
                                                                   std::string_view conversationID);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_PAGE_H_
