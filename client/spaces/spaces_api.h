// SpacesAPI: the record of the spaces area on the Core server (shared spaces, their counts,
// tags, discussions, messages, requests, caps and detail, their security settings, and
// spaces set up from drafts). It holds the tool client the area's operations use; each
// operation is declared here and defined in the area's own sources.
//
// Not for the records of a space: those sit in their own headers in this folder.
#ifndef VELTO_CLIENT_SPACES_SPACES_API_H_
#define VELTO_CLIENT_SPACES_SPACES_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/add_agent_api.h"
#include "client/agents/builder_run.h"
#include "client/caps/cap_summary.h"
#include "client/conversations/chat_roster.h"
#include "client/conversations/contact.h"
#include "client/conversations/started_conversation.h"
#include "client/core/held_allow.h"
#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/core/tool_client.h"
#include "client/projects/project_share.h"
#include "client/projects/space_project.h"
#include "client/spaces/board_claim.h"
#include "client/spaces/board_item.h"
#include "client/spaces/board_item_detail.h"
#include "client/spaces/held_answer.h"
#include "client/spaces/space_addable.h"
#include "client/spaces/space_agent_levels.h"
#include "client/spaces/space_all_spaces_plan.h"
#include "client/spaces/space_board_page.h"
#include "client/spaces/space_cap.h"
#include "client/spaces/space_counts.h"
#include "client/spaces/space_detail.h"
#include "client/spaces/space_discussion.h"
#include "client/spaces/space_draft.h"
#include "client/spaces/space_guest.h"
#include "client/spaces/space_here_as.h"
#include "client/spaces/space_invitation.h"
#include "client/spaces/space_level_change.h"
#include "client/spaces/space_log_line.h"
#include "client/spaces/space_made.h"
#include "client/spaces/space_management.h"
#include "client/spaces/space_memory.h"
#include "client/spaces/space_message.h"
#include "client/spaces/space_people.h"
#include "client/spaces/space_reach.h"
#include "client/spaces/space_security.h"
#include "client/spaces/space_security_records.h"
#include "client/spaces/space_share_link.h"
#include "client/spaces/space_summary.h"
#include "client/spaces/spaces_settings.h"
#include "client/spaces/spaces_list_request.h"
#include "client/spaces/spaces_set_tag_request.h"
#include "client/spaces/spaces_create_request.h"
#include "client/spaces/spaces_leave_request.h"
#include "client/spaces/spaces_set_member_request.h"
#include "client/spaces/spaces_decide_answer_request.h"
#include "client/spaces/spaces_send_request.h"
#include "client/spaces/spaces_board_put_request.h"
#include "client/spaces/spaces_board_complete_request.h"
#include "client/spaces/spaces_start_security_draft_request.h"
#include "client/spaces/spaces_project_read_request.h"
#include "client/waiting/stream_event.h"

namespace velto {

class Clock;

enum class ApprovalDecision;
enum class SpaceLevel;
enum class SpaceTagScope;

struct ChatAgentRef;
struct SpaceDraftEdit;
struct SpaceLevelChange;
struct SpaceManagementFilter;
struct SpaceNamedSession;
struct SpaceRequest;
struct SpaceSecurityAsk;
struct SpaceTagChip;

// The record that holds the spaces area's operations: made from a tool client
// (`SpacesAPI{tools}`), or handed out by VeltoAPI::spaces(). A value, cheap to copy (copies
// share the token provider, the HTTP client and the org scope); safe to share between
// threads.
//
// Every operation makes its tool call(s) with a 30-second time-out. A broken argument rule
// is reported and throws `UnexpectedFailure` before anything is sent; failures of the call
// pass through as ToolClient::call throws them; a missing part of the answer the operation
// cannot do without is VeltoError unreadable naming the tool; a broken postcondition is
// reported and throws `UnexpectedFailure`, dropping what was read, when the operation's own
// reading makes it hold; an answer that breaks a rule about what the server sent (another
// space or record than the one asked for) is refused through reading::refuse, VeltoError
// unreadable naming the tool. Inputs leave out every
// optional member that is none (never null).
//
// Names: operations that differ only by their argument labels keep one C++ name where their
// parameter lists differ; where the overloads would collide, the name takes the first label:
//   decide(request:) / decide(offer:) / decide(proposal:)  ->  decideRequest / decideOffer /
//                                                               decideProposal
//   decide(memoryAsk:allow:)                                ->  decideMemoryAsk
//   decide(answer:in:send:text:sharedOnly:)                 ->  decideAnswer
//   allow(request:capID:) / allow(memoryAsk:)               ->  allowRequest / allowMemoryAsk
//   decide(share:_:) / decideShare(_:in:admit:)             ->  decideShare (a review and a
//                                                               flag; or two ids and a flag)
//   invite(spaceID:email:...) / invite(spaceID:userID:...) ->  inviteEmail / inviteUserID
//   list(tag:) / list(tag:working:)                         ->  list(tag, working = false)
//   securityPreview(spaceID:_:) / securityPreview(draft:)   ->  securityPreview (a space id
//                                                               and an ask; or a draft id)
// decide(memoryAsk:allow:) and decide(answer:...) take their labels too: a string literal
// converts to bool, so decide(id, "s1") would quietly pick the memory ask.
struct SpacesAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;
  // The area's settings (the join-token prefix); the shipped values unless set.
  SpacesSettings settings{};

  // Whether `text` can name a space: 1 to 200 characters (grapheme clusters) and no
  // U+0020 space. Other white space (tabs, newlines) does not fail it.
  [[nodiscard]] static bool isID(std::string_view text) {
    return !text.empty() && text.find(' ') == std::string_view::npos &&
           text::characterCount(text) <= 200;
  }

  // The origin of the server the tool client calls.
  [[nodiscard]] std::string serverOrigin() const;

  // ---- The list of spaces, counts and tags (space_list_operations.cpp).

