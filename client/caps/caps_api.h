// CapsAPI: the record of the area of capabilities (caps) on the Core server. It holds the tool
// client that the area's operations use: listing, showing, holding, revoking and marking caps
// (caps_operations.cpp), a cap's checks (cap_check_operations.cpp), the template library
// (cap_library.cpp), the template conversation (template_act.cpp) and publishing
// (cap_publish.cpp).
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_CAPS_CAPS_API_H_
#define VELTO_CLIENT_CAPS_CAPS_API_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/caps/callable_cap.h"
#include "client/caps/caps_gallery_request.h"
#include "client/caps/caps_grant_memory_request.h"
#include "client/caps/cap_change.h"
#include "client/caps/cap_change_review.h"
#include "client/caps/cap_check.h"
#include "client/caps/cap_hand_over.h"
#include "client/caps/cap_publish.h"
#include "client/caps/cap_share_link.h"
#include "client/caps/cap_standing.h"
#include "client/caps/cap_suggestion.h"
#include "client/caps/cap_summary.h"
#include "client/caps/cap_try_outcome.h"
#include "client/caps/held_cap.h"
#include "client/caps/public_cap_address.h"
#include "client/caps/template_act.h"
#include "client/caps/template_conversation.h"
#include "client/caps/template_gallery.h"
#include "client/access/memory_grant.h"
#include "client/core/tool_client.h"
#include "client/directory/directory.h"
#include "client/waiting/stream_event.h"

namespace velto {

class Clock;

// The area of capabilities (caps): made from a tool client (`CapsAPI{tools}`), or handed out
// by VeltoAPI::caps(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads.
//
// Every operation makes one tool call with a timeout of 30 seconds and names no journey. A
// broken precondition is reported and throws `UnexpectedFailure` before anything is sent;
// failures of the call pass through as ToolClient::call throws them (an answer that does not
// decode is VeltoError unreadable naming the tool). An answer that decodes but is not what
// was asked for is VeltoError unreadable naming the tool too. A change whose answer does not
// say it took effect as asked reports the broken postcondition and returns what the server
// said, so the host can read the cap again; nothing is undone or retried.
struct CapsAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The longest cap and held-cap ids, the longest link and label to keep, and the largest
  // page of uses, in characters and events.
  static constexpr std::size_t maxCapID = 40;
  static constexpr std::size_t maxHeldID = 40;
  static constexpr std::size_t maxHeldURL = 2000;
  static constexpr std::size_t maxHeldLabel = 120;
  static constexpr std::int64_t maxUses = 100;
  static constexpr std::size_t maxSuggestionID = 40;

  // The sidebar directory, without a tag: velto_directory (30 seconds) in the journey the
  // task already has. Throws VeltoError unreadable for an answer that is no directory and
  // the tool client's VeltoError. Defined in client/directory/directory_read.cpp; include
  // client/directory/directory.h to call it.
  [[nodiscard]] Directory directory() const;

  // ---- Listing, showing, holding and revoking (caps_operations.cpp).

