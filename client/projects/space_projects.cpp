// The operations of SpacesAPI that read the projects shared in a space: the checked read over
// the four shared-project tools, a code folder, a page of a source, and the notes of a
// sources answer.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "client/conversations/chat_api.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/projects/space_project.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
// Sent as "limit" with each read, and equal to kMostSources, so an answer holding more sources
// than were asked for is refused.
constexpr std::int64_t kPageLimit = 50;
constexpr std::size_t kSpaceIDLength = 26;
constexpr std::size_t kLongestCursor = 2000;
constexpr std::size_t kMostSources = 50;
// Bounds the folder notes and the memory note together: 51 folder notes pass only when no memory
// note follows them.
constexpr std::size_t kMostNotes = 51;
constexpr std::size_t kLongestNote = 2000;

constexpr std::array<std::string_view, 4> kSharedReads{
    "velto_space_projects", "velto_space_project", "velto_space_project_sources",
    "velto_space_source"};

// Absent, null, or a UUID string.
bool isVersionOrNothing(JSONValueRef value) {
  if (!value || value.isNull()) return true;
  const auto text = value.string();
  return text && isUUIDString(*text);
}

}  // namespace

// Checks the parts the shared-project tools have in common and hands the answer back unchanged,
// leaving the records inside it to their own readers. The first broken rule throws, so a caller
// gets either the whole answer or none of it.
JSONValue SpacesAPI::checkSharedAnswer(JSONValue answer, bool needsBasis) {
  const JSONValueRef cursor = answer["cursor"];
  // An absent or null cursor passes. One that is present must meet the same 1 to 2,000 character
  // range projectRead requires of a request, so a cursor accepted here can be sent back for the
  // next page.
  if (cursor && !cursor.isNull()) {
    const auto text = cursor.string();
    if (!text || !text::hasCharacterCount(*text, 1, kLongestCursor)) {
      throw VeltoError::unreadable("shared project continuation");
    }
  }
  if (needsBasis) {
    const auto scopeHash = answer["basis"]["scopeHash"].string();
    if (!scopeHash || scopeHash->size() != 64 || containsNonLowercaseHex(*scopeHash)) {
      throw VeltoError::unreadable("shared project selection");
    }
  }
  // Runs for every tool, since an answer that carries neither field passes. These are the two
  // places a source page's version comes from.
  if (!isVersionOrNothing(answer["artifact"]["version_id"]) ||
      !isVersionOrNothing(answer["capture_ref"]["artifact_version_id"])) {
    throw VeltoError::unreadable("shared source version");
  }
  if (answer["sources"].array() != nullptr) {
    // One past the bound is enough to know the list is too long.
    const auto sources =
        reading::items(answer["sources"], static_cast<std::int64_t>(kMostSources) + 1);
    if (sources.size() > kMostSources) throw VeltoError::unreadable("shared project sources");
    for (const JSONValue& source : sources) {
      const JSONValue::Object* object = source.object();
      // An element that is not an object, or has no "versionId", is passed over here. A single
      // malformed version, however, refuses the whole answer.
      if (object == nullptr || !object->contains("versionId")) continue;
      if (!isVersionOrNothing(source["versionId"])) {
        throw VeltoError::unreadable("shared source version");
      }
    }
  }
  return answer;
}