  // The person's spaces, in answer order, each id once (velto_spaces with "tag" when given
  // and "working" true when `working`). Rule "a tag of 1 to 40 characters" (as given). When
  // `working` is refused as invalid_input, the list is asked for again without it. Throws
  // VeltoError unreadable naming velto_spaces when "spaces" is not an array.
  [[nodiscard]] std::vector<SpaceSummary> list(const SpacesListRequest& request = {}) const;
  // One page of the management list (velto_spaces with {"management": filter}); none when
  // the answer does not read as a page.
  [[nodiscard]] std::optional<SpaceManagementPage> management(
      const SpaceManagementFilter& filter) const;
  // The waiting and unread counts of chat, spaces and each space (velto_space_counts).
  // Throws VeltoError unreadable naming velto_space_counts without a "bySpace" array.
  [[nodiscard]] SpaceCounts counts() const;
  // Marks the space conversation `conversationID` read up to the message `upTo`
  // (velto_conversation_read); gives the unread count the server reports after, 0 when it
  // reports none. Rule "a conversation and one of its messages, by their ids".
  [[nodiscard]] std::int64_t markRead(const std::string& conversationID,
                                      const std::string& upTo) const;
  // The person's tag chips, first of each id (velto_space_tag_list); empty without a "tags"
  // array.
  [[nodiscard]] std::vector<SpaceTagChip> tagChips() const;
  // Sets (or with `remove`, removes) `tag` of `scope` on the space `spaceID`
  // (velto_space_tag_set); whether the server changed anything. Rules "a space is named by
  // its id", then "a tag of 1 to 40 characters" (as given, sent untrimmed).
  [[nodiscard]] bool setTag(const SpacesSetTagRequest& request) const;

  // ---- Making, changing and leaving a space (space_change_operations.cpp). Texts go as
  // given unless said otherwise.

  // Makes a space named the trimmed `name` (velto_space_create): "about" trimmed and left
  // out when blank; "preset", "draft", "draftVersion" and "org" only when given; `key` as
  // "clientRequestKey", so a repeated request is recognised. Rules, in order: "a space has
  // a name of up to 80 characters" (1 to 80 once trimmed), "what it is for, in at most
  // 1,000 characters" (counted untrimmed), "a preset or a draft, never both" (an empty text
  // counts as given), "a request key of letters, digits, - and _" (^[A-Za-z0-9_-]{1,200}$)
  // and "an org by its id" (1 to 64 characters, no white space or control character).
  // Throws VeltoError unreadable naming velto_space_create without an identifier in
  // "space"."id".
  [[nodiscard]] SpaceMade create(const SpacesCreateRequest& request) const;
  // Changes what the space is for, its tags or whether it is a shelf (velto_space_update,
  // each only when given; an empty list goes as []); the answer as it came. Rules "a space
  // is named by its id", "what it is for, its tags, or whether it's a shelf" (one given),
  // "what it is for, in at most 1,000 characters", "at most 20 tags of up to 40
  // characters" (each 1 to 40).
  [[nodiscard]] JSONValue update(const std::string& spaceID,
                                 const std::optional<std::string>& about,
                                 const std::optional<std::vector<std::string>>& tags = std::nullopt,
                                 std::optional<bool> shelf = std::nullopt) const;
  // Renames the space (velto_space_update with the name untrimmed); the answer as it came.
  // Rules "a space is named by its id", "a name of up to 80 characters" (not blank, at most
  // 80 untrimmed).
  [[nodiscard]] JSONValue rename(const std::string& spaceID, const std::string& name) const;
  // Leaves the space, or with `close` closes it (velto_space_leave, "close" true only when
  // closing); the answer's "status" text, else "closed" or "left". Rule "a space is named by
  // its id".
  [[nodiscard]] std::string leave(const SpacesLeaveRequest& request) const;
  // Has the person act as the org `orgID` in the space (velto_space_as). Rules "a space, by
  // its id", "an org by its id". Throws VeltoError unreadable naming velto_space_as when
  // "as" is not an org badge; "capsOut" that is not an array counts 0.
  [[nodiscard]] SpaceHereAs hereAs(const std::string& spaceID, const std::string& orgID) const;
  // Whether the account status (velto_status) names an org whose admin flag is true; false
  // without an org or without the flag. Failures of the status call pass through.
  [[nodiscard]] bool orgAdmin() const;
  // The person's org standing from the account status (velto_status), as a display hint
  // only (see SpaceMakerStatus): without an org an admin with no org name; with one, its
  // admin flag (true when absent) and its name. Failures of the status call pass through.
  [[nodiscard]] SpaceMakerStatus makerStatus() const;

  // ---- Invitations, members and joining (space_invitation_operations.cpp).

  // The invitations the person received (velto_invite_list, {}), in answer order, first of
  // each id; empty without a "received" array.
  [[nodiscard]] std::vector<SpaceInvitation> invitations() const;
  // Invites someone by mail (velto_space_invite with the trimmed address and `key` as
  // "clientRequestKey"); the answer as it came. Rules "a space is named by its id", "an
  // email" (3 to 254 characters once trimmed), "a request key of letters, digits, - and _"
  // (^[A-Za-z0-9_-]{1,200}$).
  [[nodiscard]] JSONValue inviteEmail(const std::string& spaceID, const std::string& email,
                                      const std::string& key) const;
  // Invites (or adds) someone by user id (velto_space_invite); whether the answer's "added"
  // is true (false when it is missing or not a boolean). Rules "a space is named by its id",
  // "someone, by their user id" (1 to 200 characters), the request key rule above.
  [[nodiscard]] bool inviteUserID(const std::string& spaceID, const std::string& userID,
                                  const std::string& key) const;
  // The people who can be invited into the space (velto_space_invite_candidates), first of
  // each id. When the server does not know that tool (unknown_tool), the person's contacts
  // that are not hidden (velto_contacts). Rule "a space is named by its id". Throws
  // VeltoError unreadable naming velto_space_invite_candidates without a "people" array
  // (and then asks for no contacts).
  [[nodiscard]] std::vector<Contact> inviteCandidates(const std::string& spaceID) const;
  // Withdraws an invitation the space sent (velto_invite_cancel); false only when the
  // answer's "cancelled" is false. The call returns only on a 2xx answer, which is the
  // server's confirmation, so an answer without "cancelled" counts as withdrawn. Rule "an
  // invitation is named by its id".
  [[nodiscard]] bool cancel(const std::string& inviteID) const;
  // Gives a member `role`, or with `remove` takes them out of the space
  // (velto_space_member_set, "role" only when given, "remove" true only when removing); the
  // answer as it came. Rules "a space is named by its id", "someone, by their user id",
  // "a role, or taking them out" (exactly one), "admin or member".
  [[nodiscard]] JSONValue setMember(const SpacesSetMemberRequest& request) const;
  // Joins a space by its shared link, sent trimmed (velto_space_join); any status. Rule "a
  // space's link" (1 to 2,000 characters once trimmed). Throws VeltoError unreadable naming
  // velto_space_join without a "status" or "spaceId" text.
  [[nodiscard]] SpaceJoined join(const std::string& link) const;
  // Joins by the token of a mailed join link, sent as given (velto_join_accept). Rules "a
  // join-token prefix of three lower-case letters and _" (settings.joinTokenPrefix) and "a
  // mailed join link's token" (begins with that prefix, untrimmed; at most 60 characters).
  // Throws VeltoError unreadable naming velto_join_accept without a status or space id,
  // and reports "the person joined" when the status is not "joined" (the server has acted:
  // the answer is returned as it came).
  [[nodiscard]] SpaceJoined acceptJoin(const std::string& token) const;
  // Accepts or declines an invitation (velto_invite_answer); on accepting, the id of the
  // space joined ("space"."id"); none on declining, whatever the answer says. Rule "an
  // invitation is named by its id". Throws VeltoError unreadable naming velto_invite_answer
  // when an accepted invitation's answer names no space id.
  [[nodiscard]] std::optional<std::string> answer(const std::string& invitationID,
                                                  bool accept) const;

