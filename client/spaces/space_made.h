// SpaceMade: what the server answers when the person makes a space: the new space's id, its
// org badge, and one short note built from the server's security report.
//
// Not the creation itself (SpacesAPI::create in spaces_api.h, space_change_operations.cpp).
#ifndef VELTO_CLIENT_SPACES_SPACE_MADE_H_
#define VELTO_CLIENT_SPACES_SPACE_MADE_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/account/row_org.h"
#include "client/core/json_value.h"

namespace velto {

// A space just made. A value; equality member by member; safe to share between threads.
struct SpaceMade {
  // The new space's id (SpacesAPI::isID holds).
  std::string id;
  // What did not happen and what the report lists as having no account, as one text to
  // show; none when there is nothing to say.
  std::optional<std::string> note;
  // The org badge of the new space.
  std::optional<RowOrg> org;

  // The opening sentence of a note about things that did not happen.
  static constexpr std::string_view someDidNotHappen = "Some of that didn't happen.";
  // The words of a "notApplied" entry that has a label but no message.
  static constexpr std::string_view itDidNotHappen = "It didn't happen.";

  // The space `id` with the note built from `security` (the answer's "security" member,
  // read leniently: broken entries are skipped) and `org`. Precondition "a space, by its
  // id" (SpacesAPI::isID of `id`) is reported when broken; the value is made all the same.
  //
  // The note: each "notApplied" object gives "<label>: <message>" (the message "It didn't
  // happen." when missing) or its message alone; each "noAccount" object gives
  // "<label>. <words>", the label or the words alone. With any "notApplied" line the note
  // is "Some of that didn't happen." and all lines; with none, "applied" false and
  // "alreadyMade" true give that sentence and the "noAccount" lines; otherwise the
  // "noAccount" lines alone, or no note. Lines are joined with single spaces.
  [[nodiscard]] static SpaceMade make(std::string id, JSONValueRef security,
                                      std::optional<RowOrg> org);

  friend bool operator==(const SpaceMade&, const SpaceMade&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_MADE_H_
