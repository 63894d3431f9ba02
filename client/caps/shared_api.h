// SharedAPI: the caps other people granted to the person, listed and run on the Core server
// (shared_operations.cpp): any operation by name, and the three through which a memory cap
// is read (the sources it covers, passages for a query, the original behind a passage).
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_CAPS_SHARED_API_H_
#define VELTO_CLIENT_CAPS_SHARED_API_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/caps/granted_cap.h"
#include "client/caps/shared_recall.h"
#include "client/core/json_value.h"
#include "client/core/tool_client.h"

namespace velto {

// The area of the caps shared with the person: made from a tool client (`SharedAPI{tools}`),
// or handed out by VeltoAPI::shared(). A value, cheap to copy (copies share the token
// provider, the HTTP client and the org scope); safe to share between threads.
//
// Every operation is one tool call with a timeout of 30 seconds and keeps nothing. A broken
// precondition is reported and throws `UnexpectedFailure` before anything is sent; failures
// of the call pass through as ToolClient::call throws them; an answer of the wrong shape is
// VeltoError unreadable naming the tool.
struct SharedAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The longest recall query, in characters.
  static constexpr std::size_t longestQuery = 2000;
  // The most passages, sources and skipped entries of a recall, and the most sources of a
  // memory cap, that are read; the rest are cut before reading.
  static constexpr std::int64_t maxPassagesRead = 1000;
  static constexpr std::int64_t maxSourcesRead = 1000;

  // The caps granted to the person (velto_held_cap_list, "granted"), in the answer's order,
  // each cap id once (the first wins). An element that does not read is left out; a
  // "granted" that is missing or not an array is unreadable.
  [[nodiscard]] std::vector<GrantedCap> granted() const;

  // Runs `operation` of the granted cap `capId` with `input` (velto_cap_run with {"capId",
  // "operation", "input"}) and returns its "result" object. Preconditions "a cap is named by
  // its id" and "an operation, by its name" (1 to 40 characters each, as given).
  // An answer whose "ok" is false throws the failure the cap reported, made from its "error":
  // its code when it is one of VeltoError's, else upstream; the first line of its message,
  // else the error text, cut to 300 characters, else "It could not be read just now.".
  // Codes that speak of the person's own session or app (unauthorized, needs_person,
  // offline, unknown_tool, unreadable) become upstream with the cap's words kept: the cap's
  // owner refused, the person's sign-in did not end. An "ok" that is not a Boolean, or a
  // "result" that is not an object, is unreadable.
  [[nodiscard]] JSONValue::Object run(const std::string& capId, const std::string& operation,
                                      const JSONValue::Object& input) const;

  // The sources a memory cap covers: run(capId, "coverage", {}) and the text elements of the
  // result's "sources" (unreadable when not an array).
  [[nodiscard]] std::vector<std::string> sources(const std::string& capId) const;

  // The passages found for `query`, after the earlier answer that gave `cursor`:
  // run(capId, "recall", {"query", "cursor" when given}). Preconditions "something to search
  // for, of at most 2,000 characters" (not blank once trimmed; sent as given) and "a cursor
  // an earlier answer gave" (1 to 500 characters). Handles and passages that are not both
  // lists of texts of one length, or a handle that is not 1 to 200 characters, are unreadable.
  [[nodiscard]] SharedRecall recall(const std::string& capId, const std::string& query,
                                    const std::optional<std::string>& cursor =
                                        std::nullopt) const;

  // One page of the original behind `handle`, after the page that gave `cursor`:
  // run(capId, "show", {"handle", "cursor" when given}). Preconditions "an original, by its
  // handle" (1 to 200 characters) and "a cursor the page before gave" (1 to 500 characters).
  // A "found" that is not a Boolean is unreadable; a page not found never goes on.
  [[nodiscard]] SharedPage show(const std::string& capId, const std::string& handle,
                                const std::optional<std::string>& cursor = std::nullopt) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_SHARED_API_H_
