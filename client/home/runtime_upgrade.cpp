// The background service's update decisions: build order, staging plan, failed activations,
// receipts, build words and the status card.
#include "client/home/runtime_upgrade.h"

#include <limits>
#include <utility>
#include <vector>

#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

// failedBootstrapID() matches these two pieces byte for byte, spaces included, and ignores what
// lies between them, so "Velto stopped after 3 automatic engine restarts." is recognised whatever
// the number.
constexpr std::string_view kRestartsBegin = "Velto stopped after ";
constexpr std::string_view kRestartsHold = " automatic engine restarts.";

// A plain byte comparison, so the locale has no say and bytes outside ASCII count as non-digits.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The runs of `name`: maximal stretches of ASCII digits and of other bytes.
std::vector<std::string_view> runsOf(std::string_view name) {
  // The runs are views into `name`, so they must not outlive its text. "2.10" gives "2", "." and
  // "10"; an empty name gives no runs.
  std::vector<std::string_view> runs;
  std::size_t start = 0;
  while (start < name.size()) {
    const bool digits = isDigit(name[start]);
    // Starting one past `start` makes every run at least one byte long. That keeps the outer loop
    // moving and lets compareBuilds() read the first byte of a run without a check.
    std::size_t end = start + 1;
    while (end < name.size() && isDigit(name[end]) == digits) ++end;
    runs.push_back(name.substr(start, end - start));
    start = end;
  }
  return runs;
}

// -1, 0 or 1 as digit run `a` orders before, with or after `b`.
int compareDigits(std::string_view a, std::string_view b) {
  // "007" becomes "7", and a run of zeros only becomes empty, which then sorts below any other
  // value.
  const auto significant = [](std::string_view run) {
    const std::size_t first = run.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : run.substr(first);
  };
  const std::string_view x = significant(a);
  const std::string_view y = significant(b);
  // Without leading zeros the longer run is the larger number, so "10" beats "9" on length alone.
  // Nothing is converted to an integer, so a run of any length cannot overflow.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  // At equal length, byte order of digits is the same as numeric order.
  if (const int c = x.compare(y); c != 0) return c < 0 ? -1 : 1;
  // Reached when the values are equal, as with "010" and "10". Ordering them by length means 0 is
  // returned for identical runs only.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return 0;
}

int compareBuilds(std::string_view a, std::string_view b) {
  const auto x = runsOf(a);
  const auto y = runsOf(b);
  // The first pair that differs decides: "3.0" against "2.99" is settled by 3 and 2, and the rest
  // is not looked at.
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    int c = 0;
    // A run is all digits or has none, so its first byte tells which kind it is. A digit run
    // against another kind is compared by bytes.
    if (isDigit(x[i][0]) && isDigit(y[i][0])) {
      c = compareDigits(x[i], y[i]);
    } else if (const int bytes = x[i].compare(y[i]); bytes != 0) {
      c = bytes < 0 ? -1 : 1;
    }
    if (c != 0) return c;
  }
  // One name is the start of the other here. "2.1" has three runs and "2.1-beta" four, so
  // "2.1-beta" counts as the newer of the two.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  return 0;
}

bool newer(std::string_view a, std::string_view b) { return RuntimeBuildOrder::isNewer(a, b); }

RuntimeStagingPlan hold(std::string_view reason) {
  return RuntimeStagingPlan{false, RuntimeStagingPlan::Hold{std::string(reason)}};
}

// Null means either that the key is missing or that its value has another type; callers can't tell
// which. The pointer leads into the snapshot and is good only while that entry lives.
template <typename T>
const T* valueOf(const RuntimeSnapshot& snapshot, std::string_view key) {
  const auto found = snapshot.find(key);
  return found == snapshot.end() ? nullptr : std::get_if<T>(&found->second.value);
}

// Treats an empty text as missing, which suits build names passed on to isNewer(). textOf() below
// keeps an empty text.
std::optional<std::string_view> filledText(const RuntimeSnapshot& snapshot, std::string_view key) {
  const std::string* text = valueOf<std::string>(snapshot, key);
  if (text == nullptr || text->empty()) return std::nullopt;
  return *text;
}

std::optional<std::string_view> textOf(const RuntimeSnapshot& snapshot, std::string_view key) {
  const std::string* text = valueOf<std::string>(snapshot, key);
  return text == nullptr ? std::nullopt : std::optional<std::string_view>(*text);
}

bool isTrue(const RuntimeSnapshot& snapshot, std::string_view key) {
  const bool* flag = valueOf<bool>(snapshot, key);
  return flag != nullptr && *flag;
}

// Not the opposite of isTrue(): for a missing or non-boolean value both return false. Replacing
// one by the negation of the other changes what a missing key means.
bool isFalse(const RuntimeSnapshot& snapshot, std::string_view key) {
  const bool* flag = valueOf<bool>(snapshot, key);
  return flag != nullptr && !*flag;
}

}  // namespace

