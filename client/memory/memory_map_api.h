// MemoryMapAPI: the area of the memory map on the Core server: reading the map the page
// draws, the decision details the page asks for, and telling Core which revision the person
// has seen.
//
// Not for the area's records (memory_map_read.h) nor the page bridge (memory_host_message.h,
// memory_page_message.h). The page posts its texts without a sender: the host passes the
// bridge only texts that come from its own page, and only then calls decisions or seen.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_MAP_API_H_
#define VELTO_CLIENT_MEMORY_MEMORY_MAP_API_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/tool_client.h"
#include "client/memory/memory_map_read.h"

namespace velto {

// The area of the memory map: made from a tool client (`MemoryMapAPI{tools}`), or handed out
// by VeltoAPI::memoryMap(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads.
struct MemoryMapAPI {
  // The most bytes of a map or of decision details once written again.
  static constexpr std::int64_t mapBytes = 3'000'000;
  // The most bytes of an answer of velto_memory_map, set on its calls alone.
  static constexpr std::int64_t answerBytes = 4'000'000;

  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The map for the time zone `tz`, with an overview and the actors of decisions when asked,
  // of one space (`spaceID`) or of the person's own memory: velto_memory_map {"tz",
  // "overview" and "decisionActors" only when true, "spaceId" when given}, answers of at
  // most 4,000,000 bytes, 30 seconds. Preconditions, each throwing UnexpectedFailure before
  // anything is sent: "an IANA zone" (1 to 64 characters), "a space ULID when scoped". Throws
  // the VeltoError of the call, and unreadable naming velto_memory_map unless the answer
  // holds a non-empty "map" object that MemoryMapRead::fromWire takes and a "text" of at
  // most 64,000 characters (a longer text is refused, not cut).
  [[nodiscard]] MemoryMapRead read(std::string_view tz, bool overview, bool decisionActors,
                                   const std::optional<std::string>& spaceID) const;

  // The details of the decisions of `scope` at map revision `revision`, as JSON text with "/"
  // unescaped: velto_memory_map {"decisionScope", "revision", "spaceId" when given}, answers
  // of at most 4,000,000 bytes, 30 seconds. Preconditions: "a scope at a map revision" (a
  // MemoryMapID::decisionScope and 64 lower-case hexadecimal characters), "a space ULID when
  // scoped". Throws unreadable naming velto_memory_map unless "details" is an object whose
  // "revision" is `revision` and whose "decisions" is a list of at most 2,000, written in at
  // most 3,000,000 bytes.
  [[nodiscard]] std::string decisions(std::string_view scope, std::string_view revision,
                                      const std::optional<std::string>& spaceID) const;

  // Tells Core the person has seen map revision `revision` and returns when Core recorded it,
  // as Core wrote it: velto_memory_map_seen {"revision"}, 30 seconds. Precondition "the
  // revision the page drew" (64 lower-case hexadecimal characters). Throws unreadable naming
  // velto_memory_map_seen for a "seenAt" that is missing, not a text or not a Core time.
  [[nodiscard]] std::string seen(std::string_view revision) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_MAP_API_H_
