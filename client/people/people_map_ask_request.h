// PeopleMapAskRequest: which pictures PeopleMap::ask asks for, built with designated initialisers:
// `map.ask({.place = p, .ids = ids, .again = true})`.
//
// Not the operation itself (PeopleMap::ask), whose comment says what each member means.
#ifndef VELTO_CLIENT_PEOPLE_PEOPLE_MAP_ASK_REQUEST_H_
#define VELTO_CLIENT_PEOPLE_PEOPLE_MAP_ASK_REQUEST_H_

#include <string>
#include <vector>

#include "client/people/picture_place.h"

namespace velto {

// The arguments of PeopleMap::ask, by name; `place` and `ids` are required. A plain value.
struct PeopleMapAskRequest {
  PicturePlace place;
  std::vector<std::string> ids;
  bool again = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_PEOPLE_MAP_ASK_REQUEST_H_
