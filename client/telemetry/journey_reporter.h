// The journey reporter: the client's journey telemetry over one process-wide state. It
// begins and ends attempts at journeys, runs a piece of work as one attempt, counts ended
// attempts per journey and UTC hour, keeps the last 50 of them, queues failed, timed-out
// and abandoned ones, and mirrors that queue in one file ("journey-queue.json").
//
// Its configuration, network path watch and periodic upload live in
// journey_configuration.cpp; the upload of what is queued in report batches and the
// delivery of single failure reports in journey_upload.cpp.
//
// Not the client's transport: requests read the attempt's journey context (client/core/);
// only the report upload posts directly, over the shared transport.
#ifndef VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_H_
#define VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/core/client_identity.h"
#include "client/core/clock.h"
#include "client/core/date.h"
#include "client/core/journey.h"
#include "client/core/journey_context.h"
#include "client/core/json_value.h"
#include "client/core/network_path_monitor.h"
#include "client/core/stored_form.h"
#include "client/core/velto_error.h"
#include "client/core/velto_server.h"
#include "client/telemetry/journey_attempt.h"
#include "client/telemetry/journey_attempt_failure.h"
#include "client/telemetry/journey_attempt_record.h"
#include "client/telemetry/journey_hour_stamp_request.h"

namespace velto {

// Static operations over the one process-wide reporter state. Never instantiated.
//
// Thread safety: every operation may be called from any thread. The state sits behind one
// lock, held only for short reads and changes: never across a file write, a wait on the
// save queue or a caller's closure, and never together with a context's counter lock.
// Saves of the queue file run one at a time on the reporter's serial save queue.
//
// Process exit: when the process exits (std::exit or a return from main), a handler that
// runs before the static objects the reporter uses are destroyed ends every thread of the
// reporter: uploads and the periodic loop are cancelled and waited for (at most
// `exitWait`), the network path watch stops, and the save queue runs every save already
// asked for and ends; a save asked for after that is dropped and counted. So no ending
// made before the exit is lost, and none of the reporter's threads runs during static
// destruction.
struct JourneyReporter {
  JourneyReporter() = delete;

  // Bounds of the queue and its file.
  static constexpr std::size_t maximumRecent = 50;
  static constexpr std::size_t maximumOutcomes = 500;
  static constexpr std::int64_t keptSeconds = 604800;  // 7 days
  // The longest queue file read (private_files::readOwnFile); a longer one is set aside.
  static constexpr std::uintmax_t maximumFileBytes = 4194304;  // 4 MiB
  // The queue file, directly inside the reporter's folder.
  static constexpr std::string_view fileName = "journey-queue.json";
  // Longest wait at the process's exit for uploads still running to end.
  static constexpr std::chrono::seconds exitWait{2};

  // An attempt that has begun and not yet ended.
  struct Open {
    JourneyAttempt attempt;
  };

  // One queued failure of an attempt. Stored with the keys "journey", "outcome", "status",
  // "code", "check", "attempt", "ms", "at", "network", "cached", "request_id"; an absent
  // optional value leaves its key out; on reading only status, code, check and cached may
  // be missing (or null).
  struct Outcome {
    std::string journey;                 // the journey word
    std::string outcome;                 // the outcome word, never "ok"
    std::optional<int> status;           // the HTTP status
    std::optional<std::string> code;     // the failure code word
    std::optional<std::string> check;    // the check word the caller gave
    std::string requestID;               // the attempt's request id
    std::int64_t attempt = 1;            // sends the attempt made, at least 1
    std::int64_t ms = 0;                 // elapsed milliseconds
    std::string at;                      // full UTC stamp of the end
    std::string network;                 // the network word when the attempt ended
    std::optional<bool> cached;          // whether the result came from a local cache
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };

  // Ended attempts of one journey in one UTC hour. Stored with the keys "journey", "hour"
  // (the floored stamp), "ok" and "failed", all required.
  struct Count {
    std::string journey;
    std::string hour;
    std::int64_t ok = 0;      // attempts that ended ok
    std::int64_t failed = 0;  // attempts that ended any other way
    friend bool operator==(const Count&, const Count&) = default;
  };

  // Everything that waits for upload or serves diagnostics; the content of the queue file.
  // Stored with the keys "outcomes", "counts", "failures", "recent", "dropped", all
  // required.
  struct Queue {
    std::vector<Outcome> outcomes;                // queued failures, oldest first
    std::vector<Count> counts;                    // one per journey and hour, in first use
    std::vector<JSONValue> failures;              // failure reports held for delivery
    std::vector<JourneyAttemptRecord> recent;     // the last ended attempts, oldest first
    std::int64_t dropped = 0;                     // outcomes removed by pruning
    friend bool operator==(const Queue&, const Queue&) = default;
  };

