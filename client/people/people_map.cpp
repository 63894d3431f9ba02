/*
 * Keeps in memory who is signed in, their picture, other people's pictures and synced names, and
 * tells observers when these change. Such changes are made under lock_ and collected in a Pending;
 * finish() then runs unlocked to evict pictures, check invariants and notify. Network calls also
 * run unlocked; a generation number, raised by reset(), exposes answers that belong to an earlier
 * connection. Getters report the fields they read to access(), from which track() learns when to
 * call back.
 */
#include "client/people/people_map.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/core_client.h"
#include "client/core/id_checks.h"
#include "client/core/task.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/people/pictures_api.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"

namespace velto {

namespace {

// The fields a track() body on this thread has read, per map.
struct TrackingScope {
  const PeopleMap* map = nullptr;
  std::set<PeopleMap::Field> fields;
};
// Per thread, so access() needs no lock and reads on another thread are not credited to this body.
thread_local TrackingScope* currentTracking = nullptr;

// The id in lower case when it is a Core id (a UUID), else none.
std::optional<std::string> coreID(const std::optional<std::string>& id) {
  if (!id) return std::nullopt;
  std::string lower = text::lowercased(*id);
  if (!isUUIDString(lower)) return std::nullopt;
  return lower;
}

bool isLowercaseCoreID(std::string_view id) {
  return isUUIDString(id) && text::lowercased(id) == id;
}

// Whether replacing `before` with `after` drops the picture key of `before`.
bool dropsKey(const std::optional<PersonPicture>& before,
              const std::optional<PersonPicture>& after) {
  return before && (!after || after->key != before->key);
}

// The first member of `record` under one of `keys` that is a string.
std::optional<std::string> firstString(const JSONValue::Object& record,
                                       std::initializer_list<std::string_view> keys) {
  for (const auto key : keys) {
    if (const JSONValue* value = record.find(key)) {
      if (const auto text = value->string()) return std::string(*text);
    }
  }
  return std::nullopt;
}

}  // namespace

PeopleMap::PeopleMap() { checkInvariants(); }

void PeopleMap::access(Field field) const {
  if (currentTracking != nullptr && currentTracking->map == this) {
    currentTracking->fields.insert(field);
  }
}

std::optional<std::string> PeopleMap::me() const {
  access(Field::me);
  const std::lock_guard guard(lock_);
  return me_;
}

std::optional<PersonPicture> PeopleMap::mine() const {
  access(Field::mine);
  const std::lock_guard guard(lock_);
  return mine_;
}

PictureState PeopleMap::state() const {
  access(Field::state);
  const std::lock_guard guard(lock_);
  return state_;
}

std::shared_ptr<PictureStore> PeopleMap::store() const {
  access(Field::store);
  const std::lock_guard guard(lock_);
  return store_;
}

void PeopleMap::connect(const VeltoAPI& api, std::shared_ptr<PictureStore> store) {
  bool connected = false;
  {
    const std::lock_guard guard(lock_);
    if (api_ && api_->server.origin() == api.server.origin()) {
      // Same server: only the API is replaced. The store, everything learned and the generation
      // stay, and a store passed in is ignored.
      api_ = api;
      return;
    }
    connected = api_.has_value();
  }
  // A different server means that nothing known still applies. reset() takes lock_ itself, so it
  // runs between the two guarded blocks.
  if (connected) reset();
  if (!store) store = PictureStore::make(api.server, api.core.tokens, PictureStore::directory());
  Pending pending;
  {
    const std::lock_guard guard(lock_);
    api_ = api;
    store_ = std::move(store);
    pending.changed.push_back(Field::store);
    pending.checkInvariants = true;
  }
  finish(pending);
}

void PeopleMap::reset() {
  Pending pending;
  std::shared_ptr<PictureStore> old;
  {
    const std::lock_guard guard(lock_);
    old = std::move(store_);
    store_.reset();
    pending.changed.push_back(Field::store);
    api_.reset();
    // Requests begun before this point compare their saved generation with this one and discard
    // their answers.
    ++generation_;
    if (me_) pending.changed.push_back(Field::me);
    me_.reset();
    if (mine_) pending.changed.push_back(Field::mine);
    mine_.reset();
    if (state_ != PictureState::none()) pending.changed.push_back(Field::state);
    state_ = PictureState::none();
    if (!pictures_.empty()) pending.changed.push_back(Field::pictures);
    pictures_.clear();
    if (!syncedNames_.empty()) pending.changed.push_back(Field::syncedNames);
    syncedNames_.clear();
    asked_.clear();
    pending.checkInvariants = true;
  }
  if (old) old->clear();
  PictureStore::clearDisk();
  finish(pending);
}

std::optional<PersonPicture> PeopleMap::picture(const std::optional<std::string>& id) const {
  return picture(id, std::nullopt);
}

std::optional<PersonPicture> PeopleMap::picture(
    const std::optional<std::string>& id, const std::optional<PersonPicture>& otherwise) const {
  const auto person = coreID(id);
  if (!person) return otherwise;
  // All three are recorded, whichever branch answers: a change of me can switch an id from
  // pictures_ to mine_.
  access(Field::me);
  access(Field::mine);
  access(Field::pictures);
  const std::lock_guard guard(lock_);
  if (person == me_) return mine_;
  // A known entry may hold none, meaning the person has no picture; that is returned as it is, and
  // the fallback serves just people without an entry.
  if (const auto found = pictures_.find(*person); found != pictures_.end()) return found->second;
  return otherwise;
}

std::optional<std::string> PeopleMap::syncedName(const std::optional<std::string>& id) const {
  const auto person = coreID(id);
  if (!person) return std::nullopt;
  access(Field::syncedNames);
  const std::lock_guard guard(lock_);
  if (const auto found = syncedNames_.find(*person); found != syncedNames_.end()) {
    return found->second;
  }
  return std::nullopt;
}

void PeopleMap::hydrateSyncedPeople(const std::map<std::string, JSONValue::Object>& records) {
  Pending pending;
  {
    const std::lock_guard guard(lock_);
    for (const auto& [key, record] : records) {
      // The key is used just when none of the three members is a string. A string that is not a
      // UUID skips the record, even under a valid key.
      const auto id = coreID(firstString(record, {"coreUserId", "userId", "id"}).value_or(key));
      if (!id) continue;
      const auto name = firstString(record, {"name", "displayName"});
      if (!name) continue;
      const std::string_view trimmed = text::trimmed(*name);
      if (!reading::hasCharacters(trimmed, 1, longestName)) continue;
      // Creates an empty name for a new id; trimmed has at least one character, so a new entry
      // never passes for unchanged.
      auto& kept = syncedNames_[*id];
      if (kept == trimmed) continue;
      kept = std::string(trimmed);
      pending.changed.push_back(Field::syncedNames);
    }
  }
  finish(pending);
}

void PeopleMap::learnLocked(const std::string& id, const std::optional<PersonPicture>& picture,
                            Pending& pending) {
  // News about the signed-in person goes to mine_, the value picture() returns for them.
  if (id == me_) {
    setMineLocked(picture, pending);
    return;
  }
  const auto found = pictures_.find(id);
  // An entry holding none differs from no entry: learning none for a new id is stored and
  // reported, and repeating it changes nothing.
  if (found != pictures_.end() && found->second == picture) return;
  std::optional<PersonPicture> before;
  if (found != pictures_.end()) before = found->second;
  pictures_[id] = picture;
  pending.changed.push_back(Field::pictures);
  if (dropsKey(before, picture)) pending.evictions.push_back(before->key);
  pending.checkInvariants = true;
}

void PeopleMap::learn(const std::optional<std::string>& id,
                      const std::optional<PersonPicture>& picture) {
  const auto person = coreID(id);
  if (!person) return;
  Pending pending;
  {
    const std::lock_guard guard(lock_);
    learnLocked(*person, picture, pending);
  }
  finish(pending);
}

void PeopleMap::setMineLocked(const std::optional<PersonPicture>& picture, Pending& pending) {
  if (picture == mine_) return;
  const auto before = mine_;
  mine_ = picture;
  pending.changed.push_back(Field::mine);
  if (dropsKey(before, picture)) pending.evictions.push_back(before->key);
  pending.checkInvariants = true;
}

void PeopleMap::knowMe(const std::optional<std::string>& id) {
  const auto person = coreID(id);
  if (!person) return;
  Pending pending;
  {
    const std::lock_guard guard(lock_);
    if (person == me_) return;
    me_ = person;
    pending.changed.push_back(Field::me);
    // The id may have been learned as someone else's before. Its entry moves out of pictures_, and
    // fills mine_ only when that is empty, so a picture already set is not overwritten.
    if (const auto found = pictures_.find(*person); found != pictures_.end()) {
      const auto learned = found->second;
      pictures_.erase(found);
      pending.changed.push_back(Field::pictures);
      if (!mine_) setMineLocked(learned, pending);
    }
    pending.checkInvariants = true;
  }
  finish(pending);
}

// Reads no values; inside a track() body it subscribes that body to these four fields, and
// elsewhere it does nothing.
void PeopleMap::observePictureChanges() const {
  access(Field::me);
  access(Field::mine);
  access(Field::pictures);
  access(Field::store);
}

void PeopleMap::learnMineLocked(const MyPicture& answer, Pending& pending) {
  if (answer.coreID && answer.coreID != me_) {
    me_ = answer.coreID;
    pending.changed.push_back(Field::me);
    pending.checkInvariants = true;
  }
  if (answer.state != state_) {
    state_ = answer.state;
    pending.changed.push_back(Field::state);
  }
  setMineLocked(answer.picture, pending);
}

void PeopleMap::learn(const MyPicture& answer) {
  Pending pending;
  {
    const std::lock_guard guard(lock_);
    learnMineLocked(answer, pending);
  }
  finish(pending);
}

void PeopleMap::changedMine(const std::optional<PersonPicture>& picture) {
  Pending pending;
  {
    const std::lock_guard guard(lock_);
    setMineLocked(picture, pending);
    // The state is derived from the change instead of fetched: a picture counts as uploaded, none
    // as unset, and googleAvailable carries over.
    const PictureState changed = PictureState::make(
        picture.has_value(), picture ? std::optional(PictureState::Source::upload) : std::nullopt,
        state_.googleAvailable, false);
    if (changed != state_) {
      state_ = changed;
      pending.changed.push_back(Field::state);
    }
  }
  finish(pending);
}

void PeopleMap::cardDismissed() {
  Pending pending;
  {
    const std::lock_guard guard(lock_);
    const PictureState changed = state_.withoutCard();
    if (changed != state_) {
      state_ = changed;
      pending.changed.push_back(Field::state);
    }
  }
  finish(pending);
}

void PeopleMap::refreshMine() {
  std::optional<VeltoAPI> api;
  std::int64_t generation = 0;
  {
    const std::lock_guard guard(lock_);
    if (!api_) return;
    api = api_;
    generation = generation_;
  }
  MyPicture answer;
  try {
    answer = api->pictures().mine();
  } catch (const VeltoError&) {
    return;
  } catch (const CancellationError&) {
    return;
  } catch (...) {
    VELTO_FAILED(std::current_exception());
    return;
  }
  Pending pending;
  {
    const std::lock_guard guard(lock_);
    // A reset came during the request, so the answer may describe another person or server.
    if (generation != generation_) return;
    learnMineLocked(answer, pending);
  }
  finish(pending);
}

// Forgets what this place has asked, so its next ask() sends those ids again.
void PeopleMap::opened(const PicturePlace& place) {
  const std::lock_guard guard(lock_);
  asked_.erase(place);
}

// Fetches pictures for a place in batches, one request after another, and publishes each answer at
// once so observers need not wait for the rest. Does nothing unless connected.
void PeopleMap::ask(const PeopleMapAskRequest& request) {
  const auto& place = request.place;
  const auto& ids = request.ids;
  const auto& again = request.again;
  std::optional<VeltoAPI> api;
  std::int64_t generation = 0;
  // Being a set of lowercased ids, it asks once for an id given twice or in two spellings.
  std::set<std::string> wanted;  // sorted ascending
  {
    const std::lock_guard guard(lock_);
    if (!api_) return;
    api = api_;
    generation = generation_;
    for (const auto& id : ids) {
      auto person = coreID(id);
      if (person && person != me_) wanted.insert(std::move(*person));
    }
    if (!again) {
      if (const auto found = asked_.find(place); found != asked_.end()) {
        for (const auto& id : found->second) wanted.erase(id);
      }
    }
    if (wanted.empty()) return;
    // Marked before any request goes out, so an overlapping ask() for this place does not send the
    // same ids unless it sets again; a failed request unmarks its own.
    asked_[place].insert(wanted.begin(), wanted.end());
  }

  std::vector<std::vector<std::string>> chunks;
  for (const auto& id : wanted) {
    // Starts a new chunk when the last is full: batch + 1 ids give one full chunk and one holding
    // a single id.
    if (chunks.empty() || chunks.back().size() == batch) chunks.emplace_back();
    chunks.back().push_back(id);
  }
  // Takes `ids` out of the place's asked set, so a later ask asks them again.
  const auto unmark = [&](const std::vector<std::string>& chunk) {
    const std::lock_guard guard(lock_);
    // After a reset asked_ belongs to the new connection, so it is left alone; false tells the
    // loop to stop.
    if (generation != generation_) return false;
    if (const auto found = asked_.find(place); found != asked_.end()) {
      for (const auto& id : chunk) found->second.erase(id);
    }
    return true;
  };
  const PicturesAPI pictures = api->pictures();
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const auto& chunk = chunks[i];
    if (isCancelled()) {
      // The requests never sent are asked again next time.
      for (std::size_t rest = i; rest < chunks.size(); ++rest) (void)unmark(chunks[rest]);
      return;
    }
    std::map<std::string, std::optional<PersonPicture>> answer;
    try {
      answer = pictures.handles(place, chunk);
    } catch (const CancellationError&) {
      for (std::size_t rest = i + 1; rest < chunks.size(); ++rest) (void)unmark(chunks[rest]);
      return;
    } catch (const VeltoError&) {
      // One failed chunk does not end the run; its ids can be asked again and the next chunk goes
      // ahead.
      if (!unmark(chunk)) return;
      continue;
    } catch (...) {
      VELTO_FAILED(std::current_exception());
      if (!unmark(chunk)) return;
      continue;
    }
    Pending pending;
    {
      const std::lock_guard guard(lock_);
      if (generation != generation_) return;
      for (const auto& id : chunk) {
        const auto found = answer.find(id);
        // An id missing from the answer is learned as having no picture, so picture() stops
        // falling back to its otherwise value.
        learnLocked(id, found == answer.end() ? std::nullopt : found->second, pending);
      }
    }
    finish(pending);
  }
}

