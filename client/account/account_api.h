// AccountAPI: the record of the area of the account, its devices and orgs on the Core server.
// It holds the tool client that the area's operations use; each operation is declared here as
// the area adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_ACCOUNT_ACCOUNT_API_H_
#define VELTO_CLIENT_ACCOUNT_ACCOUNT_API_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/account/account_operations.h"
#include "client/account/account_records.h"
#include "client/account/account_register_push_request.h"
#include "client/account/account_set_org_member_request.h"
#include "client/account/organisation_operations.h"
#include "client/account/row_org.h"
#include "client/core/json_value.h"
#include "client/core/tool_client.h"

namespace velto {

// The area of the account, its devices and orgs: made from a tool client
// (`AccountAPI{tools}`), or handed out by VeltoAPI::account(). A value, cheap to copy (copies
// share the token provider, the HTTP client and the org scope); safe to share between threads.
struct AccountAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // ---- The person's account and devices (account_operations.cpp). Each operation makes
  // one tool call with a 30-second time-out and sends an optional member only when it holds
  // something. A broken precondition is reported and throws `UnexpectedFailure` before
  // anything is sent; failures of the call itself (transport, time-out, a refused answer, an
  // answer that does not decode) pass through as ToolClient::call throws them.

  // The person's status (velto_status). Throws VeltoError unreadable naming velto_status
  // when the person's id is empty (refused as "a person is signed in").
  [[nodiscard]] AccountStatus status() const;
  // The person's orgs (velto_status). Throws VeltoError unreadable naming velto_status when
  // AccountOrgs::read gives none.
  [[nodiscard]] AccountOrgs orgs() const;
  // The person's devices (velto_device_list), as answered.
  [[nodiscard]] JSONValue devices() const;
  // A hand-off code for `to` (velto_handoff_create), with `next` as the page to open.
  // Precondition "a page of the site, for a browser": a page only with `browser`, beginning
  // with "/". Throws VeltoError unreadable naming velto_handoff_create when the code's url
  // or code is empty (refused as "a code and the page that carries it").
  [[nodiscard]] HandoffCode handoff(HandoffTarget to,
                                    const std::optional<std::string>& next = std::nullopt) const;
  // Registers (or with `clear`, clears) the APNs token `token` (velto_push_register), sent
  // unchanged. Precondition "an APNs token in hex": 1 to 512 hexadecimal digits (full-width
  // digits too).
  [[nodiscard]] JSONValue registerPush(const AccountRegisterPushRequest& request) const;
  // Reports the device's time zone by its identifier (velto_account_update). Precondition
  // "an IANA zone": not empty.
  [[nodiscard]] JSONValue report(const std::string& timeZone) const;
  // Saves the zone the person chose (velto_account_update), sent untrimmed with
  // timeZoneFrom "person"; gives the answer's settings.timeZone string, else `zone`.
  // Precondition "an IANA zone": not blank once spaces and tabs are trimmed, at most 64
  // characters as given.
  [[nodiscard]] std::string setTimeZone(const std::string& zone) const;
  // Whether the person sees code (velto_status): person.advanced, false when not a boolean.
  // Throws VeltoError unreadable naming velto_status when the person has neither an "id"
  // nor a "coreId" string.
  [[nodiscard]] bool showsCode() const;
  // Sets whether the person sees code (velto_account_update); gives the answer's
  // settings.advanced boolean, else `flag`.
  [[nodiscard]] bool setShowsCode(bool flag) const;
  // Whether tips are managed (velto_self_show): person.manageTips, else a top-level
  // manageTips boolean, else true.
  [[nodiscard]] bool manageTips() const;
  // Sets whether tips are managed (velto_account_update); gives settings.manageTips, else
  // `flag`.
  [[nodiscard]] bool setManageTips(bool flag) const;
  // Sets whether people may add the person to spaces (velto_account_update), as answered.
  [[nodiscard]] JSONValue setPeopleMayAddToSpaces(bool flag) const;
  // Notes (or with `remove`, forgets) `address` for the person with key `person`
  // (velto_collaborator_address); gives the answer's "said", untrimmed. Preconditions
  // "someone, by their key" (1 to 200 characters) then "an address" (3 to 254 characters).
  // Throws VeltoError unreadable naming velto_collaborator_address when "said" is not a
  // non-empty string.
  [[nodiscard]] std::string noteAddress(const std::string& address, const std::string& person,
                                        bool remove) const;
  // What the assistant learns from the person's mail (velto_mail_learning).
  [[nodiscard]] MailLearning mailLearning() const;
  // Turns learning from mail on or off (velto_mail_learning). Throws VeltoError unreadable
  // naming velto_mail_learning when the answer's `mail` is not `flag`.
  [[nodiscard]] MailLearning setMailLearning(bool flag) const;
  // The person's profile (velto_self_show), read leniently; never fails on the content.
  [[nodiscard]] AccountSelf me() const;
  // Renames the person (velto_self_update) to the trimmed `name`. Precondition "a name":
  // 1 to 120 characters once trimmed.
  [[nodiscard]] JSONValue rename(const std::string& name) const;
  // Revokes a device (velto_device_revoke), id sent unchanged; gives the answer's
  // "revoked", true when it is not a boolean. Precondition "a device, by its id": 1 to 200
  // characters.
  [[nodiscard]] bool revoke(const std::string& device) const;
  // Asks for an export of the account (velto_account_export). Named exportAccount as
  // `export` is a C++ keyword. Throws VeltoError unreadable naming velto_account_export
  // when "downloadUrl" gives no display text; expiresAt is none unless a readable time.
  [[nodiscard]] AccountExport exportAccount() const;
  // Deletes the account (velto_account_delete), the trimmed address sent; gives the
  // answer's "deleted", false when it is not a boolean. Precondition "the person's email":
  // holds "@" and at most 254 characters once trimmed.
  [[nodiscard]] bool deleteAccount(const std::string& confirmEmail) const;
  // The verdict on a message (velto_verify), the trimmed id sent; none when the answer's
  // "verdict" gives no display text. Precondition "a message, by its id": 1 to 200
  // characters once trimmed.
  [[nodiscard]] std::optional<std::string> verify(const std::string& messageID) const;

