/*
 * Reads offers to ask an owner's permission, each needing a valid owner id and button words. The
 * list reader calls the single reader for each element it looks at, and that one ends in make,
 * which states the rules and fixes the id's case. A missing first name is tolerated, a missing id
 * or missing words are not.
 */
#include "client/conversations/thread_ask_owner.h"

#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

using conversations_internal::firstPresent;

ThreadAskOwner ThreadAskOwner::make(std::string_view ownerID, std::string firstName,
                                    std::string words) {
  VELTO_PRE(isUUIDString(ownerID) && reading::hasCharacters(words, 1, maximumWords),
            "an owner by id, and words a button holds");
  // Lower-casing here gives ids from any caller one form, so that field-by-field comparison does
  // not tell offers apart by the case of the id.
  return ThreadAskOwner{text::lowercased(ownerID), std::move(firstName), std::move(words)};
}

std::optional<ThreadAskOwner> ThreadAskOwner::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto owner = reading::uuid(firstPresent(value, "ownerUserId", "owner_user_id"));
  if (!owner) return std::nullopt;
  auto words = reading::displayText(value["words"], maximumWords);
  if (!words) return std::nullopt;
  // Unlike the button's words, which are refused when too long, a long name is shortened: 50
  // characters become 40 and the offer stays.
  std::string firstName =
      reading::cutDisplayText(firstPresent(value, "ownerFirstName", "owner_first_name"),
                              firstNameLength)
          .value_or(std::string());
  return make(*owner, std::move(firstName), std::move(*words));
}

std::vector<ThreadAskOwner> ThreadAskOwner::readList(JSONValueRef value) {
  std::vector<ThreadAskOwner> offers;
  // Unreadable elements use up the limit too: if 2 of the first 5 fail, 3 offers result however
  // many follow.
  for (const JSONValue& item : reading::items(value, maximumOffers)) {
    if (auto offer = read(item)) offers.push_back(std::move(*offer));
  }
  VELTO_POST(offers.size() <= static_cast<std::size_t>(maximumOffers),
             "a bounded list of owners to ask");
  return offers;
}

}  // namespace velto
