// SpaceHereAs and SpaceMakerStatus: the org the person acts as in a space, and what the
// person may do as a member of their org when making spaces.
//
// Not the operations (SpacesAPI::hereAs and SpacesAPI::makerStatus in spaces_api.h).
#ifndef VELTO_CLIENT_SPACES_SPACE_HERE_AS_H_
#define VELTO_CLIENT_SPACES_SPACE_HERE_AS_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/account/row_org.h"

namespace velto {

// The org the person now acts as in a space. A value; equality member by member.
struct SpaceHereAs {
  // The org, as its badge.
  RowOrg org;
  // How many entries the answer's "capsOut" list has, at most 10,000; never negative.
  std::int64_t capsOut = 0;

  // The most entries of "capsOut" that are counted.
  static constexpr std::int64_t maxCapsOut = 10000;

  friend bool operator==(const SpaceHereAs&, const SpaceHereAs&) = default;
};

// The person's standing in their org as the account status gives it, for showing what the
// person may make. A display hint only: the defaults below (an admin when the status names
// no org or no admin flag) say what to show, never what the server allows; the server
// decides every creation itself. A value; equality member by member.
struct SpaceMakerStatus {
  // Whether to show the person as an admin of their org; true without an org or without
  // the org's admin flag.
  bool admin = true;
  // The org's name, when the status names an org and the org has a name.
  std::optional<std::string> org{};

  friend bool operator==(const SpaceMakerStatus&, const SpaceMakerStatus&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_HERE_AS_H_
