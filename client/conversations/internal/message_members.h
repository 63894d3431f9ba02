// The members of a message, of its reaction rows and of its photo blocks as their readers
// take them, for the readers of a message's JSONValue and of its text alike. Internal to
// client/conversations.
#ifndef VELTO_CLIENT_CONVERSATIONS_INTERNAL_MESSAGE_MEMBERS_H_
#define VELTO_CLIENT_CONVERSATIONS_INTERNAL_MESSAGE_MEMBERS_H_

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "client/conversations/thread_message_reaction.h"

namespace velto::conversations_internal {

// The members of a shared message its reader looks up. From "access" on come the members
// that its rarer readers read, themselves or through the readers they call: with none of
// them, those readers find nothing. The reply preview is only read for a reply ("replyTo").
inline constexpr std::array<std::string_view, 45> kSharedMessageKeys{
    "id", "reactions", "agent", "content_blocks", "contentBlocks", "text", "at", "seq", "author",
    "access", "agentGroup", "agent_group", "askOwner", "ask_owner", "clientMessageKey",
    "client_message_key", "communication", "fromCloud", "from_cloud", "humanReceipts",
    "human_receipts", "intendedHumanRecipients", "intended_human_recipients", "mentions",
    "privateSources", "private_sources", "receiptInfo", "replyCount", "replyTo",
    "reply_count", "revision", "rootId", "root_id",
    "sourceReferences", "source_references", "threadLastReplyAt", "threadRepliers",
    "threadReplyCount", "threadUnread", "thread_last_reply_at", "thread_repliers",
    "thread_reply_count", "thread_unread", "veltoRouting", "velto_routing"};
inline constexpr std::string_view kFirstRareSharedKey = "access";

// The members of an own message its reader looks up. From "referencedArtifacts" on come
// those its evidence is read from (with "sessionId", read only beside them).
inline constexpr std::array<std::string_view, 23> kOwnMessageKeys{
    "id", "role", "reactions", "content", "content_blocks", "contentBlocks", "text", "author",
    "clientMessageKey", "idempotencyKey", "createdAt", "at", "messageSeq", "seq", "revision",
    "humanReceipts", "human_receipts", "staffDelivery", "staff_delivery",
    "referencedArtifacts", "referenced_artifacts", "toolTrace", "tool_trace"};

// The text of a string member, or none when the member is missing or not a string: an
// optional view that holds no flag of its own (none is a view of no bytes at all). The
// reader of a message's text sets and copies several of these a member, and GCC copies a
// std::optional<std::string_view> through memory, its flag byte stalling the load after it.
class MemberText {
 public:
  constexpr MemberText() noexcept = default;
  constexpr MemberText(std::nullopt_t) noexcept {}  // NOLINT(google-explicit-constructor)
  // An empty text is still a text: it keeps a place to point at.
  constexpr MemberText(std::string_view text) noexcept  // NOLINT(google-explicit-constructor)
      : data_(text.data() != nullptr ? text.data() : ""), size_(text.size()) {}
  constexpr MemberText(std::optional<std::string_view> text) noexcept  // NOLINT
      : MemberText(text ? MemberText(*text) : MemberText()) {}

  [[nodiscard]] constexpr explicit operator bool() const noexcept { return data_ != nullptr; }
  // The text; only when there is one.
  [[nodiscard]] constexpr std::string_view operator*() const noexcept { return {data_, size_}; }

 private:
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

// The members of one reaction row: each the text of a string member, none when the member
// is missing or not a string.
struct ReactionRowMembers {
  MemberText emoji;
  MemberText user;         // "userId" when present, else "user_id"
  bool agentPresent = false;  // "agentId" (else "agent_id") present, null too
  bool agentNull = false;     // and null
  MemberText agent;
  MemberText name;
  MemberText agentName;  // "agentName" when present, else "agent_name"
};

// The reaction of a row into `out`, a reaction fresh from the default constructor; false,
// leaving `out` partly set, for a row the rules refuse.
[[nodiscard]] bool readReactionRow(const ReactionRowMembers& row, ThreadMessageReaction& out);

// The media type of the photo an "image" block's source makes, from the texts of its "data",
// "media_type" and "mediaType" (each none when missing or not a string); none when it makes
// no photo. The photo is that type and the data's text.
[[nodiscard]] MemberText photoMediaType(MemberText data, MemberText mediaType,
                                        MemberText camelType);

}  // namespace velto::conversations_internal

#endif  // VELTO_CLIENT_CONVERSATIONS_INTERNAL_MESSAGE_MEMBERS_H_
