/*
 * Decodes the head of a map edition, decides whether it may be drawn, and looks things up in it by
 * id. Decoding settles the shape: required members must be there, and links that leave the site
 * are dropped. admitted() then judges the values, so a head that decodes may still be refused, and
 * the lookups do not test whether it was admitted. Each lookup scans its lists in order and stops
 * at the first match; those that return an id check its form before giving it out.
 */
#include "client/world/world_edition_head.h"

#include <chrono>
#include <utility>

#include "client/core/answer_reader.h"
#include "client/core/site_path.h"
#include "client/core/text.h"
#include "client/core/velto_instant.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

using Head = WorldEditionHead;

// The href under "href" when it is a path on the app's own site; a string of any other kind
// is left out, a member of another JSON kind fails as a stored string does.
std::optional<std::string> hrefOf(const AnswerReader& in) {
  auto href = in.optional<std::string>("href");
  // Only the link goes; the place, agent or person that carried it stays in the list.
  if (href && !isSitePath(*href)) href.reset();
  return href;
}

// An empty label fails. Callers skip this test for an absent label, and the capital has a looser
// rule at the end of WorldEditionHead::admitted.
bool shownLabel(std::string_view label) { return text::hasCharacterCount(label, 1, 160); }

// `max` must not be negative: the cast would turn -1 into a huge bound that admits every list.
template <typename List>
bool within(const List& list, std::int64_t max) {
  return list.size() <= static_cast<std::size_t>(max);
}

}  // namespace

Head::Place StoredCoding<Head::Place>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  Head::Place place;
  place.id = in.required<std::string>("id");
  place.kind = in.required<std::string>("kind");
  place.label = in.optional<std::string>("label");
  place.href = hrefOf(in);
  // The lenient wrapper keeps a place whose bridges do not decode; spaceBridges() then gives none.
  place.bridges = in.optional<WorldLenient<SpaceBridges>>("bridges");
  return place;
}

Head::Agent StoredCoding<Head::Agent>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  Head::Agent agent;
  agent.id = in.required<std::string>("id");
  agent.label = in.required<std::string>("label");
  agent.href = hrefOf(in);
  return agent;
}

Head::Person StoredCoding<Head::Person>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  Head::Person person;
  person.id = in.required<std::string>("id");
  person.userId = in.optional<std::string>("userId");
  person.label = in.optional<std::string>("label");
  person.href = hrefOf(in);
  return person;
}

Head::People StoredCoding<Head::People>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  // The extra element makes an overlong list visible: with a bound of 40 coast rows, up to 41 are
  // kept, and 41 fail within(). Reading just 40 would make a longer list look allowed.
  return Head::People{in.list<Head::Person>("direct", Head::maxDirectPeople + 1),
                      in.list<Head::CoastRow>("coast", Head::maxCoastRows + 1)};
}

Head::Waits StoredCoding<Head::Waits>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  return Head::Waits{in.list<Head::Wait>("records", Head::maxWaits + 1)};
}

Head StoredCoding<Head>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  Head head;
  head.schema = in.required<std::string>("schema");
  head.revision = in.required<std::string>("revision");
  head.observedAt = in.required<std::string>("observedAt");
  head.expiresAt = in.required<std::string>("expiresAt");
  head.tz = in.required<std::string>("tz");
  head.memory = in.required<Head::Memory>("memory");
  head.changes = in.required<Head::Changes>("changes");
  head.capital = in.required<Head::Capital>("capital");
  head.places = in.list<Head::Place>("places", Head::maxPlaces + 1);
  head.agents = in.list<Head::Agent>("agents", Head::maxAgents + 1);
  head.machines = in.list<Head::Machine>("machines", Head::maxMachines + 1);
  // A head may come without people: admitted() then skips their rules, and the lookups that need
  // them find nothing.
  head.people = in.optional<Head::People>("people");
  head.waits = in.required<Head::Waits>("waits");
  return head;
}