bool RuntimeBuildOrder::isNewer(std::string_view build, std::string_view other) {
  // The result is not used, so the comparison still runs after a failed check. An empty name has
  // no runs and sorts before every non-empty one.
  VELTO_PRE(!build.empty() && !other.empty(), "two builds");
  return compareBuilds(build, other) > 0;
}

RuntimeStagingPlan RuntimeStagingPlan::decide(std::string_view app,
                                              std::optional<std::string_view> active,
                                              std::optional<std::string_view> candidate,
                                              bool activationPending) {
  if (!VELTO_PRE(!app.empty() && (!active || !active->empty()) &&
                     (!candidate || !candidate->empty()),
                 "builds are named")) {
    return hold(couldNotTake);
  }
  // Tested before `active`, so a pending activation with no active build is held as finishing, not
  // as notInstalled. Past the next line `*active` may be read.
  if (activationPending) return hold(finishing);
  if (!active) return hold(notInstalled);

  const bool appNewer = newer(app, *active);
  RuntimeStagingPlan plan;
  if (!candidate) {
    plan.action = appNewer ? Action{Stage{}} : Action{Leave{}};
  } else if (newer(*candidate, *active)) {
    // The app is no newer than the active build but the candidate is, as with app 10, active 10,
    // candidate 11. The candidate stays staged and nothing is done with it.
    if (!appNewer) {
      plan.action = Leave{};
    } else {
      // With active 10 and app 12, candidate 11 is passed over and the app is staged, while
      // candidate 12 or 13 is verified instead of staging again.
      plan.action = newer(app, *candidate) ? Action{Stage{}} : Action{VerifyCandidate{}};
    }
  } else if (appNewer) {
    // An outdated candidate is not marked for removal here: with active 10, candidate 9 and app 11
    // the plan is to stage, and retireCandidate stays false.
    plan.action = Stage{};
  } else {
    // The one branch that retires a candidate, for example app 10, active 10 and candidate 9 or
    // 10.
    plan = RuntimeStagingPlan{true, Leave{}};
  }
  // Both rules are evaluated before either result is used, so a change to the branches above that
  // breaks them turns into a hold instead of a harmful plan.
  const bool keepsNewer =
      VELTO_POST(!(plan.retireCandidate && candidate && newer(*candidate, *active)),
                 "a candidate newer than the active closure is never retired");
  const bool stagesNewer = VELTO_POST(!std::holds_alternative<Stage>(plan.action) || appNewer,
                                      "only a newer build is staged");
  if (!keepsNewer || !stagesNewer) return hold(couldNotTake);
  return plan;
}

std::optional<std::string> RuntimeActivationReceipt::failedBootstrapID(
    const RuntimeSnapshot& snapshot, std::optional<std::string_view> nextBuild,
    const std::function<bool(std::int32_t)>& legacyProcessExited) {
  if (snapshot.empty()) return std::nullopt;
  bool byDetail = false;
  // A boolean settles the question by itself; the wording of "detail" is read only when there is
  // none.
  if (const bool* exhausted = valueOf<bool>(snapshot, "engine_restarts_exhausted")) {
    if (!*exhausted) return std::nullopt;
  } else {
    const auto detail = textOf(snapshot, "detail");
    if (!detail || !detail->starts_with(kRestartsBegin) ||
        detail->find(kRestartsHold) == std::string_view::npos) {
      return std::nullopt;
    }
    // Remembered because this way of recognising the failure also accepts an engine pid that is
    // still recorded, further down.
    byDetail = true;
  }
  // The helpers differ on purpose in effect: a missing "upgrade_pending" or "engine_available"
  // gives no id, while a missing "engine_starting" does not stand in the way.
  if (!isTrue(snapshot, "activation_pending") || !isFalse(snapshot, "upgrade_pending") ||
      !isFalse(snapshot, "engine_available") || isTrue(snapshot, "engine_starting")) {
    return std::nullopt;
  }
  const auto activationBuild = filledText(snapshot, "activation_build");
  if (!activationBuild || !nextBuild || nextBuild->empty()) return std::nullopt;
  // With activation build 141, next build 142 goes on; 141 or 140 gives no id.
  if (!newer(*nextBuild, *activationBuild)) return std::nullopt;
  const auto activationID = textOf(snapshot, "activation_id");
  if (!activationID) return std::nullopt;
  // Null has to be stated in the snapshot. A missing "engine_pid" is not Null and fails the
  // integer test below.
  if (valueOf<RuntimeSnapshotValue::Null>(snapshot, "engine_pid") == nullptr) {
    const std::int64_t* pid = valueOf<std::int64_t>(snapshot, "engine_pid");
    // Order matters: the pointer is tested before it is read, the range before the cast to 32
    // bits, and the function for being set before it is called, since calling an empty
    // std::function throws.
    if (!byDetail || pid == nullptr || *pid < 2 ||
        *pid > std::numeric_limits<std::int32_t>::max() || !legacyProcessExited ||
        !legacyProcessExited(static_cast<std::int32_t>(*pid))) {
      return std::nullopt;
    }
  }
  if (!isUUIDString(*activationID)) return std::nullopt;
  return text::lowercased(*activationID);
}