  // ---- Organisations (organisation_operations.cpp); conventions as above. "An org by its
  // id" is the badge's id rule; "an org" asks only for a non-empty id.

  // The page of the org `org`, or of the server's choice without one (velto_org_show).
  // Precondition "an org by its id" for a given id. Throws VeltoError unreadable naming
  // velto_org_show when OrgView::read gives none.
  [[nodiscard]] OrgView org(const std::optional<std::string>& org = std::nullopt) const;
  // Switches decision training of `org` (velto_org_training_set); gives "Saved.".
  // Precondition "an org". Throws VeltoError unreadable naming velto_org_training_set unless
  // decisionTraining.enabled answers `on`.
  [[nodiscard]] std::string setDecisionTraining(const std::string& org, bool on) const;
  // Renames `org` (velto_org_update) to the trimmed `name`. Precondition "an org and a
  // name": the id not empty, the name 1 to 120 characters once trimmed.
  [[nodiscard]] JSONValue renameOrg(const std::string& org, const std::string& name) const;
  // Adds, changes or (with `remove`) removes a member of `org` (velto_org_member_set), named
  // by exactly one of `email` and `userID`. Preconditions "an org", "someone, by email or by
  // user id", "admin or member" (a given role).
  [[nodiscard]] JSONValue setOrgMember(const AccountSetOrgMemberRequest& request) const;
  // What deleting `org` would do (velto_org_delete, dry run). Precondition "an org by its
  // id". Throws VeltoError unreadable naming velto_org_delete unless "words" gives display
  // text and "blocked" is a boolean.
  [[nodiscard]] OrgDeletion deletion(const std::string& org) const;
  // Deletes `org` (velto_org_delete); gives the answer's "deleted", false when it is not a
  // boolean. Precondition "an org by its id".
  [[nodiscard]] bool deleteOrg(const std::string& org) const;
  // Leaves `org` (velto_org_leave); gives the answer's "left", true when it is not a
  // boolean. Precondition "an org".
  [[nodiscard]] bool leaveOrg(const std::string& org) const;
  // Creates an org named the trimmed `name` with `mark` (velto_org_create). Preconditions
  // "a name of up to 80 characters", then "a mark's letter and colour" (OrgMark::fits).
  [[nodiscard]] JSONValue createOrg(const std::string& name,
                                    const std::optional<OrgMark>& mark = std::nullopt) const;
  // Changes the name and/or mark of `org` (velto_org_update). Preconditions "an org by its
  // id", "a name of up to 80 characters" (a given name), "a name or a mark to set", "a
  // mark's letter and colour" (a given mark).
  [[nodiscard]] JSONValue updateOrg(const std::string& org,
                                    const std::optional<std::string>& name,
                                    const std::optional<OrgMark>& mark) const;
  // How many spaces, connections and caps each org of `orgs` holds: velto_spaces, velto_keys
  // and velto_caps called at once as child tasks, reading the first 5000 entries of each.
  // One entry per distinct id. Precondition "orgs by their ids" (at least one, each an org
  // id). When a call fails the failure of the first in the order spaces, keys, caps is
  // thrown and the calls not yet waited for are cancelled. Postcondition "a count for each
  // org".
  [[nodiscard]] std::map<std::string, OrgHoldings> holdings(
      const std::vector<std::string>& orgs) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_ACCOUNT_API_H_
