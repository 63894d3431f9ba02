/*
 * Builds thread pages from loose parts, answers questions about one message against its page, and
 * folds a message from a snapshot into the copy already held. Both makers check the rules first
 * and then share one builder that only moves the parts across. The queries combine the page's
 * turns and shared flag with the receipts carried by the message, and leave the page unchanged.
 * The merge needs no page: it takes raw JSON and a context holding the earlier messages.
 */
#include "client/conversations/thread_page.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <unordered_set>
#include <utility>

#include "client/conversations/internal/id_set.h"
#include "client/conversations/internal/thread_snapshot_context.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// The rules of make(), each reported when broken; "every message once" only when the
// messages are not known to be distinct.
void checkPageRules(const ThreadPage::Parts& parts, bool distinctMessages) {
  VELTO_PRE(!parts.conversationID.empty(), "a page is of a conversation");
  VELTO_PRE(parts.agentsWorking.size() <= ThreadPage::maximumAgentsWorking &&
                std::none_of(parts.agentsWorking.begin(), parts.agentsWorking.end(),
                             [](const std::string& line) { return line.empty(); }),
            "at most twenty agents at work, each in words");
  // The test stops at the flag when the caller vouches for distinct messages, so no id set is
  // filled. Otherwise the first id that fails to insert breaks the rule.
  VELTO_PRE(distinctMessages ||
                [&] {
                  conversations_internal::IDSet ids(parts.messages.size());
                  return std::all_of(
                      parts.messages.begin(), parts.messages.end(),
                      [&](const ThreadMessage& message) { return ids.insert(message.id); });
                }(),
            "every message once");
  VELTO_PRE(!parts.cardsRevision || (!parts.cardsRevision->empty() &&
                                     text::characterCount(*parts.cardsRevision) <=
                                         ThreadPage::maximumCardsRevision),
            "a cards revision of at most 200 characters");
}

}  // namespace

ThreadPage ThreadPage::make(Parts parts) {
  // The check has to come before build(), which moves the parts out and checks nothing itself.
  checkPageRules(parts, false);
  return build(std::move(parts));
}

// The caller answers for the message ids being different; a repeated id is not looked for here.
// The other page rules are still checked.
ThreadPage ThreadPage::makeOfDistinctMessages(Parts parts) {
  checkPageRules(parts, true);
  return build(std::move(parts));
}

ThreadPage ThreadPage::build(Parts&& parts) {
  ThreadPage page;
  page.conversationID = std::move(parts.conversationID);
  page.shared = parts.shared;
  page.messages = std::move(parts.messages);
  page.turns = std::move(parts.turns);
  page.work = std::move(parts.work);
  page.cursor = std::move(parts.cursor);
  page.before = std::move(parts.before);
  // Receipts that are given win even when the list is empty; the watermarks in `read` count only
  // when there is no list at all.
  page.receipts = parts.receipts ? std::move(*parts.receipts)
                                 : ThreadReceipt::readWatermarks(parts.read);
  page.working = std::move(parts.working);
  page.workingDetail = std::move(parts.workingDetail);
  page.typing = parts.typing;
  page.agentsWorking = std::move(parts.agentsWorking);
  page.active = std::move(parts.active);
  page.cardsRevision = std::move(parts.cardsRevision);
  page.supportsResponseAssociation = parts.supportsResponseAssociation;
  return page;
}

// Derives the marks from the receipts on each call. A user without a read position gets no entry,
// and if a user appears twice the later position wins.
std::map<std::string, std::string> ThreadPage::read() const {
  std::map<std::string, std::string> marks;
  for (const auto& receipt : receipts) {
    if (receipt.readUpTo) marks.insert_or_assign(receipt.userID, *receipt.readUpTo);
  }
  return marks;
}

namespace {

// The number of a numbered turn: an optional sign and digits only, within 64 bits, above 0.
std::optional<std::int64_t> turnNumber(std::string_view id) {
  std::string_view digits = id;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty()) return std::nullopt;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  // std::from_chars takes a minus but no plus, so the text is rebuilt without the plus: "+7" gives
  // 7. "-7" parses and is then refused for not being above 0, and a number too big for 64 bits is
  // refused through the error code.
  std::string text = negative ? "-" : "";
  text += digits;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

}  // namespace

