// CollaborationAPI: the area of who collaborates in a scope on the Core server: pages of
// the work contexts in a space, a cap or the person's fleet and their changes, a context's
// resources and log, the owner's settings and consultation policy, taking part in a space,
// its repositories and suggestions, a context's privacy, saved requests and questions put
// to the person behind a context.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_COLLABORATION_COLLABORATION_API_H_
#define VELTO_CLIENT_COLLABORATION_COLLABORATION_API_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "client/collaboration/collaboration_log.h"
#include "client/collaboration/collaboration_log_request.h"
#include "client/collaboration/collaboration_page.h"
#include "client/collaboration/collaboration_participant.h"
#include "client/collaboration/collaboration_read_request.h"
#include "client/collaboration/collaboration_request_receipt.h"
#include "client/collaboration/collaboration_scope.h"
#include "client/collaboration/collaboration_settings.h"
#include "client/collaboration/collaboration_suggestions.h"
#include "client/core/json_value.h"
#include "client/core/tool_client.h"

namespace velto {

// The resources of one context and how much of its list was read.
struct CollaborationResources {
  std::vector<CollaborationResource> resources;
  CollaborationResourceRead read;
};

// The area of who collaborates in a scope: made from a tool client
// (`CollaborationAPI{tools}`), or handed out by VeltoAPI::collaboration(). A value, cheap to
// copy (copies share the token provider, the HTTP client and the org scope); safe to share
// between threads; it keeps nothing between calls.
//
// Every operation makes at most one tool call (firstPage two), with a timeout of 30 seconds,
// and retries nothing. A broken precondition is reported and throws `UnexpectedFailure`
// before anything is sent. Failures of the call pass through as ToolClient::call throws
// them. Byte counts are of the UTF-8 encoding.
struct CollaborationAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The page size of the first read.
  static constexpr std::int64_t firstReadLimit = 50;

  // ---- Reads (velto_collaboration_list)

  // A page of `scope`: "scope", "limit", "cursor" when given, "waitMs" when above 0,
  // "described" and "older" (true) when asked. Preconditions "an authorized scope and
  // bounded watch" (scope valid, 1 <= limit <= 100, 0 <= waitMS <= 15000) and "a bounded
  // opaque continuation" (cursor 1 to 524288 bytes). The answer through CollaborationPage::read.
  [[nodiscard]] CollaborationPage read(const CollaborationReadRequest& request) const;
  // What is going on in `scope`: firstRead, else a plain page of 25.
  [[nodiscard]] CollaborationPage firstPage(const CollaborationScope& scope) const;
  // The first read: limit 50, described. None when the call or the page fails with
  // VeltoError invalid_input; every other failure is thrown.
  [[nodiscard]] std::optional<CollaborationPage> firstRead(const CollaborationScope& scope) const;
  // With a cursor, the next page after it (limit 25); without, older contexts (limit 100,
  // older, and described for the fleet only).
  [[nodiscard]] CollaborationPage morePage(const CollaborationScope& scope,
                                           const std::optional<std::string>& cursor) const;
  // Without a cursor and not walking: firstRead. Otherwise a page of 25 after `cursor`, the
  // server waiting up to waitMS (0 to 15000) for changes.
  [[nodiscard]] std::optional<CollaborationPage> followPage(const CollaborationScope& scope,
                                                            const std::optional<std::string>& cursor,
                                                            std::int64_t waitMS, bool walking) const;
  // A page of 25 of the resources of `contextID` after `cursor`. Precondition "exact
  // resource continuation custody" (scope valid, contextID a UUID, cursor 1 to 16000
  // bytes). Throws VeltoError unreadable "collaboration resource page" for another schema,
  // mode, scope or context, or more than 256 resources, and the resource readers' failures.
  [[nodiscard]] CollaborationResources resources(const CollaborationScope& scope,
                                                 const std::string& contextID,
                                                 const std::string& cursor) const;

  // ---- Settings (velto_collaboration_settings)

  // The owner's settings (input {}).
  [[nodiscard]] CollaborationSettings settings() const;
  // Changes the settings reviewed at `revision` for `ownerID` by `patch`, sent unchanged
  // with "schema", "expected_owner_id" and "expected_policy_revision". Precondition "a
  // reviewed owner/revision and explicit changed fields" (a UUID owner, revision >= 1, a
  // patch with a member). Throws VeltoError unauthorized "The signed-in account changed.
  // Reopen this view." (reason "account_changed") when the answer is another owner's.
  [[nodiscard]] CollaborationSettings patchSettings(const std::string& ownerID, std::int64_t revision,
                                                    const std::map<std::string, JSONValue>& patch) const;

  // ---- Acting (a space is named here by its 26-character id)

  // Whether the person takes part in collaboration in `spaceID`, set to `enabled` when
  // given (velto_collaboration_participation). Precondition "an actual Zaru Space ID".
  // Unreadable "Space collaboration participation" unless the answer names the same space
  // (exactly) and "enabled" is a boolean.
  [[nodiscard]] bool participation(const std::string& spaceID, std::optional<bool> enabled) const;
  // The repositories attached to `spaceID` after `operation` ("list", "attach" or "detach")
  // of `repoID` (velto_collaboration_repositories). Preconditions "an actual Zaru Space
  // ID", "one explicit repository operation" and "a bounded exact repository ID" (1 to 1000
  // characters). Unreadable "Space repository attachments" (not an array of at most 200)
  // and "Space repository IDs" (an id missing, repeated, or not 1 to 1000 characters).
  [[nodiscard]] std::vector<std::string> repositories(const std::string& spaceID,
                                                      const std::string& operation,
                                                      const std::optional<std::string>& repoID) const;
  // Sets the privacy of the person's context `contextID` (velto_collaboration_privacy);
  // any 2xx answer is success, its body unread. Precondition "one exact explicit owner privacy choice" (a
  // UUID context, and a valid scope, or no scope and a privateActivity).
  void privacy(const std::string& contextID, std::optional<bool> privateActivity,
               const std::optional<CollaborationScope>& scope) const;
  // The receipt of the saved request `id` (velto_collaboration_request). Precondition "an
  // exact saved collaboration request" (msg- and 32 lower-case hex digits).
  [[nodiscard]] CollaborationRequestReceipt request(const std::string& id) const;
  // The log of `contextID` owned by `ownerID` (velto_collaboration_log), "filter"
  // "everything" or "updates". Precondition "one exact work context and its owner" (scope
  // valid, UUIDs, 1 <= limit <= 100).
  [[nodiscard]] CollaborationLog log(const CollaborationLogRequest& request) const;
  // Asks the person behind `contextID` the question `text`, sent untrimmed under `key`
  // (velto_collaboration_person_ask); the saved request's id. Preconditions "a Space or the
  // person's fleet", "one exact work context", "a bounded question" (not blank, at most
  // 16000 UTF-16 code units) and "a key made once per send" (8 to 160 of letters, digits and
  // "_.:-"). Unreadable "collaboration question receipt" unless the answer's "requestId" is
  // msg- and 32 lower-case hex digits.
  [[nodiscard]] std::string personAsk(const CollaborationScope& scope, const std::string& contextID,
                                      const std::string& text, const std::string& key) const;
  // The repository suggestions of `spaceID` (velto_collaboration_suggestions). Precondition
  // "an actual Zaru Space ID".
  [[nodiscard]] CollaborationSuggestions suggestions(const std::string& spaceID) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_COLLABORATION_COLLABORATION_API_H_
