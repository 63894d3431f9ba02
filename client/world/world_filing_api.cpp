/*
 * Carries out each filing operation as one blocking tool call. Arguments are checked before
 * anything is sent and packed into a small input struct whose stored fields form the request; the
 * answer then becomes a record. An answer without the part an operation depends on is refused as
 * unreadable, while lesser gaps are filled with defaults. The operations keep no state between
 * calls and share only the tool client, so they may be called in any order.
 */
#include "client/world/world_filing_api.h"

#include <algorithm>
#include <optional>
#include <unordered_set>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/distinct_ids.h"
#include "client/core/id_checks.h"
#include "client/core/server_refusal.h"
#include "client/core/stored_form.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/world/world_filing_id.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kProjectList = "velto_project_list";
constexpr const char* kFiling = "velto_world_filing";
constexpr const char* kSpaceProjects = "velto_world_space_projects";
constexpr const char* kChatFile = "velto_world_chat_file";
constexpr const char* kNoProject = "velto_world_chat_no_project";
constexpr std::int64_t kProjects = 500;

struct StateInput {
  std::string state;
};
VELTO_STORED_FIELDS(StateInput, state)

struct SpaceInput {
  // The member names double as the request's keys, so renaming one changes what the server
  // receives.
  std::string spaceId;
};
VELTO_STORED_FIELDS(SpaceInput, spaceId)

struct ConversationInput {
  // Goes to the same tool as SpaceInput; the key that is present tells the server whether a space
  // or a conversation is meant.
  std::string conversationId;
};
VELTO_STORED_FIELDS(ConversationInput, conversationId)

