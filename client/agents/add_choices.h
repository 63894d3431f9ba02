// AddChoices: what the person may add to their fleet or to a space, as the add-agent door
// offers it: groups of rows (harnesses on their computers, running sessions, agents), folded
// sub-lists, the spaces a new agent could join and the levels of access on offer, with the
// lenient reader of the add-choices tool's answer.
//
// Not the operations that fetch the offer and act on a row (add_agent_api.h).
#ifndef VELTO_CLIENT_AGENTS_ADD_CHOICES_H_
#define VELTO_CLIENT_AGENTS_ADD_CHOICES_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// A harness on one of the person's computers. A value; equality field by field.
struct AddHarness {
  std::string id;        // "id", any string
  std::string name;      // "name", else the id
  std::string deviceID;  // "deviceId", not empty
  std::string computer;  // "computer", else empty

  friend bool operator==(const AddHarness&, const AddHarness&) = default;
};

// An agent session that is running. A value; equality field by field.
struct AddSession {
  std::string contextID;              // "contextId", any string
  std::string harness = "session";    // "harness", else "session"
  std::optional<std::string> folder;  // "folder"

  friend bool operator==(const AddSession&, const AddSession&) = default;
};

// One thing that can be added or done; identified by `id`. A value; equality field by field.
struct AddRow {
  std::string id;     // "key", not empty
  std::string title;  // not empty
  std::string sub;    // empty when not sent
  std::optional<std::string> problem;
  std::string action;  // one of actions
  std::string label;   // empty when not sent
  std::optional<std::string> agent;
  std::optional<AddHarness> harness;
  std::optional<AddSession> session;
  // Only an https link, or one of the app's own links (the link rule links::httpsOrApp).
  std::optional<std::string> url;
  std::optional<std::string> held;
  std::optional<std::string> outside;
  bool lead = false;

  // The row actions the door knows; a row with any other action is dropped.
  static constexpr std::array<std::string_view, 7> actions{
      "add", "name_it", "sign_in", "copy_address", "added", "change_level", "none"};

  // The row of a JSON object whose "key" and "title" are non-empty strings and whose
  // "action" is one of actions; none otherwise. Members that are not strings (or, for
  // "lead", not a boolean) take their defaults; "harness" reads only as an object with a
  // string "id" and a non-empty string "deviceId", "session" only as an object with a string
  // "contextId"; "url" only as a link the host may open (https, or the app's own
  // links). Nothing is trimmed or cut. Reports the postcondition "a keyed row".
  [[nodiscard]] static std::optional<AddRow> read(JSONValueRef json);

  friend bool operator==(const AddRow&, const AddRow&) = default;
};

// A folded sub-list of a group; identified by its title. A value; equality field by field.
struct AddFold {
  std::string title;
  std::vector<AddRow> rows;

  friend bool operator==(const AddFold&, const AddFold&) = default;
};

// One group of the offer; identified by its title (which may be empty). A value.
struct AddGroup {
  std::string title;
  std::vector<AddRow> rows;
  std::optional<std::string> summary;
  std::vector<AddFold> folds;

  friend bool operator==(const AddGroup&, const AddGroup&) = default;
};

// A space the agent could join; identified by `spaceID`. A value; equality field by field.
struct AddSpaceRow {
  std::string spaceID;  // SpacesAPI::isID
  std::string name;
  std::string with;                   // empty when not sent
  std::optional<std::string> active;
  std::string line;                   // the name when not sent
  bool given = false;

  friend bool operator==(const AddSpaceRow&, const AddSpaceRow&) = default;
};

// A level of access on offer; identified by `level`. A value; equality field by field.
struct AddLevel {
  std::string level;
  std::string levelName;  // the level when not sent
  std::string words;      // empty when not sent

  friend bool operator==(const AddLevel&, const AddLevel&) = default;
};

// The whole offer of the add-agent door. A value.
//
// Groups and folds are identified by their titles, so each title is kept once: the first
// group (and, within a group, the first fold) of a title stays and later ones are dropped,
// and the host's lists never hold one id twice.
struct AddChoices {
  std::optional<std::string> spaceID;   // "space"."spaceId"
  std::optional<std::string> spaceName; // "space"."name"
  std::optional<std::string> question;  // "space"."question"
  std::vector<AddGroup> groups;
  std::vector<AddSpaceRow> spaces;
  std::vector<AddLevel> levels;

  // The name an unreadable offer is reported under.
  static constexpr std::string_view answerName = "Add an agent";

  // The offer of an add-choices answer. Throws VeltoError unreadable naming "Add an agent"
  // when the answer has no "groups" array; every other shortfall drops the entry concerned
  // (a group or fold without a string title, a row that does not read, a space whose id
  // SpacesAPI::isID refuses or without a string name, a level without a string level) or
  // gives a member its default. Nothing is trimmed, cut or bounded.
  [[nodiscard]] static AddChoices read(JSONValueRef answer);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_ADD_CHOICES_H_
