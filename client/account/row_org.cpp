/*
 * Turns loosely formed JSON into org badges and their marks, and turns badges back into JSON for
 * storage. The readers replace or drop a bad optional part and give up only on a bad id or, for a
 * mark, a bad letter, so what they pass to the constructors already meets the rules checked there.
 * A mark that does not read costs the badge its mark, not the whole row. Stored badges are decoded
 * by the same reader, so both paths accept the same input.
 */
#include "client/account/row_org.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kFallbackColor = "slate";

constexpr std::size_t kLongestLetter = 2;
constexpr std::size_t kLongestColor = 32;

// Whether `letter` is a mark's letter: 1 or 2 characters without white space or a newline
// (reading::holdsWhiteSpace) and, beyond that rule, without a control character.
bool isLetter(std::string_view letter) {
  if (!reading::hasCharacters(letter, 1, kLongestLetter) || reading::holdsWhiteSpace(letter)) {
    return false;
  }
  // none_of is true for an empty range, so it is the length check above that turns an empty letter
  // away.
  const text::Scalars scalars(letter);
  return std::none_of(scalars.begin(), scalars.end(), text::isControl);
}

bool isColorName(std::string_view color) {
  return reading::hasCharacters(color, 1, kLongestColor);
}

}  // namespace

namespace org_rules {

bool isOrgID(std::string_view id) {
  return reading::hasCharacters(id, 1, 64) && !containsSpaceOrControl(id);
}

// The limit applies after trimming, so outer white space never counts against `max`; a name of
// white space alone gives none.
std::optional<std::string> trimmedName(std::string_view name, std::size_t max) {
  const std::string_view trimmed = text::trimmed(name);
  if (!reading::hasCharacters(trimmed, 1, max)) return std::nullopt;
  return std::string(trimmed);
}

bool isRole(const std::optional<std::string>& role) {
  return !role || *role == "admin" || *role == "member";
}

// The rule binds one way only: an org that is not personal may also be called "Personal".
bool isNamed(std::string_view name, bool personal) {
  return personal ? name == "Personal" : !name.empty();
}

}  // namespace org_rules

OrgMark::OrgMark(std::string letter, std::string color)
    : letter(std::move(letter)), color(std::move(color)) {
  // The checks go through this-> because the parameters of the same names have already been moved
  // from.
  VELTO_PRE(isLetter(this->letter), "a mark's letter");
  VELTO_PRE(isColorName(this->color), "a colour by its name");
}

bool OrgMark::fits(std::string_view letter, std::string_view color) {
  return isLetter(letter) && isColorName(color);
}

std::optional<OrgMark> OrgMark::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  auto letter = reading::trimmedText(json["letter"], kLongestLetter);
  if (!letter || !isLetter(*letter)) return std::nullopt;
  // The fallback stays unless a usable colour is given. "Sand" becomes "sand", which is in the
  // palette; "Teal" is kept as "teal", and drawn() later shows it as "slate".
  std::string color(kFallbackColor);
  if (const auto given = reading::stringOfLength(json["color"], 1, kLongestColor)) {
    color = text::lowercased(*given);
  }
  return OrgMark(std::move(*letter), std::move(color));
}

std::string OrgMark::drawn() const {
  const bool inPalette = std::find(colors.begin(), colors.end(), color) != colors.end();
  // The postcondition below holds only while kFallbackColor is itself one of `colors`; keep the
  // two in step.
  std::string result(inPalette ? std::string_view(color) : kFallbackColor);
  VELTO_POST(std::find(colors.begin(), colors.end(), result) != colors.end(),
             "a colour the app draws");
  return result;
}

RowOrg::RowOrg(std::string id, std::string name, bool personal, std::optional<std::string> role,
               std::optional<OrgMark> mark)
    : id(std::move(id)),
      name(std::move(name)),
      personal(personal),
      role(std::move(role)),
      mark(std::move(mark)) {
  VELTO_PRE(org_rules::isOrgID(this->id), "an org by its id");
  VELTO_PRE(org_rules::isNamed(this->name, this->personal),
            "an org is named; a personal org is Personal");
  VELTO_PRE(org_rules::isRole(this->role), "admin or member");
}

std::optional<RowOrg> RowOrg::read(JSONValueRef json) {
  if (!reading::isFilledObject(json)) return std::nullopt;
  const auto id = json["id"].string();
  // The id is refused rather than trimmed, so a badge never carries an id that differs from the
  // one in the JSON.
  if (!id || !org_rules::isOrgID(*id)) return std::nullopt;
  const bool personal = reading::flag(json["personal"]);
  std::optional<std::string> name = reading::trimmedText(json["name"], 120);
  std::optional<std::string> role;
  // Filtering here keeps the constructor's role check satisfied: "Admin" differs in case, so it
  // gives no role.
  if (const auto given = json["role"].string(); given && (*given == "admin" || *given == "member")) {
    role = std::string(*given);
  }
  // The personal flag outranks the given name: a personal org sent as "Acme" is shown as
  // "Personal". Otherwise a missing or blank name becomes "An org", which keeps the name from
  // being empty.
  std::string shown = personal ? std::string("Personal") : name.value_or("An org");
  RowOrg badge(std::string(*id), std::move(shown), personal, std::move(role),
               OrgMark::read(json["mark"]));
  VELTO_POST(org_rules::isOrgID(badge.id) && org_rules::isNamed(badge.name, badge.personal) &&
                 org_rules::isRole(badge.role),
             "the org the row names");
  return badge;
}

bool RowOrg::shows(const std::optional<RowOrg>& org, const std::optional<std::string>& filter) {
  // A row without a badge stays visible under every filter, since nothing says which org it
  // belongs to.
  if (!filter || !org) return true;
  return org->id == *filter;
}

JSONValue StoredCoding<RowOrgField>::encode(const RowOrgField& field) {
  if (!field.value) return nullptr;
  const RowOrg& badge = *field.value;
  JSONValue::Object object{{"id", badge.id}, {"name", badge.name}, {"personal", badge.personal}};
  // An absent role or mark is left out of the object instead of written as null; the reader gives
  // none for a missing member.
  if (badge.role) object.insertOrAssign("role", *badge.role);
  if (badge.mark) {
    object.insertOrAssign("mark", JSONValue::Object{{"letter", badge.mark->letter},
                                                    {"color", badge.mark->color}});
  }
  return object;
}

// The path goes unused because no input is an error here: a value that is not a badge becomes a
// field holding none.
RowOrgField StoredCoding<RowOrgField>::decode(const JSONValue& value, StoredPath& /*path*/) {
  return RowOrgField{RowOrg::read(value)};
}

}  // namespace velto
