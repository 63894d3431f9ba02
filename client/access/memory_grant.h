// MemoryGrantTarget, GrantSpan and MemoryGranted: who a part of the person's memory is shared
// with, for how long, and the cap the server made for it. CapsAPI::grantMemory
// (memory_grants.cpp) sends them.
//
// Not for the memory itself (client/memory) or for caps in general (client/caps).
#ifndef VELTO_CLIENT_ACCESS_MEMORY_GRANT_H_
#define VELTO_CLIENT_ACCESS_MEMORY_GRANT_H_

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "contract/raw_value.h"

namespace velto {

// Who memory is shared with: one person by mail address, one conversation or one space, by
// its id. A value; equal when the case and the text are equal.
struct MemoryGrantTarget {
  enum class Kind { person, conversation, space };

  Kind kind = Kind::person;
  // The mail address, the conversation id or the space id.
  std::string value{};

  [[nodiscard]] static MemoryGrantTarget person(std::string email) {
    return {Kind::person, std::move(email)};
  }
  [[nodiscard]] static MemoryGrantTarget conversation(std::string id) {
    return {Kind::conversation, std::move(id)};
  }
  [[nodiscard]] static MemoryGrantTarget space(std::string id) {
    return {Kind::space, std::move(id)};
  }

  friend bool operator==(const MemoryGrantTarget&, const MemoryGrantTarget&) = default;
};

// How long a memory grant lasts; its raw value is also its id.
enum class GrantSpan { hour, day, week, month, untilRevoked };

template <>
struct RawValues<GrantSpan> {
  static constexpr std::array values{
      RawCase{GrantSpan::hour, "hour"}, RawCase{GrantSpan::day, "day"},
      RawCase{GrantSpan::week, "week"}, RawCase{GrantSpan::month, "month"},
      RawCase{GrantSpan::untilRevoked, "untilRevoked"}};
};

// The span in seconds: 3600, 86400, 604800, 2592000; none until revoked.
[[nodiscard]] std::optional<std::int64_t> seconds(GrantSpan span);
// The words shown for the span: "An hour", "A day", "A week", "A month", "Until I revoke it".
[[nodiscard]] std::string_view words(GrantSpan span);

// The cap a memory grant made. A value.
struct MemoryGranted {
  // Never empty.
  std::string capID{};
  // The link the answer gives, as given.
  std::optional<std::string> url{};
  // The cap's status, as the server words it.
  std::optional<std::string> status{};

  friend bool operator==(const MemoryGranted&, const MemoryGranted&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCESS_MEMORY_GRANT_H_
