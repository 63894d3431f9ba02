/*
 * Decodes three answers: a page of agent sessions, the receipt of filing one, and the note about
 * folders. The first two skip a list element they cannot use and carry on, and fail when the
 * answer is no object. The note has a single member to read, so there a missing or mistyped one
 * fails the decoding. The decoders share no state and do not call each other.
 */
#include "client/projects/sessions_page.h"

#include <set>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/projects/project_keys.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::int64_t kBound = static_cast<std::int64_t>(projectListBound);

// Checks the finished list independently of the set used while reading. The views in `seen` borrow
// from `sessions` and end with the call.
bool eachOnce(const std::vector<ProjectSession>& sessions) {
  std::set<std::string_view> seen;
  for (const ProjectSession& session : sessions) {
    if (!seen.insert(session.readingKey).second) return false;
  }
  return true;
}

}  // namespace

SessionsPage StoredCoding<SessionsPage>::decode(const JSONValue& value, StoredPath& path) {
  // Called only for its check that the answer is an object; the members are read through `value`.
  storedObject(value, path);
  SessionsPage page;
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(value["sessions"], kBound)) {
    auto session = ProjectSession::fromJSON(item);
    if (session && seen.insert(session->readingKey).second) {
      page.sessions.push_back(std::move(*session));
    }
  }
  // An empty or overlong cursor is dropped without failing, which leaves the page with no way to
  // ask for the next one.
  page.cursor = reading::stringOfLength(value["cursor"], 1, SessionsPage::longestCursor);
  for (const JSONValue& item : reading::items(value["projects"], kBound)) {
    auto key = reading::string(item["key"]);
    auto name = reading::stringOfLength(item["name"], 1, reading::kAnyLength);
    if (key && ProjectKey::valid(*key) && name) {
      page.projects.push_back({std::move(*key), std::move(*name)});
    }
  }
  if (!VELTO_POST(eachOnce(page.sessions), "each session once")) throw UnexpectedFailure();
  return page;
}

SessionFiled StoredCoding<SessionFiled>::decode(const JSONValue& value, StoredPath& path) {
  storedObject(value, path);
  SessionFiled filed;
  filed.duplicate = reading::flag(value["duplicate"]);
  for (const JSONValue& item : reading::items(value["readings"], kBound)) {
    auto readingKey = reading::stringOfLength(item["readingKey"], 1, reading::kAnyLength);
    if (!readingKey) continue;
    SessionFiled::Reading entry;
    entry.readingKey = std::move(*readingKey);
    entry.moved = reading::flag(item["moved"]);
    const JSONValueRef pending = item["withdrawalsPending"];
    // The member comes in two forms, a list or a number: a list of two elements and the number 2
    // both give 2.
    if (pending.array() != nullptr) {
      entry.withdrawalsPending = static_cast<std::int64_t>(reading::items(pending).size());
    } else {
      entry.withdrawalsPending = reading::count(pending);
    }
    filed.readings.push_back(std::move(entry));
  }
  return filed;
}

FoldersNote StoredCoding<FoldersNote>::decode(const JSONValue& value, StoredPath& path) {
  constexpr const char* kNamesTheNote = "an answer about the folders note names the note, or null";
  const JSONValue::Object* object = value.object();
  const JSONValue* note = object == nullptr ? nullptr : object->find("note");
  // The pointer is null both for an answer that is no object and for a missing key, so one failure
  // covers both. An explicit null gets past it and means that there is no note.
  if (note == nullptr) path.fail(DecodingError::Kind::dataCorrupted, "note", kNamesTheNote);
  if (note->isNull()) return {};
  const auto text = note->string();
  if (!text) path.fail(DecodingError::Kind::dataCorrupted, "note", kNamesTheNote);
  if (text::trimmed(*text).empty()) return {};
  return FoldersNote{std::string(*text)};
}

}  // namespace velto