// The one path to the shared-project tools, used by projectCode and projectSource: it checks the
// request, builds the input, calls the tool and passes the answer through checkSharedAnswer.
// Callers therefore read only answers whose common parts were already checked.
JSONValue SpacesAPI::projectRead(const SpacesProjectReadRequest& request) const {
  const auto& tool = request.tool;
  const auto& spaceID = request.spaceID;
  const auto& connectionID = request.connectionID;
  const auto& cursor = request.cursor;
  const auto& handle = request.handle;
  // The tool arrives as plain text, so it is matched against the list before it becomes a Tool;
  // without this, any tool name could be called from here.
  VELTO_REQUIRE(std::find(kSharedReads.begin(), kSharedReads.end(), tool) !=
                           kSharedReads.end(),
                       "a shared project read");
  VELTO_REQUIRE(isID(spaceID) && text::characterCount(spaceID) == kSpaceIDLength,
                       "a Space id");
  VELTO_REQUIRE(!connectionID || ChatAPI::isUUIDText(*connectionID),
                       "an opaque connection id");
  VELTO_REQUIRE(!cursor || text::hasCharacterCount(*cursor, 1, kLongestCursor),
                       "a bounded continuation");
  VELTO_REQUIRE(!handle || text::hasCharacterCount(*handle, 1, SpaceProjectSource::longestHandle),
                       "an exact bounded source handle");
  JSONValue::Object input{{"spaceId", spaceID}, {"limit", kPageLimit}};
  // Optional fields are left out of the input when unset, not sent as null.
  if (connectionID) input.insertOrAssign("connectionId", JSONValue(*connectionID));
  if (cursor) input.insertOrAssign("cursor", JSONValue(*cursor));
  if (handle) input.insertOrAssign("handle", JSONValue(*handle));
  JSONValue answer = tools.call<JSONValue>(Tool(tool), JSONValue(std::move(input)), kTimeout);
  // A basis is demanded except for the project list and for reads of a code handle. For example,
  // "velto_space_project_sources" without a handle needs one, while the same tool with the handle
  // "code:a" does not.
  const bool needsBasis =
      tool != "velto_space_projects" && (!handle || !SpaceProjectSource::isCode(*handle));
  return checkSharedAnswer(std::move(answer), needsBasis);
}

SpaceProjectCode SpacesAPI::projectCode(const std::string& spaceID,
                                        const std::string& connectionID,
                                        const std::string& folder) const {
  // Being a code handle also means projectRead will not demand a basis of this answer.
  VELTO_REQUIRE(SpaceProjectSource::isCode(folder), "a code folder's handle");
  const JSONValue answer =
      projectRead({.tool = "velto_space_project_sources",
                   .spaceID = spaceID,
                   .connectionID = connectionID,
                   .handle = folder});
  // Reading at most two elements is enough to tell exactly one from several. A missing or empty
  // list fails the same way as a list of two.
  const auto code = reading::items(answer["code"], 2);
  if (code.size() != 1) throw VeltoError::unreadable("shared project code");
  return SpaceProjectCode::read(code.front());
}

SpaceProjectSourcePage SpacesAPI::projectSource(const std::string& spaceID,
                                                const std::string& connectionID,
                                                const std::string& handle,
                                                const std::optional<std::string>& cursor) const {
  const JSONValue answer = projectRead({.tool = "velto_space_source",
                                        .spaceID = spaceID,
                                        .connectionID = connectionID,
                                        .cursor = cursor,
                                        .handle = handle});
  // The page is read against the handle that was asked for, which it then carries.
  return SpaceProjectSourcePage::read(answer, handle);
}

SpaceProjectSourceNotes SpacesAPI::projectSourceNotes(const JSONValue& answer) {
  constexpr std::string_view kName = "shared project sources";
  SpaceProjectSourceNotes read;
  if (const auto access = answer["codeAccess"]["message"].string()) {
    read.access = std::string(*access);
  }
  // Far more folders than any answer names; past them nothing is read.
  constexpr std::int64_t kMostFolders = 1000;
  {
    for (const JSONValue& folder : reading::items(answer["code"], kMostFolders)) {
      // Every folder is read in full although only the message of an unlisted one is kept, so one
      // malformed folder fails the whole set of notes.
      SpaceProjectCode listed = SpaceProjectCode::read(folder);
      if (!listed.listed() && listed.message) read.notes.push_back(std::move(*listed.message));
      // Stops at the 52nd note instead of collecting the rest.
      if (read.notes.size() > kMostNotes) throw VeltoError::unreadable(kName);
    }
  }
  if (const auto memory = answer["memory"]["message"].string(); memory && !memory->empty()) {
    read.notes.push_back(std::string(*memory));
  }
  // The count is tested again because the memory note, added after the loop, can raise 51 to 52.
  if ((read.access && text::characterCount(*read.access) > kLongestNote) ||
      read.notes.size() > kMostNotes) {
    throw VeltoError::unreadable(kName);
  }
  // The memory note has had no length check before this point.
  for (const std::string& note : read.notes) {
    if (text::characterCount(note) > kLongestNote) throw VeltoError::unreadable(kName);
  }
  // An empty access message becomes none, so a caller need not tell the two apart.
  if (read.access && read.access->empty()) read.access.reset();
  return read;
}

}  // namespace velto
