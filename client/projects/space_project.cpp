/*
 * Reads a project shared in a space, its sources, a listing of its code and one page of a source
 * from JSON. The helpers at the top check lengths and throw VeltoError::unreadable with the
 * record's name, so the readers need no checks around those calls. SpaceProjectCode::read passes
 * each entry to SpaceProjectCodeEntry::read, which tests handles with SpaceProjectSource::isCode;
 * one bad entry therefore refuses the whole listing. Each reader fills a local value and returns
 * it only after its checks have passed, so a caller never gets a half-read record.
 */
#include "client/projects/space_project.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

// The shared-project readers refuse a whole record for one bad member, so each text rule
// below is reading::stringOfLength or reading::trimmedText plus a failure: unreadable,
// naming `name`.

// reading::stringOfLength(value, min, max), required.
std::string requiredText(JSONValueRef value, std::size_t min, std::size_t max,
                         std::string_view name) {
  auto text = reading::stringOfLength(value, min, max);
  if (!text) throw VeltoError::unreadable(name);
  return std::move(*text);
}

// None for an absent or null member (or, when `otherKinds` is true, any other non-string);
// else requiredText.
std::optional<std::string> optionalText(JSONValueRef value, std::size_t min, std::size_t max,
                                        std::string_view name, bool otherKinds) {
  // `otherKinds` decides only about values of the wrong kind: the number 7 reads as none when it
  // is true and fails when it is false. A string outside the length range fails either way.
  if (!value || value.isNull() || (otherKinds && !value.string())) return std::nullopt;
  return requiredText(value, min, max, name);
}

// reading::trimmedText(value), after a string of more than 2,000 characters as sent fails.
std::optional<std::string> trimmedMessage(JSONValueRef value, std::string_view name) {
  const auto text = value.string();
  // The length is checked before trimming, so 2,001 spaces fail although nothing would be left of
  // them.
  if (text && !reading::hasCharacters(*text, 0, 2000)) throw VeltoError::unreadable(name);
  return reading::trimmedText(value);
}

bool isRevision(std::string_view text) {
  // The size test is also what refuses an empty string, which contains no wrong character.
  return text.size() == 64 && !containsNonLowercaseHex(text);
}

bool isEntryKind(std::string_view kind) {
  return kind == "file" || kind == "folder" || kind == "link" || kind == "other";
}

}  // namespace

SpaceProject SpaceProject::read(JSONValueRef json) {
  constexpr std::string_view kName = "shared project";
  if (json.object() == nullptr) throw VeltoError::unreadable(kName);
  SpaceProject project;
  const auto id = json["id"].string();
  if (!id || !isUUIDString(*id)) throw VeltoError::unreadable(kName);
  project.id = std::string(*id);
  project.name = requiredText(json["name"], 1, 200, kName);
  // A minimum of 0 lets an empty description through as an empty string, distinct from none.
  project.description = optionalText(json["description"], 0, 1000, kName, true);
  project.contributor = requiredText(json["contributor"], 1, 200, kName);
  const auto youContribute = json["youContribute"].boolValue();
  // Has no default: an answer that leaves the flag out must not be taken for false.
  if (!youContribute) throw VeltoError::unreadable(kName);
  project.youContribute = *youContribute;
  const auto revision = json["revision"].string();
  if (!revision || !isRevision(*revision)) throw VeltoError::unreadable(kName);
  project.revision = std::string(*revision);
  return project;
}

bool SpaceProjectSource::isCode(std::string_view handle) {
  // The prefix is case-sensitive, and what follows it is not examined. The length counts
  // characters, not bytes.
  return handle.starts_with("code:") && text::characterCount(handle) <= longestHandle;
}

SpaceProjectSource SpaceProjectSource::read(JSONValueRef json) {
  constexpr std::string_view kName = "shared project source";
  if (json.object() == nullptr) throw VeltoError::unreadable(kName);
  SpaceProjectSource source;
  source.handle = requiredText(json["handle"], 1, longestHandle, kName);
  // The default title stands in for an absent, null or non-string title. An empty string is a
  // title as sent and stays empty.
  source.title = optionalText(json["title"], 0, 200, kName, true).value_or(std::string(defaultTitle));
  source.source = optionalText(json["source"], 0, 200, kName, true);
  source.at = optionalText(json["at"], 0, 80, kName, true);
  const JSONValueRef version = json["versionId"];
  if (version && !version.isNull()) {
    const auto text = version.string();
    // Fails under its own name, so a bad version can be told from a bad source.
    if (!text || !isUUIDString(*text)) throw VeltoError::unreadable("shared source version");
    source.version = std::string(*text);
  }
  return source;
}

