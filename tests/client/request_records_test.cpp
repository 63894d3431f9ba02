// The request records of the public operations, default-built: each member a caller leaves
// out holds what the operation took when the argument was left out.
#include <functional>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/account/account_register_push_request.h"
#include "client/account/account_set_org_member_request.h"
#include "client/account/session_keychain_options.h"
#include "client/account/sign_in_post_request.h"
#include "client/agents/agent_edit.h"
#include "client/agents/agents_edit_request.h"
#include "client/agents/agents_machines_request.h"
#include "client/agents/agents_record_computer_access_timing_request.h"
#include "client/agents/agents_revoke_request.h"
#include "client/agents/agents_save_computer_access_request.h"
#include "client/agents/builder_runs_start_author_request.h"
#include "client/agents/managed_setup_change.h"
#include "client/agents/new_standing_agent.h"
#include "client/caps/caps_gallery_request.h"
#include "client/caps/caps_grant_memory_request.h"
#include "client/collaboration/collaboration_log_request.h"
#include "client/collaboration/collaboration_read_request.h"
#include "client/conversations/agent_identity.h"
#include "client/conversations/agent_system_identity.h"
#include "client/conversations/chat_act_request.h"
#include "client/conversations/chat_answer_request.h"
#include "client/conversations/chat_cards_request.h"
#include "client/conversations/chat_move_request.h"
#include "client/conversations/chat_search_request.h"
#include "client/conversations/chat_send_request.h"
#include "client/conversations/chat_set_recipients_request.h"
#include "client/conversations/chat_stored_file_capture_request.h"
#include "client/conversations/chat_suggested_destination_request.h"
#include "client/conversations/chat_sync_draft_update_request.h"
#include "client/conversations/chat_thread_request.h"
#include "client/conversations/conversation_history_read_context.h"
#include "client/conversations/conversation_open_context.h"
#include "client/conversations/thread_message_settle_request.h"
#include "client/core/bounded_data_limits.h"
#include "client/core/call_failure_answer.h"
#include "client/core/clock.h"
#include "client/core/core_download_request.h"
#include "client/core/core_events_request.h"
#include "client/core/curl_transport.h"
#include "client/core/date.h"
#include "client/core/redirect_policy.h"
#include "client/core/server_sent_event_lines_options.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_api_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/directory/directory_drop.h"
#include "client/keys/server_form.h"
#include "client/keys/service_entry.h"
#include "client/memory/memory_browse_request.h"
#include "client/memory/memory_choose_suggestion_request.h"
#include "client/memory/memory_recall_request.h"
#include "client/memory/memory_review_project_request.h"
#include "client/memory/memory_review_takeaway_request.h"
#include "client/memory/memory_scene_message.h"
#include "client/memory/memory_unfiled_sessions_request.h"
#include "client/memory/memory_views_request.h"
#include "client/people/people_map_ask_request.h"
#include "client/spaces/spaces_board_complete_request.h"
#include "client/spaces/spaces_board_put_request.h"
#include "client/spaces/spaces_create_request.h"
#include "client/spaces/spaces_decide_answer_request.h"
#include "client/spaces/spaces_leave_request.h"
#include "client/spaces/spaces_list_request.h"
#include "client/spaces/spaces_project_read_request.h"
#include "client/spaces/spaces_send_request.h"
#include "client/spaces/spaces_set_member_request.h"
#include "client/spaces/spaces_set_tag_request.h"
#include "client/spaces/spaces_start_security_draft_request.h"
#include "client/telemetry/chat_switch_phase.h"
#include "client/telemetry/extension_failure_keep_request.h"
#include "client/telemetry/hero_perf_sample.h"
#include "client/telemetry/hero_scroll_record_request.h"
#include "client/telemetry/journey_attempt_failure.h"
#include "client/telemetry/journey_hour_stamp_request.h"
#include "client/waiting/approval_history.h"
#include "client/waiting/stream_decide_request.h"
#include "client/waiting/stream_filter.h"
#include "client/waiting/sync_pull_request.h"
#include "client/waiting/waiting_answer_request.h"
#include "client/world/host_document.h"
#include "client/world/working_scene_message.h"
#include "client/world/world_insets_body_request.h"
#include "client/world/world_scene_message.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