// Among the turns that match the message, the highest number wins wherever it stands in the list:
// ids "12", "9", "abc" give turn 12. Only when no match has a number does the last match in list
// order count. On equal numbers the earlier turn stays, because the comparison is strict.
std::optional<ThreadTurn> ThreadPage::latestTurn(const ThreadMessage& message) const {
  const ThreadTurn* numbered = nullptr;
  std::int64_t best = 0;
  const ThreadTurn* last = nullptr;
  for (const auto& turn : turns) {
    const bool byMessage = turn.userMessageID == message.id;
    // Both keys must be present, otherwise a turn and a message that each lack one would count as
    // a match.
    const bool byKey = turn.clientKey && message.clientKey && *turn.clientKey == *message.clientKey;
    if (!byMessage && !byKey) continue;
    last = &turn;
    if (const auto number = turnNumber(turn.id); number && (!numbered || *number > best)) {
      numbered = &turn;
      best = *number;
    }
  }
  if (numbered) return *numbered;
  if (last) return *last;
  return std::nullopt;
}

// The stage is that of the recipient furthest behind. With one person read and another only
// delivered the answer is delivered; if a third has no receipt it drops to sent. Anyone but the
// author also gets sent.
ChatReceiptStage ThreadPage::receiptStage(const ThreadMessage& message,
                                          const std::optional<std::string>& viewerID) const {
  if (!shared || !viewerID) return ChatReceiptStage::sent;
  // Only the viewer id is lower-cased, so the comparison relies on the author id already being in
  // lower case.
  if (!message.authorID || *message.authorID != text::lowercased(*viewerID)) {
    return ChatReceiptStage::sent;
  }
  // Without this exit an empty recipient list would leave both flags below true and report the
  // message as read.
  if (!message.intendedHumanRecipients || message.intendedHumanRecipients->empty()) {
    return ChatReceiptStage::sent;
  }
  // The keys are views into the message's receipts, so the map must not outlive them. If a user
  // has two receipts, the later one is used.
  std::unordered_map<std::string_view, const ThreadHumanReceipt*> byUser;
  if (message.humanReceipts) {
    for (const auto& receipt : *message.humanReceipts) byUser[receipt.userID] = &receipt;
  }
  bool allRead = true;
  bool allDelivered = true;
  for (const auto& recipient : *message.intendedHumanRecipients) {
    const auto found = byUser.find(recipient);
    const ThreadHumanReceipt* receipt = found == byUser.end() ? nullptr : found->second;
    const bool read = receipt && receipt->readAt;
    // A read time implies delivery, even when no delivery time was recorded.
    const bool delivered = receipt && (receipt->readAt || receipt->deliveredAt);
    allRead = allRead && read;
    allDelivered = allDelivered && delivered;
  }
  if (allRead) return ChatReceiptStage::read;
  if (allDelivered) return ChatReceiptStage::delivered;
  return ChatReceiptStage::sent;
}

std::optional<ThreadMessageReceiptInfo> ThreadPage::humanReceiptInfo(
    const ThreadMessage& message, const std::optional<std::string>& viewerID) const {
  return humanReceiptInfo(message, viewerID, std::chrono::system_clock::now());
}

namespace {

using Recipient = ThreadMessageReceiptInfo::Recipient;

// The lines after a held recipient's first two, each under the agent-line prefix once.
std::vector<std::string> agentLines(const Recipient& recipient) {
  std::vector<std::string> lines;
  for (std::size_t i = 2; i < recipient.lines.size(); ++i) {
    std::string_view line = recipient.lines[i];
    if (line.starts_with(ThreadPage::agentLinePrefix)) {
      line.remove_prefix(ThreadPage::agentLinePrefix.size());
    }
    lines.push_back(std::string(ThreadPage::agentLinePrefix) + std::string(line));
  }
  return lines;
}

}  // namespace

