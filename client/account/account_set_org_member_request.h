// AccountSetOrgMemberRequest: a member AccountAPI::setOrgMember sets or removes, built with
// designated initialisers:
// `account.setOrgMember({.org = id, .email = mail, .role = "admin"})`.
//
// Not the operation itself (AccountAPI::setOrgMember), whose comment says what each member means.
#ifndef VELTO_CLIENT_ACCOUNT_ACCOUNT_SET_ORG_MEMBER_REQUEST_H_
#define VELTO_CLIENT_ACCOUNT_ACCOUNT_SET_ORG_MEMBER_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of AccountAPI::setOrgMember, by name; `org` is required. A plain value.
struct AccountSetOrgMemberRequest {
  std::string org;
  std::optional<std::string> email = std::nullopt;
  std::optional<std::string> userID = std::nullopt;
  std::optional<std::string> role = std::nullopt;
  bool remove = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_ACCOUNT_SET_ORG_MEMBER_REQUEST_H_