  // ---- The share link of a space (space_share_operations.cpp). Rule "a space is named by
  // its id" unless said otherwise. The answers of shareLink and share never fail the
  // operation: an answer without a link reads as status "none" ("live" for share), no
  // address, no people, not asking first.

  // The space's share link (velto_space_share_show).
  [[nodiscard]] SpaceShareLink shareLink(const std::string& spaceID) const;
  // Turns sharing on, or changes whether the space asks first (velto_space_share, "askFirst"
  // only when given); the link, always "live".
  [[nodiscard]] SpaceShareLink share(const std::string& spaceID,
                                     std::optional<bool> askFirst = std::nullopt) const;
  // Stops sharing (velto_space_share_revoke); the answer as it came.
  [[nodiscard]] JSONValue stopShare(const std::string& spaceID) const;
  // Admits, or turns away, the person who came to the link with `requestID`
  // (velto_space_share_decide); the answer as it came. Rule "someone at a space's link": the
  // space id is an id and the request id is not empty.
  [[nodiscard]] JSONValue decideShare(const std::string& requestID, const std::string& spaceID,
                                      bool admit) const;

  // ---- The person's memory in a space and memory asks (space_memory_operations.cpp).
  // Rule "a space is named by its id" for each.

  // Whether the person's memory is in the space and whose memory is there besides
  // (velto_space_memory_show); an answer without "memory" reads as not in the space.
  [[nodiscard]] SpaceMemory memory(const std::string& spaceID) const;
  // Puts the person's memory into the space, or takes it out (velto_space_memory_set,
  // "remove" true only when `inSpace` is false); the picture the server answers with.
  [[nodiscard]] SpaceMemory setMemory(const std::string& spaceID, bool inSpace) const;
  // One memory ask of an agent in the space (velto_space_memory_ask_show). Rule "an ask is
  // named by its id" (an id of at most 40 characters). Throws VeltoError unreadable naming
  // velto_space_memory_ask_show when "ask" lacks an "id", "spaceId" or "status" text, or
  // (refused as "the ask asked for, of that space") when it is another ask or of another
  // space.
  [[nodiscard]] SpaceMemoryAsk memoryAsk(const std::string& spaceID,
                                         const std::string& requestID) const;

  // ---- Decisions and held answers (space_decision_operations.cpp). Every decision is one
  // call of velto_approval_decide with "approvalId" (the id as given), "kind" (space_request,
  // space_cap, space_proposal or space_memory) and "decision" ("allow", "deny" or
  // "withdraw"), plus "capId", "note" and "hold" only when set. Besides their own rules,
  // all state "one of a space's kinds" and "only an Allow is held". A decision answer
  // without a "status" text throws VeltoError unreadable naming velto_approval_decide.

  // Decides a request; the answer's status text. Rules "a request is named by its id", "a
  // cap answers a request only when it is allowed" (`capID` only with allow).
  [[nodiscard]] std::string decideRequest(const std::string& request, ApprovalDecision decision,
                                          const std::optional<std::string>& capID =
                                              std::nullopt) const;
  // Decides a cap offer; `reason` goes as "note". Rules "an offer is named by its id", "a
  // reason only for a decline, in at most 500 characters" (with deny only; 1 to 500,
  // untrimmed).
  [[nodiscard]] std::string decideOffer(const std::string& offer, ApprovalDecision decision,
                                        const std::optional<std::string>& reason =
                                            std::nullopt) const;
  // Decides a proposal, with the rules of decideOffer ("a proposal is named by its id").
  [[nodiscard]] std::string decideProposal(const std::string& proposal,
                                           ApprovalDecision decision,
                                           const std::optional<std::string>& reason =
                                               std::nullopt) const;
  // Allows or denies a memory ask; the status text. Rule "an ask is named by its id" (an id
  // of at most 40 characters).
  [[nodiscard]] std::string decideMemoryAsk(const std::string& memoryAsk, bool allow) const;
  // Allows a request and asks the server to hold the Allow ("hold" true): the held Allow
  // (HeldAllow::of, read against `clock`'s time when the answer arrives; null:
  // Clock::system(), as for every clock below), or none when the
  // Allow took effect at once (any status but "held", an "effectiveAt" more than 120 seconds
  // ahead, an undo tool not of the form velto_<1 to 80 of a-z and _>, an undo input that is
  // no object or has more than 20 members). Rule "a request is named by its id"; `capID` is
  // sent as given.
  [[nodiscard]] std::optional<HeldAllow> allowRequest(
      const std::string& request, const std::optional<std::string>& capID = std::nullopt,
      const Clock* clock = nullptr) const;
  // Allows a memory ask and asks the server to hold the Allow, as allowRequest does. Rule
  // "an ask is named by its id".
  [[nodiscard]] std::optional<HeldAllow> allowMemoryAsk(
      const std::string& memoryAsk,
      const Clock* clock = nullptr) const;
  // Takes a held Allow back: HeldAllow::undo through this API's tool client (its undo tool
  // with its undo input, 30 seconds; the answer is not read). The window is not tested.
  void undo(const HeldAllow& held) const;
  // The held answers of the space (velto_space_answer with "spaceId" alone), in answer
  // order, first of each id; empty without an "answers" array. Rule "a space is named by
  // its id".
  [[nodiscard]] std::vector<HeldAnswer> heldAnswers(const std::string& space) const;
  // Sends (`send`) or drops the held answer `answer` (velto_space_answer with "spaceId",
  // "answerId", "send", "text" only when sending, "sharedOnly" only when given); the answer
  // as it came. Rules "an answer in a space" (the space an id, the answer not empty) and
  // "words, when there are any" (`text` 1 to 10,000 characters untrimmed, tested whether or
  // not it is sent).
  [[nodiscard]] JSONValue decideAnswer(const SpacesDecideAnswerRequest& request) const;