  // The person's caps (velto_list, input {}). An answer that lists one cap id twice is
  // unreadable.
  [[nodiscard]] CapList list() const;
  // The caps kept by link (velto_held_cap_list, "held"). A held cap with an empty id makes
  // the answer unreadable; a link the host may not open is left out.
  [[nodiscard]] std::vector<HeldCap> held() const;
  // The caps that can be called (velto_caps, "caps"). A cap with an empty id makes the
  // answer unreadable.
  [[nodiscard]] std::vector<CallableCap> callable() const;
  // The public addresses of published caps (velto_org_show, "publicCaps"; missing is empty).
  // An address with an empty id or cap id makes the answer unreadable; a link the host may
  // not open is left out.
  [[nodiscard]] std::vector<PublicCapAddress> publicCaps() const;
  // The hand-over of `capId` (velto_show_cap with {"capId"}). Precondition "a cap is named by
  // its id" (1 to 40 characters, sent as given).
  [[nodiscard]] CapHandOver handOver(const std::string& capId) const;
  // The newest page of at most `limit` uses of `capId` from the activity stream
  // (velto_stream_list with {"capId", "limit"}), in the page's order. Preconditions "a cap is
  // named by its id" and "a page of 1 to 100 uses". A page longer than `limit`, or holding
  // an event about another cap, is unreadable naming velto_stream_list.
  [[nodiscard]] std::vector<StreamEvent> uses(const std::string& capId, std::int64_t limit) const;
  // Revokes `capId` (velto_revoke with {"capId"}) and returns what was revoked with it.
  // Precondition "a cap is named by its id"; postcondition "the cap was revoked".
  [[nodiscard]] CapRevoked revoke(const std::string& capId) const;
  // Takes the public address of `capId` down (velto_cap_publish with {"capId", "publish":
  // false}) and returns the server's status. Postcondition "the address is down" (exactly
  // "unpublished").
  [[nodiscard]] std::string unpublish(const std::string& capId) const;
  // Marks `capId` a favorite or not (velto_cap_favorite with {"capId", "favorite"}) and
  // returns the server's mark. Postcondition "the cap is a favorite exactly as asked".
  [[nodiscard]] bool favorite(const std::string& capId, bool on) const;
  // Forgets the held cap `heldId` (velto_held_cap_remove with {"heldId"}) and returns the
  // server's "removed". Preconditions "a held cap is named by its id"; postcondition "the
  // held cap is forgotten".
  [[nodiscard]] bool removeHeld(const std::string& heldId) const;
  // Keeps a cap by its link (velto_held_cap_add with the trimmed {"url", "label"}).
  // Precondition "a link and a label" (1 to 2,000 and 1 to 120 characters once trimmed);
  // postcondition "the cap kept has an id".
  [[nodiscard]] HeldCap addHeld(std::string_view url, std::string_view label) const;

  // The five writes above have acted once the server answers: an answer that breaks their
  // rule ("the cap was revoked" and so on) is reported on the "server-data" log and
  // returned as it came, for the host to read again.

  // ---- A cap's check (cap_check_operations.cpp).

  // Puts 1 to 5 questions to `capId`, in the place of the guest `guest` when given
  // (velto_cap_try with {"capId", "questions", "guest"}). Preconditions "a cap is named by
  // its id" and "one to five questions" (each 1 to 4,000 characters). An answer that does
  // not read, answers another cap or another number of questions is unreadable.
  [[nodiscard]] CapCheckAsked ask(const std::string& capId,
                                  const std::vector<std::string>& questions,
                                  const std::optional<std::string>& guest = std::nullopt) const;
  // Marks the answer at place `answer` of the check `checkedAt` fine (velto_cap_try with
  // {"capId", "fine": {"checkedAt", "answer"}}) and returns the new receipt. Precondition "an
  // answer of a cap's check"; postcondition "the answer is fine now" (reported, the receipt
  // returned). A "check" that does not read is unreadable.
  [[nodiscard]] CapCheckReceipt fine(const std::string& capId, const std::string& checkedAt,
                                     std::int64_t answer) const;
  // The browser hand-off page whose next page is the cap's guest page
  // ("/caps/mine/<capId>/preview"). Precondition "a cap is named by its id" (a ULID). A
  // hand-off page that is not an https link is unreadable naming velto_handoff_create.
  [[nodiscard]] std::string guestPage(const std::string& capId) const;

  // ---- The template library (cap_library.cpp).

  // The templates matching `query` in `category` (velto_cap_gallery with "q" trimmed and
  // left out when empty, "category" as given, "all" only when true). Precondition "short
  // words and a category" (at most 200 and 60 characters).
  [[nodiscard]] TemplateGallery gallery(const CapsGalleryRequest& request = {}) const;
  // What the key `keyID` makes possible (velto_cap_gallery with {"keyId"}). Precondition "a
  // key, by its id" (1 to 40 characters). More than three ready cards is unreadable.
  [[nodiscard]] TemplateMadeWith madeWith(const std::string& keyID) const;

  // ---- The template conversation (template_act.cpp).

