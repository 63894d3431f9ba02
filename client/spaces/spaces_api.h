// SpacesAPI: the record of the spaces area on the Core server (shared spaces, their counts,
// tags, discussions, messages, requests, caps and detail). It holds the tool client the
// area's operations use; each operation is declared here and defined in the area's own
// sources.
//
// Not for the records of a space: those sit in their own headers in this folder.
#ifndef VELTO_CLIENT_SPACES_SPACES_API_H_
#define VELTO_CLIENT_SPACES_SPACES_API_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/core/tool_client.h"
#include "client/core/clock.h"
#include "client/projects/project_share.h"
#include "client/projects/space_project.h"
#include "client/spaces/space_counts.h"
#include "client/spaces/space_management.h"
#include "client/spaces/space_summary.h"
#include "client/spaces/space_tag_chip.h"

namespace velto {

// The record that holds the spaces area's operations: made from a tool client
// (`SpacesAPI{tools}`), or handed out by VeltoAPI::spaces(). A value, cheap to copy (copies
// share the token provider, the HTTP client and the org scope); safe to share between
// threads.
//
// Every operation makes its tool call(s) with a 30-second time-out. A broken argument rule
// is reported and throws `UnexpectedFailure` before anything is sent; failures of the call
// pass through as ToolClient::call throws them; a missing part of the answer the operation
// cannot do without is VeltoError unreadable naming the tool; a broken postcondition is
// reported and throws `UnexpectedFailure`, dropping what was read. Inputs leave out every
// optional member that is none (never null).
//
// Names: operations that differ only by their argument labels keep one C++ name where their
// parameter lists differ; where the overloads would collide, the name takes the first label:
//   decide(request:) / decide(offer:) / decide(proposal:)  ->  decideRequest / decideOffer /
//                                                               decideProposal
//   invite(spaceID:email:...) / invite(spaceID:userID:...) ->  inviteEmail / inviteUserID
//   list(tag:) / list(tag:working:)                         ->  list(tag, working = false)
struct SpacesAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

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
  [[nodiscard]] std::vector<SpaceSummary> list(const std::optional<std::string>& tag = std::nullopt,
                                               bool working = false) const;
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
  [[nodiscard]] bool setTag(const std::string& spaceID, const std::string& tag,
                            SpaceTagScope scope, bool remove = false) const;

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
      const std::shared_ptr<const Clock>& clock = Clock::system()) const;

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
  [[nodiscard]] JSONValue projectRead(const std::string& tool, const std::string& spaceID,
                                      const std::optional<std::string>& connectionID,
                                      const std::optional<std::string>& cursor,
                                      const std::optional<std::string>& handle) const;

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
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_API_H_