  // ---- Bringing caps into a space (space_bring_operations.cpp).

  // What can be brought into the space (velto_space_addable), as SpaceAddable::read gives
  // it. Rule "a space by its id". Throws VeltoError unreadable naming velto_space_addable
  // without a "groups" array.
  [[nodiscard]] SpaceAddable addable(const std::string& spaceID) const;
  // The person's caps whose state is exactly "active", in the order CapsAPI::list gives
  // them (velto_list through a CapsAPI on this tool client); its failures pass through.
  // Postcondition "only live caps".
  [[nodiscard]] std::vector<CapSummary> liveCaps() const;
  // Brings the cap into the space (velto_space_add). `added` is the answer's "added" when a
  // boolean, else false; `guestsNeedPerson` whether "guestsNeedPerson" gives a text (a
  // boolean there reads as false). Rule "a space and a cap, by their ids".
  [[nodiscard]] SpaceCapBrought bring(const std::string& spaceID, const std::string& capID) const;

  // ---- The agents of a space (space_agent_operations.cpp).

  // Pauses the agents of the space (velto_space_pause with the id as given); the pause with
  // its time. Rule "a space is named by its id". Throws VeltoError unreadable naming
  // velto_space_pause when the answer's "spaceId" (when given) is another space, in any
  // letter case, or "paused" is not the boolean true. The result carries the id as given.
  [[nodiscard]] SpaceAgentsPause pauseAgents(const std::string& spaceID) const;
  // Resumes the agents of the space (velto_space_resume), as pauseAgents does with "paused"
  // false; the result has no time.
  [[nodiscard]] SpaceAgentsPause resumeAgents(const std::string& spaceID) const;

  // ---- The people page of a space, its sessions and direct conversations
  // (space_people_operations.cpp).

  // The people page of the space (velto_space_people with "spaceId", "access", and
  // "sessions" true only when `sessions`), read by SpacePeople::read with the id asked for.
  // Rule "a space is named by its id". Throws VeltoError unreadable naming
  // velto_space_people without a "people" array.
  [[nodiscard]] SpacePeople people(const std::string& spaceID, bool access, bool sessions) const;
  // Puts `words` to the named session `session` in the space's conversation
  // (velto_message_send: "text" is "@", the session's name, a space and the trimmed words,
  // with one mention of kind "session" and its context id); the answer as it came. Rules "a
  // space's conversation and a client message key" (an id; 1 to 200 characters) and "words
  // to ask" (1 to 9,000 characters once trimmed).
  [[nodiscard]] JSONValue askSession(const std::string& conversationID, const std::string& key,
                                     const SpaceNamedSession& session,
                                     const std::string& words) const;
  // Names the session of context `contextID` (velto_collaboration_name with the id in lower
  // case and the trimmed name); the answer as it came. Throws, before sending and without a
  // report, VeltoError not_found "Velto couldn't find that session." when the id is no
  // UUID, then VeltoError invalid_input "Say what you call it, on one line, in 80 characters
  // or fewer." when the trimmed name is empty, longer than 80 characters or holds a control
  // or format character.
  [[nodiscard]] JSONValue nameSession(const std::string& contextID, const std::string& name) const;
  // Asks for a private catch-up on the discussion `discussion` of `space` for the signed-in
  // member `account` (velto_space_catch_up; `tap` sent in upper case); the id of the private
  // conversation, in the letter case the server wrote it. Rule "one signed-in member and one
  // discussion" (space and discussion ids, account and tap UUIDs). Throws VeltoError
  // unreadable naming velto_space_catch_up when "conversationId" gives no UUID.
  [[nodiscard]] std::string privateCatchUp(const std::string& space, const std::string& discussion,
                                           const std::string& account,
                                           const std::string& tap) const;
  // Starts a direct conversation with someone met in a space (velto_conversation_start), as
  // StartedConversation::read gives it. Rule "a person is named by their user id" (1 to 40
  // characters, no space).
  [[nodiscard]] StartedConversation startConversation(const std::string& userID) const;

  // ---- Agent levels and the log of a space (space_level_operations.cpp,
  // space_log_operations.cpp).