  // One step of the conversation that turns a template into a cap (velto_cap_template with
  // {"templateId"} or {"conversationId"}, and the act's members when given), as the answer
  // pictures it (`template` is a C++ keyword). Preconditions "a template, by its id" (1 to
  // 60 characters) and "a conversation, by its id" (1 to 40), ids sent as given. An answer
  // that is not a conversation is unreadable. Postcondition "an act begins the
  // conversation": after an act the answer names the conversation (broken: reported, then
  // UnexpectedFailure, as the server has taken the act but it cannot be gone on with).
  [[nodiscard]] TemplateConversation templateConversation(
      const TemplateRef& ref, const std::optional<TemplateAct>& act = std::nullopt) const;

  // ---- Publishing (cap_publish.cpp).

  // Publishes as `request` asks (velto_cap_publish, held). Precondition "a cap, an address
  // and tags as they may be" (`request.sound`). An answer that is none of held, published or
  // proposed is unreadable. A held answer is read against the time of `clock` (the system
  // clock when null), the caller's, read during the call only.
  [[nodiscard]] CapPublished publish(const CapPublishRequest& request,
                                     const Clock* clock = nullptr) const;
  // Undoes a publishing of `capId` (velto_cap_publish with {"capId", "publish": true, "undo":
  // true}). Precondition "a cap is named by its id". An answer whose "ok" is false throws
  // the VeltoError its "error" names (code and first line of its message; upstream when it
  // names no code, or one of the person's session or app); any other JSON answer is success.
  void undoPublish(const std::string& capId) const;

  // ---- Suggestions (cap_suggestion.cpp).

  // The suggestions about `capId`, or about all the person's caps when none is given
  // (velto_cap_suggestion_list with {"capId"}, or {} without a cap), in the server's order.
  // Precondition "a cap is named by its id"; a missing or unreadable "suggestions" is
  // unreadable; postcondition "each suggestion once" (broken: UnexpectedFailure).
  [[nodiscard]] std::vector<CapSuggestion> suggestions(
      const std::optional<std::string>& capId = std::nullopt) const;
  // Dismisses the suggestion `suggestionId` (velto_cap_suggestion_dismiss with
  // {"suggestionId"}) and returns the answer unread. Precondition "a suggestion is named by
  // its id" (1 to 40 characters).
  JSONValue dismiss(const std::string& suggestionId) const;

  // ---- Changing a cap (cap_update.cpp).

  // Sends `change` for `capId` and returns the answer unread: velto_cap_update with "capId"
  // and the change's one key, or velto_rule_set for a rule that tells the person about each
  // use. Preconditions "a cap is named by its id" and the change's own rule (a handle of 1 to
  // 60 characters; a finite amount of 0 or more or none, a 3-character currency and a known
  // period; 1 to 1,000 runs an hour; 1 to 10,000 turns; words of 1 to 2,000 and a summary of
  // 1 to 300 characters).
  JSONValue update(const std::string& capId, const CapChange& change) const;

  // ---- Standing and proposed versions (cap_standing_operations.cpp).

  // Where `capId` stands (velto_cap_show with {"capId"}), read from the answer's "cap"
  // (missing: all empty). Postconditions "each change once" and "each operation once".
  [[nodiscard]] CapStanding standing(const std::string& capId) const;
  // The versions waiting on `capId`, as standing() reads them.
  [[nodiscard]] std::vector<CapChangeWaiting> changesWaiting(const std::string& capId) const;
  // The version `versionID` of `capId` for review (velto_cap_change_show with {"capId",
  // "versionId"}). Precondition "a change to a cap" (both non-empty); an answer without a
  // review is unreadable, and so is (refused as "the change asked for") a review of another
  // version.
  [[nodiscard]] CapChangeReview change(const std::string& versionID,
                                       const std::string& capId) const;
  // Runs `operation` of `capId`, or of its version `versionID`, with `input` (velto_cap_try
  // with {"capId", "versionId" when given, "operation", "input"}). Preconditions "a cap is
  // named by its id", "a change is named by its version" and "an operation of the cap" (1 to
  // 40 characters each). An answer without an outcome is unreadable; a run that failed on the
  // server is an outcome that says so.
  [[nodiscard]] CapTryOutcome tryOut(const std::string& capId,
                                     const std::optional<std::string>& versionID,
                                     const std::string& operation,
                                     const JSONValue::Object& input) const;
  // Applies or discards the version `versionID` of `capId` (velto_cap_change_apply or
  // velto_cap_change_discard with {"capId", "versionId"}) and returns the answer unread.
  // Precondition "a change to a cap".
  JSONValue useChange(const std::string& versionID, const std::string& capId) const;
  JSONValue discardChange(const std::string& versionID, const std::string& capId) const;

