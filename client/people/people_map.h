// PeopleMap: who a person is, by their Core id, for the app's rows and avatars: each
// person's picture, the signed-in person's own Core id, picture and picture state (which
// drives the card about setting a picture), and display names from synced person records.
// It asks the server for the pictures of a conversation's or a space's people in batches of
// at most 200, remembers per place whom it already asked, and holds the picture store of the
// server it is connected to. A generation, raised by every reset, makes answers that come
// after a sign-out or a change of server land nowhere.
//
// Not the picture cache (picture_store.h) or the picture routes (pictures_api.h).
#ifndef VELTO_CLIENT_PEOPLE_PEOPLE_MAP_H_
#define VELTO_CLIENT_PEOPLE_PEOPLE_MAP_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/velto_api.h"
#include "client/people/my_picture.h"
#include "client/people/people_map_ask_request.h"
#include "client/people/person_picture.h"
#include "client/people/picture_place.h"
#include "client/people/picture_state.h"
#include "client/people/picture_store.h"

namespace velto {

// The map of one signed-in person.
//
// Observation: the observed fields (me, mine, state, pictures, synced names, store) tell
// their observers when they take a different value (the store whenever it is set). observe()
// hears every change; track() runs a body and hears, once, the first change of a field that
// body read.
//
// Thread safety: every member may be called from any thread; the map's state sits behind
// one lock, never held across a request, a store operation or an observer. The two network
// operations compare the generation they started with before they write anything. Not
// copyable.
class PeopleMap {
 public:
  // The observed fields.
  enum class Field { me, mine, state, pictures, syncedNames, store };
  // Hears the field that changed.
  using Observer = std::function<void(Field)>;

  // The most people asked for in one request.
  static constexpr std::size_t batch = 200;
  // The longest synced name kept, in characters.
  static constexpr std::size_t longestName = 200;

  // An empty map that is not connected. Checks the invariants.
  PeopleMap();
  PeopleMap(const PeopleMap&) = delete;
  PeopleMap& operator=(const PeopleMap&) = delete;

  // The signed-in person's Core id, lower case.
  [[nodiscard]] std::optional<std::string> me() const;
  // The signed-in person's own picture.
  [[nodiscard]] std::optional<PersonPicture> mine() const;
  // The state of the own picture.
  [[nodiscard]] PictureState state() const;
  // The store pictures are drawn from, or null when not connected.
  [[nodiscard]] std::shared_ptr<PictureStore> store() const;

  // Connects to `api`'s server. With the same server origin as now only the API is
  // replaced (`store` is not used); with another server the map is reset first. The store is
  // `store`, or a new one on the API's server in PictureStore::directory().
  void connect(const VeltoAPI& api, std::shared_ptr<PictureStore> store = nullptr);

  // Forgets everything (sign-out): clears the store, removes the picture folder from disk,
  // disconnects, raises the generation and empties every field.
  void reset();

  // The known picture of the person `id` (any case): the own picture for the signed-in
  // person; none for an unknown person, one known to have none, or an id that is not a UUID.
  [[nodiscard]] std::optional<PersonPicture> picture(const std::optional<std::string>& id) const;
  // As picture(id), but `otherwise` for a person the map does not know (or an id that is not
  // a UUID); a person known to have no picture gets none, and so does the signed-in person
  // without one.
  [[nodiscard]] std::optional<PersonPicture> picture(
      const std::optional<std::string>& id, const std::optional<PersonPicture>& otherwise) const;

  // The synced display name of the person `id` (any case), or none.
  [[nodiscard]] std::optional<std::string> syncedName(const std::optional<std::string>& id) const;

  // Learns display names from synced person records, by key: the id is the record's
  // "coreUserId", else "userId", else "id" (strings), else the key, kept when it is a UUID;
  // the name is "name", else "displayName" (strings), trimmed, kept when 1 to 200 characters.
  void hydrateSyncedPeople(const std::map<std::string, JSONValue::Object>& records);

  // Records the picture of the person `id` (none: known to have none); for the signed-in
  // person, their own picture. A picture that changes key evicts the old key from the store.
  void learn(const std::optional<std::string>& id, const std::optional<PersonPicture>& picture);

  // Records the signed-in person's Core id; a picture learned for them before moves into
  // the own picture when there is none yet.
  void knowMe(const std::optional<std::string>& id);

  // Reads me, mine, the pictures and the store, so that a track() body that calls it hears
  // when any of them changes.
  void observePictureChanges() const;

  // Takes the own Core id, picture state and picture from the server's answer.
  void learn(const MyPicture& answer);

  // The own picture was changed on this device (uploaded, or removed with none): the state
  // becomes set (source upload) or not set, keeping googleAvailable, with no card.
  void changedMine(const std::optional<PersonPicture>& picture);

  // The card about the own picture was dismissed (nothing is sent).
  void cardDismissed();

  // Reloads the own picture (PicturesAPI::mine). Does nothing when not connected; a
  // VeltoError or a cancellation changes nothing; another failure is reported as unexpected.
  void refreshMine();

  // `place` came on screen: its people may be asked for again.
  void opened(const PicturePlace& place);

  // Asks for the pictures of the people `ids` (Core ids, any case) at `place`: those that
  // are UUIDs and not the signed-in person, unless `again` only those not asked for at this
  // place yet, sorted, in requests of at most 200. Every id of an answered request is learned
  // (none when the answer names no picture for it). A request that fails with a VeltoError
  // (or an unexpected error, which is reported) un-marks its ids so a later ask retries them;
  // a cancellation stops the ask and un-marks the ids of the requests it never sent. An answer
  // after a reset is dropped and nothing further is asked. Does nothing when not connected.
  void ask(const PeopleMapAskRequest& request);

  // ---- Observation.

  // Calls `observer` with every change from now on, until stopObserving(the id returned).
  std::uint64_t observe(Observer observer);
  void stopObserving(std::uint64_t id);
  // Runs `apply` on this thread, noting the observed fields it reads; then calls `onChange`
  // once, on the thread that makes it, at the first change of any of them.
  void track(const std::function<void()>& apply, std::function<void()> onChange);

 private:
  // What a change under the lock leaves to do once the lock is released.
  struct Pending {
    std::vector<Field> changed;
    std::vector<std::string> evictions;
    bool checkInvariants = false;
  };
  struct Tracker {
    std::set<Field> fields;
    std::function<void()> onChange;
  };

  void access(Field field) const;
  void finish(Pending& pending);
  void setMineLocked(const std::optional<PersonPicture>& picture, Pending& pending);
  void learnMineLocked(const MyPicture& answer, Pending& pending);
  void learnLocked(const std::string& id, const std::optional<PersonPicture>& picture,
                   Pending& pending);
  void checkInvariants() const;

  mutable std::mutex lock_;
  std::optional<std::string> me_;
  std::optional<PersonPicture> mine_;
  PictureState state_ = PictureState::none();
  std::unordered_map<std::string, std::optional<PersonPicture>> pictures_;
  std::unordered_map<std::string, std::string> syncedNames_;
  std::shared_ptr<PictureStore> store_;
  std::optional<VeltoAPI> api_;
  std::unordered_map<PicturePlace, std::set<std::string>> asked_;
  std::int64_t generation_ = 0;

  std::mutex observersLock_;
  std::map<std::uint64_t, Observer> observers_;
  std::vector<Tracker> trackers_;
  std::uint64_t nextObserver_ = 1;
};

}  // namespace velto

#endif  // VELTO_CLIENT_PEOPLE_PEOPLE_MAP_H_