  // What the person needs to choose how far each agent may reach in the space
  // (velto_space_agents with the id as given), read by SpaceAgentLevels::read. Rule "a space
  // is named by its id"; postcondition "the space asked for, each agent once".
  [[nodiscard]] SpaceAgentLevels agentLevels(const std::string& spaceID) const;
  // Sends `change` (velto_space_agent_set: "spaceId", "agent" as its wire text, "level",
  // and "computer", "folders", "runsPerHour", "asksFirst", "until" when given; with a sandbox
  // "mode" "sandboxed", "cpus", "memoryGb", "minutes" and "diskGb"; "hold" true only when
  // `hold`). Rules, in order: "one agent, and a change whose parts fit its level" (the change
  // is sound and its reference valid), "a space is named by its id", "only a raise is held"
  // (no hold for Here). With `hold`, an answer HeldAllow::of reads against `clock`'s time
  // and whose undo tool is velto_space_agent_set gives `held`; any other answer gives `set`
  // (SpaceLevelSet::read, which never fails).
  [[nodiscard]] SpaceLevelAnswer setAgentLevel(
      const SpaceLevelChange& change, bool hold,
      const Clock* clock = nullptr) const;
  // Gives `agent` the level `level` in every space the person shares with `with`, or with
  // `preview` only says what would change (velto_space_agent_set with "allSpacesWith",
  // "agent", "level", and "preview" true only when previewing), read by
  // SpaceAllSpacesPlan::read. Rules "someone named" (1 to 254 characters as given), "Here or
  // Memory: Folders and Full computer are set one space at a time", "the Velto, one agent or
  // one session".
  [[nodiscard]] SpaceAllSpacesPlan applyToAllSpaces(const std::string& with,
                                                    const ChatAgentRef& agent, SpaceLevel level,
                                                    bool preview) const;
  // Up to `limit` runs of caps in the space, in answer order, nothing dropped but runs
  // without a cap title or who ran them, of the first 10,000 the answer holds
  // (velto_space_log with "spaceId" as given and "limit"). Rules "a space is named by its id", "a page of 1 to 1,000 runs". Throws
  // VeltoError unreadable naming velto_space_log without a "log" array.
  [[nodiscard]] std::vector<SpaceLogLine> log(const std::string& spaceID, std::int64_t limit) const;

  // ---- The detail of a space (space_detail_operations.cpp).

  // Everything shown about the space `spaceID` (velto_space_show). Rule "a space is named by
  // its id". Throws VeltoError unreadable naming velto_space_show when the answer's space has
  // no id or name, or is another space than the one asked for.
  [[nodiscard]] SpaceDetail space(const std::string& spaceID) const;

  // ---- Discussions and messages (space_conversation_operations.cpp). Below, "an id" passes
  // isID and "a UUID" is one in any letter case.

  // The discussions of `spaceID` with the main chat's tally (velto_discussion_list). Rule "a
  // space is named by its id".
  [[nodiscard]] SpaceDiscussions discussions(const std::string& spaceID) const;
  // Starts a discussion named the trimmed `title` with the trimmed `text` as its first words
  // (velto_discussion_create; "text" left out when it trims to nothing). Rules "a space is
  // named by its id", "a discussion has a name of up to 200 characters" (trimmed), "a client
  // message key" (1 to 200 characters). Throws VeltoError unreadable naming
  // velto_discussion_create without a readable "discussion".
  [[nodiscard]] SpaceDiscussion startDiscussion(const std::string& spaceID,
                                                const std::string& title,
                                                const std::optional<std::string>& text,
                                                const std::string& key) const;
  // Names the discussion `rootID` (velto_discussion_name), every text sent unchanged. Rule
  // "one Space root and a bounded title": an id, a UUID and 1 to 200 characters untrimmed.
  // Throws VeltoError unreadable naming velto_discussion_name without a readable
  // "discussion" or when it is another root (roots compared as UUIDs, any letter case).
  [[nodiscard]] SpaceDiscussion nameDiscussion(const std::string& spaceID,
                                               const std::string& rootID,
                                               const std::string& title) const;
  // Pins or unpins the discussion `rootID` (velto_discussion_pin); the answer is not read.
  // Rule "one authorized Space root": an id and a UUID.
  void pinDiscussion(const std::string& spaceID, const std::string& rootID, bool pinned) const;
  // Renames the discussion `rootID` to the trimmed `title` (velto_discussion_rename). Rules
  // "a space and one of its discussions, by their ids", "a discussion has a name of up to
  // 200 characters" (trimmed). Throws VeltoError unreadable naming velto_discussion_rename
  // without a readable "discussion" or when it is another root.
  [[nodiscard]] SpaceDiscussion renameDiscussion(const std::string& spaceID,
                                                 const std::string& rootID,
                                                 const std::string& title) const;
  // Archives or brings back the discussion `rootID` (velto_discussion_archive); the
  // discussion as the server now has it. Rule "a space and one of its discussions, by their
  // ids". Throws VeltoError unreadable naming velto_discussion_archive as renaming does.
  [[nodiscard]] SpaceDiscussion archiveDiscussion(const std::string& spaceID,
                                                  const std::string& rootID, bool archived) const;

  // Sends `text` (unchanged) into the main chat ("main") or the discussion `discussion` of
  // the conversation `conversationID` (velto_message_send); the answer as it came. Rules, in
  // order: "a space's conversation is named by its id", "a client message key" (1 to 200),
  // "words, of at most 10,000 characters" (not blank; counted untrimmed), "a discussion is
  // named by its root message, or main", "at most 20 mentions", "a reply names its exact
  // source message" (none or an id).
  [[nodiscard]] JSONValue send(const SpacesSendRequest& request) const;
  // One page of 80 messages of the main chat ("main") or a discussion, going back from
  // `before` (velto_conversation_show). Rules "a space's conversation is named by its id",
  // "a discussion is named by its root message, or main", "a cursor to page back from".
  // Throws VeltoError unreadable naming velto_conversation_show without a "messages" array.
  [[nodiscard]] SpacePage page(const std::string& conversationID, const std::string& discussion,
                               const std::optional<std::string>& before = std::nullopt) const;

  // ---- Requests and activity (space_request_operations.cpp).

  // The requests of `spaceID` that still wait (velto_space_request_list with state
  // "waiting"), only those of that space, first of each id. Rule "a space is named by its id".
  [[nodiscard]] std::vector<SpaceRequest> requests(const std::string& spaceID) const;
  // The latest `limit` events of the space from the activity stream (velto_stream_list).
  // Rules "a space is named by its id" and "a few events" (1 to 50). Throws VeltoError
  // invalid_input before sending when the id is longer than the stream filter takes (40
  // characters).
  [[nodiscard]] std::vector<StreamEvent> activity(const std::string& spaceID,
                                                  std::int64_t limit) const;

