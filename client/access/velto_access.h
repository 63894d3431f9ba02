// The answers of the access page's operations: AccessView (the people, spaces, waiting
// requests, caps and grants of the page) and AskSameAnswer (the answer to asking someone for
// the same access).
//
// Not the operations themselves (VeltoAccessAPI, velto_access_api.h; velto_access.cpp).
#ifndef VELTO_CLIENT_ACCESS_VELTO_ACCESS_H_
#define VELTO_CLIENT_ACCESS_VELTO_ACCESS_H_

#include <optional>
#include <string>
#include <vector>

#include "client/access/access_cap.h"
#include "client/access/access_person.h"
#include "client/access/access_space.h"
#include "client/access/velto_grant.h"

namespace velto {

// The access page. A value; equality member by member; safe to share between threads.
struct AccessView {
  // The people of the page, in the server's order.
  std::vector<AccessPerson> people{};
  // The spaces of the page, in the server's order.
  std::vector<AccessSpace> spaces{};
  // The grant requests that wait on the person: all pending, each id once.
  std::vector<VeltoGrant> waiting{};
  // The caps held for others.
  std::vector<AccessCap> caps{};
  // The grants of the advanced section: each id once, none whose id is in `waiting`.
  std::vector<VeltoGrant> grants{};

  friend bool operator==(const AccessView&, const AccessView&) = default;
};

// The answer to asking someone for the same access. A value; equality member by member.
struct AskSameAnswer {
  // Whether the ask was sent.
  bool sent = false;
  // What the server says about it: at most 500 characters.
  std::optional<std::string> said{};

  friend bool operator==(const AskSameAnswer&, const AskSameAnswer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_VELTO_ACCESS_H_