  // ---- Share links and introductions (cap_share_operations.cpp).

  // The share link of `capId` as it is (velto_cap_share_show with {"capId"}).
  [[nodiscard]] CapShareLink shareLink(const std::string& capId) const;
  // Makes or gives the share link of `capId` (velto_cap_share with {"capId"}). Postcondition
  // "a share link has its address": when broken it is reported and the link returned as read,
  // since the server has acted.
  [[nodiscard]] CapShareLink share(const std::string& capId) const;
  // Stops the share link of `capId` (velto_cap_share_revoke with {"capId"}); the answer
  // unread.
  JSONValue stopShare(const std::string& capId) const;
  // Ends the introduction `introductionID` (velto_cap_share_end with {"introductionId"}), or
  // admits or refuses it (velto_cap_share_decide with {"introductionId", "admit"}); the answer
  // unread. Precondition "an introduction, by its id" (1 to 40 characters).
  JSONValue endIntroduction(const std::string& introductionID) const;
  JSONValue decideIntroduction(const std::string& introductionID, bool admit) const;
  // Removes the agent `agentID` of the guest that `introductionID` brought into `spaceID`,
  // through the spaces operations (velto_space_guests, then velto_space_guest_remove for the
  // first guest listed with that introduction), and returns the server's note. Precondition
  // "an agent of a guest, by their ids". No such guest: VeltoError notFound "That guest isn't
  // here any more." (status 404), nothing removed.
  [[nodiscard]] std::optional<std::string> removeGuestAgent(const std::string& spaceID,
                                                            const std::string& introductionID,
                                                            const std::string& agentID) const;

  // ---- The cap writer (cap_authoring.cpp). Answers come back unread.

  // Asks for a cap from the person's words (velto_cap_author with "request" as given,
  // "preview", and "context" and "verification" when given). Precondition "the person says
  // what the cap is for" (not blank once trimmed).
  JSONValue author(const std::string& request, bool preview,
                   const std::optional<JSONValue>& context = std::nullopt,
                   const std::optional<JSONValue>& verification = std::nullopt) const;
  // The implementation of the owned cap `capID` (velto_cap_implementation with {"capId"}).
  // Precondition "an owned cap is named by id" (1 to 40 characters).
  JSONValue implementation(const std::string& capID) const;
  // Asks for the owned version `versionID` to be verified (velto_verify_cap with "versionId"
  // and whichever of "suite", "candidates" and "review" are given). Preconditions "an owned
  // version is named by id" and "fixed cases or a review of observed traces is supplied" (a
  // suite or a review; candidates alone do not count).
  JSONValue verify(const std::string& versionID, const std::optional<JSONValue>& suite,
                   const std::optional<std::map<std::string, std::string>>& candidates =
                       std::nullopt,
                   const std::optional<JSONValue>& review = std::nullopt) const;

  // ---- Memory shared as a cap (client/access/memory_grants.cpp).

  // Shares the memory named by `sources` and `handles` (sent unchanged, in order; an empty
  // list is left out) with `to` for `lasts`, as a cap labelled `label` (sent trimmed):
  // velto_cap_grant with {"key": "memory", "scope", "to", "label", and "ttlSeconds" or
  // "forever"}. Preconditions, in order: "the memory shared names what it reaches" (a source
  // or a handle), "within what a memory cap reaches" (at most 50 sources and 200 handles),
  // "a label of 1 to 200 characters" (trimmed), then the target's own rule: "an email
  // address" (trimmed, holding "@", at most 254 characters; sent trimmed), "a conversation,
  // by its id" (1 to 200 characters) or "a space, by its id" (1 to 40 characters). Throws
  // the unreadable failure naming the tool when the answer has no readable "cap"."id".
  [[nodiscard]] MemoryGranted grantMemory(const CapsGrantMemoryRequest& request) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAPS_API_H_