  // ---- Caps in a space (space_cap_operations.cpp).

  // Asks the cap `capID` in `spaceID` a question (velto_space_cap); its "answer", else its
  // "description". Rules "a cap in a space", "a question, when there is one" (1 to 2,000).
  // Throws VeltoError unreadable naming velto_space_cap when it gives neither.
  [[nodiscard]] std::string ask(const std::string& capID, const std::string& spaceID,
                                const std::optional<std::string>& question = std::nullopt) const;
  // Opens or closes the cap to calls (velto_space_cap_update); what the answer lists as
  // revoked. Rule "a cap in a space".
  [[nodiscard]] std::vector<std::string> setCallable(const std::string& capID,
                                                     const std::string& spaceID,
                                                     bool callable) const;
  // Lets guests use the cap or not (velto_space_cap_update); whether they now may, as the
  // answer's "spaceCap"."guests" says, else `guests`: the call returns only on a 2xx answer,
  // the server's confirmation of the change asked for. Rule "a cap in a space".
  [[nodiscard]] bool setGuests(const std::string& capID, const std::string& spaceID,
                               bool guests) const;
  // Takes the cap out of the space (velto_space_remove); the answer as it came. Rule "a
  // space and a cap, by their ids".
  [[nodiscard]] JSONValue remove(const std::string& spaceID, const std::string& capID) const;
  // Makes a cap from a draft version (velto_make_cap), lasting `ttlSeconds`, or until it is
  // revoked ("forever") without one. Rules "a draft is named by its version's id", "a label
  // of at most 80 characters", "a cap lasts some seconds, or until it is revoked". Throws
  // VeltoError unreadable naming velto_make_cap without a "status" text.
  [[nodiscard]] SpaceCapMade makeCap(const std::string& versionID, const std::string& label,
                                     std::optional<std::int64_t> ttlSeconds) const;

  // ---- The board of a space, or of the person's own space (space_board.cpp).
  //
  // A board is named by a space id of 26 characters, or none for the person's own board;
  // an item by its number ("12", "#12") or its 36-character id. A space id or item of
  // another form is reported ("a Space id, or none for Your space", "an item") and sent
  // all the same. Each operation is one tool call of 30 seconds unless said otherwise, and
  // fails with the call's VeltoError, or with UnexpectedFailure, before anything is sent,
  // when one of its own rules is broken. Writes carry a new key "app:" and an upper-case
  // UUID, so the server recognises a repeated request.

  // One page of the board: at most 100 items. Throws the unreadable VeltoError naming "the
  // space's board" for an answer without a revision or items.
  [[nodiscard]] SpaceBoardPage boardList(const std::optional<std::string>& spaceID) const;
  // How many of the first 100 items of a space's board are held, and whether the read was
  // full. Fails as boardList does.
  [[nodiscard]] BoardHeldCount boardHeld(const std::string& spaceID) const;
  // Waits (up to 15 seconds on the server, 45 for the call) for the board to pass revision
  // `since` and returns its revision. Rule "a revision": `since` not negative. Throws the
  // unreadable VeltoError naming "the space's board" without a whole non-negative revision.
  [[nodiscard]] std::int64_t boardWatch(const std::optional<std::string>& spaceID,
                                        std::int64_t since) const;
  // One item with its history (at most 200 lines), run log, question card and setup review.
  // Throws the unreadable VeltoError naming "the item" without a readable item.
  [[nodiscard]] BoardItemDetail boardShow(const std::optional<std::string>& spaceID,
                                          const std::string& item) const;
  // Puts a new item on the board and returns it as put. Rules: "a title" (not blank, at
  // most 300 characters; `why` at most 4,000), "a kind the board holds, with its repository
  // for repository work" (`needs` one of BoardWords::needs; "start_work" with a repository
  // not blank) and "a retry key" (`key` of 8 to 190 characters). Title, why and repository
  // are sent trimmed; a blank why is left out, a repository only goes with "start_work".
  // Throws the unreadable VeltoError naming "the item" without a readable item.
  [[nodiscard]] BoardItem boardPut(const SpacesBoardPutRequest& request) const;
  // Takes the item for the person. Throws the unreadable VeltoError naming "the claim"
  // without a readable outcome.
  [[nodiscard]] BoardClaim boardClaim(const std::optional<std::string>& spaceID,
                                      const std::string& item) const;
  // Has the person's own Velto take the item; the unreadable failure names "the answer".
  [[nodiscard]] BoardClaim boardVeltoTake(const std::optional<std::string>& spaceID,
                                          const std::string& item) const;
  // Has the person's own Velto take the next item, as the server chooses it.
  [[nodiscard]] BoardClaim boardVeltoTakeNext(const std::optional<std::string>& spaceID) const;
  // Releases the item from whoever holds it, then claims it for the person. When the
  // release fails nothing is claimed; when the claim fails after the release, the failure
  // keeps its code and status and its message says the item was released.
  [[nodiscard]] BoardClaim boardTakeBack(const std::optional<std::string>& spaceID,
                                         const std::string& item) const;
  // Stops the run working on an item. Rule "a run": `run` is a UUID (any case), sent as
  // it is.
  void boardStopRun(const std::string& run) const;
  // Completes the item. Rules "an outcome" (not blank, at most 8,000 characters; sent
  // trimmed) and "one to ten lines of evidence" (each not empty, at most 2,000 characters;
  // sent unchanged).
  void boardComplete(const SpacesBoardCompleteRequest& request) const;
  // Releases the item to the board, or to the one person at `to`. Rule "an email": `to` is
  // none, or holds "@" and has at most 254 characters.
  void boardRelease(const std::optional<std::string>& spaceID, const std::string& item,
                    const std::optional<std::string>& to) const;
  // Comments on the item. Rule "words": the trimmed text, which is sent, is 1 to 4,000
  // characters.
  void boardComment(const std::optional<std::string>& spaceID, const std::string& item,
                    const std::string& text) const;
  // Answers an item's question card. Rule "a card and one of its answers": `card` is a UUID
  // (any case) and `option` 1 to 40 characters; both sent unchanged.
  void boardAnswerCard(const std::string& card, const std::string& option) const;
  // Puts a done or put-back item back on the board.
  void boardReopen(const std::optional<std::string>& spaceID, const std::string& item) const;
  // The non-blank lines of `text` ("\n", "\r\n" and "\r" end a line), each trimmed of
  // spaces and tabs, in order. Not cut to ten lines.
  [[nodiscard]] static std::vector<std::string> evidenceLines(std::string_view text);

