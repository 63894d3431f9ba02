/*
 * Builds the JSON that describes a change to a key, and holds the limits on its notes, abilities
 * and folder paths. The constructors enforce those limits as preconditions, while KeyNote::read
 * tests them first, so unfit JSON gives none instead of breaking a contract.
 * KeyChange::Input::json joins the parts' own json() forms into one object.
 */
#include "client/keys/key_change.h"

#include <type_traits>
#include <utility>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

// Notes are measured in UTF-16 units, the other two limits in characters: an emoji outside the
// basic plane takes two units, so 2,000 of them fill a note.
constexpr std::size_t kNoteUnits = 4000;
constexpr std::size_t kOperation = 100;
constexpr std::size_t kFolderPath = 1040;

// Trimming serves only the blank test; the length counts the text as given, outer spaces included.
bool isNoteText(std::string_view text) {
  return !text::trimmed(text).empty() && text::utf16Count(text) <= kNoteUnits;
}

bool isOperation(std::string_view operation) {
  const std::size_t count = text::characterCount(operation);
  return count >= 1 && count <= kOperation;
}

template <typename Item>
JSONValue listOf(const std::vector<Item>& items) {
  JSONValue::Array out;
  for (const auto& item : items) {
    // Strings have no json(), so the branch must be chosen at compile time.
    if constexpr (std::is_same_v<Item, std::string>) {
      out.push_back(JSONValue(item));
    } else {
      out.push_back(item.json());
    }
  }
  return JSONValue(std::move(out));
}

}  // namespace

KeyRemembering KeyRemembering::only(std::vector<std::string> names) {
  return KeyRemembering{Kind::only, std::move(names)};
}

KeyRemembering KeyRemembering::everything() { return KeyRemembering{Kind::everything, {}}; }

KeyRemembering KeyRemembering::nothing() { return KeyRemembering{Kind::nothing, {}}; }

JSONValue KeyRemembering::json() const {
  switch (kind) {
    case Kind::everything:
      return JSONValue(true);
    case Kind::nothing:
      return JSONValue(false);
    case Kind::only:
      break;
  }
  // With no names this sends an empty list, which stays distinct from the false of `nothing`.
  return listOf(names);
}

bool operator==(const KeyRemembering& a, const KeyRemembering& b) {
  // Names matter only for `only`; leftover names under another kind do not make two values differ.
  return a.kind == b.kind && (a.kind != KeyRemembering::Kind::only || a.names == b.names);
}

KeyNote::KeyNote(std::string text, bool shared, std::optional<std::string> operation)
    : text(std::move(text)), shared(shared), operation(std::move(operation)) {
  // The parameters hide the members and have already been moved from, so the checks must go
  // through `this->`.
  VELTO_PRE(isNoteText(this->text), "a note's words, up to 4,000 characters");
  VELTO_PRE(!this->operation || isOperation(*this->operation), "an ability is named");
}

std::optional<KeyNote> KeyNote::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  const auto body = json["body"].string();
  if (!body || !isNoteText(*body)) return std::nullopt;
  std::optional<std::string> operation;
  // A missing, empty or overlong operation is dropped but the note is kept, whereas unfit body
  // text rejects the whole note.
  if (const auto given = json["operation"].string(); given && isOperation(*given)) {
    operation = std::string(*given);
  }
  // Any visibility other than "owner_only", a missing one included, reads as shared.
  const bool ownerOnly = json["visibility"].string() == std::optional<std::string_view>("owner_only");
  return KeyNote(std::string(*body), !ownerOnly, std::move(operation));
}

JSONValue KeyNote::json() const {
  // These member names differ from the "body" and "visibility" that read() expects, so this output
  // cannot be read back by it.
  JSONValue::Object object{{"text", text}, {"shared", shared}};
  if (operation) object.insertOrAssign("operation", *operation);
  return JSONValue(std::move(object));
}

KeyFolderChange::KeyFolderChange(std::string path, bool include)
    : path(std::move(path)), include(include) {
  const std::size_t count = text::characterCount(this->path);
  VELTO_PRE(count >= 1 && count <= kFolderPath, "a folder's path");
}

JSONValue KeyFolderChange::json() const {
  return JSONValue(JSONValue::Object{{"path", path}, {"include", include}});
}

JSONValue KeyChange::Input::json() const {
  JSONValue::Object object{{"keyId", keyId}};
  // The tests ask whether a field is set, not what it holds: `enabled` set to false is still sent,
  // and a set but empty list goes out as an empty list.
  if (change.handle) object.insertOrAssign("handle", *change.handle);
  if (change.enabled) object.insertOrAssign("enabled", *change.enabled);
  if (change.remember) object.insertOrAssign("remember", change.remember->json());
  if (change.notes) object.insertOrAssign("notes", listOf(*change.notes));
  if (change.makers) object.insertOrAssign("makers", listOf(*change.makers));
  if (change.folders) object.insertOrAssign("folders", listOf(*change.folders));
  return JSONValue(std::move(object));
}

bool KeyChange::isEmpty() const {
  // By the same presence test, a set but empty list counts as a change.
  return !handle && !enabled && !remember && !notes && !makers && !folders;
}

}  // namespace velto