std::uint64_t PeopleMap::observe(Observer observer) {
  const std::lock_guard guard(observersLock_);
  const std::uint64_t id = nextObserver_++;
  observers_.emplace(id, std::move(observer));
  return id;
}

void PeopleMap::stopObserving(std::uint64_t id) {
  const std::lock_guard guard(observersLock_);
  observers_.erase(id);
}

// Runs apply, then registers onChange for the fields it read. The registration is one-shot:
// finish() removes the tracker as it fires, so a caller that wants more must track again.
void PeopleMap::track(const std::function<void()>& apply, std::function<void()> onChange) {
  TrackingScope scope{this, {}};
  TrackingScope* const outer = currentTracking;
  currentTracking = &scope;
  try {
    apply();
  } catch (...) {
    // Restored on a throw too, since scope is a local and the pointer would dangle.
    currentTracking = outer;
    throw;
  }
  currentTracking = outer;
  if (scope.fields.empty()) return;
  const std::lock_guard guard(observersLock_);
  trackers_.push_back(Tracker{std::move(scope.fields), std::move(onChange)});
}

// Must be called without lock_, which it and checkInvariants() take. Evictions come first, so an
// observer that redraws does not meet a replaced picture in the store.
void PeopleMap::finish(Pending& pending) {
  const std::shared_ptr<PictureStore> store = [&] {
    const std::lock_guard guard(lock_);
    return store_;
  }();
  if (store) {
    for (const auto& key : pending.evictions) store->evict(key);
  }
  if (pending.checkInvariants) checkInvariants();
  if (pending.changed.empty()) return;

  std::vector<Observer> observers;
  std::vector<std::function<void()>> fired;
  {
    const std::lock_guard guard(observersLock_);
    // Copied so callbacks run unlocked and may call observe(), stopObserving() or track(); an
    // observer removed meanwhile can still get this round.
    for (const auto& entry : observers_) observers.push_back(entry.second);
    for (auto it = trackers_.begin(); it != trackers_.end();) {
      const bool hit = std::any_of(pending.changed.begin(), pending.changed.end(),
                                   [&](Field field) { return it->fields.contains(field); });
      if (hit) {
        fired.push_back(std::move(it->onChange));
        // Erased before it runs, so onChange may track() again without being fired twice for this
        // change.
        it = trackers_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // One call per recorded change: three synced names updated together call an observer three
  // times, while a tracker fires once.
  for (const Field field : pending.changed) {
    for (const auto& observer : observers) observer(field);
  }
  for (const auto& onChange : fired) {
    if (onChange) onChange();
  }
}

// Gathers its findings under lock_ and reports them afterwards, so a report never runs with this
// guard held.
void PeopleMap::checkInvariants() const {
  bool picturesByID = true;
  bool meByID = true;
  bool connectedWithStore = true;
  {
    const std::lock_guard guard(lock_);
    for (const auto& entry : pictures_)
      picturesByID = picturesByID && isLowercaseCoreID(entry.first);
    meByID = !me_ || isLowercaseCoreID(*me_);
    connectedWithStore = !api_ || store_ != nullptr;
  }
  VELTO_INVARIANT(picturesByID, "people by lowercased Core id");
  VELTO_INVARIANT(meByID, "the person by their Core id");
  VELTO_INVARIANT(connectedWithStore, "a connected map has a cache to draw from");
}

}  // namespace velto
