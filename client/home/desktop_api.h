// DesktopAPI: the record of the area of the desktop summary surface on the Core server. It
// holds the tool client that the area's operations use; each operation is declared here as the
// area adds it and defined in the area's own sources.
//
// Not for the area's records: they sit in their own headers in this folder.
#ifndef VELTO_CLIENT_HOME_DESKTOP_API_H_
#define VELTO_CLIENT_HOME_DESKTOP_API_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/tool_client.h"
#include "client/core/tool.h"
#include "client/home/desktop_card.h"
#include "client/home/jump_target.h"
#include "client/home/live_session.h"
#include "client/home/machine_fleet.h"

namespace velto {

// The area of the desktop summary surface: made from a tool client (`DesktopAPI{tools}`), or
// handed out by VeltoAPI::desktop(). A value, cheap to copy (copies share the token provider,
// the HTTP client and the org scope); safe to share between threads. Each list of an answer
// is read to its first home_reading::kListBound elements; the rest are never read.
struct DesktopAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // The cards waiting on the person: velto_card_list with {"state": "waiting",
  // "needsInput": true, "limit": limit} (30 seconds); the readable cards whose state is
  // "waiting", the first of each id, and a total that is the larger of their number and
  // waitingOnYou of "counts". Throws UnexpectedFailure before any request when `limit` is
  // not 1 to 100 ("a page of 1 to 100"), the unreadable VeltoError naming the tool when
  // "cards" is not an array, and the tool client's VeltoError. Defined in
  // desktop_waiting.cpp. Blocks.
  [[nodiscard]] WaitingCards waiting(std::int64_t limit) const;

  // Answers `card` with `option` or `text` (sent unchanged), holding it when `hold`:
  // velto_card_answer (30 seconds), "hold" sent only when true. Returns the answer unread.
  // Throws UnexpectedFailure before any request for a card id that is not 1 to 200
  // characters without a space, an option that is not 1 to 40 characters, or neither an
  // option nor words that are not blank; and the tool client's VeltoError. Blocks.
  [[nodiscard]] JSONValue answer(std::string_view card, std::optional<std::string_view> option,
                                 std::optional<std::string_view> text, bool hold) const;

  // How many things wait on the person in a card answer's `counts`: "waitingOnYou" when it
  // is a whole number, if 0 to 1,000,000, else none; only when it is missing or not a whole
  // number, "needsYou" the same way. None without either or for counts that are no object.
  [[nodiscard]] static std::optional<std::int64_t> waitingOnYou(JSONValueRef counts);

  // ---- Machines (desktop_machines.cpp)

  // The person's machines and the runs live on them: velto_machine_list with {} (30
  // seconds). The machines of "machines", then "devices", each device once (the first; ids
  // compared lower-cased); the runs of "liveCycles"; the fleet-wide Boolean "paused". A
  // missing or mistyped member reads as empty. Throws the tool client's VeltoError. Blocks.
  [[nodiscard]] MachineFleet machines() const;

  // Renames the machine `deviceID` (sent unchanged) to `name` trimmed, with the evidence
  // parts it has: velto_machine_rename (30 seconds); the answer unread. Throws
  // UnexpectedFailure before any request for a device id that is not 1 to 200 characters
  // ("a machine is named by its device id") or a name that is not 1 to 80 characters once
  // trimmed ("a name of 1 to 80 characters"), and the tool client's VeltoError. Blocks.
  [[nodiscard]] JSONValue rename(std::string_view deviceID, std::string_view name,
                                 const MachineNamingEvidence& evidence) const;

  // ---- Push registration and jump targets (desktop_jump_targets.cpp)

  // Registers the app's APNs push token (sent unchanged) with the server, or clears it:
  // velto_push_register with {"provider": "apns", "token", "clear": true only when
  // clearing, "environment" only when given} (30 seconds); the answer unread. Throws
  // UnexpectedFailure before any request for a token that is not 1 to 500 hexadecimal
  // digits ("an APNs token in hex") or an environment other than "sandbox" and "production"
  // ("one of Apple's two gateways"), and the tool client's VeltoError. The Linux host has
  // no push token and never calls it. Blocks.
  [[nodiscard]] JSONValue registerPush(std::string_view token,
                                       std::optional<std::string_view> environment,
                                       bool clear) const;

  // The places a quick jump can open, from velto_conversation_list ("conversations"),
  // velto_agent_list ("agents", revoked ones left out) and velto_list ("caps"), read at the
  // same time on child threads of the caller: each kind and id once, in that order, with
  // the first read that failed. Never throws: a read that fails gives no targets and its
  // VeltoError (another error is reported and becomes VeltoError::unexpected()); a
  // cancelled read gives neither. Blocks until all three have ended.
  [[nodiscard]] JumpTargets jumpTargets() const;

  // One list read of jumpTargets: `tool` with {} (30 seconds), the array under `key` read
  // as targets of `kind`, and the read's failure. Precondition "a list is under a key" (not
  // empty), reported only. Never throws. Blocks.
  [[nodiscard]] JumpTargets jumpList(const Tool& tool, std::string_view key,
                                     JumpTarget::Kind kind) const;

  // ---- Live sessions, agents, wake and coverage (desktop_live.cpp)

  // The sessions live on the person's machines: velto_session_list with {"live": true} (30
  // seconds); the readable sessions of "sessions", then "recipients", the first of each id.
  // Throws the tool client's VeltoError. Blocks.
  [[nodiscard]] std::vector<LiveSession> liveSessions() const;

  // The person's agents that are not revoked: velto_agent_list with {} (30 seconds); the
  // readable agents of "agents", the first of each id. Throws the tool client's VeltoError.
  // Blocks.
  [[nodiscard]] std::vector<DesktopAgent> agents() const;

  // Wakes `agent` (its id or @slug) saying `why`, both sent unchanged: velto_agent_wake (30
  // seconds); the answer unread. Throws UnexpectedFailure before any request for an agent
  // that is not 1 to 80 characters ("an agent is named by its id or @slug") or a reason
  // that is not 1 to 500 characters, untrimmed ("a wake says why"), and the tool client's
  // VeltoError. Blocks.
  [[nodiscard]] JSONValue wake(std::string_view agent, std::string_view why) const;

  // How far each memory source has been read: velto_coverage with {} (30 seconds); the
  // readable rows of "sources" in the server's order, not de-duplicated. Throws the tool
  // client's VeltoError. Blocks.
  [[nodiscard]] std::vector<SourceCoverage> coverage() const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_DESKTOP_API_H_