struct NameInput {
  std::string spaceId;
  std::vector<std::string> projects;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(NameInput, spaceId, projects, idempotencyKey)

struct FileInput {
  std::string scope;
  // Stays unset when no project is named, so the no-project tool gets no list at all, not even an
  // empty one.
  std::optional<std::vector<std::string>> projects;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(FileInput, scope, projects, idempotencyKey)

// At most ten distinct project place ids, as the caller must pass them.
bool projectList(const std::vector<std::string>& projects) {
  // An empty list passes, which file() relies on to mean "no project". Eleven ids fail on size
  // before they are compared, and "project:a" given twice fails as a repeat.
  return projects.size() <= static_cast<std::size_t>(WorldFilingID::projectLimit) &&
         idsAreDistinct(projects, [](const std::string& id) { return id; }) &&
         std::all_of(projects.begin(), projects.end(),
                     [](const std::string& id) { return WorldFilingID::project(id); });
}

// The project place ids of an answer's "projects": each string normalized, the others and
// those that do not normalize dropped; repeats kept, nothing cut but at the house bound.
std::vector<std::string> answeredProjects(JSONValueRef value) {
  std::vector<std::string> out;
  for (const JSONValue& element : reading::items(value)) {
    const auto text = element.string();
    // For example ["alpha", 7, "project:alpha"] gives "project:alpha" twice: the number is dropped
    // and both strings normalize to the same id. The result therefore need not satisfy
    // projectList().
    if (auto id = text ? WorldFilingID::normalized(*text) : std::nullopt) {
      out.push_back(std::move(*id));
    }
  }
  return out;
}

}  // namespace

std::vector<FilingProject> WorldFilingAPI::trackedProjects() const {
  const auto answer = tools.call<JSONValue>(kProjectList, StateInput{"tracked"}, kTimeout);
  // Tells a missing list from an empty one: [] returns no projects, while anything but an array
  // throws.
  if (answer["projects"].array() == nullptr) throw VeltoError::unreadable(kProjectList);
  // One set serves the whole answer and is lent to every row's read, so a row can be judged
  // against the rows before it. A set made per row would lose that.
  std::unordered_set<std::string> seen;
  auto projects = reading::records(answer["projects"], kProjects,
                                   [&seen](const JSONValue& row) {
                                     return FilingProject::read(row, seen);
                                   });
  VELTO_ENSURE(idsAreDistinct(projects, [](const FilingProject& p) { return p.id; }),
               "each project once");
  return projects;
}

FilingRead WorldFilingAPI::filingSpace(const std::string& space) const {
  VELTO_REQUIRE(WorldFilingID::space(space), "a Space by its ULID");
  FilingRead read =
      FilingRead::read(tools.call<JSONValue>(kFiling, SpaceInput{space}, kTimeout));
  // True for an empty list as well, so an answer with no filings passes and comes back without
  // spaces; only a filing of a different space makes it false.
  const bool asked = std::all_of(read.spaces.begin(), read.spaces.end(),
                                 [&space](const SpaceFiling& s) { return s.spaceID == space; });
  // Another space's filing is the server's fault: the answer is refused, and the rule,
  // which then holds, is stated as the operation's postcondition.
  if (!asked) throw reading::refuse(kFiling, "spaces", "the Space asked for");
  // Cleared even if the server sent bursts, so a space read never carries them.
  read.bursts.reset();
  return read;
}

FilingRead WorldFilingAPI::filingConversation(const std::string& conversation) const {
  VELTO_REQUIRE(WorldFilingID::conversation(conversation), "a conversation by its id");
  FilingRead read = FilingRead::read(
      tools.call<JSONValue>(kFiling, ConversationInput{conversation}, kTimeout));
  // Must come before the filtering, which dereferences the optional. An empty array is a valid
  // answer and gives a conversation without bursts.
  if (!read.bursts) throw VeltoError::unreadable(kFiling);
  // Bursts of other conversations are dropped quietly, unlike the foreign space that makes
  // filingSpace() refuse the whole answer. The read's spaces are left as they came.
  std::erase_if(*read.bursts,
                [&](const BurstRow& row) { return row.conversationID != conversation; });
  VELTO_ENSURE(std::all_of(read.bursts->begin(), read.bursts->end(),
                           [&](const BurstRow& row) { return row.conversationID == conversation; }),
               "the conversation's own stretches");
  return read;
}

SpaceProjectsReceipt WorldFilingAPI::nameProjects(const std::string& spaceID,
                                                  const std::vector<std::string>& projects,
                                                  const std::string& key) const {
  VELTO_REQUIRE(WorldFilingID::space(spaceID), "a Space by its ULID");
  // An empty list is allowed and is sent as an empty list to the same tool; only file() switches
  // tools for it.
  VELTO_REQUIRE(projectList(projects), "at most ten projects, each once");
  VELTO_REQUIRE(isUUIDString(key), "a fresh key per press");
  const auto answer =
      tools.call<JSONValue>(kSpaceProjects, NameInput{spaceID, projects, key}, kTimeout);
  const auto mode = reading::string(answer["mode"]);
  // An unknown mode is refused rather than passed on, so a receipt holds only modes SpaceFiling
  // lists. The call has already been made by now, so a throw here does not mean the server
  // recorded nothing.
  if (!mode || std::find(SpaceFiling::modes.begin(), SpaceFiling::modes.end(), *mode) ==
                   SpaceFiling::modes.end()) {
    throw VeltoError::unreadable(kSpaceProjects);
  }
  return SpaceProjectsReceipt(answeredProjects(answer["projects"]), *mode,
                              reading::flag(answer["recorded"], true));
}

FilingReceipt WorldFilingAPI::file(const std::string& scope,
                                   const std::vector<std::string>& projects,
                                   const std::string& key) const {
  VELTO_REQUIRE(WorldFilingID::scope(scope), "a stretch's key or a conversation's scope");
  VELTO_REQUIRE(projectList(projects), "at most ten projects, each once");
  VELTO_REQUIRE(isUUIDString(key), "a fresh key per press");
  // Decides three things together: the tool, whether a list is sent, and the default for "none".
  // With {"project:alpha"} the chat file tool gets the list and a missing "none" reads as false;
  // with {} the no-project tool gets no list and it reads as true.
  const bool named = !projects.empty();
  const char* tool = named ? kChatFile : kNoProject;
  FileInput input{scope, std::nullopt, key};
  if (named) input.projects = projects;
  const auto answer = tools.call<JSONValue>(tool, input, kTimeout);
  // Being an object is all that is demanded: {} still yields a receipt, with the scope asked for
  // and recorded true.
  if (answer.object() == nullptr) throw VeltoError::unreadable(tool);
  // An empty scope is no scope: the scope asked for stands, as for a missing one.
  auto filed = reading::stringOfLength(answer["scope"], 1, reading::kAnyLength);
  // The projects are those the answer names, not those requested, so a caller can see a difference
  // between the two.
  FilingReceipt receipt(filed ? std::move(*filed) : scope, answeredProjects(answer["projects"]),
                        reading::flag(answer["none"], !named), reading::count(answer["decided"]),
                        reading::flag(answer["recorded"], true));
  VELTO_POST(!receipt.scope.empty() && receipt.decided >= 0, "a receipt");
  return receipt;
}

// The API root's getter of this area, defined here so that the root includes no area.
WorldFilingAPI VeltoAPI::filing() const { return {tools}; }

}  // namespace velto
