// The answers about changing a space's settings: the presets a space can take
// (SpaceSecurityEntry, SpaceSecurityCatalog), the preview of a change (SpaceSecurityChange,
// SpaceSecurityPreview), a written settings draft with the conversation about it
// (SpaceSecurityDraft), what an apply did not do (SpaceSecurityApplied) and the verdict on
// who may ask what (SpaceSecurityVerdict), with their readers.
//
// Not for the settings themselves (space_security.h), nor the operations (spaces_api.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_SECURITY_RECORDS_H_
#define VELTO_CLIENT_SPACES_SPACE_SECURITY_RECORDS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/spaces/space_security.h"

namespace velto {

// One preset a space can take. A value; equality member by member; identified by `id`.
struct SpaceSecurityEntry {
  std::string id;
  std::string name;
  // "yours" when the answer gives none.
  std::string kind;
  std::optional<std::string> pitch;
  std::string plain;
  std::optional<std::string> more;
  // Empty when the answer gives none.
  std::string joins;
  std::string reaches;
  std::string acts;
  bool setsBeyond = false;
  // Whether "offers" holds the exact string "full-computer-access".
  bool offersFullAccess = false;

  // One entry: an object with "id", "name" and "plain" texts; none otherwise.
  [[nodiscard]] static std::optional<SpaceSecurityEntry> read(JSONValueRef json);

  // `joins`, `reaches` and `acts`, in that order, without the empty ones.
  [[nodiscard]] std::vector<std::string> facts() const;
  // `pitch` when there is one, else `plain`.
  [[nodiscard]] const std::string& shortWords() const& { return pitch ? *pitch : plain; }
  const std::string& shortWords() const&& = delete;  // would dangle

  friend bool operator==(const SpaceSecurityEntry&, const SpaceSecurityEntry&) = default;
};

// The presets. A value; equality member by member.
struct SpaceSecurityCatalog {
  // A kind of preset. Identified by `id`.
  struct Kind {
    std::string id;
    std::string name;
    friend bool operator==(const Kind&, const Kind&) = default;
  };

  // First entry of each id.
  std::vector<SpaceSecurityEntry> entries;
  // First entry of each id, counted apart from `entries`.
  std::vector<SpaceSecurityEntry> yours;
  // Repeated kinds stay.
  std::vector<Kind> kinds;

  // The answer of velto_space_security_catalog. Throws VeltoError unreadable naming it when
  // "entries" is not an array.
  [[nodiscard]] static SpaceSecurityCatalog read(JSONValueRef json);

  // Whether the catalog can start a new space: no entries, or an entry with a pitch.
  [[nodiscard]] bool knowsNewSpace() const;

  friend bool operator==(const SpaceSecurityCatalog&, const SpaceSecurityCatalog&) = default;
};

// One line of a preview. A value; equality member by member; identified by `label`.
struct SpaceSecurityChange {
  std::string label;
  bool to = false;
  bool opens = false;
  std::string words;

  // One line: an object with a "label" text; none otherwise.
  [[nodiscard]] static std::optional<SpaceSecurityChange> read(JSONValueRef json);

  friend bool operator==(const SpaceSecurityChange&, const SpaceSecurityChange&) = default;
};

// A written draft of one space's settings, with the conversation about it. A value; equality
// member by member; identified by `id`.
struct SpaceSecurityDraft {
  // One message about the draft. Identified by `id`, its position in "said" (counted over
  // every element).
  struct Said {
    std::int64_t id = 0;
    // "person" when the answer gives none.
    std::string by;
    std::optional<std::string> agent;
    // As sent, not trimmed; at least one character.
    std::string words;
    friend bool operator==(const Said&, const Said&) = default;
  };
  // Something asked for that the draft leaves out, and why. Identified by `asked`.
  struct Declined {
    std::string asked;
    // Empty when the answer gives none.
    std::string why;
    friend bool operator==(const Declined&, const Declined&) = default;
  };

  std::string id;
  // 1 to 1,000.
  std::optional<std::int64_t> version;
  std::optional<std::string> spaceID;
  std::string status;
  std::string title;
  std::string summary;
  std::vector<Said> said;
  std::vector<std::string> lines;
  std::vector<Declined> declined;
  std::optional<std::string> question;
  // Each at most 4,000 characters.
  std::vector<std::string> choices;

  // The versions a draft is read with.
  static constexpr std::int64_t maxVersion = 1000;

  // The draft `id` read from `json`. "version" is a whole number or a decimal string, kept
  // only from 1 to 1,000; "spaceId" only when it can name a space; "lines" when it is an
  // array, else "words". Never fails.
  [[nodiscard]] static SpaceSecurityDraft read(JSONValueRef json, std::string id);

  friend bool operator==(const SpaceSecurityDraft&, const SpaceSecurityDraft&) = default;
};

// What a change would do. A value; equality member by member.
struct SpaceSecurityPreview {
  std::optional<std::string> entryName;
  std::optional<std::string> plain;
  std::vector<SpaceSecurityChange> changes;
  bool needsYou = false;
  std::optional<std::string> blocked;
  bool leftToAdmins = false;
  SpaceSecurityPanel panel;
  std::optional<SpaceSecurityDraft> draft;
  // As stated; never derived.
  std::vector<SpaceSecurityFact> facts;
  // Accounts the change would need: the "label" as `asked`, the "words" as `why`.
  std::vector<SpaceSecurityDraft::Declined> noAccount;

  // A preview answer. The draft is the "draft" object when it has an "id" text, else the
  // whole answer when it has a "draftId" text, else none. Never fails.
  [[nodiscard]] static SpaceSecurityPreview read(JSONValueRef json);

  friend bool operator==(const SpaceSecurityPreview&, const SpaceSecurityPreview&) = default;
};

// What an apply did not do. A value; equality member by member.
struct SpaceSecurityApplied {
  // "label: message" ("It didn't happen." without a message).
  std::vector<std::string> notApplied;
  // "label. words", or the label alone.
  std::vector<std::string> noAccount;

  // An apply answer. Never fails.
  [[nodiscard]] static SpaceSecurityApplied read(JSONValueRef json);

  friend bool operator==(const SpaceSecurityApplied&, const SpaceSecurityApplied&) = default;
};

// The verdict on whether someone in a space may ask for something. A value; equality member
// by member.
struct SpaceSecurityVerdict {
  std::string verdict;
  std::string words;
  // Empty when the answer gives none.
  std::string why;

  // The answer of velto_space_security_check. Throws VeltoError unreadable naming it when
  // "verdict" or "words" gives no text.
  [[nodiscard]] static SpaceSecurityVerdict read(JSONValueRef json);

  friend bool operator==(const SpaceSecurityVerdict&, const SpaceSecurityVerdict&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_SECURITY_RECORDS_H_
