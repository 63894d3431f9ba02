// JumpTarget: one place a quick jump in the desktop app can open (a conversation, an agent
// or a cap), and JumpTargets: the places gathered with the first read that failed.
//
// Not for gathering them over the network (DesktopAPI::jumpTargets).
#ifndef VELTO_CLIENT_HOME_JUMP_TARGET_H_
#define VELTO_CLIENT_HOME_JUMP_TARGET_H_

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "contract/raw_value.h"

namespace velto {

// One place a quick jump opens, identified by its kind and `id`. A plain value.
struct JumpTarget {
  // What the target opens.
  enum class Kind { conversation, agent, cap };

  Kind kind = Kind::conversation;
  // Not empty, as the server gave it.
  std::string id;
  // Trimmed, not empty.
  std::string title;
  // A short text that goes with the title, chosen by kind.
  std::optional<std::string> detail;

  // The target of its fields. Precondition "a target has an id and a title", reported
  // only: the target is made from the values passed.
  [[nodiscard]] static JumpTarget make(Kind kind, std::string id, std::string title,
                                       std::optional<std::string> detail);

  // The target of a list entry of `kind`: id "id", else "capId" (not empty, not trimmed);
  // title "title", else "label", else "name", else the "slug" as a handle, trimmed and not
  // blank. The detail of a conversation is its "preview" (even empty), else "<n> waiting"
  // for a "waiting" of 1 or more; of an agent the handle, else "status", whichever differs
  // from the title; of a cap its "state", else its "handle". None for anything else.
  [[nodiscard]] static std::optional<JumpTarget> read(JSONValueRef json, Kind kind);

  friend bool operator==(const JumpTarget&, const JumpTarget&) = default;
};

// The places gathered for a quick jump. A plain value.
struct JumpTargets {
  // Each kind and id once: conversations first, then agents, then caps.
  std::vector<JumpTarget> targets;
  // The first read that failed, in that order; none when all three were read.
  std::optional<VeltoError> failure;

  friend bool operator==(const JumpTargets&, const JumpTargets&) = default;
};

template <>
struct RawValues<JumpTarget::Kind> {
  static constexpr std::array values{RawCase{JumpTarget::Kind::conversation, "conversation"},
                                     RawCase{JumpTarget::Kind::agent, "agent"},
                                     RawCase{JumpTarget::Kind::cap, "cap"}};
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_JUMP_TARGET_H_