  // The app's reader of the report token.
  using TokenReader = std::function<std::optional<std::string>()>;
  // The app's deliverer of kept failure reports.
  using FailureSender = std::function<void()>;

  // The one process-wide state, guarded by the reporter lock.
  struct State {
    std::optional<ClientIdentity> identity;  // who reports; set once by configuration
    std::optional<VeltoServer> server;       // where reports go
    std::optional<std::filesystem::path> folder;  // folder of the queue file
    TokenReader tokenReader;                 // empty: none
    std::optional<std::string> notedToken;   // report token noted by the app
    Queue queue;
    bool loaded = false;                     // the queue file has been read
    bool saving = false;                     // a coalesced save is pending
    FailureSender sendFailures;              // empty: none
    std::map<std::string, Open, std::less<>> open;  // by request id
    bool flushing = false;                   // an upload is under way
    std::optional<Date> pausedUntil;         // uploads paused until then
    std::string network = "unknown";         // one of JourneyCatalog::networks
    bool wasOnline = false;                  // the last network path seen was usable
  };

  // What an error makes of an ending: outcome, status and code.
  struct ErrorOutcome {
    JourneyOutcome outcome;
    std::optional<int> status;
    std::optional<std::string> code;
    friend bool operator==(const ErrorOutcome&, const ErrorOutcome&) = default;
  };

  // The facts of one ending, as the bookkeeping records them.
  struct Ending {
    JourneyOutcome outcome = JourneyOutcome::ok;
    std::optional<int> status;
    std::optional<std::string> code;
    std::optional<std::string> check;
    std::int64_t attempt = 1;  // the attempt number; below 1 is recorded as 1
    std::int64_t ms = 0;       // elapsed milliseconds
    Date end;                  // the moment of the end
    std::optional<bool> cached;
  };

  // ---- Attempts --------------------------------------------------------------------

  // Begins an attempt at `journey`: a fresh lower-case request id, a new context for it
  // with the journey, started now; registered as open (configured or not).
  [[nodiscard]] static JourneyAttempt begin(Journey journey);

  // Runs `body` as one attempt at `journey` and returns what it returns. Every request the
  // body makes carries the attempt's request id, journey and send numbers. The attempt
  // ends ok when the body returns (with `cached`); when it throws, the same error is thrown
  // after the ending: a `CancellationError` records nothing (the attempt only closes); a
  // `VeltoError` ends as `JourneyAttempt::fail(error, check, cached)`; anything else as the
  // outcome local. Throws `UnexpectedFailure` before beginning, without running the body,
  // when `check` is not one of the journey's check words ("a check of <journey>").
  template <typename Body>
  static std::invoke_result_t<Body&> record(Journey journey, std::optional<std::string> check,
                                            std::optional<bool> cached, Body&& body) {
    using R = std::invoke_result_t<Body&>;
    static_assert(!std::is_reference_v<R>, "an attempt's body returns a value");
    const JourneyAttempt attempt = beginRecord(journey, check);
    if constexpr (std::is_void_v<R>) {
      try {
        JourneyContext::withCurrent(attempt.context, body);
      } catch (...) {
        endThrown(attempt, std::current_exception(), check, cached);
        throw;
      }
      attempt.ok(cached);
    } else {
      std::optional<R> result;
      try {
        result.emplace(JourneyContext::withCurrent(attempt.context, body));
      } catch (...) {
        endThrown(attempt, std::current_exception(), check, cached);
        throw;
      }
      attempt.ok(cached);
      return std::move(*result);
    }
  }

  // As above with no check word and no cached flag.
  template <typename Body>
  static std::invoke_result_t<Body&> record(Journey journey, Body&& body) {
    return record(journey, std::nullopt, std::nullopt, std::forward<Body>(body));
  }

  // Records a failure that had no attempt: begins one and fails it at once with `outcome`
  // and `check` (no status, code or cached flag); its ms is about 0 and its attempt
  // number 1. Precondition "a failure of the journey, with its check" (not ok, and the
  // check is one of the journey's words), reported; the failure is still recorded.
  static void fail(Journey journey, JourneyOutcome outcome,
                   std::optional<std::string> check = std::nullopt);

  // Abandons every open attempt that has run longer than its journey's budget; each is
  // recorded once, even when it ends by itself at the same moment. Postcondition "swept
  // attempts are closed".
  static void sweep();