  // ---- The guests of a space (space_guests.cpp). Each fails with UnexpectedFailure,
  // before anything is sent, when its rule is broken, and otherwise with the VeltoError of
  // its tool call or hand-off.

  // The guests of a space. Rule "a space is named by its id". Throws the unreadable
  // VeltoError naming "velto_space_guests" when the answer has no "guests" array.
  [[nodiscard]] SpaceGuestList guests(const std::string& spaceID) const;
  // Removes a guest, or with `agentID` one of the guest's agents, from a space; the
  // server's note, if any. Rule "a space and a guest of it".
  [[nodiscard]] std::optional<std::string> removeGuest(const std::string& guestID,
                                                       const std::optional<std::string>& agentID,
                                                       const std::string& spaceID) const;
  // Answers the same-person question `question` about a guest; the server's note, if any.
  // Rule "a guest of a space, the question as read, and an answer the server takes".
  [[nodiscard]] std::optional<std::string> samePerson(const std::string& guestID,
                                                      const std::string& question,
                                                      const std::string& answer,
                                                      const std::string& spaceID) const;
  // The address of a signed-in browser page reviewing a guest's account. Rule "a guest
  // account review path": "/spaces/<ULID>/guests/<ULID>/account".
  [[nodiscard]] std::string guestAccountHandoff(const std::string& path) const;
  // The address of a signed-in browser page previewing the space as a guest sees it. Rule
  // "a space is named by its id": a 26-character upper-case ULID, so the id cannot change
  // the page's path.
  [[nodiscard]] std::string guestPreviewHandoff(const std::string& spaceID) const;

  // ---- The security settings of a space (space_security_operations.cpp). Texts go as
  // given, never trimmed; lengths count characters.

  // The settings of the space (velto_space_security). Rule "a space is named by its id".
  // Throws VeltoError unreadable naming velto_space_security as SpaceSecurityState::read does.
  [[nodiscard]] SpaceSecurityState security(const std::string& spaceID) const;
  // The presets of the space, or with no space id of a space not yet made ("forNewSpace"
  // true), narrowed by `words` ("q") when given (velto_space_security_catalog). Rules "a space
  // is named by its id", "a search of up to 200 characters". For a space not yet made, an
  // invalid_input refusal (of the call or of the reading) becomes unknown_tool "This Velto
  // server needs an update before a new space can start from a draft or a preset." with the
  // refusal's HTTP status; every other failure passes through.
  [[nodiscard]] SpaceSecurityCatalog securityCatalog(
      const std::optional<std::string>& spaceID,
      const std::optional<std::string>& words = std::nullopt) const;
  // What `ask` would do in the space (velto_space_security_preview with SecurityAskInput).
  // Rule "a space is named by its id".
  [[nodiscard]] SpaceSecurityPreview securityPreview(const std::string& spaceID,
                                                     const SpaceSecurityAsk& ask) const;
  // What the written draft `draftID` would do (velto_space_security_preview, {"draftId"}).
  // Rule "a draft" (not empty).
  [[nodiscard]] SpaceSecurityPreview securityPreview(const std::string& draftID) const;
  // Applies `ask` in the space (velto_space_security_apply with SecurityAskInput); what did
  // not happen. Rule "a space is named by its id".
  [[nodiscard]] SpaceSecurityApplied securityApply(const std::string& spaceID,
                                                   const SpaceSecurityAsk& ask) const;
  // Whether `asker` may ask for `action` in the space (velto_space_security_check). Rule "a
  // space, who asks and what they ask" (asker and action not empty). Throws VeltoError
  // unreadable naming velto_space_security_check as SpaceSecurityVerdict::read does.
  [[nodiscard]] SpaceSecurityVerdict securityCheck(const std::string& spaceID,
                                                   const std::string& asker,
                                                   const std::string& action) const;
  // Has Velto write a settings draft from `request` (velto_space_security_author, "run"
  // true; "spaceId", "name", "about", "draftId" only when given). Rules "a space is named by
  // its id", "a space that is has its own name" (a space id excludes a name and an about),
  // "the person's words, at most 4,000 characters" (not blank; counted untrimmed). A
  // "running" answer gives its "runId" (unreadable naming the tool without one of at most 40
  // characters); any other answer is given whole.
  [[nodiscard]] BuilderStarted startSecurityDraft(const SpacesStartSecurityDraftRequest& request) const;
  // One look at the writing run `runID`, holding up to 15 s for news when `after` (the lines
  // the app has) is given: BuilderRunsAPI::show, with its rules and failures.
  [[nodiscard]] BuilderRun securityRun(const std::string& runID,
                                       std::optional<std::int64_t> after) const;
  // Keeps the written draft under a short name (velto_space_security_keep); the answer is
  // not read. Rule "a draft and a short name" (both not empty, the name at most 60).
  void keepSecurityDraft(const std::string& draftID, const std::string& name) const;
  // Removes a kept entry (velto_space_security_keep, "remove" true); the answer is not read.
  // Rule "an entry" (not empty).
  void removeKeptSecurity(const std::string& entryID) const;

  // ---- Space drafts: a space set up from the person's words (space_draft_operations.cpp).
  // Words, ids and edits go as given. A "draft" that does not read is VeltoError unreadable
  // naming velto_space_draft.

