// The decisions of the background service's update, as pure functions over what the host
// app passes in: the order of build names, the staging plan for the app's build and a
// staged candidate, recognising an activation whose engine could not start, whether a
// recorded activation receipt is resumed, a service build in words, and the status card.
//
// Not the background service itself nor the host's steps around it (staging, verifying,
// activating, recording receipts): those live outside the library. Nothing here does input
// or output, keeps state or throws.
#ifndef VELTO_CLIENT_HOME_RUNTIME_UPGRADE_H_
#define VELTO_CLIENT_HOME_RUNTIME_UPGRADE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velto {

// The order of build names (non-empty texts such as "2.10" or "142").
struct RuntimeBuildOrder {
  // Whether `build` orders strictly after `other`. Both names are cut into runs of ASCII
  // digits and runs of other bytes, compared run by run without locale and case-sensitive:
  // two digit runs by their value (leading zeros do not count), and when the values are
  // equal the shorter run first ("10" before "010"); any other pair of runs by their bytes.
  // When every run compared is equal, the name with fewer runs is first. Equal names are
  // not newer. Precondition "two builds" (both non-empty), reported only.
  //   isNewer("2.10", "2.9") == true;  isNewer("10", "9") == true;  isNewer("010", "10") == true
  [[nodiscard]] static bool isNewer(std::string_view build, std::string_view other);
};

// The plan for one staging decision. A plain value.
struct RuntimeStagingPlan {
  // Do nothing now, with the reason shown to the person.
  struct Hold {
    std::string reason;
    friend bool operator==(const Hold&, const Hold&) = default;
  };
  // Nothing to do.
  struct Leave {
    friend bool operator==(const Leave&, const Leave&) = default;
  };
  // Verify the candidate already staged.
  struct VerifyCandidate {
    friend bool operator==(const VerifyCandidate&, const VerifyCandidate&) = default;
  };
  // Stage the app's own build.
  struct Stage {
    friend bool operator==(const Stage&, const Stage&) = default;
  };
  using Action = std::variant<Hold, Leave, VerifyCandidate, Stage>;

  // Whether the staged candidate should be removed.
  bool retireCandidate = false;
  Action action = Leave{};

  static constexpr std::string_view couldNotTake =
      "The background service could not take the update now; Velto offers it again in five "
      "minutes.";
  static constexpr std::string_view finishing =
      "The background service is finishing its last update; Velto stages this one once it has.";
  static constexpr std::string_view notInstalled =
      "The background service is not installed yet; Velto installs it first.";

  // The plan for the app's build `app`, the active build (none when the service is not
  // installed) and the staged candidate: hold couldNotTake when a name is empty
  // (precondition "builds are named", reported); hold finishing while an activation is
  // pending; hold notInstalled without an active build; else stage, verify the candidate
  // or leave by which of app and candidate are newer than the active build (and the app
  // than the candidate), retiring a candidate that is not newer than the active build
  // unless the app is staged instead. Every hold keeps the candidate.
  [[nodiscard]] static RuntimeStagingPlan decide(std::string_view app,
                                                 std::optional<std::string_view> active,
                                                 std::optional<std::string_view> candidate,
                                                 bool activationPending);

  friend bool operator==(const RuntimeStagingPlan&, const RuntimeStagingPlan&) = default;
};

// One value of the background service's status snapshot: text, boolean, integer, null or
// something else (read as absent for every key).
struct RuntimeSnapshotValue {
  struct Null {
    friend bool operator==(const Null&, const Null&) = default;
  };
  struct Other {
    friend bool operator==(const Other&, const Other&) = default;
  };
  std::variant<std::string, bool, std::int64_t, Null, Other> value;

  friend bool operator==(const RuntimeSnapshotValue&, const RuntimeSnapshotValue&) = default;
};

// The background service's status snapshot, by key.
using RuntimeSnapshot = std::map<std::string, RuntimeSnapshotValue, std::less<>>;

