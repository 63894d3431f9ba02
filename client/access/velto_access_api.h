// VeltoAccessAPI: the record of the area of the person's access settings and delegated grants
// on the Core server. It holds the tool client that the area's operations use; each operation
// is declared here as the area adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_ACCESS_VELTO_ACCESS_API_H_
#define VELTO_CLIENT_ACCESS_VELTO_ACCESS_API_H_

#include <optional>
#include <string>
#include <vector>

#include "client/access/access_person.h"
#include "client/access/access_rule.h"
#include "client/access/person_treatment.h"
#include "client/access/velto_access.h"
#include "client/access/velto_grant.h"
#include "client/core/tool_client.h"

namespace velto {

// The area of the person's access settings and delegated grants: made from a tool client
// (`VeltoAccessAPI{tools}`), or handed out by VeltoAPI::access(). A value, cheap to copy
// (copies share the token provider, the HTTP client and the org scope); safe to share between
// threads.
struct VeltoAccessAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // ---- The access page (velto_access.cpp). Each operation is one tool call of 30 seconds.
  // A broken rule on the arguments is reported and throws UnexpectedFailure before anything
  // is sent; arguments are sent unchanged (not trimmed). Failures of the call are the tool
  // client's VeltoError.

  // The access page (velto_access_view): the first 200 people and spaces that read, the
  // first 200 waiting requests and grants, which must all read (the waiting ones pending),
  // and the first 500 caps that read; a grant id once, in `waiting` before `grants`. Throws
  // VeltoError unreadable naming velto_access_view when "people", "spaces", "waiting",
  // "advanced"."caps" or "advanced"."grants" is not an array, when one of those grants does
  // not read, or when a waiting request is not pending.
  [[nodiscard]] AccessView view() const;

  // The standing rules (velto_rule_list): the first 200 that read, each id once. Throws
  // VeltoError unreadable naming velto_rule_list when "rules" is not an array.
  [[nodiscard]] std::vector<AccessRule> rules() const;

  // Pauses, resumes or deletes a rule (velto_rule_set). Rule "a rule named by its id": `id`
  // has exactly 26 characters.
  void setRule(const std::string& id, AccessRuleChange change) const;

  // Sets the level of trust given to someone (velto_trust_set), "lasts" "until_off" when
  // `untilOff`. Rule "someone named": `personID` has 1 to 64 characters.
  void setLevel(const std::string& personID, AccessLevel level, bool untilOff) const;

  // Sets how the person treats someone (velto_person_treatment_set). Rules "someone named"
  // and "an end goes with full computer access only" (`fullAccessEnds` only with `full`).
  void setTreatment(const std::string& personID, PersonTreatment::ChoiceID choice,
                    std::optional<PersonTreatment::FullAccessEnds> fullAccessEnds) const;

  // Switches one cap for someone (velto_person_cap_set). Rules "someone named" and "a cap
  // named by its reach": `cap` has 1 to 40 characters.
  void setPersonCap(const std::string& personID, const std::string& cap, bool on) const;

  // Asks someone for the same access (velto_access_ask_same), in a space when one is given.
  // Rules "someone named" and "a space named, when one is": `spaceID` none or 1 to 200
  // characters. "sent" is a boolean or false; "said" is cut to 500 characters. The answer
  // is never unreadable.
  [[nodiscard]] AskSameAnswer askSame(const std::string& personID,
                                      const std::optional<std::string>& spaceID) const;

  // The person's sharing preferences (velto_sharing_preferences with no input): "text" as
  // sent, untrimmed, cut to 4,000 characters; none when it is not a string.
  [[nodiscard]] std::optional<std::string> sharingPreferences() const;

  // Writes the sharing preferences (velto_sharing_preferences). Rule "a page of at most
  // 4,000 characters"; an empty text is allowed.
  void setSharingPreferences(const std::string& text) const;

  // Switches asking on or off in a space (velto_access_space_set). Rule "a space named":
  // `spaceID` has 1 to 200 characters.
  void setSpace(const std::string& spaceID, bool on) const;

  // Answers a grant request (velto_delegation_decide), with the review stamp of the scope
  // the person saw when there is one. Rule "a grant is named by its id": `grantID` has 1 to
  // 64 characters.
  void decide(const std::string& grantID, VeltoGrantChoice choice,
              const std::optional<VeltoGrantReview>& review) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_VELTO_ACCESS_API_H_
