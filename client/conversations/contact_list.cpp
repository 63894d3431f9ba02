/*
 * Builds the contact list either from ready values or from the tool's answer. Both ways check that
 * no id repeats, but only reading removes repeats; make keeps what it is given.
 */
#include "client/conversations/contact_list.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

bool eachOnce(const std::vector<Contact>& contacts) {
  std::set<std::string_view> seen;
  return std::all_of(contacts.begin(), contacts.end(),
                     [&](const Contact& contact) { return seen.insert(contact.id).second; });
}

}  // namespace

ContactList ContactList::make(std::vector<Contact> contacts,
                              std::optional<bool> peopleMayAddToSpaces) {
  VELTO_PRE(eachOnce(contacts), "each person once");
  return ContactList{std::move(contacts), peopleMayAddToSpaces};
}

ContactList ContactList::read(JSONValueRef json) {
  if (json["contacts"].array() == nullptr) throw VeltoError::unreadable(tool);
  ContactList list;
  // Holds its own copies of the ids, because each contact is moved into the list afterwards.
  std::set<std::string> seen;
  for (const JSONValue& item : reading::items(json["contacts"], maximumContacts)) {
    auto contact = Contact::read(item);
    // An unreadable element is skipped before its id is recorded, so a later readable element with
    // the same id is still kept.
    if (!contact || !seen.insert(contact->id).second) continue;
    list.contacts.push_back(std::move(*contact));
  }
  list.peopleMayAddToSpaces = json["peopleMayAddToSpaces"].boolValue();
  VELTO_POST(eachOnce(list.contacts), "each person once");
  return list;
}

}  // namespace velto
