// ActiveOrg: the org scope of one Core server: which person is signed in there, which of
// their orgs they chose to work in (none: all orgs) and which org they last made something
// in, kept in the app group's defaults so every program of the group and every later run
// sees the same choice.
//
// Not the org list itself (the account area reads it) and not the request headers (the tool
// client stamps them from here).
#ifndef VELTO_CLIENT_CORE_ACTIVE_ORG_H_
#define VELTO_CLIENT_CORE_ACTIVE_ORG_H_

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/defaults_store.h"
#include "client/core/velto_server.h"

namespace velto {

// The org scope of one server. The host makes one per server, binds the person at sign-in,
// lets them choose, and calls signedOut() at sign-out.
//
// Defaults keys (origin is the server's origin text, person the bound id in lower case),
// every value a string:
//   "velto.org.person." + origin               the bound person's id as given
//   "velto.org.scope." + origin + "|" + person  the chosen org
//   "velto.org.made." + origin + "|" + person   the org last made something in
//   "velto.org.choice." + origin + "|" + person an older form of the choice; only removed
// The scope and made keys outlive a sign-out and come back when the same person is bound.
//
// No operation fails: a broken rule is reported as a contract violation and the operation
// does nothing or goes on, as each one says. A stored value that is not a valid id reads as
// none.
//
// Thread safety: every member may be called from any thread; the state sits behind one
// lock, never held while a caller's closure runs. Not copyable: share it through a
// std::shared_ptr, as the tool client does.
class ActiveOrg {
 public:
  // What is bound now.
  struct State {
    // The bound person's id; none when nobody is bound.
    std::optional<std::string> person;
    // The chosen org id; none means all orgs.
    std::optional<std::string> scope;

    friend bool operator==(const State&, const State&) = default;
  };

  // The scope of `server`, kept in `defaults`. Reads the bound person and, for them, the
  // kept choice (not yet compared with their orgs; the next bind does that), then checks
  // the invariants "a scope is a person's choice" and "an org by its id".
  ActiveOrg(const VeltoServer& server, std::shared_ptr<DefaultsStore> defaults);
  ActiveOrg(const ActiveOrg&) = delete;
  ActiveOrg& operator=(const ActiveOrg&) = delete;

  // `text` when it is a person id (1 to 200 characters, none of them white space, a newline,
  // a control or a format character), else none.
  [[nodiscard]] static std::optional<std::string> personID(std::string_view text);
  // `text` when it is an org id (1 to 64 such characters), else none.
  [[nodiscard]] static std::optional<std::string> orgID(std::string_view text);

  // The origin text of the server this scope was made for.
  [[nodiscard]] const std::string& origin() const& noexcept { return origin_; }
  const std::string& origin() const&& = delete;  // would dangle
  // The store the choices are kept in.
  [[nodiscard]] const std::shared_ptr<DefaultsStore>& defaults() const& noexcept {
    return defaults_;
  }
  const std::shared_ptr<DefaultsStore>& defaults() const&& = delete;  // would dangle
  // The bound person's id, or none.
  [[nodiscard]] std::optional<std::string> person() const;
  // The chosen org id, or none (all orgs).
  [[nodiscard]] std::optional<std::string> scope() const;
  // Both, read together.
  [[nodiscard]] State state() const;

  // Binds the signed-in `person` with the ids of their `orgs` and returns the scope after
  // binding: the kept choice when it is among `orgs` (exact comparison), else none. A kept
  // choice that is an org id but not among `orgs` is removed from the store; one that is
  // not an org id is left stored and read as none. The older choice key is removed.
  // A `person` that is not a person id breaks "a person by their id" and is handled as
  // signedOut() (returns none); an element of `orgs` that is not an org id breaks "orgs by
  // their ids" and the binding goes on.
  std::optional<std::string> bind(std::string_view person, const std::vector<std::string>& orgs);

  // Chooses `org` for the bound person (none: all orgs) and keeps it. Does nothing when
  // `org` is not an org id ("an org by its id") or nobody is bound ("a choice is a
  // person's", then "the scope chosen is the one kept").
  void choose(const std::optional<std::string>& org);

  // Forgets the bound person: nobody bound, all orgs; the person key is removed, the
  // person's scope and made keys stay.
  void signedOut();

  // The org the bound person last made something in, or none (nobody bound, nothing kept,
  // or a kept value that is not an org id). Not compared with the person's orgs.
  [[nodiscard]] std::optional<std::string> lastMade() const;

  // Remembers `org` as the bound person's last org made in. Does nothing when `org` is not
  // an org id ("an org by its id") or, without a report, when nobody is bound.
  void made(std::string_view org);

 private:
  // "velto.org.<kind>." + origin + "|" + person in lower case.
  [[nodiscard]] std::string personalKey(std::string_view kind, std::string_view person) const;
  [[nodiscard]] std::string personKey() const;
  // Checks the invariants on `state`.
  static void checkState(const State& state);

  std::string origin_;
  std::shared_ptr<DefaultsStore> defaults_;
  mutable std::mutex mutex_;
  State state_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_ACTIVE_ORG_H_