SpaceProjectCodeEntry SpaceProjectCodeEntry::read(JSONValueRef json) {
  constexpr std::string_view kName = "shared code entry";
  if (json.object() == nullptr) throw VeltoError::unreadable(kName);
  SpaceProjectCodeEntry entry;
  entry.name = requiredText(json["name"], 1, 1024, kName);
  const auto kind = json["kind"].string();
  if (!kind || !isEntryKind(*kind)) throw VeltoError::unreadable(kName);
  entry.kind = std::string(*kind);
  // An entry may lack a handle, but an empty one or one that is not a string fails, and one that
  // is present must also be a code handle.
  entry.handle = optionalText(json["handle"], 1, SpaceProjectSource::longestHandle, kName, false);
  if (entry.handle && !SpaceProjectSource::isCode(*entry.handle)) {
    throw VeltoError::unreadable(kName);
  }
  return entry;
}

// Accepts two shapes. A listed folder needs a machine, an array of entries and a boolean
// "truncated"; a folder that is not listed needs a message, and its entries are not read.
SpaceProjectCode SpaceProjectCode::read(JSONValueRef json) {
  constexpr std::string_view kName = "shared project code";
  if (json.object() == nullptr) throw VeltoError::unreadable(kName);
  SpaceProjectCode code;
  code.state = requiredText(json["state"], 1, 40, kName);
  code.repository = requiredText(json["repository"], 1, 600, kName);
  // A path that is not a string is ignored, while one that is too long fails.
  if (const auto path = json["path"].string()) {
    if (text::characterCount(*path) > 1024) throw VeltoError::unreadable(kName);
    code.path = std::string(*path);
  }
  code.message = trimmedMessage(json["message"], kName);
  code.machine = optionalText(json["machine"], 1, 200, kName, false);
  if (code.listed()) {
    // One past the bound is enough to know the list is too long.
    const auto entries =
        reading::items(json["entries"], static_cast<std::int64_t>(mostEntries) + 1);
    const auto truncated = json["truncated"].boolValue();
    // The array test separates a missing list from an empty folder: an empty array passes. The
    // machine was optional when read above and becomes required only here.
    if (!code.machine || json["entries"].array() == nullptr || entries.size() > mostEntries ||
        !truncated) {
      throw VeltoError::unreadable(kName);
    }
    code.truncated = *truncated;
    for (const JSONValue& entry : entries) code.entries.push_back(SpaceProjectCodeEntry::read(entry));
  } else if (!code.message) {
    throw VeltoError::unreadable(kName);
  }
  if (!VELTO_POST(code.listed() || code.message, "a folder not read says why")) {
    throw UnexpectedFailure();
  }
  return code;
}

SpaceProjectSourcePage SpaceProjectSourcePage::read(JSONValueRef json, const std::string& handle) {
  constexpr std::string_view kName = "shared source page";
  // The handle comes from the caller, not from the answer, so a bad one is reported as an
  // unexpected failure, not as unreadable.
  if (!VELTO_PRE(text::hasCharacterCount(handle, 1, SpaceProjectSource::longestHandle),
                 "the handle that was read")) {
    throw UnexpectedFailure();
  }
  SpaceProjectSourcePage page;
  page.handle = handle;
  const auto found = json["found"].boolValue();
  if (!found) throw VeltoError::unreadable(kName);
  page.found = *found;
  page.state = optionalText(json["state"], 0, 40, kName, true);
  page.message = trimmedMessage(json["message"], kName);
  page.path = optionalText(json["path"], 1, 1024, kName, true);
  page.machine = optionalText(json["machine"], 1, 200, kName, false);
  const auto text = json["text"].string();
  if (text) {
    if (text::characterCount(*text) > 8000) throw VeltoError::unreadable(kName);
    page.text = std::string(*text);
  }
  // A found page needs a text, which may be empty. A page not found may leave the text out or send
  // an empty one, but "abc" together with found = false fails.
  if (page.found ? !text : !page.text.empty()) throw VeltoError::unreadable(kName);
  if (page.found) {
    // Read only for a found page, so a page not found never carries a cursor.
    if (const auto cursor = json["cursor"].string()) page.cursor = std::string(*cursor);
  }
  // The artifact's own version wins, and the captured one is used only when the first is not a
  // string. If "version_id" is null and "artifact_version_id" is "v2", the version is "v2"; with
  // neither, it stays unset and the page is still returned.
  if (const auto version = json["artifact"]["version_id"].string()) {
    page.version = std::string(*version);
  } else if (const auto captured = json["capture_ref"]["artifact_version_id"].string()) {
    page.version = std::string(*captured);
  }
  return page;
}

}  // namespace velto
