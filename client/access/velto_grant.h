// VeltoGrant and VeltoGrantChoice: a request by another person or an agent to use the
// person's Velto, keys or tools, as the access page lists it, and the five answers the
// person can give. A grant names the connected accounts it would use and, for tools, the
// exact tool-use scope and the review stamp of velto_tool_scope.h.
//
// Not the access page or the decision call: those are operations of VeltoAccessAPI.
#ifndef VELTO_CLIENT_ACCESS_VELTO_GRANT_H_
#define VELTO_CLIENT_ACCESS_VELTO_GRANT_H_

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "client/access/velto_tool_scope.h"
#include "client/core/date.h"
#include "client/core/json_value.h"
#include "contract/raw_value.h"

namespace velto {

// A grant request. A value; equality member by member; safe to share between threads.
struct VeltoGrant {
  // What the grant is for.
  enum class Action { status, invoke, sources, tools };
  // Where the request stands.
  enum class State { pending, allowed, denied, revoked, expired };

  // One connected account the grant uses. A value.
  struct Source {
    // The key (connected account credential): a ULID of 26 characters of
    // "0123456789ABCDEFGHJKMNPQRSTVWXYZ".
    std::string keyID{};
    // The account within the key, exactly as sent: not blank, at most 254 characters.
    std::string accountID{};
    // 1 to 6 known operations, none twice.
    std::vector<std::string> operations{};

    // The source in `json`, or none unless it is a non-empty object with a key id as
    // above, an account id string (trimmed not empty, at most 254 characters as sent, kept
    // untrimmed) and 1 to 6 operations that are all known (each trimmed), none twice.
    [[nodiscard]] static std::optional<Source> read(JSONValueRef json);

    friend bool operator==(const Source&, const Source&) = default;
  };

  // The most resources, sources and desired operations a grant holds.
  static constexpr std::size_t maximumResources = 100;
  static constexpr std::size_t maximumSources = 50;
  static constexpr std::size_t maximumOperations = 6;

  // 1 to 64 characters.
  std::string id{};
  // Who asks, as shown: at most 200 characters.
  std::optional<std::string> requester{};
  // Contains "@", at most 254 characters.
  std::optional<std::string> requesterEmail{};
  // As the server words it: at most 200 characters.
  std::optional<std::string> audience{};
  Action action = Action::status;
  State state = State::pending;
  // As the server words it.
  std::optional<std::string> duration{};
  std::optional<Date> expiresAt{};
  std::optional<Date> boundExpiresAt{};
  // At most 64 characters.
  std::optional<std::string> cardID{};
  // At most 210 characters.
  std::optional<std::string> conversationID{};
  // What the grant reaches: at most 100 entries of 1 to 36 characters; "*" is everything.
  std::vector<std::string> resources{};
  // At most 50, no key id twice.
  std::vector<Source> sources{};
  // The request still has to be prepared (for sources: it names operations, no sources).
  bool needsPreparation = false;
  // At most 6 known operations, none twice.
  std::vector<std::string> desiredOperations{};
  std::optional<VeltoToolScope> toolScope{};
  std::optional<VeltoGrantReview> review{};
  // Always true for tools.
  bool reviewRequired = false;
  // As the server names it.
  std::optional<std::string> capKind{};

  // The six operations a grant may ask for on connected accounts, made once and shared.
  [[nodiscard]] static const std::set<std::string, std::less<>>& knownOperations();

  // `fields` as a grant: every field unchanged, except reviewRequired, which is true for
  // the action tools. Reports "a grant is named by its id", "bounded resources and sources,
  // as init(json:) reads them", "bounded requested operations" and "only an unprepared
  // request may omit sources" when broken, and makes the grant all the same.
  [[nodiscard]] static VeltoGrant make(VeltoGrant fields);

  // The grant in `json`, or none when it is not a readable grant: no id of at most 64
  // characters, an unknown action or state, an unreadable source, more than 50 sources or
  // one key twice, desired operations that are not exactly known names (at most 6, none
  // twice), or a sources grant whose preparation does not fit its sources and state. Other
  // members are cut or left out. Keys are read in camelCase, else snake_case, except
  // "review_required" and "scope_version", read first in snake_case. Never throws.
  [[nodiscard]] static std::optional<VeltoGrant> read(JSONValueRef json);

  // Whether `resources` holds "*".
  [[nodiscard]] bool everything() const;
  // Whether no review is required, or both the scope and its stamp are there.
  [[nodiscard]] bool reviewSupported() const;

  friend bool operator==(const VeltoGrant&, const VeltoGrant&) = default;
};

// The person's answer to a grant request; the raw value is the word sent as "choice".
enum class VeltoGrantChoice { once, hour, standing, deny, revoke };

template <>
struct RawValues<VeltoGrant::Action> {
  using A = VeltoGrant::Action;
  static constexpr std::array values{RawCase{A::status, "work.status"},
                                     RawCase{A::invoke, "velto.invoke"},
                                     RawCase{A::sources, "sources.use"},
                                     RawCase{A::tools, "tools.use"}};
};

template <>
struct RawValues<VeltoGrant::State> {
  using S = VeltoGrant::State;
  static constexpr std::array values{RawCase{S::pending, "pending"}, RawCase{S::allowed, "allowed"},
                                     RawCase{S::denied, "denied"}, RawCase{S::revoked, "revoked"},
                                     RawCase{S::expired, "expired"}};
};

template <>
struct RawValues<VeltoGrantChoice> {
  using C = VeltoGrantChoice;
  static constexpr std::array values{RawCase{C::once, "once"}, RawCase{C::hour, "hour"},
                                     RawCase{C::standing, "standing"}, RawCase{C::deny, "deny"},
                                     RawCase{C::revoke, "revoke"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_VELTO_GRANT_H_
