// WorldFilingAPI: the area of filing conversation bursts under projects on the Core server:
// the person's tracked projects, the filing of one shared space or of one conversation,
// naming a space's projects, and filing a whole conversation or one burst.
//
// Not the records (filing_read.h, filing_receipt.h, burst_row.h) and not the id rules
// (world_filing_id.h).
#ifndef VELTO_CLIENT_WORLD_WORLD_FILING_API_H_
#define VELTO_CLIENT_WORLD_WORLD_FILING_API_H_

#include <string>
#include <utility>
#include <vector>

#include "client/core/tool_client.h"
#include "client/world/world_filing_source.h"

namespace velto {

// The area of filing conversation bursts under projects: made from a tool client
// (`WorldFilingAPI{tools}`), or handed out by VeltoAPI::filing(). A value, cheap to copy
// (copies share the token provider, the HTTP client and the org scope); safe to share between
// threads. Every operation is one tool call with a timeout of 30 seconds and fails with the
// VeltoError of the tool call; a broken precondition is UnexpectedFailure before anything is
// sent.
struct WorldFilingAPI : WorldFilingSource {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // Implicit, so the area is made as `WorldFilingAPI{tools}` like the other areas.
  WorldFilingAPI(ToolClient tools) : tools(std::move(tools)) {}  // NOLINT

  // The person's tracked projects (velto_project_list {"state": "tracked"}): the first 500
  // rows that FilingProject::read takes. Throws VeltoError unreadable naming the tool when
  // the answer has no "projects" array; UnexpectedFailure when "each project once" fails.
  [[nodiscard]] std::vector<FilingProject> trackedProjects() const override;

  // The filing of the space `space` (velto_world_filing {"spaceId"}), without bursts.
  // Precondition "a Space by its ULID" (WorldFilingID::space). Throws VeltoError unreadable
  // naming the tool when the answer has no "spaces" array or holds another space's filing
  // ("the Space asked for").
  [[nodiscard]] FilingRead filingSpace(const std::string& space) const override;

  // The filing of the conversation `conversation` (velto_world_filing {"conversationId"}),
  // with only that conversation's bursts. Precondition "a conversation by its id"
  // (WorldFilingID::conversation). Throws VeltoError unreadable naming the tool when the
  // answer has no "spaces" or no "bursts" array.
  [[nodiscard]] FilingRead filingConversation(const std::string& conversation) const override;

  // Names the projects of a space (velto_world_space_projects, sent as given). Preconditions,
  // in order: "a Space by its ULID", "at most ten projects, each once" (distinct project
  // place ids, "project:" form), "a fresh key per press" (a UUID in its 36-character form,
  // sent unchanged). Throws VeltoError unreadable naming the tool when the answer has no
  // known "mode".
  [[nodiscard]] SpaceProjectsReceipt nameProjects(const std::string& spaceID,
                                                  const std::vector<std::string>& projects,
                                                  const std::string& key) const override;

  // Files a conversation ("conversation:" and its id) or one burst (its key) under
  // `projects` (velto_world_chat_file), or under no project when the list is empty
  // (velto_world_chat_no_project, no "projects" sent). Preconditions, in order: "a stretch's
  // key or a conversation's scope", "at most ten projects, each once", "a fresh key per
  // press". Throws VeltoError unreadable naming the tool called when the answer is not an
  // object. Missing flags default: recorded true, none when no project was named.
  [[nodiscard]] FilingReceipt file(const std::string& scope,
                                   const std::vector<std::string>& projects,
                                   const std::string& key) const override;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_WORLD_FILING_API_H_