RuntimeActivationReceipt::Disposition RuntimeActivationReceipt::disposition(
    std::string_view receiptBuild, std::string_view runningBuild) {
  VELTO_PRE(!receiptBuild.empty() && !runningBuild.empty(), "two builds");
  // Equality of text, not build order, decides: a receipt for an older build and one for a newer
  // build are both discardHeld.
  return receiptBuild == runningBuild ? Disposition::resumeAsRecorded : Disposition::discardHeld;
}

std::string VeltoBuildWords::words(std::string_view version, std::optional<std::string_view> build,
                                   std::optional<std::string_view> commit) {
  VELTO_PRE(!version.empty(), "a version");
  std::string parts;
  if (build && !build->empty()) parts += "build " + std::string(*build);
  if (commit && !commit->empty()) {
    // The comma appears only after a build, so a commit alone gives "1.4 (commit 9f3c)", and with
    // neither part the brackets are dropped as well.
    parts += (parts.empty() ? "" : ", ") + ("commit " + std::string(*commit));
  }
  std::string words(version);
  if (!parts.empty()) words += " (" + parts + ")";
  VELTO_POST(!words.empty(), "words for a build");
  return words;
}

BackgroundRuntimeStatus BackgroundRuntimeStatus::make(Phase phase, std::optional<std::string> service) {
  VELTO_PRE(!service || !service->empty(), "a service's build is said in words or not at all");
  return BackgroundRuntimeStatus{std::move(phase), std::move(service)};
}

BackgroundRuntimeStatus BackgroundRuntimeStatus::from(const RuntimeSnapshot& snapshot,
                                                      std::optional<std::string_view> held) {
  std::optional<std::string> service;
  // words() wants a non-empty version, hence filledText() here. Build and commit may be empty
  // because words() skips empty parts.
  if (const auto version = filledText(snapshot, "service_version")) {
    service = VeltoBuildWords::words(*version, textOf(snapshot, "service_build"),
                                     textOf(snapshot, "service_commit"));
  }
  const auto candidate = filledText(snapshot, "candidate_build");
  const auto serviceBuild = filledText(snapshot, "service_build");
  Phase phase = Current{};
  // The order sets the priority: a pending switch hides a held reason, and a held reason hides a
  // newer candidate, so candidate 12 over service 11 shows as blocked while `held` has text.
  if (isTrue(snapshot, "upgrade_pending") || isTrue(snapshot, "activation_pending")) {
    phase = Switching{};
  } else if (held && !held->empty()) {
    phase = Blocked{std::string(*held)};
  } else if (candidate && serviceBuild && newer(*candidate, *serviceBuild)) {
    phase = Ready{std::string(*candidate)};
  }
  BackgroundRuntimeStatus status = make(std::move(phase), std::move(service));
  // Ties title() to the phase. The phase is read from `status` because the local one has been
  // moved from.
  VELTO_POST(status.title().has_value() != std::holds_alternative<Current>(status.phase),
             "a card exactly when there is something to say");
  return status;
}

std::optional<std::string> BackgroundRuntimeStatus::title() const {
  if (std::holds_alternative<Blocked>(phase)) return "Background update blocked";
  if (std::holds_alternative<Current>(phase)) return std::nullopt;
  // Ready and Switching both end here, and so would any phase added later without a test of its
  // own.
  return "Background update ready";
}

std::optional<std::string> BackgroundRuntimeStatus::line() const {
  if (const auto* ready = std::get_if<Ready>(&phase)) {
    return "Build " + ready->build +
           " is staged for Velto's background service. It switches when nothing is running "
           "here; Restart now switches as soon as current work finishes.";
  }
  // The reason is followed directly by another sentence, so it reads well only if it is a whole
  // sentence with its full stop. "Repair" is the label action() returns for this phase.
  if (const auto* blocked = std::get_if<Blocked>(&phase)) return blocked->reason + " Repair tries again.";
  if (std::holds_alternative<Switching>(phase)) return "It switches when the current work finishes.";
  return std::nullopt;
}

std::optional<std::string> BackgroundRuntimeStatus::action() const {
  if (std::holds_alternative<Ready>(phase)) return "Restart now";
  if (std::holds_alternative<Blocked>(phase)) return "Repair";
  // Switching shares its title with Ready but offers no action.
  return std::nullopt;
}

}  // namespace velto
