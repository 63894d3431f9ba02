// Contact: one person the signed-in person can talk to (name, how they are a contact,
// whether they are hidden or connected, organizations and spaces shown with them, the
// conversation with them and their picture), and its reader.
//
// Not for the list answer as a whole (contact_list.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CONTACT_H_
#define VELTO_CLIENT_CONVERSATIONS_CONTACT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/people/person_picture.h"

namespace velto {

// One contact, identified by `id`; compared field by field; no stored form. A plain value,
// safe to share between threads when not modified.
struct Contact {
  std::string id;                           // the person's user id
  std::string name;                         // the person's display name
  std::optional<std::string> via;           // the server's word on how they are a contact
  bool hidden = false;                      // the person hid this contact
  std::optional<bool> mayAddDirectly;       // may be added to a space directly; none: unsaid
  bool connected = true;                    // the two are connected
  std::vector<std::string> organizations;   // organizations shown with the person
  std::optional<std::string> capID;         // the cap of the conversation with the person
  std::optional<std::string> conversationID;  // the conversation with the person
  std::vector<std::string> spaces;          // names of spaces shown with the person
  std::optional<PersonPicture> picture;     // the person's picture

  // How many elements of the organizations and spaces arrays are read.
  static constexpr std::int64_t listBound = 200;

  // The contact of a non-empty object: `id` the display text of "userId" and `name` of
  // "name" (none without either); "picture" by PersonPicture::read; "via" as display text;
  // "hidden" a boolean else false, "mayAddDirectly" a boolean else none, "connected" a
  // boolean else true; the display texts among "organizations" and the display texts of the
  // "name" of each object among "spaces" (first listBound elements of each);
  // "conversation"."capId" and "conversation"."conversationId" as display text. Never throws.
  [[nodiscard]] static std::optional<Contact> read(JSONValueRef json);

  friend bool operator==(const Contact&, const Contact&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONTACT_H_
