// The settings of a shared space that say what its people may do with the person's Velto:
// one change asked for (SpaceSecurityAsk) and the tool input made from it (SecurityAskInput),
// the rows and groups of the settings, the panel of plain words, short facts, how close the
// settings are to a preset, a change that did not fully happen (SpaceUnapplied) and the
// whole state (SpaceSecurityState), with their readers.
//
// Not for the presets, previews, drafts and verdicts (space_security_records.h), nor the
// operations (SpacesAPI in spaces_api.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_SECURITY_H_
#define VELTO_CLIENT_SPACES_SPACE_SECURITY_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One change to a space's settings, as a preview or an apply asks for it. A value; equality
// case and payload.
struct SpaceSecurityAsk {
  // Take the preset `id`.
  struct Entry {
    std::string id;
    friend bool operator==(const Entry&, const Entry&) = default;
  };
  // Turn the row `rowID` on or off.
  struct Set {
    std::string rowID;
    bool on = false;
    friend bool operator==(const Set&, const Set&) = default;
  };
  // Turn the account row of `reach` and `keyID` on or off.
  struct Account {
    std::string reach;
    std::string keyID;
    bool on = false;
    friend bool operator==(const Account&, const Account&) = default;
  };
  // Put the row `rowID` back.
  struct Reset {
    std::string rowID;
    friend bool operator==(const Reset&, const Reset&) = default;
  };
  // Take the written settings draft `id`, at `version` when given.
  struct Draft {
    std::string id;
    std::optional<std::int64_t> version;
    friend bool operator==(const Draft&, const Draft&) = default;
  };
  // Dismiss the change that did not fully happen.
  struct DismissUnapplied {
    friend bool operator==(const DismissUnapplied&, const DismissUnapplied&) = default;
  };

  std::variant<Entry, Set, Account, Reset, Draft, DismissUnapplied> value;

  [[nodiscard]] static SpaceSecurityAsk entry(std::string id) { return {Entry{std::move(id)}}; }
  [[nodiscard]] static SpaceSecurityAsk set(std::string rowID, bool on) {
    return {Set{std::move(rowID), on}};
  }
  [[nodiscard]] static SpaceSecurityAsk account(std::string reach, std::string keyID, bool on) {
    return {Account{std::move(reach), std::move(keyID), on}};
  }
  [[nodiscard]] static SpaceSecurityAsk reset(std::string rowID) {
    return {Reset{std::move(rowID)}};
  }
  [[nodiscard]] static SpaceSecurityAsk draft(std::string id,
                                              std::optional<std::int64_t> version = std::nullopt) {
    return {Draft{std::move(id), version}};
  }
  [[nodiscard]] static SpaceSecurityAsk dismissUnapplied() { return {DismissUnapplied{}}; }

  friend bool operator==(const SpaceSecurityAsk&, const SpaceSecurityAsk&) = default;
};

// The input of velto_space_security_preview and velto_space_security_apply for one change:
// "spaceId" and exactly the one further member the change calls for. Encoded by its stored
// form; members that are none are left out.
struct SecurityAskInput {
  // One account row turned on or off; every member always sent.
  struct Account {
    std::string reach;
    std::string keyId;
    bool on = false;
    friend bool operator==(const Account&, const Account&) = default;
  };

  std::string spaceId;
  std::optional<std::string> entry;
  // A single pair: row id -> on.
  std::optional<std::map<std::string, bool>> set;
  std::optional<Account> account;
  std::optional<std::string> reset;
  std::optional<std::string> draftId;
  std::optional<std::int64_t> draftVersion;
  std::optional<bool> dismissUnapplied;

  // The input of `ask` in the space `spaceID` (kept unchanged).
  [[nodiscard]] static SecurityAskInput make(std::string spaceID, const SpaceSecurityAsk& ask);

  friend bool operator==(const SecurityAskInput&, const SecurityAskInput&) = default;
};

VELTO_STORED_FIELDS(SecurityAskInput::Account, reach, keyId, on)
VELTO_STORED_FIELDS(SecurityAskInput, spaceId, entry, set, account, reset, draftId, draftVersion,
                    dismissUnapplied)

// One setting of a space. A value; equality member by member; identified by `id`.
struct SpaceSecurityRow {
  std::string id;
  std::string label;
  std::optional<bool> on;
  // Empty when the answer gives none.
  std::string value;
  std::string words;
  bool editable = false;
  bool differs = false;
  std::optional<std::string> was;
  // "account"."reach" and "account"."keyId": with both, the row is an account row.
  std::optional<std::string> reach;
  std::optional<std::string> keyID;
  std::optional<bool> flipOpens;
  std::optional<bool> flipTo;
  std::optional<std::string> flipWords;
  std::optional<std::string> laterLabel;
  std::optional<std::string> laterWords;
  std::optional<bool> backTo;
  bool backOpens = false;

  // The ids of the rows that ask the person each time when off and not editable.
  static constexpr std::array<std::string_view, 3> asksEachTimeIDs{"start_work", "send",
                                                                    "spend_delete_access"};

  // One row: an object with an "id" and a "label" text; none otherwise.
  [[nodiscard]] static std::optional<SpaceSecurityRow> read(JSONValueRef json);