// One record: the checks of its default-built value against the old defaults.
struct Row {
  // Goes into the trace of each check. Many records share member names such as cursor and limit,
  // so a failure without it wouldn't say at once which record it came from.
  const char* record;
  // Builds the record and compares its members. It is a std::function so that one table type can
  // hold plain lambdas as well as those that capture shared objects, as the client options need.
  std::function<void()> check;
};

// Each check uses expectations that don't stop the test, so one changed default is reported
// together with the others in the table. A member added to a record isn't covered until a line is
// added to its row.
TEST(RequestRecords, LeftOutMembersHoldTheOldDefaults) {
  const Row rows[] = {
      {"ChatSendRequest",
       [] {
         // With empty braces an aggregate's members take their own initializers or, lacking one,
         // an empty value. A flag can't be left unset this way.
         const ChatSendRequest r{};
         EXPECT_THAT(r.attachments, IsEmpty());
         // An optional keeps "not given" apart from a value that is given but empty. The lists in
         // this record have no such third state and only have to be empty.
         EXPECT_EQ(r.to, std::nullopt);
         EXPECT_EQ(r.recipientSessions, std::nullopt);
         EXPECT_EQ(r.replyTo, std::nullopt);
         EXPECT_THAT(r.mentions, IsEmpty());
         EXPECT_THAT(r.context, IsEmpty());
         EXPECT_EQ(r.continuation, std::nullopt);
       }},
      {"ChatSearchRequest",
       [] {
         const ChatSearchRequest r{};
         EXPECT_EQ(r.conversationID, std::nullopt);
         EXPECT_EQ(r.discussionID, std::nullopt);
         EXPECT_EQ(r.cursor, std::nullopt);
         // The record picks no page size. A number here would look the same as one chosen by the
         // caller.
         EXPECT_EQ(r.limit, std::nullopt);
       }},
      {"ChatThreadRequest",
       [] {
         const ChatThreadRequest r{};
         EXPECT_EQ(r.before, std::nullopt);
         EXPECT_EQ(r.limit, std::nullopt);
         EXPECT_EQ(r.discussionID, std::nullopt);
       }},
      {"ChatCardsRequest",
       [] {
         const ChatCardsRequest r{};
         EXPECT_EQ(r.conversationID, std::nullopt);
         EXPECT_EQ(r.cursor, std::nullopt);
         EXPECT_EQ(r.limit, std::nullopt);
         EXPECT_EQ(r.settledSince, std::nullopt);
         // A plain flag and not an optional, so leaving it out and passing false can't be told
         // apart later.
         EXPECT_FALSE(r.needsInput);
       }},
      {"ChatAnswerRequest",
       [] {
         const ChatAnswerRequest r{};
         EXPECT_EQ(r.option, std::nullopt);
         EXPECT_EQ(r.text, std::nullopt);
         EXPECT_EQ(r.review, std::nullopt);
         // The answer's parts start absent, but hold has a definite value: a caller has to ask for
         // it.
         EXPECT_FALSE(r.hold);
       }},
      {"ChatActRequest",
       [] {
         const ChatActRequest r{};
         EXPECT_EQ(r.until, std::nullopt);
         EXPECT_EQ(r.version, std::nullopt);
         EXPECT_EQ(r.body, std::nullopt);
         EXPECT_FALSE(r.hold);
       }},
      {"CoreEventsRequest",
       [] {
         const CoreEventsRequest r{};
         EXPECT_THAT(r.query, IsEmpty());
         EXPECT_EQ(r.lastEventID, std::nullopt);
         EXPECT_FALSE(r.renewOnAuth);
         // This asks only that the member tests false, which an empty callback does as well as a
         // plain flag.
         EXPECT_FALSE(r.onOpen);
         // An enum has no absent state, so its default is a real choice: a refused token is met
         // with renewOnce unless the caller picks something else.
         EXPECT_EQ(r.onRefusedToken, CallFailure::RefusedToken::renewOnce);
       }},
      {"ServerFormFields",
       [] {
         // Only the url is given, and the checks run on the finished form and not on the record
         // passed to its constructor. The title stays empty, so nothing is derived from the url to
         // fill it.
         const ServerForm form({.url = "https://m.example"});
         EXPECT_EQ(form.title, "");
         // Automatic is the starting choice, which fits a form whose token, client id and secret
         // are all still empty.
         EXPECT_EQ(form.auth, ServerForm::Auth::automatic);
         EXPECT_EQ(form.token, "");
         EXPECT_THAT(form.headers, IsEmpty());
         EXPECT_THAT(form.arguments, IsEmpty());
         EXPECT_EQ(form.clientID, "");
         EXPECT_EQ(form.clientSecret, "");
         EXPECT_EQ(form.scope, "");
       }},
      {"ServiceEntryFields",
       [] {
         // Declared without braces: a const object compiles this way only if the class or its
         // members provide their own default construction.
         const ServiceEntry entry;
         // An untouched entry writes an empty object. Fields that weren't filled in are left out
         // of the body and don't appear as null or as empty text.
         EXPECT_EQ(entry.body(), JSONValue::Object());
         EXPECT_THAT(entry.site, IsEmpty());
       }},
      {"MemoryRecallRequest",
       [] {
         const MemoryRecallRequest r{};
         // Recall and browse have the same three optional members but are separate types, so each
         // is checked for itself. A default changed in one wouldn't show in the other.
         EXPECT_EQ(r.source, std::nullopt);
         EXPECT_EQ(r.cursor, std::nullopt);
         EXPECT_EQ(r.limit, std::nullopt);
       }},
      {"MemoryBrowseRequest",
       [] {
         const MemoryBrowseRequest r{};
         EXPECT_EQ(r.source, std::nullopt);
         EXPECT_EQ(r.cursor, std::nullopt);
         EXPECT_EQ(r.limit, std::nullopt);
       }},
      {"MemoryViewsRequest",
       [] {
         const MemoryViewsRequest r{};
         // This record has a query where the two before it have a source; the paging members are
         // the same.
         EXPECT_EQ(r.query, std::nullopt);
         EXPECT_EQ(r.cursor, std::nullopt);
         EXPECT_EQ(r.limit, std::nullopt);
       }},
      {"MemoryReviewProjectRequest",
       [] {
         const MemoryReviewProjectRequest r{};
         EXPECT_EQ(r.name, std::nullopt);
         EXPECT_EQ(r.into, std::nullopt);
         // Absent differs from an empty list: a request that says nothing about people isn't one
         // that names nobody. The same goes for the members around it.
         EXPECT_EQ(r.people, std::nullopt);
         EXPECT_EQ(r.expectedHeads, std::nullopt);
         // The record doesn't make up a key. A caller who wants a repeated request to be
         // recognised has to supply one.
         EXPECT_EQ(r.idempotencyKey, std::nullopt);
       }},
      {"MemoryUnfiledSessionsRequest",
       [] {
         const MemoryUnfiledSessionsRequest r{};
         EXPECT_EQ(r.cursor, std::nullopt);
         EXPECT_EQ(r.limit, std::nullopt);
         // Summary is absent and not empty or false, so the choice is still open when the request
         // is read.
         EXPECT_EQ(r.summary, std::nullopt);
       }},
      {"MemoryReviewTakeawayRequest",
       [] { EXPECT_EQ(MemoryReviewTakeawayRequest{}.text, std::nullopt); }},
      {"MemoryChooseSuggestionRequest",
       [] {
         // All three ways of describing the choice start absent, so an untouched record names
         // neither a project nor a new name.
         const MemoryChooseSuggestionRequest r{};
         EXPECT_EQ(r.name, std::nullopt);
         EXPECT_EQ(r.projectID, std::nullopt);
         EXPECT_EQ(r.note, std::nullopt);
       }},
      {"CapsGalleryRequest",
       [] {
         const CapsGalleryRequest r{};
         EXPECT_EQ(r.query, std::nullopt);
         EXPECT_EQ(r.category, std::nullopt);
         // Query and category can be absent, but all is a plain flag and starts off, so the wider
         // listing has to be asked for.
         EXPECT_FALSE(r.all);
       }},
      {"CapsGrantMemoryRequest",
       [] {
         // Both lists start empty, so a grant that was only default-built names no source and no
         // handle.
         const CapsGrantMemoryRequest r{};
         EXPECT_THAT(r.sources, IsEmpty());
         EXPECT_THAT(r.handles, IsEmpty());
       }},
      {"AgentEdit", [] { EXPECT_TRUE(AgentEdit::make({}).isEmpty()); }},
      {"ManagedAdvanced", [] { EXPECT_TRUE(ManagedAdvanced::make({}).isEmpty()); }},
      {"NewStandingAgent",
       [] {
         // Slug and purpose are given by name and the rest is left out. Designated initializers
         // must follow the order of declaration, so swapping these two members in the record would
         // stop this from compiling.
         const NewStandingAgent r{.slug = "ab", .purpose = "p"};
         EXPECT_EQ(r.responsibilities, std::nullopt);
         EXPECT_EQ(r.schedule, std::nullopt);
         EXPECT_EQ(r.budget, std::nullopt);
         // An optional, so "not said" stays apart from an outright no.
         EXPECT_EQ(r.wakeByPeers, std::nullopt);
         EXPECT_EQ(r.spaces, std::nullopt);
       }},
      {"JourneyAttemptFailure",
       [] {
         // The outcome is set by hand and the details stay absent. An http outcome doesn't bring a
         // status with it, so code that records a failure has to add the status itself.
         const JourneyAttemptFailure r{.outcome = JourneyOutcome::http};
         EXPECT_EQ(r.status, std::nullopt);
         EXPECT_EQ(r.code, std::nullopt);
         EXPECT_EQ(r.check, std::nullopt);
         EXPECT_EQ(r.cached, std::nullopt);
       }},
      {"ApprovalHistoryRequestFields",
       [] {
         const ApprovalHistoryRequest r;
         // The query is plain text and starts empty, while the two positions in the history are
         // optionals. An empty position could be mistaken for a real one.
         EXPECT_EQ(r.query, "");
         EXPECT_EQ(r.before, std::nullopt);
         EXPECT_EQ(r.accessBefore, std::nullopt);
         // Attempts count from zero, so a record nobody touched stands for the first try.
         EXPECT_EQ(r.attempt, 0);
       }},
      {"StreamFilterFields",
       [] {
         // Built from one criterion. The other five must stay absent, or a filter for one cap
         // would quietly narrow the stream by something else too.
         const StreamFilter r({.capId = "c1"});
         EXPECT_EQ(r.keyId, std::nullopt);
         EXPECT_EQ(r.agentId, std::nullopt);
         EXPECT_EQ(r.personId, std::nullopt);
         EXPECT_EQ(r.spaceId, std::nullopt);
         EXPECT_EQ(r.kind, std::nullopt);
       }},
      {"SpacesListRequest",
       [] {
         const SpacesListRequest r{};
         EXPECT_EQ(r.tag, std::nullopt);
         // The tag can be absent, but working is a plain flag, so a list request without it asks
         // for no such narrowing.
         EXPECT_FALSE(r.working);
       }},
      {"SpacesSetTagRequest", [] { EXPECT_FALSE(SpacesSetTagRequest{}.remove); }},
      {"SpacesCreateRequest",
       [] {
         const SpacesCreateRequest r{};
         EXPECT_EQ(r.about, std::nullopt);
         EXPECT_EQ(r.preset, std::nullopt);
         // Draft and draft version are separate optionals and both start absent. The record
         // doesn't tie them together, so setting one leaves the other as it was.
         EXPECT_EQ(r.draft, std::nullopt);
         EXPECT_EQ(r.draftVersion, std::nullopt);
         EXPECT_EQ(r.org, std::nullopt);
       }},
      {"SpacesLeaveRequest", [] { EXPECT_FALSE(SpacesLeaveRequest{}.close); }},
      {"SpacesSetMemberRequest",
       [] {
         const SpacesSetMemberRequest r{};
         EXPECT_EQ(r.role, std::nullopt);
         // Starts false, so a caller who only sets a role can't remove the member by leaving
         // something out. The flags that close a Space or take a tag away follow the same rule.
         EXPECT_FALSE(r.remove);
       }},
      {"SpacesDecideAnswerRequest",
       [] {
         const SpacesDecideAnswerRequest r{};
         EXPECT_EQ(r.text, std::nullopt);
         // An optional flag with three states: yes, no and not said. A plain bool would turn
         // silence into a no.
         EXPECT_EQ(r.sharedOnly, std::nullopt);
       }},
      {"SpacesSendRequest",
       [] {
         const SpacesSendRequest r{};
         // Mentions are an empty list when left out and replyTo is absent, the same defaults the
         // chat send request has for these members.
         EXPECT_THAT(r.mentions, IsEmpty());
         EXPECT_EQ(r.replyTo, std::nullopt);
       }},
      {"SpacesBoardPutRequest", [] { EXPECT_EQ(SpacesBoardPutRequest{}.spaceID, std::nullopt); }},
      {"SpacesBoardCompleteRequest",
       [] {
         const SpacesBoardCompleteRequest r{};
         EXPECT_EQ(r.spaceID, std::nullopt);
         // The epoch starts absent and not at zero, since zero could be taken for an epoch the
         // caller had really seen.
         EXPECT_EQ(r.epoch, std::nullopt);
       }},
      {"SpacesStartSecurityDraftRequest",
       [] {
         // Nothing is filled in for the draft, not even a Space, so a request without spaceID
         // stays distinguishable from one for an existing Space.
         const SpacesStartSecurityDraftRequest r{};
         EXPECT_EQ(r.spaceID, std::nullopt);
         EXPECT_EQ(r.name, std::nullopt);
         EXPECT_EQ(r.about, std::nullopt);
         EXPECT_EQ(r.draftID, std::nullopt);
       }},
      {"SpacesProjectReadRequest",
       [] {
         const SpacesProjectReadRequest r{};
         EXPECT_EQ(r.connectionID, std::nullopt);
         // Absent matters more than it seems: the project read refuses an empty cursor, so a
         // default of "" would make each first page fail. Left absent, the member adds no key to
         // the request body.
         EXPECT_EQ(r.cursor, std::nullopt);
         EXPECT_EQ(r.handle, std::nullopt);
       }},
  };
  for (const Row& row : rows) {
    // The trace lasts for one turn of the loop, so a failure is labelled with its own row and not
    // with an earlier one.
    SCOPED_TRACE(row.record);
    row.check();
  }
}