// Builds the author's view of who received the message. Intended people come first, in their own
// order, each with one line from the human receipts followed by the agent lines held for them.
// Held recipients who were not intended follow, with agent lines only.
std::optional<ThreadMessageReceiptInfo> ThreadPage::humanReceiptInfo(
    const ThreadMessage& message, const std::optional<std::string>& viewerID, Date now) const {
  if (!viewerID || !shared || !message.authorID ||
      *message.authorID != text::lowercased(*viewerID)) {
    return std::nullopt;
  }
  // Static empty lists give the references below something lasting to bind to when the message
  // lacks a member, without copying the lists that are there.
  static const std::vector<std::string> noIDs;
  static const std::vector<Recipient> noRecipients;
  const auto& intended =
      message.intendedHumanRecipients ? *message.intendedHumanRecipients : noIDs;
  const auto& held = message.receiptInfo ? message.receiptInfo->recipients : noRecipients;
  if (intended.empty() && held.empty()) return std::nullopt;

  std::unordered_map<std::string_view, const Recipient*> heldByID;
  for (const auto& recipient : held) heldByID[recipient.id] = &recipient;
  std::unordered_map<std::string_view, const ThreadHumanReceipt*> receiptByUser;
  if (message.humanReceipts) {
    for (const auto& receipt : *message.humanReceipts) receiptByUser[receipt.userID] = &receipt;
  }

  std::vector<Recipient> recipients;
  recipients.reserve(intended.size());
  for (const auto& id : intended) {
    const auto receipt = receiptByUser.find(id);
    std::string_view line = ThreadMessageReceiptInfo::unconfirmedLine;
    if (receipt != receiptByUser.end()) {
      if (receipt->second->readAt) {
        line = readLine;
      } else if (receipt->second->deliveredAt) {
        line = deliveredLine;
      }
    }
    // The id stands in as the name until a held recipient with the same id supplies a real one.
    Recipient recipient{id, id, {std::string(line)}};
    if (const auto found = heldByID.find(id); found != heldByID.end()) {
      recipient.name = found->second->name;
      for (auto& agentLine : agentLines(*found->second)) {
        recipient.lines.push_back(std::move(agentLine));
      }
    }
    recipients.push_back(std::move(recipient));
  }
  // This has to run before the held-only recipients are added below, since they would make the two
  // sizes and id sets differ.
  VELTO_POST(
      [&] {
        if (recipients.size() != intended.size()) return false;
        const std::set<std::string_view> wanted(intended.begin(), intended.end());
        std::set<std::string_view> got;
        for (const auto& recipient : recipients) got.insert(recipient.id);
        return got == wanted;
      }(),
      "details include every intended human exactly once");
  const std::set<std::string_view> intendedSet(intended.begin(), intended.end());
  for (const auto& recipient : held) {
    if (intendedSet.contains(recipient.id)) continue;
    auto lines = agentLines(recipient);
    // The first two held lines are never carried over, so a person with nothing after them has
    // nothing to show here.
    if (lines.empty()) continue;
    recipients.push_back(Recipient{recipient.id, recipient.name, std::move(lines)});
  }

  ThreadMessageReceiptInfo info;
  const auto& details = message.receiptInfo;
  // The held details keep their own time, and `now` is used only when there are none. The
  // diagnostics time is set only from held details, so its absence shows that none were held.
  info.observedAt = details ? details->observedAt : now;
  if (details) info.veltoDiagnosticsObservedAt = details->observedAt;
  info.recipients = std::move(recipients);
  if (details && details->coverageNote) {
    info.coverageNote = *details->coverageNote + "\n" +
                        std::string(ThreadMessageReceiptInfo::humanCoverageNote);
  } else {
    info.coverageNote = std::string(ThreadMessageReceiptInfo::humanCoverageNote);
  }
  return info;
}