  // Whether the row is an account row (both `reach` and `keyID`).
  [[nodiscard]] bool isAccount() const { return reach.has_value() && keyID.has_value(); }
  // The ask that turns the row to `on`: an account ask for an account row, else a set ask.
  [[nodiscard]] SpaceSecurityAsk flip(bool on) const;
  // The ask that puts the row back: for an account row an account ask to `backTo`, else to
  // the opposite of `on` (on when `on` is absent); a reset ask for any other row.
  [[nodiscard]] SpaceSecurityAsk putBack() const;
  // Whether the row asks each time: its id is one of asksEachTimeIDs, `on` is false (not
  // absent) and it is not editable.
  [[nodiscard]] bool asksEachTime() const;

  friend bool operator==(const SpaceSecurityRow&, const SpaceSecurityRow&) = default;
};

// A heading with its rows. A value; equality member by member; identified by `id`.
struct SpaceSecurityGroup {
  std::string id;
  std::string title;
  std::optional<std::string> note;
  // First row of each id; without an "acts" row when another row asks each time.
  std::vector<SpaceSecurityRow> rows;

  // One group: an object with an "id" and a "title" text; none otherwise. The rows that
  // read, first of each id; when one of them has an id of asksEachTimeIDs, every "acts" row
  // is dropped.
  [[nodiscard]] static std::optional<SpaceSecurityGroup> read(JSONValueRef json);

  friend bool operator==(const SpaceSecurityGroup&, const SpaceSecurityGroup&) = default;
};

// Plain-words lists about the space. A value; equality member by member.
struct SpaceSecurityPanel {
  std::string title;
  std::vector<std::string> withoutAsking;
  std::vector<std::string> onceYouSayYes;
  std::vector<std::string> cant;
  std::vector<std::string> limits;
  std::vector<std::string> different;

  static constexpr std::string_view defaultTitle = "What people here can do with your Velto";

  // The panel of `json`; the default title and empty lists for what it does not give.
  [[nodiscard]] static SpaceSecurityPanel read(JSONValueRef json);

  friend bool operator==(const SpaceSecurityPanel&, const SpaceSecurityPanel&) = default;
};

// A short statement with a label. A value; equality member by member; identified by
// `label`.
struct SpaceSecurityFact {
  std::string label;
  std::string value;

  // The fact from both texts. Precondition "a fact says what and how" (both not empty) is
  // reported when broken; the fact is made all the same.
  [[nodiscard]] static SpaceSecurityFact make(std::string label, std::string value);

  // The facts an answer's "facts" object states: "Joins in" ("joins"), "Reaches"
  // ("reaches"), "Acts" ("acts") and "Comes in" ("comesIn"), each when its member gives a
  // text. Empty for anything else.
  [[nodiscard]] static std::vector<SpaceSecurityFact> facts(JSONValueRef json);
  // The three facts "Joins in", "Reaches" and "Acts" derived from which rows of `groups`
  // are on.
  [[nodiscard]] static std::vector<SpaceSecurityFact> facts(
      const std::vector<SpaceSecurityGroup>& groups);

  friend bool operator==(const SpaceSecurityFact&, const SpaceSecurityFact&) = default;
};

// How the present settings compare with the presets. A value; equality member by member.
struct SpaceSecurityMatch {
  std::optional<std::string> entryID;
  std::optional<std::string> entryName;
  bool exact = false;
  bool near = false;
  std::optional<std::string> closestID;
  // Not negative.
  std::int64_t closestDifferences = 0;

  // The match of `json`; absent, false or 0 for what it does not give.
  [[nodiscard]] static SpaceSecurityMatch read(JSONValueRef json);

  friend bool operator==(const SpaceSecurityMatch&, const SpaceSecurityMatch&) = default;
};

// A change of the settings that did not fully happen. A value; equality member by member.
struct SpaceUnapplied {
  // One part that did not happen. Identified by `id`, its position in the answer's "items"
  // (counted over every element).
  struct Item {
    std::int64_t id = 0;
    std::string label;
    std::string message;
    friend bool operator==(const Item&, const Item&) = default;
  };

  std::string name;
  // An entry or a draft ask (without a version).
  std::optional<SpaceSecurityAsk> ask;
  std::vector<Item> items;

  // The message of an item the answer gives none for.
  static constexpr std::string_view didNotHappen = "It didn't happen.";

  // The change of `json`; none when it is missing or has no "name" text. Never throws.
  [[nodiscard]] static std::optional<SpaceUnapplied> read(JSONValueRef json);

  friend bool operator==(const SpaceUnapplied&, const SpaceUnapplied&) = default;
};

// The settings of one space as the person sees them. A value; equality member by member.
struct SpaceSecurityState {
  std::string spaceID;
  std::string name;
  std::string now;
  SpaceSecurityMatch match;
  // The banner: "none", empty, empty when the answer gives none.
  std::string tone;
  std::string status;
  std::string lead;
  std::optional<std::string> plain;
  bool admin = false;
  bool beyondSwitchable = true;
  // First group of each id.
  std::vector<SpaceSecurityGroup> groups;
  SpaceSecurityPanel panel;
  std::vector<std::string> given;
  std::vector<std::string> always;
  std::vector<SpaceSecurityFact> facts;
  std::optional<SpaceUnapplied> unapplied;

  // The answer of velto_space_security for the space `spaceID` (used when the answer names
  // no space). Throws VeltoError unreadable naming velto_space_security when "now" gives no
  // text or "groups" is not an array. Without stated facts, they are derived from the rows.
  [[nodiscard]] static SpaceSecurityState read(JSONValueRef json, const std::string& spaceID);

  friend bool operator==(const SpaceSecurityState&, const SpaceSecurityState&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_SECURITY_H_
