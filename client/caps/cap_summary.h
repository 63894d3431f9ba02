// The person's own caps as velto_list lists them (`CapSummary` with `CapGiven`, the whole
// answer `CapList`) and the answer of velto_revoke (`CapRevoked`), decoded strictly with the
// exact camelCase keys: a required member missing, null or of another kind, or an optional
// member of another kind, makes the whole answer unreadable.
//
// Not the operations that fetch them (caps_api.h).
#ifndef VELTO_CLIENT_CAPS_CAP_SUMMARY_H_
#define VELTO_CLIENT_CAPS_CAP_SUMMARY_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/date.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One giving of a cap: to whom, in which space. A value; equality member by member.
struct CapGiven {
  std::string who;
  std::string space;

  friend bool operator==(const CapGiven&, const CapGiven&) = default;
};
VELTO_STORED_FIELDS(CapGiven, who, space)

// One of the person's caps. Texts are as the server sent them. A value; equality member by
// member; safe to share between threads.
struct CapSummary {
  // The most givings read; later ones are never read.
  static constexpr std::size_t maxGivenTo = 200;

  std::string capId;
  std::optional<std::string> handle;
  std::optional<std::string> title;
  std::optional<std::string> label;
  std::optional<std::string> goal;
  // "active" means live.
  std::string state;
  // "never", or a UTC time written "2026-03-01 17:30 UTC".
  std::optional<std::string> expiresAt;
  std::optional<std::int64_t> uses;
  std::optional<std::string> madeBy;
  std::optional<bool> madeByYou;
  std::optional<bool> favorite;
  std::optional<std::vector<CapGiven>> givenTo;

  // The identity of the cap in a list: its id.
  [[nodiscard]] const std::string& id() const& { return capId; }
  const std::string& id() const&& = delete;  // would dangle
  // Whether `state` is exactly "active".
  [[nodiscard]] bool isLive() const { return state == "active"; }
  // Whether `expiresAt` is present and exactly "never".
  [[nodiscard]] bool neverExpires() const { return expiresAt == "never"; }
  // The end of the cap read from `expiresAt` "YYYY-MM-DD HH:MM UTC"; none when absent,
  // "never", or of any other shape (seconds given, "utc" in lower case, ISO-8601 text).
  [[nodiscard]] std::optional<Date> expiryDate() const;

  friend bool operator==(const CapSummary&, const CapSummary&) = default;
};

// The decoding of a cap: every member by its exact key, "givenTo" cut to maxGivenTo before its
// elements are read.
template <>
struct StoredCoding<CapSummary> {
  static CapSummary decode(const JSONValue& value, StoredPath& path);
};

// The whole answer of velto_list. A value; equality member by member.
struct CapList {
  // The most caps, and the most proxies and approvals, read; later ones are never read.
  static constexpr std::size_t maxCaps = 1000;
  static constexpr std::size_t maxExtras = 200;

  // The person's caps in the server's order.
  std::vector<CapSummary> caps;
  // What the server adds, kept uninterpreted; none when the member is absent.
  std::optional<std::vector<JSONValue>> proxies;
  std::optional<std::vector<JSONValue>> approvals;

  friend bool operator==(const CapList&, const CapList&) = default;
};

// The decoding of the answer: "caps" cut to maxCaps, "proxies" and "approvals" to maxExtras,
// before their elements are read.
template <>
struct StoredCoding<CapList> {
  static CapList decode(const JSONValue& value, StoredPath& path);
};

// The answer of velto_revoke: whether the cap was revoked and what went with it.
struct CapRevoked {
  // The most names of what went with it read.
  static constexpr std::size_t maxAlsoRevoked = 1000;

  bool revoked = false;
  std::optional<std::vector<std::string>> alsoRevoked;

  friend bool operator==(const CapRevoked&, const CapRevoked&) = default;
};

// The decoding of the answer: "alsoRevoked" cut to maxAlsoRevoked before it is read.
template <>
struct StoredCoding<CapRevoked> {
  static CapRevoked decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_SUMMARY_H_