// Activation receipts of the background service.
struct RuntimeActivationReceipt {
  enum class Disposition { resumeAsRecorded, discardHeld };

  // The id of an activation whose engine could not be started, or none: the engine gave up
  // restarting ("engine_restarts_exhausted" true, else, when it is not a boolean, a
  // "detail" beginning "Velto stopped after " and holding " automatic engine restarts."),
  // "activation_pending" true, "upgrade_pending" and "engine_available" false,
  // "engine_starting" not true, `nextBuild` newer than a non-empty "activation_build", and
  // "engine_pid" null (after the "detail" way also an engine pid of 2 to 2,147,483,647 for
  // which `legacyProcessExited` says true; it is asked at most once, only then). The id is
  // "activation_id" when it is a UUID in any case, in lower case.
  [[nodiscard]] static std::optional<std::string> failedBootstrapID(
      const RuntimeSnapshot& snapshot, std::optional<std::string_view> nextBuild,
      const std::function<bool(std::int32_t)>& legacyProcessExited);

  // resumeAsRecorded when the two names are equal as texts, else discardHeld. Precondition
  // "two builds" (both non-empty), reported only.
  [[nodiscard]] static Disposition disposition(std::string_view receiptBuild,
                                               std::string_view runningBuild);
};

// A service build in words.
struct VeltoBuildWords {
  // The version, followed by " (build <build>, commit <commit>)" with the parts given and
  // non-empty: words("1.4", "142", "9f3c") == "1.4 (build 142, commit 9f3c)". Precondition
  // "a version" (non-empty), reported only.
  [[nodiscard]] static std::string words(std::string_view version,
                                         std::optional<std::string_view> build,
                                         std::optional<std::string_view> commit);
};

// The status card of the background service's update. A plain value.
struct BackgroundRuntimeStatus {
  // A newer build is staged.
  struct Ready {
    std::string build;
    friend bool operator==(const Ready&, const Ready&) = default;
  };
  // The update is held back.
  struct Blocked {
    std::string reason;
    friend bool operator==(const Blocked&, const Blocked&) = default;
  };
  // Nothing to say.
  struct Current {
    friend bool operator==(const Current&, const Current&) = default;
  };
  // An update or activation is under way.
  struct Switching {
    friend bool operator==(const Switching&, const Switching&) = default;
  };
  using Phase = std::variant<Ready, Blocked, Current, Switching>;

  Phase phase = Current{};
  // The running service's build in words; none or non-empty.
  std::optional<std::string> service;

  // The card of its two fields. Precondition "a service's build is said in words or not
  // at all" (none or non-empty), reported only.
  [[nodiscard]] static BackgroundRuntimeStatus make(Phase phase, std::optional<std::string> service);

  // The card of a snapshot and the reason of an update the caller holds back: switching
  // when "upgrade_pending" or "activation_pending" is true; else blocked by a non-empty
  // `held`; else ready when a non-empty "candidate_build" is newer than a non-empty
  // "service_build"; else current. The service in words when "service_version" is a
  // non-empty text.
  [[nodiscard]] static BackgroundRuntimeStatus from(const RuntimeSnapshot& snapshot,
                                                    std::optional<std::string_view> held);

  // A card with no service and nothing to say.
  [[nodiscard]] static BackgroundRuntimeStatus unknown() { return {}; }

  // "Background update ready" (ready, switching), "Background update blocked"; none for
  // current.
  [[nodiscard]] std::optional<std::string> title() const;
  // The card's line; none for current.
  [[nodiscard]] std::optional<std::string> line() const;
  // "Restart now" (ready), "Repair" (blocked); none otherwise.
  [[nodiscard]] std::optional<std::string> action() const;

  friend bool operator==(const BackgroundRuntimeStatus&, const BackgroundRuntimeStatus&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_RUNTIME_UPGRADE_H_
