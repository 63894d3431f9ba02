// What happens to a broken rule: the process-wide violation handling behind every contract
// check. An installed handler takes each violation; otherwise production mode logs, folds
// per place for an hour, counts and hands it to a report closure, and development mode
// logs, keeps it once and stops the process with status 70.
//
// Not for making violations: only the checks of contract/check.h do that.
#ifndef VELTO_CONTRACT_CONTRACT_H_
#define VELTO_CONTRACT_CONTRACT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "contract/contract_counts.h"
#include "contract/contract_violation.h"

namespace velto {

struct ContractSite;

// The violation handling, reached only through static members. All state is process-wide,
// created at first use and never torn down.
//
// Thread safety: every member may be called from any thread. The handler, keeping and
// reporting slots sit each behind its own lock; no lock is held while a closure given here
// runs, and no two of them are ever held together.
struct Contract {
  Contract() = delete;

  // Exit status of a development stop.
  static constexpr int exitStatus = 70;
  // Longest wait, in seconds, of another failing thread for the keep closure.
  static constexpr double keepingWait = 2.0;
  // Fold window, in seconds, of one place.
  static constexpr double foldFor = 3600.0;

  // How violations without a handler are treated.
  enum class Mode { production, development };

  // Takes every violation instead of the mode's path.
  using Handler = std::function<void(const ContractViolation&)>;
  // Writes the first violation down before a development stop.
  using Keep = std::function<void(const ContractViolation&)>;
  // Takes a violation with its counts; answers true when it took the report, false when it
  // refused it (the counts then go back).
  using Report = std::function<bool(const ContractViolation&, ContractCounts)>;

  // The keeping slot.
  struct Keeping {
    // Runs at most once per process; taken out of the slot by the thread that runs it.
    Keep keep;
    // The system-wide id of the thread that took `keep`; never cleared.
    std::optional<std::uint64_t> writer;
  };

  // One place (kind, file and line of a check) in the reporting slot.
  struct Place {
    // Uptime in seconds when the place was last reported or refreshed.
    double at = 0;
    // Violations at this place folded since `at`.
    std::int64_t repeats = 0;
    friend bool operator==(const Place&, const Place&) = default;
  };

  // The report in progress on one thread.
  struct Carried {
    // Uptime in seconds when the report began.
    double since = 0;
    // The place text of the reported violation.
    std::string place;
    // The counts taken out of the reporting slot for this report.
    ContractCounts counts;
    friend bool operator==(const Carried&, const Carried&) = default;
  };

  // The reporting slot.
  struct Reporting {
    // The report closure; null when none is installed. Shared so that a report can run
    // outside the lock while the slot is replaced.
    std::shared_ptr<const Report> report;
    // Places reported within the last hour or so; at most 200.
    std::unordered_map<std::string, Place> reported;
    // Violations not handed to a report since the last hand-over.
    std::int64_t dropped = 0;
    // The report in progress per thread, by system-wide thread id.
    std::unordered_map<std::uint64_t, Carried> threads;
  };

  // The mode, read once from VELTO_CONTRACTS at first use: exactly "stop" or "panic" gives
  // development; anything else, or no such variable, production. Later changes of the
  // environment have no effect.
  [[nodiscard]] static Mode mode();

  // Installs `handler` (an empty function clears the slot). While one is installed it
  // receives every violation in both modes, and nothing is logged, counted, reported,
  // kept or stopped.
  static void onFailure(Handler handler);

  // Installs the closure that writes the first violation down before a development stop
  // (an empty function clears it). The thread that took an earlier one stays recorded.
  static void keepBeforeStopping(Keep keep);

  // Installs the report closure of production mode (an empty function clears it). Places,
  // counts and reports in progress are left as they are.
  static void reportWhileRunning(Report report);

  // Hands one violation to the handler, or else to the mode's path. Used by the checks.
  // Returns in production mode and when a handler is installed; never returns in
  // development mode.
  static void route(const ContractViolation& violation);

  // The production path: folds `violation` with earlier ones at its place for `foldFor`
  // seconds, and either hands it to the report closure with its counts (logging it), or
  // counts it as dropped (logging it), or folds it silently. At most 200 places are held;
  // a report refused, or still running after 60 seconds, puts its counts back; a thread
  // inside its own report does not report again.
  //
  // A check made by the macros is folded before it gets here: while its place is held
  // within the hour, a failure only adds to a repeat count kept beside the check's site
  // (no lock, no text), which joins the place's `repeats` whenever the reporting slot is
  // next used or read. A report that went stale is put back by the next violation that
  // gets here.
  static void reportInProduction(const ContractViolation& violation);

  // The development path: logs `violation`, runs the keep closure once (other failing
  // threads wait for it at most `keepingWait` seconds), and ends the process through
  // std::exit with `exitStatus`.
  [[noreturn]] static void keepAndStop(const ContractViolation& violation);
};

namespace contract_internal {

// The mode that a value of VELTO_CONTRACTS gives (null: the variable is not set).
[[nodiscard]] Contract::Mode modeFor(const char* value);

// The place of a violation: the kind's raw value, " ", the file, ":", and the line.
[[nodiscard]] std::string placeOf(const ContractViolation& violation);

// As `Contract::route`, for a violation made at `site` by a check of the macros: the
// production path also lets the site fold its later failures without a lock.
void routeAt(const ContractViolation& violation, const ContractSite& site);

}  // namespace contract_internal
}  // namespace velto

#endif  // VELTO_CONTRACT_CONTRACT_H_
