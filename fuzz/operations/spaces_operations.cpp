// The rows of the spaces area: every operation of SpacesAPI that calls the server, with
// valid arguments (a board watch from revision 0, a share preparation on a clock whose waits
// end at once), and the lists, pictures, links and site paths of what came back checked against
// their bounds, the site-path rule and the link rule.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/core/clock.h"
#include "client/agents/builder_run.h"
#include "client/caps/cap_summary.h"
#include "client/conversations/chat_agent_ref.h"
#include "client/conversations/chat_roster.h"
#include "client/conversations/contact.h"
#include "client/conversations/started_conversation.h"
#include "client/core/held_allow.h"
#include "client/people/person_picture.h"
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
#include "client/spaces/space_level.h"
#include "client/spaces/space_level_change.h"
#include "client/spaces/space_log_line.h"
#include "client/spaces/space_made.h"
#include "client/spaces/space_management.h"
#include "client/spaces/space_memory.h"
#include "client/spaces/space_message.h"
#include "client/spaces/space_people.h"
#include "client/spaces/space_people_records.h"
#include "client/spaces/space_reach.h"
#include "client/spaces/space_request.h"
#include "client/spaces/space_security.h"
#include "client/spaces/space_security_records.h"
#include "client/spaces/space_share_link.h"
#include "client/spaces/space_summary.h"
#include "client/spaces/space_tag_chip.h"
#include "client/spaces/spaces_api.h"
#include "client/waiting/approval_decision.h"
#include "client/waiting/stream_event.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {
namespace {

// The space that nearly every row below acts on. The guest rows use an id that differs from it
// only in the last character, so the two are easy to mix up when editing.
constexpr const char* kSpace = "01HZX3K5V9Q8W7E6R5T4Y3M2N1";
// One UUID serves many parts in the rows: a user, an agent, a connection, a run and a card.
// Changing its form therefore changes the argument of many unrelated calls.
constexpr const char* kUUID = "8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e";
// Used where a row needs a second UUID distinct from kUUID: as the discussion in the discussion
// rows and in send, and as the session in the session rows.
constexpr const char* kRoot = "3f1c2a9e-7b4d-4e6f-8a1b-2c3d4e5f6a7b";
constexpr const char* kKey = "key-0001";
constexpr const char* kConversation = "conv-1";
// Sixteen hex digits written four times, 64 in all. Only the decideShare row that builds its own
// review uses it.
constexpr const char* kHash = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// Turns a limit of whatever integer type its class declares into the signed type that keepsBound
// takes, with the conversion spelled out. A limit too large for int64_t would come out negative,
// and keepsBound then fails for every size, even 0.
template <typename Size>
constexpr std::int64_t bound(Size size) {
  return static_cast<std::int64_t>(size);
}

// Serves the members of a space in checkDetail. A member without a picture passes; otherwise the
// picture's path has to pass the site-path rule.
void checkPicture(const std::optional<PersonPicture>& picture) {
  if (picture) staysOnSite(picture->path);
}

void checkDiscussions(const SpaceDiscussions& read) { keepsBound(read.discussions); }

// Mentions are bounded for each message by itself, not summed over the page: two messages may each
// carry a full list. The message list is checked before the loop walks it.
void checkPage(const SpacePage& page) {
  keepsBound(page.messages);
  keepsBound(page.requests);
  for (const SpaceMessage& message : page.messages) keepsBound(message.mentions);
}

// Shared by the boardList and boardPut rows, so an item read from a list and one returned by a
// write meet the same check.
void checkBoardItem(const BoardItem& item) { keepsBound(item.evidence); }

// The four rows that get a draft back, latestDraft, startDraft, readDraft and updateDraft, all end
// here. A list added to the draft type needs its check only in this place.
void checkDraft(const SpaceDraftReview& draft) {
  keepsBound(draft.people);
  keepsBound(draft.emails);
  keepsBound(draft.agents);
  keepsBound(draft.needs);
}

// Used for both overloads of securityPreview, the one that takes an ask and the one that takes a
// draft's id, so they cannot drift apart in what they check.
void checkPreview(const SpaceSecurityPreview& preview) {
  keepsBound(preview.changes);
  keepsBound(preview.facts);
  keepsBound(preview.noAccount);
  // Only some previews carry a draft; its four lists can be reached only after this test, because
  // reading through an empty draft would be undefined.
  if (preview.draft) {
    keepsBound(preview.draft->said);
    keepsBound(preview.draft->lines);
    keepsBound(preview.draft->declined);
    keepsBound(preview.draft->choices);
  }
}

// Checks the largest answer of the area in one pass: each top-level list against the default
// bound, and inside the loops the parts that hang on a single element.
void checkDetail(const SpaceDetail& detail) {
  keepsBound(detail.members);
  // The length of the member list is checked on the line before, so this loop runs over a bounded
  // number of members.
  for (const SpaceMember& member : detail.members) checkPicture(member.picture);
  keepsBound(detail.caps);
  keepsBound(detail.proposals);
  keepsBound(detail.offers);
  keepsBound(detail.invites);
  keepsBound(detail.tags);
  keepsBound(detail.yourTags);
  keepsBound(detail.builtOn);
  // Each built cap has its own list of calls, which the check on builtOn does not cover.
  for (const SpaceBuiltCap& built : detail.builtOn) keepsBound(built.calls);
  keepsBound(detail.drafts);
}

void checkShareLink(const SpaceShareLink& link) {
  // A share link is held to links::https, which is passed by name because opensOnly would
  // otherwise apply its default, links::httpsOrApp.
  opensOnly(link.url, links::https);
  keepsBound(link.people);
}

// Builds the argument of the setAgentLevel row. The folders level is given together with a machine
// and a list holding one absolute folder path; keep these together when changing the level, since
// they describe one change.
SpaceLevelChange folderChange() {
  return SpaceLevelChange::make(kSpace, ChatAgentRef::agent(kUUID), SpaceLevel::folders,
                                "machine-1", std::vector<std::string>{"/home/ana/shed"}, 10, true,
                                "2026-05-01", std::nullopt);
}

}  // namespace

