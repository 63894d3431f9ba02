// SpaceLevelComputer and SpaceKnownFolder: one of the person's computers that an agent can
// work on at a level of a space, whether it can sandbox a run, and the folders known on it.
//
// Not the reach levels themselves, and not the person's folders as memory sources.
#ifndef VELTO_CLIENT_SPACES_SPACE_LEVEL_COMPUTER_H_
#define VELTO_CLIENT_SPACES_SPACE_LEVEL_COMPUTER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// A folder on a computer, named by its absolute path. A value; equality member by member;
// identified by `path`.
struct SpaceKnownFolder {
  // The short name to show.
  std::string name;
  // The absolute path; begins with "/".
  std::string path;
  // The path in the form shown to the person.
  std::string shown;

  // A folder from a path alone: named after the path's last non-empty component (the whole
  // path when it is only slashes), shown as the path. Precondition "an absolute path" (it
  // begins with "/") is reported when broken; the folder is made all the same.
  [[nodiscard]] static SpaceKnownFolder make(std::string path);

  // One folder of a computer: "path" (trimmed, cut to 1,000 characters) must begin with
  // "/", else none; "name" cut to 200 characters, else the last component; "shown" cut to
  // 1,000 characters, else the path.
  [[nodiscard]] static std::optional<SpaceKnownFolder> read(JSONValueRef json);

  friend bool operator==(const SpaceKnownFolder&, const SpaceKnownFolder&) = default;
};

// A computer an agent can work on. A value; equality member by member; identified by `id`.
struct SpaceLevelComputer {
  // The computer's id.
  std::string id{};
  // Its name to show; "A computer" when the server gives none.
  std::string label{};
  // Whether it is online now.
  bool online = false;
  // Whether it can run an agent in a sandbox.
  bool sandbox = false;
  // Why it cannot, when `sandbox` is false and the server says why; never set otherwise.
  std::optional<std::string> sandboxWhy{};
  // The harnesses that can run sandboxed there; empty when `sandbox` is false.
  std::vector<std::string> sandboxHarnesses{};
  // The folders known on it, at most one per path.
  std::vector<SpaceKnownFolder> folders{};

  // The label of a computer the server does not name.
  static constexpr std::string_view unnamed = "A computer";
  // The harness a sandbox runs when the server names none, and the one sandboxRuns assumes.
  static constexpr std::string_view defaultHarness = "claude";
  // The most harnesses and folders read from one computer.
  static constexpr std::int64_t maxHarnesses = 8;
  static constexpr std::int64_t maxFolders = 50;

  // Whether a sandboxed run of `harness` ("claude" when none) can run here: false without a
  // sandbox, else whether `sandboxHarnesses` holds the name exactly.
  [[nodiscard]] bool sandboxRuns(const std::optional<std::string>& harness) const;

  // One computer: the text of "id" (cut to 200 characters) is required (none without it).
  // It can sandbox only when "sandbox"."available" is the boolean true; then the texts of
  // the first 8 "sandbox"."harnesses" (["claude"] when none) and no why; otherwise no
  // harnesses and "sandbox"."why" cut to 400 characters. The first 50 "folders" are read,
  // first of each path.
  [[nodiscard]] static std::optional<SpaceLevelComputer> read(JSONValueRef json);

  friend bool operator==(const SpaceLevelComputer&, const SpaceLevelComputer&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACE_LEVEL_COMPUTER_H_