  // The outcome, status and code of `error`: with an HTTP status, http, the status and the
  // error's reason (else its code word); with a transport code, `transportOutcome` of it;
  // otherwise by code: unauthorized, needs_person, not_allowed refused; offline offline;
  // unreadable unreadable (these two without a code word); every other code local. The
  // refused and local outcomes carry the code word ("not_found").
  [[nodiscard]] static ErrorOutcome outcome(const VeltoError& error);

  // The outcome of a libcurl transport failure (a `CURLcode`): timed out timeout; host or
  // proxy name not resolved dns; a failed TLS handshake or a certificate (the server's or
  // ours) that did not check out tls; every other code offline.
  [[nodiscard]] static JourneyOutcome transportOutcome(int transportCode);

  // ---- Bookkeeping -----------------------------------------------------------------

  // Records one ending of `attempt` in `state` (the caller holds the reporter lock when
  // `state` is the process-wide one). Returns true when a failure was queued. Nothing is
  // recorded when the attempt is not open any more (ended or swept already) or when no
  // identity is installed; it leaves `open` either way. Otherwise the hour's count is
  // bumped, the record joins `recent` (the oldest beyond 50 go), and an outcome other than
  // ok is queued with the state's network word and the queue pruned against the end.
  [[nodiscard]] static bool noteOutcome(State& state, const JourneyAttempt& attempt, const Ending& ending);

  // Asks for one save of the queue on the save queue; while one is pending, further
  // requests add nothing.
  static void scheduleSave();

  // The recent attempt records, oldest first, at most 50. Postcondition "the last
  // attempts, bounded".
  [[nodiscard]] static std::vector<JourneyAttemptRecord> recentAttempts();

  // A text for a person or a support request: the identity's client value, a newline,
  // "install " and the install (or "unknown" before configuration), then one line per
  // recent attempt, oldest first, joined with single newlines, no newline at the end.
  // Postcondition "the install named first".
  [[nodiscard]] static std::string diagnosticsText();

  // ---- The queue file ----------------------------------------------------------------

  // Reads and prunes the queue file in `folder`, first removing the temporary files of
  // saves killed before their rename once they are a minute old by the reporter's clock.
  // An empty queue when the file is missing, not a regular file or empty. A file that is
  // there but does not read (larger than 4 MiB, not permitted, unreadable or malformed) is
  // moved aside to "journey-queue.json.unreadable" (replacing an older one), so the next
  // save keeps its bytes, and an empty queue is returned. None when the folder cannot be
  // used at all: not an absolute path (precondition "a folder on this device"), a file
  // that does not read and cannot be moved aside (logged "journey queue not set aside:
  // <code>"), or an error that is no file-system or decoding error (reported as
  // unexpected).
  [[nodiscard]] static std::optional<Queue> loadQueue(const std::filesystem::path& folder);

  // Prunes `queue` against `now`: outcomes whose "at" sorts before the stamp of now minus
  // 7 days go, and so do counts whose hour sorts before that moment's floored stamp; then
  // the oldest outcomes beyond 500. Dropped outcomes (not counts) are added to `dropped`.
  // Returns whether at most 500 outcomes remain (postcondition "the queue within its
  // bound"; always true).
  static bool prune(Queue& queue, Date now);

  // Writes `queue` to `folder`/journey-queue.json, replacing the old file only with a
  // complete new one (temporary file, sync, rename). Creates missing folders with mode
  // 0700. Returns false, writing nothing, without a folder; on a failure it logs "journey
  // queue not kept: <code>" (a file-system error's number) or "journey queue not written:
  // <description>" at error level and returns false.
  [[nodiscard]] static bool saveQueue(const Queue& queue, const std::optional<std::filesystem::path>& folder);

  // The full UTC stamp of `moment` (required) without fraction ("2025-03-04T05:06:07Z"), or
  // with `floored` the stamp of the start of its hour ("2025-03-04T05:00:00Z"). Both sort as
  // text in time order.
  [[nodiscard]] static std::string hourStamp(const JourneyHourStampRequest& request);

  // The save step, run on the save queue (at once when called from it): clears `saving`,
  // copies the queue and folder under the lock, writes the copy outside it. Returns
  // whether the file was written. Blocks the caller until then.
  [[nodiscard]] static bool saveSnapshot();

  // Queues the save step behind every save already asked for and waits for its result.
  [[nodiscard]] static bool saveAndWait();

  // The queue file's text of `queue`: compact JSON, members in the order given above.
  // Throws `EncodingError` only for a number with no JSON form (never for a decoded queue).
  [[nodiscard]] static std::string encodeQueue(const Queue& queue);

  // ---- Configuration and network watch (journey_configuration.cpp) -----------------