TEST(RequestRecords, AccountAgentsCollaborationPeopleWaitingLeftOutMembersHoldTheOldDefaults) {
  const Row rows[] = {
      {"AccountSetOrgMemberRequest",
       [] {
         const AccountSetOrgMemberRequest r{};
         // Email and user id are both absent at first. The record itself doesn't demand that one
         // of them be set, so that has to be settled by whoever uses it.
         EXPECT_EQ(r.email, std::nullopt);
         EXPECT_EQ(r.userID, std::nullopt);
         EXPECT_EQ(r.role, std::nullopt);
         // Removal is opt-in, as with a Space's members: a request that sets only a role leaves
         // this off.
         EXPECT_FALSE(r.remove);
       }},
      {"AccountRegisterPushRequest", [] { EXPECT_FALSE(AccountRegisterPushRequest{}.clear); }},
      {"SignInPostRequest", [] { EXPECT_TRUE(SignInPostRequest{}.bounded); }},
      // The store is left to the caller here: its default is the device's own store.
      {"SessionKeychainOptions",
       [] {
         const SessionKeychainOptions r{.store = nullptr};
         // The stored item's name has a default in all three parts, the last being absent.
         // Changing one of them would make the client look for a session under another name than
         // the one it was saved with.
         EXPECT_EQ(r.item, (SecretItemName{"com.velto.app", "session", std::nullopt}));
         EXPECT_FALSE(r.rule);
       }},
      {"AgentsMachinesRequest", [] { EXPECT_FALSE(AgentsMachinesRequest{}.refreshModels); }},
      {"AgentsEditRequest",
       [] {
         const AgentsEditRequest r{};
         EXPECT_EQ(r.why, std::nullopt);
         // Off by default, so an edit with this member left out is meant for real. A trial has to
         // be asked for.
         EXPECT_FALSE(r.dryRun);
       }},
      {"AgentsSaveComputerAccessRequest",
       [] { EXPECT_EQ(AgentsSaveComputerAccessRequest{}.journey, std::nullopt); }},
      {"AgentsRecordComputerAccessTimingRequest",
       [] { EXPECT_EQ(AgentsRecordComputerAccessTimingRequest{}.outcome, std::nullopt); }},
      {"AgentsRevokeRequest",
       [] {
         const AgentsRevokeRequest r{};
         EXPECT_EQ(r.why, std::nullopt);
         // Revoking an agent doesn't extend to its caps unless the caller says so.
         EXPECT_FALSE(r.revokeCaps);
       }},
      {"BuilderRunsStartAuthorRequest",
       [] {
         const BuilderRunsStartAuthorRequest r{};
         EXPECT_EQ(r.label, std::nullopt);
         // No lifetime is chosen here. The member is absent and not zero, which would read as a
         // lifetime of no seconds.
         EXPECT_EQ(r.ttlSeconds, std::nullopt);
         EXPECT_EQ(r.spaceID, std::nullopt);
       }},
      {"CollaborationReadRequest", [] { EXPECT_EQ(CollaborationReadRequest{}.cursor, std::nullopt); }},
      {"CollaborationLogRequest", [] { EXPECT_EQ(CollaborationLogRequest{}.cursor, std::nullopt); }},
      {"PeopleMapAskRequest", [] { EXPECT_FALSE(PeopleMapAskRequest{}.again); }},
      {"StreamDecideRequest",
       [] {
         const StreamDecideRequest r{};
         EXPECT_FALSE(r.hold);
         // What was shown is optional, so a decision made without it can be told from one that
         // refers to something empty.
         EXPECT_EQ(r.shown, std::nullopt);
       }},
      {"SyncPullRequest",
       [] {
         // Without a cookie, account or time zone the pull carries no earlier position and no
         // guess taken from the device.
         const SyncPullRequest r{};
         EXPECT_EQ(r.cookie, std::nullopt);
         EXPECT_EQ(r.account, std::nullopt);
         EXPECT_EQ(r.tz, std::nullopt);
       }},
      {"WaitingAnswerRequest",
       [] {
         const WaitingAnswerRequest r{};
         EXPECT_EQ(r.chosen, std::nullopt);
         // A null pointer, so the record carries no clock of its own. The stored file capture
         // further down differs: its clock defaults to the system one.
         EXPECT_EQ(r.clock, nullptr);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    row.check();
  }
}

TEST(RequestRecords, TelemetryLeftOutMembersHoldTheOldDefaults) {
  const Row rows[] = {
      {"ChatSwitchPhase",
       [] {
         // None of the three is defaulted to an enumerator, so a phase that lacks its source or
         // outcome isn't counted as one of the known ones.
         const ChatSwitchPhase r{};
         EXPECT_EQ(r.source, std::nullopt);
         EXPECT_EQ(r.outcome, std::nullopt);
         EXPECT_EQ(r.composer, std::nullopt);
       }},
      {"ExtensionFailureKeepRequest",
       [] {
         // The four members given here are just values the record holds. The check builds the
         // record and reads it back, and doesn't use the folder.
         const ExtensionFailureKeepRequest r{
             .violation = ContractViolation(ContractKind::precondition, "rule", "f.cpp", 1),
             .surface = "widgets",
             .folder = "/tmp",
             .now = Date{}};
         // Compared with a default-built value and not with written-out numbers, so this follows
         // the type if its own starting counts change.
         EXPECT_EQ(r.counts, ContractCounts{});
       }},
      {"HeroPerfSample",
       [] {
         const HeroPerfSample r{};
         // As with the counts above, the facts only have to equal an untouched set of facts, while
         // cadence and mark have to be absent.
         EXPECT_EQ(r.facts, HeroPerfFacts{});
         EXPECT_EQ(r.cadence, std::nullopt);
         EXPECT_EQ(r.mark, std::nullopt);
       }},
      {"HeroScrollRecordRequest",
       [] {
         const HeroScrollRecordRequest r{};
         EXPECT_EQ(r.gesture, std::nullopt);
         EXPECT_EQ(r.source, std::nullopt);
         EXPECT_EQ(r.room, std::nullopt);
         // Numbers and flags start as empty collections, so a caller can add to them directly,
         // without first checking whether they exist.
         EXPECT_THAT(r.numbers, IsEmpty());
         EXPECT_THAT(r.flags, IsEmpty());
       }},
      {"JourneyHourStampRequest", [] { EXPECT_FALSE(JourneyHourStampRequest{}.floored); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    row.check();
  }
}

TEST(RequestRecords, HostMessagesAndPresentationLeftOutMembersHoldTheOldDefaults) {
  const Row rows[] = {
      {"WorldSceneMessage",
       [] {
         // Everything except land is supplied, in the order of declaration that designated
         // initializers require. The edition and text are small valid JSON objects, and the state
         // comes from a constructor of its own.
         const WorldSceneMessage r{.id = "s",
                                   .edition = "{}",
                                   .text = "{}",
                                   .state = WorldSceneState("world", std::nullopt, ""),
                                   .platform = "web",
                                   .appVersion = "1",
                                   .locale = "en"};
         EXPECT_EQ(r.land, std::nullopt);
       }},
      {"WorkingSceneMessage",
       [] {
         const WorkingSceneMessage r{};
         EXPECT_EQ(r.space, std::nullopt);
         EXPECT_EQ(r.selected, std::nullopt);
         // Absent and not 0 or 1, so a scene that never reported its zoom differs from one that
         // reported a plain value.
         EXPECT_EQ(r.zoom, std::nullopt);
       }},
      {"MemorySceneMessage", [] { EXPECT_EQ(MemorySceneMessage{}.selected, std::nullopt); }},
      {"HostDocument", [] { EXPECT_FALSE(HostDocument{}.object); }},
      {"WorldInsetsBodyRequest",
       [] { EXPECT_TRUE(WorldInsetsBodyRequest{.insets = WorldInsets(0, 0, 0, 0, 0)}.sheet); }},
      {"DirectoryDrop", [] { EXPECT_EQ(DirectoryDrop{}.before, std::nullopt); }},
      {"AgentIdentity",
       [] {
         // An identity that knows nothing states nothing: each of its five parts is absent, and
         // none falls back to some general kind of agent.
         const AgentIdentity r{};
         EXPECT_EQ(r.kind, std::nullopt);
         EXPECT_EQ(r.wake, std::nullopt);
         EXPECT_EQ(r.computer, std::nullopt);
         EXPECT_EQ(r.system, std::nullopt);
         EXPECT_EQ(r.host, std::nullopt);
       }},
      {"AgentSystemIdentity",
       [] {
         // The same five names as in the identity above, but in a type of its own, so its defaults
         // could drift apart without these lines.
         const AgentSystemIdentity r{};
         EXPECT_EQ(r.kind, std::nullopt);
         EXPECT_EQ(r.wake, std::nullopt);
         EXPECT_EQ(r.system, std::nullopt);
         EXPECT_EQ(r.computer, std::nullopt);
         EXPECT_EQ(r.host, std::nullopt);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    row.check();
  }
}

TEST(RequestRecords, ChatDraftsAndCoreReadsLeftOutMembersHoldTheOldDefaults) {
  const Row rows[] = {
      {"ChatSyncDraftUpdateRequest",
       [] { EXPECT_EQ(ChatSyncDraftUpdateRequest{}.discussionID, std::nullopt); }},
      {"ChatSetRecipientsRequest",
       [] { EXPECT_EQ(ChatSetRecipientsRequest{}.discussion, std::nullopt); }},
      {"ChatMoveRequest",
       [] {
         // The target place is given as an explicit end and not by leaving it out. A directory
         // drop differs, as its before member is an optional and starts absent.
         const ChatMoveRequest r{.row = "space:s1",
                                 .to = DirectorySectionKey::pinned(),
                                 .before = DirectoryBefore::end(),
                                 .operationID = "op"};
         EXPECT_EQ(r.shown, std::nullopt);
         // Without an expected version the move makes no claim about the state it was based on. A
         // default number would claim one that the caller never saw.
         EXPECT_EQ(r.expectedVersion, std::nullopt);
       }},
      {"ChatSuggestedDestinationRequest",
       [] {
         const ChatSuggestedDestinationRequest r{};
         // Discussion and parent are independent and both absent, so an untouched request ties the
         // suggestion to neither.
         EXPECT_EQ(r.discussion, std::nullopt);
         EXPECT_EQ(r.parent, std::nullopt);
       }},
      {"ConversationOpenContext",
       [] { EXPECT_EQ(ConversationOpenContext{}.discussionID, std::nullopt); }},
      {"ConversationHistoryReadContext",
       [] {
         const ConversationHistoryReadContext r{};
         EXPECT_EQ(r.discussionKey, std::nullopt);
         // Null as in the waiting answer, so code that reads this context has to deal with a
         // missing clock.
         EXPECT_EQ(r.clock, nullptr);
       }},
      {"ThreadMessageSettleRequest",
       [] { EXPECT_FALSE(ThreadMessageSettleRequest{}.reactionsListed); }},
      {"ChatStoredFileCaptureRequest",
       [] {
         const ChatStoredFileCaptureRequest r{};
         EXPECT_EQ(r.after, std::nullopt);
         // This record does bring a clock. The comparison passes only if separate calls to
         // Clock::system() return values that compare equal, as a shared clock does.
         EXPECT_EQ(r.clock, Clock::system());
       }},
      {"CallFailureAnswer",
       [] {
         // Taken before the record is built, because the record reads the time as its default.
         // Taken afterwards, it could be later than the value it is meant to bound.
         const Date before = Date::clock::now();
         const CallFailureAnswer r{};
         EXPECT_EQ(r.retryAfter, std::nullopt);
         // The default is the moment of construction, which can't be compared for equality, so it
         // is held between two readings. Both bounds include equality, so a clock that hasn't
         // ticked in between still passes. A fixed default such as an empty Date would fall below
         // the first reading.
         EXPECT_GE(r.now, before);
         EXPECT_LE(r.now, Date::clock::now());
       }},
      {"CoreDownloadRequest", [] { EXPECT_FALSE(CoreDownloadRequest{}.onLength); }},
      {"BoundedDataLimits",
       [] {
         // Cap and policy are spelled out, and only the deadline is left to its default. Absent
         // means that no time limit was stated, which a zero duration couldn't express.
         const BoundedDataLimits r{.cap = 1, .policy = RedirectPolicy::refuseAll()};
         EXPECT_EQ(r.deadline, std::nullopt);
       }},
      {"ServerSentEventLinesOptions",
       [] { EXPECT_TRUE(ServerSentEventLinesOptions{}.repairText); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    row.check();
  }
}

// The records the two clients' constructors take: server, tokens and sender are required.
TEST(RequestRecords, ClientOptionsLeftOutMembersHoldTheOldDefaults) {
  // Both rows need a server and a sender, so these are built once, ahead of the table. The origin
  // is a loopback one and the checks only build records, so nothing is sent to it.
  const VeltoServer server = VeltoServer::fromOrigin("http://127.0.0.1:1");
  const VeltoHTTP http(VeltoHTTP::Options{});
  // The lambdas capture server and http by reference, so both have to outlive the table. Declaring
  // them first ensures that.
  const Row rows[] = {
      {"ToolClientOptions",
       [&] {
         // The tokens are null but still written out, since they are among the required members.
         // The checks below don't use them.
         const ToolClientOptions r{.server = server, .tokens = nullptr, .http = http};
         EXPECT_EQ(r.org, std::nullopt);
         // A plain null pointer where org is an absent optional, so the two need different
         // comparisons.
         EXPECT_EQ(r.scope, nullptr);
       }},
      {"VeltoAPIOptions",
       [&] {
         // The same two defaults as the tool client's options, checked again because this is a
         // separate type and the two clients should start out alike.
         const VeltoAPIOptions r{.server = server, .tokens = nullptr, .http = http};
         EXPECT_EQ(r.org, std::nullopt);
         EXPECT_EQ(r.scope, nullptr);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.record);
    row.check();
  }
}

}  // namespace
}  // namespace velto