// The lambdas are stored as plain function pointers and so capture nothing; they draw on the
// constants and helpers above. Names repeat where an operation is overloaded, as with decideShare
// and securityPreview, each overload having its own row. Rows are independent: none uses what
// another got back, so their order carries no meaning and ids such as "draft-1" are given as
// literals.
std::vector<Operation> spacesOperations() {
  return {
      {"SpacesAPI::serverOrigin", [](const VeltoAPI& api) { (void)api.spaces().serverOrigin(); }},
      {"SpacesAPI::list",
       [](const VeltoAPI& api) {
         // Only the named fields are set; the filter's other fields, if it has more, keep their
         // defaults.
         const auto spaces = api.spaces().list({.tag = "work", .working = true});
         keepsBound(spaces);
         // The members of each space are bounded separately from the list of spaces, which has
         // passed its own check by now.
         for (const SpaceSummary& space : spaces) keepsBound(space.members);
       }},
      {"SpacesAPI::management",
       [](const VeltoAPI& api) {
         // The third argument is left absent while the others are given, so the call is made with
         // a filter that is only partly filled.
         const auto page = api.spaces().management(
             SpaceManagementFilter::make("garden", "work", std::nullopt, "c1"));
         // No page is an accepted outcome. The return has to come before the checks, which read
         // through the page.
         if (!page) return;
         keepsBound(page->rows);
         keepsBound(page->caps);
         keepsBound(page->tags);
       }},
      {"SpacesAPI::counts", [](const VeltoAPI& api) { keepsBound(api.spaces().counts().spaces); }},
      {"SpacesAPI::markRead",
       [](const VeltoAPI& api) { (void)api.spaces().markRead(kConversation, "msg-1"); }},
      {"SpacesAPI::tagChips",
       [](const VeltoAPI& api) {
         const auto chips = api.spaces().tagChips();
         keepsBound(chips);
         // Each chip carries its own list of space ids, so the bound applies per chip and not to
         // the ids of all chips together.
         for (const SpaceTagChip& chip : chips) keepsBound(chip.spaceIDs);
       }},
      {"SpacesAPI::setTag",
       [](const VeltoAPI& api) {
         (void)api.spaces().setTag({.spaceID = kSpace, .tag = "work", .scope = SpaceTagScope::mine});
       }},

      {"SpacesAPI::create",
       [](const VeltoAPI& api) {
         (void)api.spaces().create({.name = "Garden", .about = "Planning the shed",
                                    .preset = "team", .key = "req-1", .org = "org-1"});
       }},
      {"SpacesAPI::update",
       [](const VeltoAPI& api) {
         (void)api.spaces().update(kSpace, "Planning", std::vector<std::string>{"work"}, false);
       }},
      {"SpacesAPI::rename",
       [](const VeltoAPI& api) { (void)api.spaces().rename(kSpace, "Garden shed"); }},
      {"SpacesAPI::leave", [](const VeltoAPI& api) { (void)api.spaces().leave({.spaceID = kSpace}); }},
      {"SpacesAPI::hereAs",
       [](const VeltoAPI& api) { (void)api.spaces().hereAs(kSpace, "org-1"); }},
      {"SpacesAPI::orgAdmin", [](const VeltoAPI& api) { (void)api.spaces().orgAdmin(); }},
      {"SpacesAPI::makerStatus", [](const VeltoAPI& api) { (void)api.spaces().makerStatus(); }},

      {"SpacesAPI::invitations",
       [](const VeltoAPI& api) { keepsBound(api.spaces().invitations()); }},
      {"SpacesAPI::inviteEmail",
       [](const VeltoAPI& api) {
         (void)api.spaces().inviteEmail(kSpace, "ana@example.com", "req-1");
       }},
      {"SpacesAPI::inviteUserID",
       [](const VeltoAPI& api) { (void)api.spaces().inviteUserID(kSpace, kUUID, "req-1"); }},
      {"SpacesAPI::inviteCandidates",
       [](const VeltoAPI& api) { keepsBound(api.spaces().inviteCandidates(kSpace)); }},
      {"SpacesAPI::cancel", [](const VeltoAPI& api) { (void)api.spaces().cancel("inv-1"); }},
      {"SpacesAPI::setMember",
       [](const VeltoAPI& api) { (void)api.spaces().setMember({.spaceID = kSpace, .userID = kUUID,
                                                               .role = "member"}); }},
      {"SpacesAPI::join",
       [](const VeltoAPI& api) { (void)api.spaces().join("https://velto.example/j/abc"); }},
      {"SpacesAPI::acceptJoin",
       [](const VeltoAPI& api) {
         // The API object is kept in a variable because it is used twice: its settings supply the
         // prefix of the token, and it then makes the call. Taking the prefix from the settings
         // keeps the sample token valid in form if the prefix changes; only the "abc123" part is
         // fixed here.
         const SpacesAPI spaces = api.spaces();
         (void)spaces.acceptJoin(std::string(spaces.settings.joinTokenPrefix) + "abc123");
       }},
      {"SpacesAPI::answer", [](const VeltoAPI& api) { (void)api.spaces().answer("inv-1", true); }},

      {"SpacesAPI::shareLink",
       [](const VeltoAPI& api) { checkShareLink(api.spaces().shareLink(kSpace)); }},
      {"SpacesAPI::share",
       [](const VeltoAPI& api) { checkShareLink(api.spaces().share(kSpace, true)); }},
      {"SpacesAPI::stopShare", [](const VeltoAPI& api) { (void)api.spaces().stopShare(kSpace); }},
      {"SpacesAPI::decideShare",
       [](const VeltoAPI& api) { (void)api.spaces().decideShare("req-1", kSpace, true); }},

      {"SpacesAPI::memory",
       [](const VeltoAPI& api) { keepsBound(api.spaces().memory(kSpace).others); }},
      {"SpacesAPI::setMemory",
       [](const VeltoAPI& api) { keepsBound(api.spaces().setMemory(kSpace, true).others); }},
      {"SpacesAPI::memoryAsk",
       [](const VeltoAPI& api) {
         const SpaceMemoryAsk ask = api.spaces().memoryAsk(kSpace, "ask-1");
         // An ask without a current part has no lists, so the row ends before anything is read
         // through it.
         if (!ask.current) return;
         keepsBound(ask.current->lists);
         // The check above bounds how many lists there are; this one bounds the items within each
         // of them.
         for (const auto& list : ask.current->lists) keepsBound(list.items);
       }},

      {"SpacesAPI::decideRequest",
       [](const VeltoAPI& api) {
         (void)api.spaces().decideRequest("req-1", ApprovalDecision::allow, "cap-1");
       }},
      {"SpacesAPI::decideOffer",
       [](const VeltoAPI& api) {
         (void)api.spaces().decideOffer("offer-1", ApprovalDecision::deny, "Not now");
       }},
      {"SpacesAPI::decideProposal",
       [](const VeltoAPI& api) {
         (void)api.spaces().decideProposal("prop-1", ApprovalDecision::deny, "Not now");
       }},
      {"SpacesAPI::decideMemoryAsk",
       [](const VeltoAPI& api) { (void)api.spaces().decideMemoryAsk("ask-1", true); }},
      {"SpacesAPI::allowRequest",
       [](const VeltoAPI& api) {
         // The result is tested and bound in one step: when nothing is held there is no undo input
         // to check, and the row ends.
         if (const auto held = api.spaces().allowRequest("req-1", "cap-1")) {
           // The undo input is held to 20 entries instead of the default list bound. The same
           // number stands in the allowMemoryAsk and setAgentLevel rows, so a change of this limit
           // has to be made in all three.
           keepsBound(held->undoInput, 20);
         }
       }},
      {"SpacesAPI::allowMemoryAsk",
       [](const VeltoAPI& api) {
         // Follows the allowRequest row: the undo input is looked at only when the call hands back
         // a held allow.
         if (const auto held = api.spaces().allowMemoryAsk("ask-1")) {
           keepsBound(held->undoInput, 20);
         }
       }},
      {"SpacesAPI::undo",
       [](const VeltoAPI& api) {
         // The held allow is made by hand instead of being taken from allowRequest, so undo is
         // called whatever bytes the transport answers with. Its time is that of the call, and its
         // input has a single entry, "approvalId", naming the same "req-1" that the request rows
         // use.
         const HeldAllow held{std::chrono::system_clock::now(),
                              "velto_approval_undo",
                              {{"approvalId", JSONValue("req-1")}}};
         api.spaces().undo(held);
       }},
      {"SpacesAPI::heldAnswers",
       [](const VeltoAPI& api) { keepsBound(api.spaces().heldAnswers(kSpace)); }},
      {"SpacesAPI::decideAnswer",
       [](const VeltoAPI& api) {
         (void)api.spaces().decideAnswer({.answer = "answer-1", .space = kSpace, .send = true,
                                          .text = "Yes, Friday", .sharedOnly = true});
       }},

      {"SpacesAPI::addable",
       [](const VeltoAPI& api) {
         const SpaceAddable addable = api.spaces().addable(kSpace);
         keepsBound(addable.groups);
         // The answer nests three deep: groups, the caps of a group, and the spaces of a cap. Each
         // list is checked before the loop that walks it, so an over-long one stops the run before
         // its elements are visited.
         for (const SpaceAddableGroup& group : addable.groups) {
           keepsBound(group.caps);
           for (const SpaceAddableCap& cap : group.caps) keepsBound(cap.spaces);
         }
       }},
      {"SpacesAPI::liveCaps", [](const VeltoAPI& api) { keepsBound(api.spaces().liveCaps()); }},
      {"SpacesAPI::bring", [](const VeltoAPI& api) { (void)api.spaces().bring(kSpace, "cap-1"); }},

      {"SpacesAPI::pauseAgents",
       [](const VeltoAPI& api) { (void)api.spaces().pauseAgents(kSpace); }},
      {"SpacesAPI::resumeAgents",
       [](const VeltoAPI& api) { (void)api.spaces().resumeAgents(kSpace); }},

      {"SpacesAPI::people",
       [](const VeltoAPI& api) {
         // The two flags are both true here, so the call with either of them off is not made by
         // this row.
         const SpacePeople people = api.spaces().people(kSpace, true, true);
         keepsBound(people.people);
         keepsBound(people.agents);
         keepsBound(people.caps);
         keepsBound(people.bring);
         // Sessions have a limit of their own, taken from SpaceNamedSession, while the four lists
         // before them use the default bound.
         keepsBound(people.sessions, SpaceNamedSession::maxRead);
         // The recent list may be absent, which differs from an empty one: absent skips the check,
         // empty passes it.
         if (people.recent) keepsBound(*people.recent);
       }},
      {"SpacesAPI::askSession",
       [](const VeltoAPI& api) {
         // The session is put together here with kRoot as its first field and kUUID as its last,
         // two different ids, so that askSession can be called without first reading the people of
         // a space.
         const SpaceNamedSession session{kRoot, "shed-build", "Ana", kUUID};
         (void)api.spaces().askSession(kConversation, kKey, session, "How far along?");
       }},
      {"SpacesAPI::nameSession",
       [](const VeltoAPI& api) { (void)api.spaces().nameSession(kRoot, "Shed build"); }},
      {"SpacesAPI::privateCatchUp",
       [](const VeltoAPI& api) {
         (void)api.spaces().privateCatchUp(kSpace, "disc-1", kUUID, kRoot);
       }},
      {"SpacesAPI::startConversation",
       [](const VeltoAPI& api) { (void)api.spaces().startConversation("user-1"); }},

      {"SpacesAPI::agentLevels",
       [](const VeltoAPI& api) {
         const SpaceAgentLevels levels = api.spaces().agentLevels(kSpace);
         keepsBound(levels.steps);
         // From here on each list is held to the maximum that SpaceAgentLevels names for it; only
         // the steps above use the default bound. A changed maximum is followed without an edit
         // here.
         keepsBound(levels.agents, SpaceAgentLevels::maxAgents);
         keepsBound(levels.computers, SpaceAgentLevels::maxComputers);
         keepsBound(levels.people, SpaceAgentLevels::maxPeople);
       }},
      {"SpacesAPI::setAgentLevel",
       [](const VeltoAPI& api) {
         // The change names its own space, so unlike in most rows kSpace is not passed to the call
         // but sits inside what folderChange returns.
         const SpaceLevelAnswer answer = api.spaces().setAgentLevel(folderChange(), true);
         // The set and held parts are tested separately, not as either-or: an answer with one of
         // them, both or neither goes through, and each part that is there gets its check.
         if (answer.set) keepsBound(answer.set->still, SpaceLevelSet::maxStill);
         if (answer.held) keepsBound(answer.held->undoInput, 20);
       }},
      {"SpacesAPI::applyToAllSpaces",
       [](const VeltoAPI& api) {
         // This row asks with the memory level, where setAgentLevel uses folders, so between them
         // the two rows send different levels for the same agent.
         const SpaceAllSpacesPlan plan = api.spaces().applyToAllSpaces(
             "ana@example.com", ChatAgentRef::agent(kUUID), SpaceLevel::memory, true);
         // A plan over all spaces is bounded by the plan's own maximum rather than by the default
         // for lists.
         keepsBound(plan.spaces, SpaceAllSpacesPlan::maxSpaces);
       }},
      {"SpacesAPI::log",
       [](const VeltoAPI& api) { keepsBound(api.spaces().log(kSpace, 100), 100); }},

      {"SpacesAPI::space", [](const VeltoAPI& api) { checkDetail(api.spaces().space(kSpace)); }},

      {"SpacesAPI::discussions",
       [](const VeltoAPI& api) { checkDiscussions(api.spaces().discussions(kSpace)); }},
      {"SpacesAPI::startDiscussion",
       [](const VeltoAPI& api) {
         (void)api.spaces().startDiscussion(kSpace, "Roof", "Which boards?", kKey);
       }},
      {"SpacesAPI::nameDiscussion",
       [](const VeltoAPI& api) { (void)api.spaces().nameDiscussion(kSpace, kRoot, "Roof"); }},
      {"SpacesAPI::pinDiscussion",
       [](const VeltoAPI& api) { api.spaces().pinDiscussion(kSpace, kRoot, true); }},
      {"SpacesAPI::renameDiscussion",
       [](const VeltoAPI& api) { (void)api.spaces().renameDiscussion(kSpace, kRoot, "Roof"); }},
      {"SpacesAPI::archiveDiscussion",
       [](const VeltoAPI& api) { (void)api.spaces().archiveDiscussion(kSpace, kRoot, true); }},
      {"SpacesAPI::send",
       [](const VeltoAPI& api) {
         (void)api.spaces().send({.conversationID = kConversation, .key = kKey,
                                  .text = "See you Friday", .discussion = kRoot,
                                  .mentions = {SpaceMentionTarget::person(kUUID)},
                                  .replyTo = "msg-1"});
       }},
      {"SpacesAPI::page",
       [](const VeltoAPI& api) { checkPage(api.spaces().page(kConversation, "main", "msg-1")); }},

      {"SpacesAPI::requests",
       [](const VeltoAPI& api) {
         const auto requests = api.spaces().requests(kSpace);
         keepsBound(requests);
         // What a request can and cannot do are two separate lists, so each is bounded alone: a
         // full list on both sides still passes.
         for (const SpaceRequest& request : requests) {
           keepsBound(request.can);
           keepsBound(request.cannot);
         }
       }},
      {"SpacesAPI::activity",
       [](const VeltoAPI& api) { keepsBound(api.spaces().activity(kSpace, 20), 20); }},

      {"SpacesAPI::ask",
       [](const VeltoAPI& api) { (void)api.spaces().ask("cap-1", kSpace, "What is due?"); }},
      {"SpacesAPI::setCallable",
       [](const VeltoAPI& api) { keepsBound(api.spaces().setCallable("cap-1", kSpace, false)); }},
      {"SpacesAPI::setGuests",
       [](const VeltoAPI& api) { (void)api.spaces().setGuests("cap-1", kSpace, true); }},
      {"SpacesAPI::remove",
       [](const VeltoAPI& api) { (void)api.spaces().remove(kSpace, "cap-1"); }},
      {"SpacesAPI::makeCap",
       [](const VeltoAPI& api) { (void)api.spaces().makeCap("ver-1", "Shed plans", 3600); }},

      {"SpacesAPI::boardList",
       [](const VeltoAPI& api) {
         const SpaceBoardPage page = api.spaces().boardList(kSpace);
         // The page is checked against the board's own item limit before the evidence of the items
         // is looked at. bound() makes that limit the signed value keepsBound expects.
         keepsBound(page.items, bound(SpaceBoardPage::maxItems));
         for (const BoardItem& item : page.items) checkBoardItem(item);
       }},
      {"SpacesAPI::boardHeld", [](const VeltoAPI& api) { (void)api.spaces().boardHeld(kSpace); }},
      // The in-memory answer comes at once, whatever the server would hold.
      {"SpacesAPI::boardWatch",
       [](const VeltoAPI& api) { (void)api.spaces().boardWatch(kSpace, 0); }},
      {"SpacesAPI::boardShow",
       [](const VeltoAPI& api) {
         // The item is given as plain "12", the form most board rows use; boardClaim passes "#12"
         // instead, so both spellings are sent.
         const BoardItemDetail detail = api.spaces().boardShow(kSpace, "12");
         keepsBound(detail.history, bound(BoardItemDetail::maxHistory));
         // A card is optional on an item; its options are read only when it is there.
         if (detail.card) keepsBound(detail.card->options);
       }},
      {"SpacesAPI::boardPut",
       [](const VeltoAPI& api) {
         // boardPut hands back the item it wrote, and this goes through the same check as the
         // items of boardList.
         checkBoardItem(api.spaces().boardPut({.spaceID = kSpace, .title = "Order boards",
                                               .why = "Roof first", .needs = "start_work",
                                               .repository = "ana/shed", .key = "put-key-1"}));
       }},
      {"SpacesAPI::boardClaim",
       [](const VeltoAPI& api) { (void)api.spaces().boardClaim(kSpace, "#12"); }},
      {"SpacesAPI::boardVeltoTake",
       [](const VeltoAPI& api) { (void)api.spaces().boardVeltoTake(kSpace, "12"); }},
      {"SpacesAPI::boardVeltoTakeNext",
       [](const VeltoAPI& api) { (void)api.spaces().boardVeltoTakeNext(std::nullopt); }},
      {"SpacesAPI::boardTakeBack",
       [](const VeltoAPI& api) { (void)api.spaces().boardTakeBack(kSpace, "12"); }},
      {"SpacesAPI::boardStopRun", [](const VeltoAPI& api) { api.spaces().boardStopRun(kUUID); }},
      {"SpacesAPI::boardComplete",
       [](const VeltoAPI& api) {
         // Evidence is sent here as a list of one entry, whereas checkBoardItem bounds the
         // evidence that comes back on items.
         api.spaces().boardComplete({.spaceID = kSpace, .item = "12", .epoch = 3,
                                     .outcome = "Boards ordered", .evidence = {"Order 5521"}});
       }},
      {"SpacesAPI::boardRelease",
       [](const VeltoAPI& api) { api.spaces().boardRelease(kSpace, "12", "ana@example.com"); }},
      {"SpacesAPI::boardComment",
       [](const VeltoAPI& api) { api.spaces().boardComment(kSpace, "12", "Roof first"); }},
      {"SpacesAPI::boardAnswerCard",
       [](const VeltoAPI& api) { api.spaces().boardAnswerCard(kUUID, "yes"); }},
      {"SpacesAPI::boardReopen",
       [](const VeltoAPI& api) { api.spaces().boardReopen(kSpace, "12"); }},

      {"SpacesAPI::guests",
       [](const VeltoAPI& api) {
         const SpaceGuestList list = api.spaces().guests(kSpace);
         // The limit on guests is tested before the loop, which does several checks for each
         // guest.
         keepsBound(list.guests, bound(SpaceGuestList::maxRead));
         for (const SpaceGuest& guest : list.guests) {
           // Agents and connectors have limits named by their own nested types, applied anew for
           // every guest.
           keepsBound(guest.agents, bound(SpaceGuest::Agent::maxRead));
           keepsBound(guest.connectors, bound(SpaceGuest::Connector::maxRead));
           // The account path is meant to be opened in the app, so it gets the site-path check and
           // not the link rule that the handoff rows apply to their results.
           staysOnSite(guest.accountPath);
           // Only a guest with a same-person part has facts and answers; without this test the two
           // checks below would read through an empty value.
           if (guest.samePerson) {
             keepsBound(guest.samePerson->facts, bound(SpaceGuest::SamePerson::maxFacts));
             keepsBound(guest.samePerson->answers, bound(SpaceGuest::SamePerson::maxAnswersRead));
           }
         }
       }},
      {"SpacesAPI::removeGuest",
       [](const VeltoAPI& api) {
         (void)api.spaces().removeGuest("01HZX3K5V9Q8W7E6R5T4Y3M2N2", std::nullopt, kSpace);
       }},
      {"SpacesAPI::samePerson",
       [](const VeltoAPI& api) {
         (void)api.spaces().samePerson("01HZX3K5V9Q8W7E6R5T4Y3M2N2", "q-1", "same", kSpace);
       }},
      {"SpacesAPI::guestAccountHandoff",
       [](const VeltoAPI& api) {
         // The path comes out as "/spaces/", the space id, "/guests/", the guest id and
         // "/account". The first piece is wrapped in std::string because C++ has no + for two C
         // strings; without it the expression would not compile. What comes back is a link to
         // open, so it has to pass links::https.
         opensOnly(api.spaces().guestAccountHandoff(std::string("/spaces/") + kSpace +
                                                    "/guests/01HZX3K5V9Q8W7E6R5T4Y3M2N2/account"),
                   links::https);
       }},
      {"SpacesAPI::guestPreviewHandoff",
       [](const VeltoAPI& api) {
         // Takes only the space, with no path to build, but its link is held to the same https
         // rule as the account handoff.
         opensOnly(api.spaces().guestPreviewHandoff(kSpace), links::https);
       }},

      {"SpacesAPI::security", [](const VeltoAPI& api) { (void)api.spaces().security(kSpace); }},
      {"SpacesAPI::securityCatalog",
       [](const VeltoAPI& api) {
         // The catalog is asked for with the word "mail", and its three lists each get the default
         // bound separately.
         const SpaceSecurityCatalog catalog = api.spaces().securityCatalog(kSpace, "mail");
         keepsBound(catalog.entries);
         keepsBound(catalog.yours);
         keepsBound(catalog.kinds);
       }},
      {"SpacesAPI::securityPreview",
       [](const VeltoAPI& api) {
         // This row covers the overload that takes a space and an ask; the next row of the same
         // name covers the one that takes a draft's id. Both names have to stay equal, as the
         // overloads share one.
         checkPreview(api.spaces().securityPreview(kSpace, SpaceSecurityAsk::set("row-1", true)));
       }},
      {"SpacesAPI::securityPreview",
       [](const VeltoAPI& api) { checkPreview(api.spaces().securityPreview("draft-1")); }},
      {"SpacesAPI::securityApply",
       [](const VeltoAPI& api) {
         // The ask is made with entry here, while the preview row uses set, so both ways of
         // building an ask are exercised.
         const SpaceSecurityApplied applied =
             api.spaces().securityApply(kSpace, SpaceSecurityAsk::entry("preset-1"));
         // What was not applied and who has no account are separate lists, each with its own
         // bound.
         keepsBound(applied.notApplied);
         keepsBound(applied.noAccount);
       }},
      {"SpacesAPI::securityCheck",
       [](const VeltoAPI& api) { (void)api.spaces().securityCheck(kSpace, "agent-1", "mail"); }},
      {"SpacesAPI::startSecurityDraft",
       [](const VeltoAPI& api) {
         (void)api.spaces().startSecurityDraft({.spaceID = kSpace,
                                                .request = "Only mail from the team",
                                                .draftID = "draft-1"});
       }},
      // No lines asked after: a look that does not hold for news.
      {"SpacesAPI::securityRun",
       [](const VeltoAPI& api) { (void)api.spaces().securityRun("run-1", std::nullopt); }},
      {"SpacesAPI::keepSecurityDraft",
       [](const VeltoAPI& api) { api.spaces().keepSecurityDraft("draft-1", "Team mail"); }},
      {"SpacesAPI::removeKeptSecurity",
       [](const VeltoAPI& api) { api.spaces().removeKeptSecurity("entry-1"); }},

      {"SpacesAPI::askVeltoToSetUp",
       [](const VeltoAPI& api) { (void)api.spaces().askVeltoToSetUp("A space for the shed"); }},
      {"SpacesAPI::latestDraft",
       [](const VeltoAPI& api) {
         // There may be no latest draft. The optional is tested before it is dereferenced, because
         // checkDraft takes a draft that exists.
         if (const auto draft = api.spaces().latestDraft()) checkDraft(*draft);
       }},
      {"SpacesAPI::startDraft",
       [](const VeltoAPI& api) { checkDraft(api.spaces().startDraft("A shed space", "org-1")); }},
      {"SpacesAPI::readDraft",
       [](const VeltoAPI& api) { checkDraft(api.spaces().readDraft("draft-1")); }},
      {"SpacesAPI::updateDraft",
       [](const VeltoAPI& api) {
         // The edit starts from its defaults and sets only the name and a list with one address,
         // so the call carries a partial edit. The 2 passed beside it is the same number
         // createFromDraft sends for "draft-1".
         SpaceDraftEdit edit;
         edit.name = "Shed";
         edit.emails = std::vector<std::string>{"ana@example.com"};
         checkDraft(api.spaces().updateDraft("draft-1", 2, edit));
       }},
      {"SpacesAPI::dropDraft", [](const VeltoAPI& api) { api.spaces().dropDraft("draft-1"); }},
      {"SpacesAPI::createFromDraft",
       [](const VeltoAPI& api) { keepsBound(api.spaces().createFromDraft("draft-1", 2).notMade); }},

      {"SpacesAPI::shareChoices",
       [](const VeltoAPI& api) { keepsBound(api.spaces().shareChoices(), 500); }},
      {"SpacesAPI::prepareShare",
       [](const VeltoAPI& api) {
         // The clock is owned by a temporary shared_ptr that lives to the end of this statement.
         // The raw pointer is therefore good for the whole call, but must not be used after it;
         // code that needs the clock later has to keep the shared_ptr in a variable.
         const ProjectShareReview review = api.spaces().prepareShare(
             "alpha-1", kSpace, "share-key-1", std::make_shared<ManualClock>().get());
         // Repositories and accounts share one limit but are measured separately, so each may
         // reach mostListed.
         keepsBound(review.repositories, bound(ProjectShareReview::mostListed));
         keepsBound(review.accounts, bound(ProjectShareReview::mostListed));
       }},
      {"SpacesAPI::decideShare",
       [](const VeltoAPI& api) {
         // The second decideShare overload takes a whole review in place of ids. It is built here
         // instead of coming from prepareShare, so the decision is sent whatever the transport
         // answers. The review lists one repository, and the empty braces leave the list after it
         // empty.
         const ProjectShareReview review =
             ProjectShareReview::make("req-1", kHash, "Shed", {"ana/shed"}, {}, 1, true);
         (void)api.spaces().decideShare(review, true);
       }},

      {"SpacesAPI::projectRead",
       [](const VeltoAPI& api) {
         (void)api.spaces().projectRead({.tool = "velto_space_projects", .spaceID = kSpace,
                                         .connectionID = kUUID, .cursor = "c1"});
       }},
      {"SpacesAPI::projectCode",
       [](const VeltoAPI& api) {
         // The result is a temporary that lasts until the statement ends, so its entries can be
         // measured without storing it. They are held to SpaceProjectCode's own limit.
         keepsBound(api.spaces().projectCode(kSpace, kUUID, "code:shed").entries,
                    bound(SpaceProjectCode::mostEntries));
       }},
      {"SpacesAPI::projectSource",
       [](const VeltoAPI& api) {
         (void)api.spaces().projectSource(kSpace, kUUID, "file:plans.md", "c1");
       }},

      {"SpacesAPI::addAgent",
       [](const VeltoAPI& api) {
         (void)api.spaces().addAgent(ChatAgentRef::agent(kUUID), kSpace);
       }},
      {"SpacesAPI::removeAgent",
       [](const VeltoAPI& api) {
         (void)api.spaces().removeAgent(ChatAgentRef::agent(kUUID), kRoot, kSpace);
       }},
  };
}

}  // namespace velto::fuzz
