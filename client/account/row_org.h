// The org badge that rows of many lists carry (spaces, keys, caps, events, the directory):
// `RowOrg` with its optional `OrgMark`, their lenient readers from JSON, the palette the app
// draws, the org filter test, and `RowOrgField`, a wrapper that lets a badge sit in a record
// decoded as a whole.
//
// Not the person's list of orgs (AccountOrgs in account_records.h) nor any org operation.
#ifndef VELTO_CLIENT_ACCOUNT_ROW_ORG_H_
#define VELTO_CLIENT_ACCOUNT_ROW_ORG_H_

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// An org's mark: a one- or two-character letter on a named colour. A value; equality
// member by member; safe to share between threads.
struct OrgMark {
  // 1 or 2 characters, none of them white space, a newline or a control character.
  std::string letter;
  // A colour name of 1 to 32 characters; need not be one of `colors` (see drawn()).
  std::string color;

  // The palette the app draws, in order; "slate" is the fallback.
  static constexpr std::array<std::string_view, 8> colors{"sand", "sky",  "clay", "sage",
                                                          "plum", "rose", "gold", "slate"};

  // Builds a mark from the two texts unchanged. Preconditions "a mark's letter" and "a
  // colour by its name" are reported when broken; the mark is built all the same.
  OrgMark(std::string letter, std::string color);

  // Whether `letter` and `color` meet the two rules above, as given (nothing trimmed or
  // lower-cased first).
  [[nodiscard]] static bool fits(std::string_view letter, std::string_view color);

  // The mark of a JSON object with a "letter" string (trimmed, then 1 or 2 characters with
  // no white space or control character) and a "color"; none for anything else. A "color"
  // that is not a string of 1 to 32 characters gives "slate"; one that is, is lower-cased.
  [[nodiscard]] static std::optional<OrgMark> read(JSONValueRef json);

  // The colour to draw: `color` when it is exactly one of `colors`, otherwise "slate".
  [[nodiscard]] std::string drawn() const;

  friend bool operator==(const OrgMark&, const OrgMark&) = default;
};

// Which org a row belongs to. A value; equality member by member, the mark included; safe
// to share between threads.
struct RowOrg {
  // The org's id: 1 to 64 characters, none of them white space, a newline or a control
  // character.
  std::string id;
  // Not empty; exactly "Personal" when `personal` is true.
  std::string name;
  // The person's own personal org.
  bool personal = false;
  // The person's role in the org: "admin" or "member", or none.
  std::optional<std::string> role;
  // The org's mark, or none.
  std::optional<OrgMark> mark;

  // Builds a badge from its five values unchanged. Preconditions "an org by its id", "an org
  // is named; a personal org is Personal" and "admin or member" are reported when broken;
  // the badge is built all the same.
  RowOrg(std::string id, std::string name, bool personal, std::optional<std::string> role,
         std::optional<OrgMark> mark);

  // The badge of a JSON object whose "id" is a string that follows the id rule (used
  // unchanged); none for anything else. Fallbacks: "personal" not a boolean reads false; a
  // name that is not a string of 1 to 120 characters once trimmed gives "An org"; a personal
  // org is always named "Personal"; a "role" other than exactly "admin" or "member" gives
  // none; a "mark" that does not read gives none. Member names are matched exactly.
  [[nodiscard]] static std::optional<RowOrg> read(JSONValueRef json);

  // Whether a row with badge `org` shows under the org filter `filter` (the chosen org's id,
  // none for all orgs): true without a filter or without a badge, else exactly when the
  // badge's id equals the filter (case-sensitive).
  [[nodiscard]] static bool shows(const std::optional<RowOrg>& org,
                                  const std::optional<std::string>& filter);

  friend bool operator==(const RowOrg&, const RowOrg&) = default;
};

// An org badge inside a record decoded as a whole: declare the member as
// std::optional<RowOrgField>. A missing or null member gives no field; any other member
// decodes, never failing, with `value` none when it does not read as a badge.
struct RowOrgField {
  // The badge, or none.
  std::optional<RowOrg> value;

  friend bool operator==(const RowOrgField&, const RowOrgField&) = default;
};

// The stored form of RowOrgField: decoding reads the value with RowOrg::read and never
// fails; encoding writes the badge as an object RowOrg::read gives back (null for none).
template <>
struct StoredCoding<RowOrgField> {
  static JSONValue encode(const RowOrgField& field);
  static RowOrgField decode(const JSONValue& value, StoredPath& path);
};

namespace org_rules {

// Whether `id` follows the org id rule: 1 to 64 characters, none of them white space, a
// newline, a control or a format character.
[[nodiscard]] bool isOrgID(std::string_view id);

// The trimmed `name` when it has 1 to `max` characters, else none.
[[nodiscard]] std::optional<std::string> trimmedName(std::string_view name, std::size_t max);

// Whether `role` is none, "admin" or "member" (exactly, case-sensitive).
[[nodiscard]] bool isRole(const std::optional<std::string>& role);

// Whether `name` names an org: exactly "Personal" for a personal org, else not empty.
[[nodiscard]] bool isNamed(std::string_view name, bool personal);

}  // namespace org_rules

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_ROW_ORG_H_