bool WorldLease::admitted() const {
  if (!WorldID::hex64(revision)) return false;
  const auto observed = VeltoInstant::parse(observedAt);
  const auto expires = VeltoInstant::parse(expiresAt);
  // Equal times are refused too, so the lease has to last for some time.
  if (!observed || !expires || *expires <= *observed) return false;
  // Parsed times have no fractions, so the span is in whole seconds: 12:00:00 to 12:00:30 is
  // 30,000 ms and passes, to 12:00:31 is 31,000 ms and fails. The present time plays no part.
  return *expires - *observed <= std::chrono::milliseconds(30'001);
}

bool WorldEditionHead::admitted() const {
  if (schema != schemaName || !lease().admitted() || !text::hasCharacterCount(tz, 1, 64) ||
      !VeltoInstant::parse(changes.since) ||
      (memory.status != "ok" && memory.status != "unavailable")) {
    return false;
  }
  // Sizes are tested before the loops below, which bounds the number of labels they measure.
  if (!within(places, maxPlaces) || !within(agents, maxAgents) ||
      !within(machines, maxMachines) || !within(waits.records, maxWaits)) {
    return false;
  }
  if (people && (!within(people->direct, maxDirectPeople) || !within(people->coast, maxCoastRows))) {
    return false;
  }
  for (const Place& place : places) {
    if (place.label && !shownLabel(*place.label)) return false;
  }
  for (const Agent& agent : agents) {
    if (!shownLabel(agent.label)) return false;
  }
  for (const Machine& machine : machines) {
    if (!shownLabel(machine.label)) return false;
  }
  if (people) {
    for (const Person& person : people->direct) {
      if (person.label && !shownLabel(*person.label)) return false;
    }
    for (const CoastRow& row : people->coast) {
      if (!shownLabel(row.label)) return false;
    }
  }
  // Unlike the other labels, the capital's may be empty.
  return !capital.label || text::hasCharacterCount(*capital.label, 0, 160);
}

std::optional<std::string> WorldEditionHead::label(std::string_view id) const {
  // Returns at once even when the capital has no label, so a place with the id "capital" is not
  // reached.
  if (id == "capital") return capital.label;
  for (const Place& place : places) {
    // A match without a label ends the search with none; the later lists are not tried.
    if (place.id == id) return place.label;
  }
  for (const Agent& agent : agents) {
    if (agent.id == id) return agent.label;
  }
  for (const Machine& machine : machines) {
    if (machine.id == id) return machine.label;
  }
  if (!people) return std::nullopt;
  for (const Person& person : people->direct) {
    // An absent account id equals no `id`, not even an empty one.
    if (person.id == id || person.userId == id) return person.label;
  }
  constexpr std::string_view coast = "coast:";
  if (id.starts_with(coast)) {
    for (const CoastRow& row : people->coast) {
      // The prefix is six characters long, so "coast:ab" is compared with the key "ab". Direct
      // people were tried first and win if one has the same full id.
      if (row.key == id.substr(coast.size())) return row.label;
    }
  }
  return std::nullopt;
}

std::optional<std::string> WorldEditionHead::account(std::string_view id) const {
  if (!people) return std::nullopt;
  std::optional<std::string> out;
  for (const Person& person : people->direct) {
    if (person.id != id) continue;
    if (person.userId && WorldID::user(*person.userId)) out = person.userId;
    // Stops at the first match even when its account id is absent or malformed, so a later person
    // with the same place id is not used instead.
    break;
  }
  VELTO_POST(!out || WorldID::user(*out), "an account id");
  return out;
}

// The reverse of account(): for a person with place id P and account id U, both well formed and
// first in the list, account(P) gives U and person(U) gives P.
std::optional<std::string> WorldEditionHead::person(std::string_view id) const {
  if (!people) return std::nullopt;
  std::optional<std::string> out;
  for (const Person& person : people->direct) {
    if (person.userId != id) continue;
    if (WorldID::person(person.id)) out = person.id;
    break;
  }
  VELTO_POST(!out || WorldID::person(*out), "a memory person's id");
  return out;
}

std::optional<std::string> WorldEditionHead::conversation(std::string_view id) const {
  std::optional<std::string> out;
  for (const Wait& wait : waits.records) {
    if (wait.id != id) continue;
    // A wait without a conversation, or with a malformed conversation id, gives none, just as an
    // unknown wait does.
    if (wait.conversationId && WorldID::conversation(*wait.conversationId)) {
      out = wait.conversationId;
    }
    break;
  }
  VELTO_POST(!out || WorldID::conversation(*out), "a conversation id");
  return out;
}

}  // namespace velto
