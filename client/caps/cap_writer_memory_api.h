// CapWriterMemoryAPI: the record of the area of what cap writers remember on the Core server.
// It holds the tool client that the area's operations use; each operation is declared here as
// the area adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_CAPS_CAP_WRITER_MEMORY_API_H_
#define VELTO_CLIENT_CAPS_CAP_WRITER_MEMORY_API_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "client/caps/writer_fact.h"
#include "client/core/tool_client.h"

namespace velto {

// The area of what cap writers remember: made from a tool client
// (`CapWriterMemoryAPI{tools}`), or handed out by VeltoAPI::capWriterMemory(). A value, cheap
// to copy (copies share the token provider, the HTTP client and the org scope); safe to share
// between threads.
//
// Every operation makes one tool call with a timeout of 30 seconds and names no journey;
// failures of the call pass through as ToolClient::call throws them. The client keeps no copy
// of the facts.
struct CapWriterMemoryAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The most facts read from one list; later ones are never read.
  static constexpr std::int64_t maxFacts = 1000;
  // The most characters of the person's words, and of the value made from them.
  static constexpr std::size_t maxWords = 1000;
  static constexpr std::size_t maxValue = 200;

  // ---- Defined in cap_writer_memory.cpp.

  // The facts cap writers remember (velto_cap_memory, input {}), in the answer's order, each
  // handle once (the first kept); facts that do not read are left out. An answer without a
  // "facts" list is VeltoError unreadable naming velto_cap_memory.
  [[nodiscard]] std::vector<WriterFact> list() const;
  // Says the fact about `about` again in the person's `words` (velto_cap_memory_save with
  // "about" as given, the trimmed "words", "value" their first 200 characters, "session"
  // "what cap writers remember" and a new "idempotencyKey" "app:" and an upper-case UUID) and
  // gives the line the cap writer answers with. Words of 0 or more than 1,000 characters once
  // trimmed: VeltoError invalidInput "Say it in 1 to 1,000 characters.", nothing sent. An
  // answer without a "line" text is unreadable naming velto_cap_memory_save.
  [[nodiscard]] std::string change(const std::string& about, const std::string& words) const;
  // Forgets the fact `handle` (velto_forget with "handle" as given, "why" "Forgotten from
  // what cap writers remember." and "idempotencyKey" "app-forget:" and the handle after its
  // first two characters, so forgetting twice sends one key). Any JSON answer is success but
  // one whose "ok" is false: VeltoError unavailable "Velto didn't confirm that. Check before
  // you try again.".
  void forget(const std::string& handle) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_CAP_WRITER_MEMORY_API_H_
