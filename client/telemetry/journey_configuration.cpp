// Configuration of the journey reporter: who reports, where to, the queue file's folder,
// the report token, the network path watch and the periodic upload.
#include <filesystem>
#include <memory>
#include <mutex>
#include <utility>

#include "client/core/app_group_container.h"
#include "client/core/task.h"
#include "client/core/velto_http.h"
#include "client/telemetry/journey_reporter.h"
#include "client/telemetry/journey_reporter_internal.h"
#include "client/telemetry/journey_reporter_testing.h"
#include "contract/cancellation_error.h"
#include "contract/check.h"

namespace velto {
namespace {

using journey_reporter_internal::reporterLock;
using journey_reporter_internal::reporterState;

// The path watch the first configuration starts, and the factory tests may replace.
struct Watch {
  // Guards the two fields below and is separate from the reporter's lock.
  std::mutex lock;
  std::function<std::unique_ptr<NetworkPathMonitor>()> factory;
  std::unique_ptr<NetworkPathMonitor> monitor;
};

Watch& watch() {
  // Never deleted, so threads still running while the process exits can use it.
  static auto* made = new Watch;
  return *made;
}

// The factory runs with the watch lock held, so it must not call setPathMonitorFactory or
// stopWatch. The monitor is started off that lock and stored afterwards, which keeps it alive
// until stopWatch takes it.
void startWatch() {
  std::unique_ptr<NetworkPathMonitor> monitor;
  {
    auto& w = watch();
    std::lock_guard guard(w.lock);
    monitor = w.factory ? w.factory() : NetworkPathMonitor::system();
  }
  // A factory may give no monitor; path changes then go unwatched.
  if (!monitor) return;
  monitor->start([](const NetworkPath& path) { JourneyReporter::networkChanged(path); });
  auto& w = watch();
  std::lock_guard guard(w.lock);
  w.monitor = std::move(monitor);
}

}  // namespace

// The first call fixes identity and folder and starts the background work. Later calls can only
// replace the server and the token reader, and one left empty keeps its earlier value.
void JourneyReporter::configure(const ClientIdentity& identity, std::optional<VeltoServer> server,
                                const std::filesystem::path& folder, TokenReader reportToken) {
  const bool usable = VELTO_PRE(folder.is_absolute(), "a folder on this device");
  bool loaded = false;
  {
    // A short look under the lock, so that the queue is loaded between the two holds and not while
    // other reporter calls wait.
    std::lock_guard guard(reporterLock());
    loaded = reporterState().loaded;
  }
  std::optional<Queue> queue;
  if (!loaded && usable) queue = loadQueue(folder);

  {
    std::lock_guard guard(reporterLock());
    State& state = reporterState();
    if (server) state.server = std::move(server);
    if (reportToken) state.tokenReader = std::move(reportToken);
    // Tested in the same hold that sets it, so of two calls racing to be first only one goes on to
    // start the watch and the periodic upload.
    if (state.identity) return;  // not the first configuration
    state.identity = identity;
    state.folder = folder;
    if (!state.loaded) {
      if (queue) {
        state.queue = std::move(*queue);
      } else {
        // A relative folder was never read from, so none is kept.
        state.folder = std::nullopt;
      }
    }
    state.loaded = true;
  }

  // Runs after the lock is released, because networkChanged takes that lock itself. The identity
  // goes in before the watch and the periodic upload, either of which can start a flush.
  VeltoHTTP::installIdentity(identity);
  startWatch();
  journey_reporter_internal::startDetached([] { periodicFlush(); }, true);
  VELTO_POST(VeltoHTTP::installedIdentity() == identity,
             "the identity installed is the one given");
}

void JourneyReporter::use(const VeltoServer& server) {
  bool named = false;
  {
    std::lock_guard guard(reporterLock());
    reporterState().server = server;
    // Compared in the same hold as the assignment, so another caller cannot change the server in
    // between.
    named = reporterState().server == server;
  }
  VELTO_POST(named, "reports go to the server named");
}

std::optional<ClientIdentity> JourneyReporter::identity() {
  std::lock_guard guard(reporterLock());
  return reporterState().identity;
}

std::filesystem::path JourneyReporter::deviceFolder() {
  std::filesystem::path base;
  if (auto support = AppGroupContainer::applicationSupport()) {
    base = *support;
  } else {
    std::error_code error;
    // The error-code form does not throw. If this fails too, the result is "/tmp/Velto/Journey
    // reports".
    base = std::filesystem::temp_directory_path(error);
    if (error || base.empty()) base = "/tmp";
  }
  auto folder = base / "Velto" / "Journey reports";
  VELTO_POST(folder.is_absolute(), "a folder on this device");
  return folder;
}

void JourneyReporter::noteReportToken(std::optional<std::string> token) {
  // A refused token leaves the one noted earlier in place; a token of exactly the maximum length
  // is accepted.
  if (!token || token->empty() || token->size() > maximumTokenLength) return;
  bool noted = false;
  {
    std::lock_guard guard(reporterLock());
    reporterState().notedToken = std::move(token);
    noted = reporterState().notedToken.has_value();
  }
  VELTO_POST(noted, "the noted token is the one given");
}

void JourneyReporter::forgetReportToken() {
  std::lock_guard guard(reporterLock());
  reporterState().notedToken = std::nullopt;
}

// The order decides when a path uses several interfaces: wifi with cellular gives "wifi". An
// unsatisfied path is "none" whatever it uses.
std::string JourneyReporter::networkWord(const NetworkPath& path) {
  if (!path.satisfied) return "none";
  if (path.uses(InterfaceKind::wifi)) return "wifi";
  if (path.uses(InterfaceKind::cellular)) return "cellular";
  if (path.uses(InterfaceKind::wired)) return "wired";
  return "unknown";
}

void JourneyReporter::networkChanged(const NetworkPath& path) {
  std::string word = networkWord(path);
  bool start = false;
  {
    std::lock_guard guard(reporterLock());
    State& state = reporterState();
    state.network = std::move(word);
    // Only the step from offline to online starts a flush; moving from wifi to cellular while
    // online just changes the word. Test and update share one hold, so two reports cannot both
    // claim the same step.
    start = path.satisfied && !state.wasOnline;
    state.wasOnline = path.satisfied;
  }
  if (start) journey_reporter_internal::startDetached([] { flush(); }, false);
}

// Waits before the first flush, and measures each wait from the moment the previous flush
// returned, so a slow flush delays the next one.
void JourneyReporter::periodicFlush() {
  const auto clock = JourneyReporter::clock();
  for (;;) {
    if (isCancelled()) return;
    const auto until = clock->continuousNow() + periodicInterval;
    try {
      clock->sleepFor(until - clock->continuousNow());
    } catch (const CancellationError&) {
      // ends at the check below
    } catch (...) {
      // a sleep that failed counts as finished
    }
    // A cancelled sleep lands here and ends the loop without a last flush.
    if (isCancelled()) return;
    flush();
  }
}

namespace journey_reporter_internal {

void resetConfiguration() {
  stopWatch();
  {
    auto& w = watch();
    std::lock_guard guard(w.lock);
    w.factory = nullptr;
  }
  resetUploadTransport();
}

void stopWatch() {
  std::unique_ptr<NetworkPathMonitor> monitor;
  {
    auto& w = watch();
    std::lock_guard guard(w.lock);
    // Taken out under the lock but cancelled after it, so cancelling does not hold up other users
    // of the watch. A second call finds nothing and does nothing.
    monitor = std::move(w.monitor);
  }
  if (monitor) monitor->cancel();
}

}  // namespace journey_reporter_internal

namespace journey_reporter_testing {

// Takes effect at the next startWatch; a running monitor stays. An empty factory brings back the
// system monitor.
void setPathMonitorFactory(std::function<std::unique_ptr<NetworkPathMonitor>()> factory) {
  auto& w = watch();
  std::lock_guard guard(w.lock);
  w.factory = std::move(factory);
}

}  // namespace journey_reporter_testing
}  // namespace velto