  // Bounds of configuration.
  static constexpr std::size_t maximumTokenLength = 2048;
  static constexpr std::chrono::seconds periodicInterval{900};

  // Configures the reporter. Every call: a given server and token reader replace the
  // earlier ones. Only the first call (no identity installed yet) also fixes `identity` and
  // `folder` for the life of the process, loads the queue file once (a folder that cannot
  // be used leaves the reporter without one: it then neither saves nor uploads), installs
  // the identity for request stamping, starts the network path watch and the periodic
  // upload every 900 seconds. Precondition "a folder on this device" (an absolute path).
  // Postcondition "the identity installed is the one given".
  static void configure(const ClientIdentity& identity, std::optional<VeltoServer> server,
                        const std::filesystem::path& folder, TokenReader reportToken = {});

  // From now on reports go to `server`. Postcondition "reports go to the server named".
  static void use(const VeltoServer& server);

  // The installed identity, or none before configuration.
  [[nodiscard]] static std::optional<ClientIdentity> identity();

  // The folder of the queue file on this device: application support (else the temporary
  // folder), "Velto", "Journey reports". Not created here. Postcondition "a folder on this
  // device".
  [[nodiscard]] static std::filesystem::path deviceFolder();

  // Notes the report token a sign-in or renewal carried. None, empty or longer than 2048
  // characters: ignored, a token noted before stays. Postcondition "the noted token is the
  // one given". The token is never logged.
  static void noteReportToken(std::optional<std::string> token);

  // Forgets the noted report token.
  static void forgetReportToken();

  // The network word of `path`: "none" when not satisfied, else "wifi", "cellular",
  // "wired" in that order of preference, else "unknown".
  [[nodiscard]] static std::string networkWord(const NetworkPath& path);

  // Handles one path update: sets the network word and starts an upload when the path is
  // satisfied and the previous one was not (the first satisfied update counts).
  static void networkChanged(const NetworkPath& path);

  // The periodic upload loop: sleeps 900 seconds on the reporter clock's continuous time,
  // then flushes, until the running task is cancelled. A sleep that ends with an error
  // other than cancellation counts as finished.
  static void periodicFlush();

  // ---- Report batches and upload (journey_upload.cpp) ----------------------------

  static constexpr std::size_t batchItems = 100;
  static constexpr std::size_t maximumBatchBytes = 65536;
  static constexpr int batchesPerFlush = 10;
  static constexpr double uploadTimeout = 20;
  static constexpr std::size_t answerBytesKept = 4096;
  static constexpr std::int64_t shortestPause = 60;
  static constexpr std::int64_t longestPause = 3600;
  static constexpr std::string_view reportPath = "/report/v1/batch";
  static constexpr std::string_view reportSchema = "velto-journey-report/v1";

  // One report batch: the encoded body, the request ids of its outcomes, its counts.
  struct Batch {
    std::string body;
    std::set<std::string> requestIDs;
    std::vector<Count> counts;
  };

  // What the server answered a post: the status and the first 4,096 bytes of the body.
  struct PostAnswer {
    int status = 0;
    std::string body;
  };

  // Who reports and where to: the pair a claim or a delivery target hands out.
  struct Target {
    ClientIdentity identity;
    VeltoServer server;
  };

  // Uploads what is queued: sweeps, runs the app's failure sender and waits for it, then
  // claims the upload and sends up to 10 batches, each removed and saved only when the
  // server answers 202. Ends quietly on any failure; never throws (a cancellation of the
  // running task ends it early). Flushes started while one runs return at the claim.
  static void flush();

  // The claim of one upload, under the caller's hold of the lock: identity, server and
  // folder set, no upload under way, no pause later than `now`, something queued. Then
  // `flushing` becomes true and the target is handed out; otherwise none, nothing changed.
  [[nodiscard]] static std::optional<Target> claimFlush(State& state, Date now);

  // The next batch of `outcomes` (oldest first, at most 100) and `counts` (the first 100):
  // outcomes are halved (100, 50, 25, ... 0) until the body fits 65,536 bytes. None when
  // nothing fits or nothing is queued.
  [[nodiscard]] static std::optional<Batch> batch(const std::vector<Outcome>& outcomes,
                                                  const std::vector<Count>& counts,
                                                  const ClientIdentity& identity);

  // The report body: "schema", "report_token" (the noted token, else the reader's, else
  // null), "install", "client", "sent_at" (now), "outcomes", "counts", "failures".
  [[nodiscard]] static JSONValue batchBody(const ClientIdentity& identity,
                                           const std::vector<Outcome>& outcomes,
                                           const std::vector<Count>& counts,
                                           const std::vector<JSONValue>& failures);

