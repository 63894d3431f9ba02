// MachineVersion: the published releases of the Velto desktop program and where a computer
// stands against them: reading dotted versions, comparing them, the state of one computer
// (current, behind, needs a manual update, or only installed) and its one-line words.
//
// Not the reading of the published pointers (AgentsAPI::publishedReleases).
#ifndef VELTO_CLIENT_AGENTS_MACHINE_VERSION_H_
#define VELTO_CLIENT_AGENTS_MACHINE_VERSION_H_

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velto {

// Constants and pure operations; thread-safe; never fail.
struct MachineVersion {
  // The published pointer names, in reading order: the Mac one, then the Linux one.
  static constexpr std::array<std::string_view, 2> pointers{"macos-latest", "desktop-latest"};
  // The first Mac version that updates itself.
  static constexpr std::string_view firstSelfUpdatingMac = "0.1.42";
  // The product's web host the Mac download page is named on unless the caller names
  // another (see line).
  static constexpr std::string_view defaultWebHost = "velto.app";
  // The separator of a line: space, U+00B7 MIDDLE DOT, space.
  static constexpr std::string_view separator = " \u00b7 ";

  // Where a computer stands. A value; equal when the same case with equal texts.
  struct State {
    struct Current {
      std::string installed;
      friend bool operator==(const Current&, const Current&) = default;
    };
    struct Behind {
      std::string installed;
      std::string published;
      friend bool operator==(const Behind&, const Behind&) = default;
    };
    struct NeedsManualUpdate {
      std::string installed;
      std::string published;
      friend bool operator==(const NeedsManualUpdate&, const NeedsManualUpdate&) = default;
    };
    struct Installed {
      std::string installed;
      friend bool operator==(const Installed&, const Installed&) = default;
    };

    std::variant<Current, Behind, NeedsManualUpdate, Installed> value;

    // Whether a newer release exists (behind or needs a manual update).
    [[nodiscard]] bool isBehind() const;

    friend bool operator==(const State&, const State&) = default;
  };

  // The numbers of a version text: trimmed, split at ".", empty pieces dropped; 1 to 8
  // pieces, each an optional sign and decimal digits within 64 bits. None otherwise.
  [[nodiscard]] static std::optional<std::vector<std::int64_t>> numbers(std::string_view text);
  // Whether `text` reads as a version.
  [[nodiscard]] static bool isVersion(std::string_view text) { return numbers(text).has_value(); }

  // How `a` orders against `b`, missing pieces counting as 0 (1.2 and 1.2.0 are the same);
  // none when either is not a version.
  [[nodiscard]] static std::optional<std::strong_ordering> compare(std::string_view a, std::string_view b);

  // "macos-latest" for "macos", "desktop-latest" for "linux" (exact); none otherwise.
  [[nodiscard]] static std::optional<std::string_view> pointer(const std::optional<std::string>& platform);

  // The state of a computer with `installed` on `platform` against `published`
  // (publishedReleases). None without an installed version (blank counts as none); installed
  // when there is nothing to compare with; a Mac from firstSelfUpdatingMac on is behind,
  // every other older computer needs a manual update.
  [[nodiscard]] static std::optional<State> state(const std::optional<std::string>& installed,
                                                  const std::optional<std::string>& platform,
                                                  const std::map<std::string, std::string>& published);

  // The computer's row line: "Velto <v> · up to date", "... · <p> available · updates
  // itself", "... · run velto-desktop upgrade" (Linux), "... · install once from
  // <webHost>/download/mac" (any other platform), or "Velto <v>".
  [[nodiscard]] static std::string line(const State& state, const std::optional<std::string>& platform,
                                        std::string_view webHost = defaultWebHost);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_MACHINE_VERSION_H_
