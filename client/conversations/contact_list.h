// ContactList: the answer of the contacts tool: the people the signed-in person can talk
// to, each once, and whether they may add people to spaces.
//
// Not for one contact (contact.h) or for calling the tool.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONTACT_LIST_H_
#define VELTO_CLIENT_CONVERSATIONS_CONTACT_LIST_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/conversations/contact.h"
#include "client/core/json_value.h"

namespace velto {

// The contacts answer; compared field by field. A plain value, safe to share between
// threads when not modified.
struct ContactList {
  std::vector<Contact> contacts;              // one per id
  std::optional<bool> peopleMayAddToSpaces;   // none when the server did not say

  // The tool whose answer this is; the unreadable failure names it.
  static constexpr std::string_view tool = "velto_contacts";
  // How many elements of "contacts" are read.
  static constexpr std::int64_t maximumContacts = 5000;

  // A list of the two values. Precondition "each person once" (the ids all differ) is
  // reported when broken; the list is still made.
  [[nodiscard]] static ContactList make(std::vector<Contact> contacts,
                                        std::optional<bool> peopleMayAddToSpaces);

  // The list of a contacts answer: each of the first maximumContacts elements of
  // "contacts" read by Contact::read, unreadable ones and repeated ids dropped (the first
  // kept, in answer order); "peopleMayAddToSpaces" a boolean else none. Throws
  // VeltoError::unreadable naming the tool when "contacts" is not an array.
  [[nodiscard]] static ContactList read(JSONValueRef json);

  friend bool operator==(const ContactList&, const ContactList&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONTACT_LIST_H_
