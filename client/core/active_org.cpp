/*
 * Remembers who is signed in to a server and which org they chose, in memory behind a mutex and in
 * a defaults store that outlives the run. Construction restores both; bind() then sets the person
 * and tests the saved scope against their orgs, which choose() may change afterwards. A scope of
 * none stands for All orgs. The last org made in is held only in the store, under the bound
 * person's key.
 */
#include "client/core/active_org.h"

#include <algorithm>
#include <utility>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {

namespace {

std::optional<std::string> idOfLength(std::string_view text, std::size_t maximum) {
  // The bound counts characters, not bytes, so text beyond ASCII may take more bytes than the
  // maximum.
  const std::size_t count = text::characterCount(text);
  if (count < 1 || count > maximum || containsSpaceOrControl(text)) return std::nullopt;
  return std::string(text);
}

// A defaults write that fails leaves the choice in memory for this run only; the store
// keeps what it had, so nothing half-written is ever read back.
void keep(bool written) { static_cast<void>(written); }

}  // namespace

std::optional<std::string> ActiveOrg::personID(std::string_view text) {
  return idOfLength(text, 200);
}

std::optional<std::string> ActiveOrg::orgID(std::string_view text) {
  return idOfLength(text, 64);
}

ActiveOrg::ActiveOrg(const VeltoServer& server, std::shared_ptr<DefaultsStore> defaults)
    : origin_(server.origin()), defaults_(std::move(defaults)) {
  State state;
  // Stored text passes the same check as a fresh id. When it fails nobody is bound, and the scope
  // is not looked up, since its key is built from the person.
  if (const auto stored = defaults_->string(personKey())) state.person = personID(*stored);
  if (state.person) {
    if (const auto stored = defaults_->string(personalKey("scope", *state.person))) {
      state.scope = orgID(*stored);
    }
  }
  state_ = state;
  checkState(state);
}

std::string ActiveOrg::personKey() const { return "velto.org.person." + origin_; }

std::string ActiveOrg::personalKey(std::string_view kind, std::string_view person) const {
  std::string key = "velto.org.";
  key += kind;
  key += '.';
  key += origin_;
  key += '|';
  // Lower-casing gives one person a single entry however the id is cased: kind "scope" and person
  // "Ab1" give "velto.org.scope.", the origin, then "|ab1".
  key += text::lowercased(person);
  return key;
}

void ActiveOrg::checkState(const State& state) {
  VELTO_INVARIANT(!state.scope || state.person, "a scope is a person's choice");
  VELTO_INVARIANT(!state.scope || orgID(*state.scope), "an org by its id");
}

std::optional<std::string> ActiveOrg::person() const {
  const std::lock_guard lock(mutex_);
  return state_.person;
}

std::optional<std::string> ActiveOrg::scope() const {
  const std::lock_guard lock(mutex_);
  return state_.scope;
}

ActiveOrg::State ActiveOrg::state() const {
  const std::lock_guard lock(mutex_);
  return state_;
}

std::optional<std::string> ActiveOrg::bind(std::string_view person,
                                           const std::vector<std::string>& orgs) {
  // A bad id signs out instead of merely returning, so the person bound before does not stay
  // active.
  if (!VELTO_PRE(personID(person).has_value(), "a person by their id")) {
    signedOut();
    return std::nullopt;
  }
  VELTO_PRE(std::all_of(orgs.begin(), orgs.end(),
                        [](const std::string& org) { return orgID(org).has_value(); }),
            "orgs by their ids");
  State state;
  {
    // Held across the store calls too, so a choose() on another thread cannot slip between reading
    // the saved scope and setting it.
    const std::lock_guard lock(mutex_);
    state_.person = std::string(person);
    keep(defaults_->set(personKey(), JSONValue(std::string(person))));
    keep(defaults_->remove(personalKey("choice", person)));
    const std::string scopeKey = personalKey("scope", person);
    std::optional<std::string> scope;
    if (const auto kept = defaults_->string(scopeKey)) {
      if (const auto org = orgID(*kept)) {
        if (std::find(orgs.begin(), orgs.end(), *org) != orgs.end()) {
          scope = org;
        } else {
          // A saved org outside the list is deleted, not just ignored: with "o1" saved and orgs
          // "o2" and "o3", the scope becomes none, and "o1" does not return by itself if the
          // person rejoins it.
          keep(defaults_->remove(scopeKey));
        }
      }
    }
    state_.scope = scope;
    state = state_;
  }
  // The checks use the copy taken under the lock, so a change made by another thread meanwhile
  // cannot make them fail.
  checkState(state);
  VELTO_POST(!state.scope || std::find(orgs.begin(), orgs.end(), *state.scope) != orgs.end(),
             "one of their orgs, or All orgs");
  return state.scope;
}

void ActiveOrg::choose(const std::optional<std::string>& org) {
  if (!VELTO_PRE(!org || orgID(*org), "an org by its id")) return;
  State state;
  {
    const std::lock_guard lock(mutex_);
    if (VELTO_PRE(state_.person.has_value(), "a choice is a person's")) {
      state_.scope = org;
      const std::string scopeKey = personalKey("scope", *state_.person);
      // All orgs is stored as the absence of an entry, which the constructor and bind() both read
      // back as none.
      keep(org ? defaults_->set(scopeKey, JSONValue(*org)) : defaults_->remove(scopeKey));
    }
    state = state_;
  }
  checkState(state);
  VELTO_POST(state.scope == org, "the scope chosen is the one kept");
}

void ActiveOrg::signedOut() {
  State state;
  {
    const std::lock_guard lock(mutex_);
    state_ = State{};
    state = state_;
  }
  // Only the person entry is removed. The scope and last-made entries stay under that person's
  // keys, so a later bind() can restore the scope.
  keep(defaults_->remove(personKey()));
  checkState(state);
  VELTO_POST(!state.person && !state.scope, "nobody bound, All orgs");
}

std::optional<std::string> ActiveOrg::lastMade() const {
  const auto bound = person();
  if (!bound) return std::nullopt;
  // person() has already released the mutex, so this works on a copy of the id and reads the store
  // without the lock.
  const auto kept = defaults_->string(personalKey("made", *bound));
  if (!kept) return std::nullopt;
  return orgID(*kept);
}

void ActiveOrg::made(std::string_view org) {
  if (!VELTO_PRE(orgID(org).has_value(), "an org by its id")) return;
  const auto bound = person();
  // With nobody bound there is no key to write under, so the call does nothing; the chosen scope
  // is untouched in either case.
  if (!bound) return;
  keep(defaults_->set(personalKey("made", *bound), JSONValue(std::string(org))));
  VELTO_POST(lastMade() == std::optional<std::string>(org), "kept as the last org made in");
}

}  // namespace velto