// Reads one snapshot message and, if a copy is held, merges the two. Members follow one of four
// policies: fresh only, fresh else held, held only, or a merge of both. Pick the policy
// deliberately when adding a member, because one that is not assigned here does not carry over
// from either side.
std::optional<ThreadMessage> conversations_internal::mergeSnapshotMessage(
    const JSONValue& raw, const conversations_internal::SnapshotContext& context) {
  const JSONValue message = raw.camelCasingKeys();
  auto fresh = context.shared ? ThreadMessage::readShared(message)
                              : ThreadMessage::readOwn(message);
  if (!fresh) return std::nullopt;
  // With heldOnly set, a missing id set refuses the message just as an id outside the set does.
  if (context.heldOnly && (!context.heldIDs || !context.heldIDs->contains(fresh->id))) {
    return std::nullopt;
  }
  // Set before the early return below, so a message with no held copy carries the cursor too.
  fresh->reactionCursor = context.reactionCursor;
  const ThreadMessage* held = nullptr;
  if (context.held) {
    if (const auto found = context.held->find(fresh->id); found != context.held->end()) {
      held = &found->second;
    }
  }
  if (!held) return fresh;

  ThreadMessage& next = *fresh;
  // Moves the fresh value out when it is set and copies the held one otherwise. The fresh member
  // should not be read again afterwards.
  const auto either = [](auto& fromNew, const auto& fromHeld) {
    return fromNew ? std::move(fromNew) : fromHeld;
  };
  ThreadMessage::Parts parts;
  // From here to the reaction cursor only the snapshot counts: a value it leaves out is not filled
  // in from the held copy.
  parts.id = next.id;
  parts.role = next.role;
  parts.text = std::move(next.text);
  parts.at = next.at;
  parts.seq = next.seq;
  parts.authorID = std::move(next.authorID);
  parts.authorName = std::move(next.authorName);
  parts.authorGuest = next.authorGuest;
  parts.intendedHumanRecipients = std::move(next.intendedHumanRecipients);
  parts.revision = next.revision;
  parts.reactions = std::move(next.reactions);
  parts.reactionCursor = context.reactionCursor;
  parts.agent = either(next.agent, held->agent);
  parts.replyTo = either(next.replyTo, held->replyTo);
  parts.clientKey = either(next.clientKey, held->clientKey);
  parts.receiptInfo = either(next.receiptInfo, held->receiptInfo);
  parts.veltoRouting = either(next.veltoRouting, held->veltoRouting);
  // Files and audios are judged by emptiness, so an empty list in the snapshot keeps the held ones
  // and cannot clear them.
  parts.files = next.files.empty() ? held->files : std::move(next.files);
  parts.audios = next.audios.empty() ? held->audios : std::move(next.audios);
  // These members come from the held copy alone; whatever the fresh message has for them is
  // dropped.
  parts.machine = held->machine;
  parts.photos = held->photos;
  parts.images = held->images;
  parts.directedID = held->directedID;
  parts.directedGroup = held->directedGroup;
  parts.directedGroupComplete = held->directedGroupComplete;
  parts.directedIDs = held->directedIDs;
  parts.recipientSessions = held->recipientSessions;
  parts.communication = held->communication;
  parts.evidence = held->evidence;
  parts.humanReceipts = ThreadHumanReceipt::merging(next.humanReceipts, held->humanReceipts);

  ThreadMessage built = ThreadMessage::make(std::move(parts));
  // The members from here on are not passed through Parts, so they must be assigned after make()
  // has built the message.
  built.threadRootID = either(next.threadRootID, held->threadRootID);
  built.groupStatus = either(next.groupStatus, held->groupStatus);
  built.threadReplyCount = either(next.threadReplyCount, held->threadReplyCount);
  built.threadUnread = either(next.threadUnread, held->threadUnread);
  built.threadLastReplyAt = either(next.threadLastReplyAt, held->threadLastReplyAt);
  built.threadRepliers = either(next.threadRepliers, held->threadRepliers);
  built.operationalAlert = either(next.operationalAlert, held->operationalAlert);
  built.saidBy = either(next.saidBy, held->saidBy);
  built.sessionMentionIDs = either(next.sessionMentionIDs, held->sessionMentionIDs);
  built.personMentionIDs = either(next.personMentionIDs, held->personMentionIDs);
  built.agentID = either(next.agentID, held->agentID);
  built.voiceTranscript = either(next.voiceTranscript, held->voiceTranscript);
  // Tests the merged reply target, so a preview is not carried onto a message that replies to
  // nothing.
  if (built.replyTo) built.replyPreview = either(next.replyPreview, held->replyPreview);
  built.runEntry = either(next.runEntry, held->runEntry);
  // A run entry from either side rules out carrying a summary, so a held summary goes once an
  // entry arrives.
  if (!built.runEntry) built.runSummary = either(next.runSummary, held->runSummary);
  // The staff members follow the snapshot alone, so a held delivery state or card disappears when
  // the snapshot no longer has it.
  built.staffDelivery = std::move(next.staffDelivery);
  built.staffDeliveryState = std::move(next.staffDeliveryState);
  built.staffDeliveryDisposition = std::move(next.staffDeliveryDisposition);
  built.staffDeliveryHandling = std::move(next.staffDeliveryHandling);
  built.staffCard = std::move(next.staffCard);
  built.staffPausePage = std::move(next.staffPausePage);
  // Worked out before the move below, because the lines may be emptied by then and the offers
  // still depend on the answer.
  const bool freshHasAccess = next.accessLines && !next.accessLines->empty();
  if (freshHasAccess) {
    built.accessLines = std::move(next.accessLines);
  } else if (held->accessLines && !held->accessLines->empty()) {
    built.accessLines = held->accessLines;
  }
  if (next.askOwnerOffers) {
    built.askOwnerOffers = std::move(next.askOwnerOffers);
  } else if (!freshHasAccess) {
    built.askOwnerOffers = held->askOwnerOffers;
  }
  return built;
}

}  // namespace velto