  // Hands `words` to Velto to talk the setup through (velto_space_draft, "ask"); the id of
  // Velto's conversation ("velto"."conversationId"), none when unusable. Rule "words, at
  // most 4,000 characters" (not blank; counted untrimmed).
  [[nodiscard]] std::optional<std::string> askVeltoToSetUp(const std::string& words) const;
  // The person's latest draft (velto_space_draft, "read"); none when the server answers
  // not_found.
  [[nodiscard]] std::optional<SpaceDraftReview> latestDraft() const;
  // Starts a draft from `words` in `org` when given (velto_space_draft, "create"). Rules
  // "words, at most 4,000 characters", "an org, when one is named" (not empty).
  [[nodiscard]] SpaceDraftReview startDraft(const std::string& words,
                                            const std::optional<std::string>& org = std::nullopt) const;
  // The draft `draftID` (velto_space_draft, "read"). Rule "a draft, by its id".
  [[nodiscard]] SpaceDraftReview readDraft(const std::string& draftID) const;
  // Changes the draft as `edit` asks, at `version` when given (velto_space_draft, "update").
  // Rule "a draft, by its id, at a version" (version at least 1).
  [[nodiscard]] SpaceDraftReview updateDraft(const std::string& draftID,
                                             std::optional<std::int64_t> version,
                                             const SpaceDraftEdit& edit) const;
  // Drops the draft (velto_space_draft, "drop"); the answer is not read. Rule "a draft, by
  // its id".
  void dropDraft(const std::string& draftID) const;
  // Makes the space from the draft at `version` (velto_space_draft_create_space). Rule "a
  // draft, by its id, at a version". Throws VeltoError unreadable naming the tool without an
  // identifier in "space"."id".
  [[nodiscard]] SpaceDraftMade createFromDraft(const std::string& draftID,
                                               std::int64_t version) const;

  // ---- Sharing a project into a space (client/projects/project_sharing.cpp).

  // The spaces a project may be shared into (velto_spaces, {}): of the first 500 spaces, each
  // with a role, made by the person or of no stated origin, once. Throws VeltoError
  // unreadable naming velto_spaces when "spaces" is not an array.
  [[nodiscard]] std::vector<ProjectShareSpace> shareChoices() const;

  // Asks Core to prepare sharing `project` into the space `in`, under the caller's `key` for
  // this choice (the same for every retry of it) (velto_space_project_prepare), and asks again
  // while Core answers "preparing", waiting on `clock` as Core says (250 ms to 5 s; 1 s when
  // it names no time), at most 10 calls. Preconditions: "a project is named by its id", "a
  // space is named by its id" (at most 40 characters), "one key per sharing choice" (8 to 160
  // of A-Z, a-z, 0-9, "_", ".", ":", "-"). Throws VeltoError unavailable when Core says it
  // failed (its message, at most 1,000 characters) or is still preparing after ten waits;
  // unreadable for any other answer; `CancellationError` when the task is cancelled.
  [[nodiscard]] ProjectShareReview prepareShare(
      const std::string& project, const std::string& in, const std::string& key,
      const Clock* clock = nullptr) const;

  // Allows (`allow` true) or denies the exact review shown (velto_approval_decide, kind
  // "space_memory", review version 2 and its hash) and returns the status Core reports.
  // Precondition "the exact review shown, by its request and hash". Throws VeltoError
  // unreadable naming velto_approval_decide without a status.
  [[nodiscard]] std::string decideShare(const ProjectShareReview& share, bool allow) const;

  // ---- Projects shared in a space (client/projects/space_projects.cpp). Every read sends
  // "spaceId", "limit" 50 and, when given, "connectionId", "cursor" and "handle".

  // The checked read of one of velto_space_projects, velto_space_project,
  // velto_space_project_sources and velto_space_source. Preconditions: "a shared project
  // read", "a Space id" (26 characters), "an opaque connection id" (a UUID), "a bounded
  // continuation" (1 to 2,000), "an exact bounded source handle" (1 to 600). The answer is
  // checked by checkSharedAnswer; a basis is needed except for velto_space_projects and a
  // code handle.
  [[nodiscard]] JSONValue projectRead(const SpacesProjectReadRequest& request) const;

  // The code folder `folder` as read on the machine of `connectionID` (a UUID: this read
  // always names the connection). Precondition "a code folder's handle". Throws unreadable
  // "shared project code" unless "code" holds exactly one folder.
  [[nodiscard]] SpaceProjectCode projectCode(const std::string& spaceID,
                                             const std::string& connectionID,
                                             const std::string& folder) const;

  // A page of the source `handle` (velto_space_source), from `cursor`.
  [[nodiscard]] SpaceProjectSourcePage projectSource(
      const std::string& spaceID, const std::string& connectionID, const std::string& handle,
      const std::optional<std::string>& cursor = std::nullopt) const;

  // The notes of a sources answer. Throws VeltoError unreadable "shared project sources"
  // for an access note or a note over 2,000 characters or more than 51 notes, and the
  // failures of SpaceProjectCode::read.
  [[nodiscard]] static SpaceProjectSourceNotes projectSourceNotes(const JSONValue& answer);

  // `answer` unchanged, or throws VeltoError unreadable: "shared project continuation" for a
  // cursor that is not 1 to 2,000 characters; "shared project selection" without a basis
  // scope hash when `needsBasis`; "shared source version" for a version id that is not a
  // UUID; "shared project sources" for more than 50 sources.
  [[nodiscard]] static JSONValue checkSharedAnswer(JSONValue answer, bool needsBasis);

  // ---- Agents of a space (space_agent_operations.cpp).

  // Brings `agent` into the space `spaceID`: velto_conversation_agent_add with
  // {spaceId, agent}. Throws as ChatAPI::addAgent does.
  [[nodiscard]] ChatAgentChange addAgent(const ChatAgentRef& agent, std::string_view spaceID) const;
  // The add-agent operations over this record's tool client. Named addAgentAPI, not
  // addAgent as the system names the property: C++ cannot hold a member function and a
  // property of one name, so the property takes the type's name and the operation above
  // keeps addAgent.
  [[nodiscard]] AddAgentAPI addAgentAPI() const { return AddAgentAPI{tools}; }
  // Takes `agent` out of the space `spaceID`; `owner` names the person whose agent it is
  // when it is someone else's (never with the Velto): velto_conversation_agent_remove with
  // {spaceId, agent, owner}. Throws as ChatAPI::removeAgent does.
  [[nodiscard]] ChatAgentChange removeAgent(const ChatAgentRef& agent,
                                            std::optional<std::string_view> owner,
                                            std::string_view spaceID) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_API_H_
