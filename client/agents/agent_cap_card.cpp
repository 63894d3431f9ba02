/*
 * Reads an agent's caps and their operations leniently from JSON, then gathers the cards into
 * display groups. Both list functions pass their own read and the member that identifies an entry
 * to one shared helper, which keeps the first of each. Grouping depends on the reading: a card
 * that was read has a label that is not empty, which groupTitle requires, and
 * CapOperationWords::key supplies the part of the group key that tells different operations apart.
 */
#include "client/agents/agent_cap_card.h"

#include <utility>

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/member_lookup.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

using reading::isString;
using agents_internal::sentStrings;

// Leaves line breaks out, so groupTitle's trimming stops at one instead of removing it.
bool isSpaceNotNewline(char32_t scalar) { return text::isWhiteSpace(scalar) && !text::isNewline(scalar); }

}  // namespace

std::optional<CapOperationWords> CapOperationWords::read(JSONValueRef value) {
  if (value.string()) {
    auto name = reading::trimmedText(value);
    if (!name) return std::nullopt;
    return CapOperationWords{std::move(*name), std::nullopt, false};
  }
  if (!value.object()) return std::nullopt;
  // The member is chosen by type, not content: a blank "op" string still wins over "name", and the
  // operation is then dropped for having no name.
  auto name = reading::trimmedText(value["op"].string() ? value["op"] : value["name"]);
  if (!name) return std::nullopt;
  auto does = reading::trimmedText(value["does"].string() ? value["does"] : value["description"]);
  // Either sign is enough: a category "read" with a true "effect" counts as writing.
  const bool writes = isString(value["category"], "write") ||
                      reading::flag(value["effect"]);
  return CapOperationWords{std::move(*name), std::move(does), writes};
}

std::vector<CapOperationWords> CapOperationWords::list(JSONValueRef value) {
  return agents_internal::readEachOnce(value, &read, [](const CapOperationWords& operation) { return operation.name; });
}

// Order counts: the same operations listed differently give different keys, and so different
// groups. A writing "send" that does "Send mail", then a reading "list" without a description,
// give "send:Send mail:w;list::r".
std::string CapOperationWords::key(const std::vector<CapOperationWords>& operations) {
  std::string key;
  for (const CapOperationWords& operation : operations) {
    if (!key.empty()) key += ';';
    key += operation.name + ":" + operation.does.value_or("") + ":" + (operation.writes ? "w" : "r");
  }
  return key;
}

std::optional<AgentCapCard> AgentCapCard::read(JSONValueRef value) {
  if (!value.object()) return std::nullopt;
  // The next name is tried only when the member is absent. A "capId" that is present but blank is
  // not replaced by "id", and the card is dropped.
  JSONValueRef idMember = value["capId"];
  if (!idMember) idMember = value["cap_id"];
  if (!idMember) idMember = value["id"];
  auto capID = reading::trimmedText(idMember);
  if (!capID) return std::nullopt;
  AgentCapCard card;
  card.capID = std::move(*capID);
  const auto label = reading::trimmedText(value["label"].string() ? value["label"] : value["title"]);
  card.label = label.value_or(card.capID);
  card.state = reading::trimmedText(value["state"]).value_or("waiting");
  card.operations = CapOperationWords::list(value["operations"]);
  card.reason = reading::trimmedText(value["reason"]);
  card.kind = reading::trimmedText(value["kind"]);
  card.triggers = sentStrings(value["triggers"]);
  card.own = reading::flag(value["own"]);
  card.mailProgram = reading::trimmedText(value["mail"]["program"]);
  card.mailKeyID = reading::trimmedText(value["mail"]["keyId"]);
  return card;
}

std::vector<AgentCapCard> AgentCapCard::list(JSONValueRef value) {
  return agents_internal::readEachOnce(value, &read, [](const AgentCapCard& card) { return card.capID; });
}

// The label must not be empty. "Mail (work) (old)" gives "Mail (work)", since only the last
// bracket is cut; " (work)" has nothing before its bracket and stays whole.
std::string AgentCapGroup::groupTitle(std::string_view label) {
  const std::size_t open = label.rfind(" (");
  if (label.ends_with(')') && open != std::string_view::npos) {
    const std::string_view before = text::trimmedWhere(label.substr(0, open), isSpaceNotNewline);
    if (!before.empty()) return std::string(before);
  }
  VELTO_POST(!label.empty(), "a name");
  return std::string(label);
}

std::vector<AgentCapGroup> AgentCapGroup::grouping(const std::vector<AgentCapCard>& cards) {
  std::vector<AgentCapGroup> groups;
  std::vector<std::string> keys;
  for (const AgentCapCard& card : cards) {
    std::string title = groupTitle(card.label);
    const bool inbox = card.isInbox();
    // Cards share a group when these keys are equal. "Mail (home)" and "mail (work)" both start
    // with "mail", while the group shows the first card's "Mail". The zero characters keep the end
    // of one part from running into the next.
    std::string key = text::lowercased(title);
    key += '\0';
    key += CapOperationWords::key(card.operations);
    key += '\0';
    key += card.kind.value_or("");
    // An "email" trigger makes a card an inbox whatever its kind, so the kind alone would not
    // separate them, and a group has a single isInbox for its cards.
    if (inbox) key += "|inbox";
    const auto found = std::find(keys.begin(), keys.end(), key);
    if (found != keys.end()) {
      // keys and groups grow together, so a key's position is also its group's position. Adding to
      // one without the other would put cards in the wrong group.
      AgentCapGroup& group = groups[static_cast<std::size_t>(found - keys.begin())];
      VELTO_PRE(!group.title.empty() && !group.cards.empty(), "a kind, named, with its caps");
      group.cards.push_back(card);
    } else {
      VELTO_PRE(!title.empty(), "a kind, named, with its caps");
      keys.push_back(std::move(key));
      groups.push_back(AgentCapGroup{std::move(title), card.operations, inbox, {card}});
    }
  }
  // Counts the cards again from the finished groups, to catch one lost or placed twice.
  std::size_t grouped = 0;
  for (const AgentCapGroup& group : groups) grouped += group.cards.size();
  VELTO_POST(grouped == cards.size(), "every cap in exactly one group");
  return groups;
}

}  // namespace velto