  // One outcome as its eleven report members, absent values as null.
  [[nodiscard]] static JSONValue outcomeObject(const Outcome& outcome);

  // Posts `body` to the server's "/report/v1/batch" directly over the shared transport:
  // JSON headers, the identity headers, no access token, 20 s time-out, redirects only to
  // the same origin. A 429 pauses uploads for its Retry-After seconds bounded to 60-3600
  // (60 when unreadable). None when nothing usable came back (precondition "one bounded
  // batch" broken, transport failure, cancellation, not HTTP).
  [[nodiscard]] static std::optional<PostAnswer> post(const std::string& body,
                                                      const VeltoServer& server,
                                                      const ClientIdentity& identity);

  // Removes what the server accepted, under the caller's hold of the lock: outcomes by
  // request id; each sent count removed when it still matches, else reduced by the sent
  // numbers when that leaves no negative value, else left as it is.
  static void removeSent(State& state, const std::set<std::string>& requestIDs,
                         const std::vector<Count>& counts);

  // ---- Failure delivery (journey_upload.cpp) --------------------------------------

  // The result of delivering one failure report.
  enum class FailureDelivery { taken, refused, unsendable, later };

  // Installs the app's failure sender, replacing an earlier one; every flush runs it and
  // waits for it before claiming the upload.
  static void sendFailures(FailureSender sender);

  // Delivers `report` alone in a report body and says what became of it: unsendable (not
  // an object, or too large), later (no target, paused, no or a non-202 answer, an
  // unreadable or limited answer, a missing receipt), refused, or taken. Never throws
  // except a cancellation of the running task.
  [[nodiscard]] static FailureDelivery sendFailure(const JSONValue& report);

  // The delivery target under the caller's hold of the lock: identity and server when both
  // are set and no pause lies after `now`.
  [[nodiscard]] static std::optional<Target> deliveryTarget(State& state, Date now);

  // A copy of the queue's failure reports.
  [[nodiscard]] static std::vector<JSONValue> queuedFailures();

  // Empties the queue's failure reports and saves; true when there were none or the save
  // worked. A failed save puts the reports back and gives false.
  [[nodiscard]] static bool forgetQueuedFailures();

 private:
  friend struct JourneyAttempt;

  // Checks the check word for `record` (throws UnexpectedFailure), then begins.
  static JourneyAttempt beginRecord(Journey journey, const std::optional<std::string>& check);
  // Ends an attempt whose body threw `error`, by the kind of error.
  static void endThrown(const JourneyAttempt& attempt, std::exception_ptr error,
                        const std::optional<std::string>& check, std::optional<bool> cached);
  // Records one ending of `attempt`: its outcome (ok and abandoned included) and the status,
  // code, check word and cached flag it carries; then saves as the ending asks.
  static void end(const JourneyAttempt& attempt, JourneyAttemptFailure ending);
  // Removes an attempt from `open` without recording anything.
  static void close(const JourneyAttempt& attempt);
  // The reporter's clock reading.
  static Date now();
  // The reporter's clock.
  static std::shared_ptr<const Clock> clock();
};

// Stored forms of the queue records (keys as written in the queue file).
template <typename O = JourneyReporter::Outcome>
constexpr auto veltoStoredFields(std::type_identity<JourneyReporter::Outcome>) {
  return std::make_tuple(
      storedField("journey", &O::journey), storedField("outcome", &O::outcome),
      storedField("status", &O::status), storedField("code", &O::code),
      storedField("check", &O::check), storedField("attempt", &O::attempt),
      storedField("ms", &O::ms), storedField("at", &O::at), storedField("network", &O::network),
      storedField("cached", &O::cached), storedField("request_id", &O::requestID));
}

template <typename C = JourneyReporter::Count>
constexpr auto veltoStoredFields(std::type_identity<JourneyReporter::Count>) {
  return std::make_tuple(storedField("journey", &C::journey), storedField("hour", &C::hour),
                         storedField("ok", &C::ok), storedField("failed", &C::failed));
}

template <typename Q = JourneyReporter::Queue>
constexpr auto veltoStoredFields(std::type_identity<JourneyReporter::Queue>) {
  return std::make_tuple(storedField("outcomes", &Q::outcomes), storedField("counts", &Q::counts),
                         storedField("failures", &Q::failures), storedField("recent", &Q::recent),
                         storedField("dropped", &Q::dropped));
}

}  // namespace velto

#endif  // VELTO_CLIENT_TELEMETRY_JOURNEY_REPORTER_H_
