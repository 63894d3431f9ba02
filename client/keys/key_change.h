// KeyChange: the edits of one key update (a new handle, on or off, what the key remembers,
// its notes, its makers, which of a computer's folders it reads), its parts, and the tool
// input it is sent as. Also the reader of a note in the server's form.
//
// Not the update operation (KeysAPI::update in keys_api.h), which checks a change's rules
// before sending it.
#ifndef VELTO_CLIENT_KEYS_KEY_CHANGE_H_
#define VELTO_CLIENT_KEYS_KEY_CHANGE_H_

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// What a key remembers: only what a list names, everything, or nothing. A value; two are
// equal when of the same kind and, for `only`, their lists are equal in order.
struct KeyRemembering {
  enum class Kind { only, everything, nothing };

  Kind kind = Kind::nothing;
  // What to remember, for `only`; empty for the other kinds.
  std::vector<std::string> names;

  // Remember only what `names` names (passed through as the server's words).
  [[nodiscard]] static KeyRemembering only(std::vector<std::string> names);
  [[nodiscard]] static KeyRemembering everything();
  [[nodiscard]] static KeyRemembering nothing();

  // As the update input writes it: true for everything, false for nothing, the list of
  // names (possibly empty) for only.
  [[nodiscard]] JSONValue json() const;

  friend bool operator==(const KeyRemembering& a, const KeyRemembering& b);
};

// One note on a key. A value; equality field by field.
struct KeyNote {
  // The note's words, as given (not trimmed).
  std::string text;
  // False when only the key's owner sees the note.
  bool shared = true;
  // The capability operation (KeyCapability::op) the note is about.
  std::optional<std::string> operation;

  // Keeps the values as given. Preconditions, reported when broken: "a note's words, up to
  // 4,000 characters" (not blank once trimmed, at most 4,000 UTF-16 code units as given)
  // and "an ability is named" (operation absent, or 1 to 100 characters).
  KeyNote(std::string text, bool shared, std::optional<std::string> operation = std::nullopt);

  // A note of the server's form: an object whose "body" is a string not blank once trimmed
  // and at most 4,000 UTF-16 code units (kept as sent); "operation" kept when a string of 1
  // to 100 characters; not shared exactly when "visibility" is the string "owner_only".
  // None otherwise.
  [[nodiscard]] static std::optional<KeyNote> read(JSONValueRef json);

  // {"text", "shared", and "operation" when there is one}.
  [[nodiscard]] JSONValue json() const;

  friend bool operator==(const KeyNote&, const KeyNote&) = default;
};

// Include or leave out one folder of a computer's folder key. A value.
struct KeyFolderChange {
  // The folder's path, as KeyFolder::path.
  std::string path;
  // True to read the folder, false to leave it out.
  bool include = true;

  // Keeps the values as given; precondition "a folder's path" (1 to 1,040 characters) is
  // reported when broken.
  KeyFolderChange(std::string path, bool include);

  // {"path", "include"}.
  [[nodiscard]] JSONValue json() const;

  friend bool operator==(const KeyFolderChange&, const KeyFolderChange&) = default;
};

// The edits of one update; an absent field is not sent. Make one with designated
// initializers: KeyChange{.enabled = false}. A value; equality field by field.
struct KeyChange {
  std::optional<std::string> handle{};
  std::optional<bool> enabled{};
  std::optional<KeyRemembering> remember{};
  std::optional<std::vector<KeyNote>> notes{};
  std::optional<std::vector<std::string>> makers{};
  std::optional<std::vector<KeyFolderChange>> folders{};

  // The tool input of an update (below).
  struct Input;

  // Whether all six fields are absent. A given empty list is a change.
  [[nodiscard]] bool isEmpty() const;

  friend bool operator==(const KeyChange&, const KeyChange&) = default;
};

// The tool input of an update: the key's id and the change, written flat.
struct KeyChange::Input {
  std::string keyId;
  KeyChange change;

  // One object: "keyId", then each field of the change that is present ("handle",
  // "enabled", "remember", "notes", "makers", "folders"); an empty list is sent as [].
  [[nodiscard]] JSONValue json() const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_KEY_CHANGE_H_
