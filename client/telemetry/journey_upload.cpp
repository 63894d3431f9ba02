// Upload of the journey reporter's queue in bounded report batches, and the delivery of
// single failure reports in the same body format.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/curl_transport.h"
#include "client/core/http_request.h"
#include "client/core/json_writer.h"
#include "client/core/stored_form.h"
#include "client/core/task.h"
#include "client/core/text.h"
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

// Holds the transport a test has put in place of the process-wide one; an empty pointer means no
// replacement. It has its own mutex, so choosing a transport never takes the reporter lock.
struct TransportSlot {
  std::mutex lock;
  std::shared_ptr<HTTPTransport> transport;
};

TransportSlot& transportSlot() {
  // Allocated once on first use and never deleted, so detached uploads still running while the
  // process exits do not meet a destroyed mutex.
  static auto* made = new TransportSlot;
  return *made;
}

// Gives the caller its own shared reference, so a request under way keeps its transport alive even
// if the slot is changed or reset meanwhile.
std::shared_ptr<HTTPTransport> uploadTransport() {
  {
    auto& slot = transportSlot();
    std::lock_guard guard(slot.lock);
    if (slot.transport) return slot.transport;
  }
  return VeltoHTTP::uncachedSession();
}

// The seconds a 429 answer asks to wait: its Retry-After as a decimal number, bounded to
// 60-3600; 60 when it is missing or not a finite number (an HTTP date included).
std::int64_t pauseSeconds(const HTTPResponseHead& head) {
  // Starting from the shortest pause makes every unreadable value fall back to it without a
  // separate branch.
  double seconds = JourneyReporter::shortestPause;
  for (const auto& [name, value] : head.headers) {
    // The comparison is exact, so only a header name stored in lower case matches. The first match
    // decides, and later ones are not looked at.
    if (name != "retry-after") continue;
    const std::string text(value);
    if (text.empty()) break;
    // strtod reports overflow only through errno, so an old value has to be cleared first.
    errno = 0;
    char* end = nullptr;
    const double read = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "120" is taken, while "120 s" or a date stops early and
    // leaves the default.
    if (end == text.c_str() + text.size() && errno == 0 && std::isfinite(read)) seconds = read;
    break;
  }
  seconds = std::clamp(seconds, static_cast<double>(JourneyReporter::shortestPause),
                       static_cast<double>(JourneyReporter::longestPause));
  // Rounds up so the pause is never shorter than asked: "90.2" gives 91, "5" is raised to 60 and
  // "7200" is cut to 3600.
  return static_cast<std::int64_t>(std::ceil(seconds));
}

// Sets `flushing` back to false however the flush ends.
struct FlushRelease {
  // Takes the reporter lock itself, so the object must go out of scope while the thread does not
  // hold that lock; the mutex is not recursive.
  ~FlushRelease() {
    std::lock_guard guard(reporterLock());
    reporterState().flushing = false;
  }
};

}  // namespace

// ---- Upload ------------------------------------------------------------------------

void JourneyReporter::flush() {
  // Runs the failure sender first, then claims the flush and uploads batches until the queue is
  // empty, an answer is not 202, or the pass limit is reached. No exception leaves this method.
  try {
    sweep();
    FailureSender sender;
    {
      std::lock_guard guard(reporterLock());
      // Copied out so the closure runs without the reporter lock; a sender that calls sendFailure
      // takes that lock again.
      sender = reporterState().sendFailures;
    }
    if (sender) {
      try {
        sender();
      } catch (const CancellationError&) {
        // Cancellation ends the whole flush before anything is claimed, while any other error from
        // the sender is reported and the upload still goes ahead.
        return;
      } catch (...) {
        VELTO_FAILED(std::current_exception());
      }
    }

    std::optional<Target> target;
    {
      const Date moment = now();
      std::lock_guard guard(reporterLock());
      // Claimed after the sender has run, so a pause set by a 429 during failure delivery already
      // holds back this upload.
      target = claimFlush(reporterState(), moment);
    }
    if (!target) return;
    // Created only once the claim has succeeded; a flush that was turned away must not clear the
    // flag of the one that is running.
    FlushRelease release;

    for (int pass = 0; pass < batchesPerFlush; ++pass) {
      std::vector<Outcome> outcomes;
      std::vector<Count> counts;
      {
        std::lock_guard guard(reporterLock());
        // Each pass copies the queue afresh, so entries added during the previous request can go
        // into the next batch, and the lock is free during the network call.
        outcomes = reporterState().queue.outcomes;
        counts = reporterState().queue.counts;
      }
      auto made = batch(outcomes, counts, target->identity);
      if (!made) return;
      const auto answer = post(made->body, target->server, target->identity);
      // Without a 202 the queue stays as it was, so the same entries remain for a later flush.
      if (!answer || answer->status != 202) return;
      {
        std::lock_guard guard(reporterLock());
        // Runs before the save that follows, so that save works on the queue without the delivered
        // entries.
        removeSent(reporterState(), made->requestIDs, made->counts);
      }
      (void)saveAndWait();
    }
  } catch (const CancellationError&) {
    // a cancelled flush simply ends
  } catch (...) {
    VELTO_FAILED(std::current_exception());
  }
}

// The caller must hold the reporter lock: testing and setting `flushing` in one locked step is
// what keeps two flushes from running at once. Failures waiting in the queue do not count as
// something to upload here.
std::optional<JourneyReporter::Target> JourneyReporter::claimFlush(State& state, Date now) {
  if (!state.identity || !state.server || !state.folder) return std::nullopt;
  if (state.flushing) return std::nullopt;
  // A pause that ends exactly at `now` is over.
  if (state.pausedUntil && *state.pausedUntil > now) return std::nullopt;
  if (state.queue.outcomes.empty() && state.queue.counts.empty()) return std::nullopt;
  state.flushing = true;
  // The target holds copies, so the whole flush keeps one identity and server even if the state
  // changes meanwhile.
  return Target{*state.identity, *state.server};
}

// Builds the largest batch it finds by halving the outcomes until the encoded body fits. Gives
// nothing when there is nothing to send, when encoding fails, or when the counts alone are too
// large.
std::optional<JourneyReporter::Batch> JourneyReporter::batch(const std::vector<Outcome>& outcomes,
                                                             const std::vector<Count>& counts,
                                                             const ClientIdentity& identity) {
  // Counts are limited by number only and stay the same in every round; just the outcomes shrink.
  const std::vector<Count> taken(counts.begin(),
                                 counts.begin() + static_cast<std::ptrdiff_t>(
                                                      std::min(counts.size(), batchItems)));
  std::size_t n = std::min(outcomes.size(), batchItems);
  for (;;) {
    const std::vector<Outcome> some(outcomes.begin(),
                                    outcomes.begin() + static_cast<std::ptrdiff_t>(n));
    std::string body;
    try {
      // The failures list stays empty here, because failure reports travel one at a time through
      // sendFailure.
      body = batchBody(identity, some, taken, {}).encoded();
    } catch (const CancellationError&) {
      throw;
    } catch (...) {
      return std::nullopt;
    }
    if (body.size() <= maximumBatchBytes) {
      // An empty queue still encodes to a small valid body, so it has to be ruled out here; this
      // is also how the loop in flush ends once all is sent.
      if (n == 0 && taken.empty()) return std::nullopt;
      Batch made{std::move(body), {}, taken};
      // The IDs and counts that really went into the body are kept, so removeSent takes out those
      // and not the ones cut off.
      for (const auto& outcome : some) made.requestIDs.insert(outcome.requestID);
      return made;
    }
    if (n == 0) return std::nullopt;
    // With 40 outcomes the rounds try 40, 20, 10, 5, 2, 1 and then 0, which leaves the counts
    // alone.
    n /= 2;
  }
}

// Takes the reporter lock for the token, so callers must not hold it.
JSONValue JourneyReporter::batchBody(const ClientIdentity& identity,
                                     const std::vector<Outcome>& outcomes,
                                     const std::vector<Count>& counts,
                                     const std::vector<JSONValue>& failures) {
  std::optional<std::string> token;
  TokenReader reader;
  {
    std::lock_guard guard(reporterLock());
    token = reporterState().notedToken;
    // The reader is needed only when no token was noted, and it is copied so that it can run
    // outside the lock.
    if (!token) reader = reporterState().tokenReader;
  }
  if (!token && reader) {
    try {
      token = reader();
    } catch (const CancellationError&) {
      throw;
    } catch (...) {
      token = std::nullopt;  // a reader that fails gives no token
    }
  }

  std::vector<JSONValue> outcomeItems;
  outcomeItems.reserve(outcomes.size());
  for (const auto& outcome : outcomes) outcomeItems.push_back(outcomeObject(outcome));
  std::vector<JSONValue> countItems;
  countItems.reserve(counts.size());
  for (const auto& count : counts) {
    countItems.emplace_back(JSONValue::Object{{"journey", count.journey},
                                              {"hour", count.hour},
                                              {"ok", count.ok},
                                              {"failed", count.failed}});
  }
  return JSONValue::Object{
      {"schema", std::string(reportSchema)},
      {"report_token", token ? JSONValue(*token) : JSONValue(nullptr)},
      {"install", identity.install},
      {"client", identity.client()},
      {"sent_at", hourStamp({.moment = now()})},
      {"outcomes", StoredForm::encode(outcomeItems)},
      {"counts", StoredForm::encode(countItems)},
      {"failures", StoredForm::encode(failures)},
  };
}

JSONValue JourneyReporter::outcomeObject(const Outcome& outcome) {
  // Tests whether a value is present, not what it is: a held 0 or false is written as such, and
  // only a missing one becomes null.
  auto orNull = [](const auto& value) {
    return value ? JSONValue(*value) : JSONValue(nullptr);
  };
  return JSONValue::Object{
      {"journey", outcome.journey},       {"outcome", outcome.outcome},
      {"status", orNull(outcome.status)}, {"code", orNull(outcome.code)},
      {"check", orNull(outcome.check)},   {"request_id", outcome.requestID},
      {"attempt", outcome.attempt},       {"ms", outcome.ms},
      {"at", outcome.at},                 {"network", outcome.network},
      {"cached", orNull(outcome.cached)},
  };
}

// Sends one body and returns the status with the start of the answer, or nothing when no usable
// answer came, cancellation included. Callers see a cancelled request as an unanswered one.
std::optional<JourneyReporter::PostAnswer> JourneyReporter::post(const std::string& body,
                                                                 const VeltoServer& server,
                                                                 const ClientIdentity& identity) {
  if (!VELTO_PRE(!body.empty() && body.size() <= maximumBatchBytes, "one bounded batch")) {
    return std::nullopt;
  }
  HTTPRequest request;
  try {
    request.url = server.url(reportPath);
  } catch (...) {
    return std::nullopt;  // already reported by the URL builder
  }
  request.method = "POST";
  request.timeout = uploadTimeout;
  request.body = body;
  request.setHeader("Content-Type", "application/json");
  request.setHeader("Accept", "application/json");
  VeltoHTTP::stampIdentity(request, identity);

  std::optional<HTTPResponseHead> head;
  std::string kept;
  // The exchange points at `request`, and its callbacks write to locals of this call, so these
  // must outlive perform.
  HTTPExchange exchange;
  exchange.request = &request;
  exchange.redirects = RedirectRule::sameOriginOnly();
  exchange.stop = currentStopToken();
  exchange.onHead = [&](const HTTPResponseHead& received) {
    head = received;
    return ReceiveStep::proceed;
  };
  exchange.onBody = [&](std::string_view piece) {
    // `kept` never grows past the limit, so this subtraction cannot wrap. With a limit of 100 and
    // 90 bytes kept, a piece of 30 adds 10 and stops the transfer.
    const std::size_t room = answerBytesKept - kept.size();
    kept.append(piece.substr(0, std::min(room, piece.size())));
    return kept.size() >= answerBytesKept ? ReceiveStep::stop : ReceiveStep::proceed;
  };

  HTTPTransferResult result;
  try {
    result = uploadTransport()->perform(exchange);
  } catch (const CancellationError&) {
    return std::nullopt;
  } catch (...) {
    VELTO_FAILED(std::current_exception());
    return std::nullopt;
  }
  using End = HTTPTransferResult::End;
  // A transfer cut short because the kept part is full still counts as answered; the status is
  // known and the rest is not needed.
  const bool answered = result.end == End::completed ||
                        (result.end == End::stoppedByReceiver && kept.size() >= answerBytesKept);
  if (!answered || !head || head->status < 100 || head->status > 599) return std::nullopt;

  if (head->status == 429) {
    const auto seconds = pauseSeconds(*head);
    const Date until = now() + std::chrono::seconds(seconds);
    std::lock_guard guard(reporterLock());
    // Holds back both flushes and failure deliveries, since claimFlush and deliveryTarget check
    // it. The 429 is still returned, and callers treat it like any other status that is not 202.
    reporterState().pausedUntil = until;
  }
  return PostAnswer{head->status, std::move(kept)};
}

// The caller must hold the reporter lock. The queue may have grown since the batch was copied, so
// sent entries are matched by key and not by position.
void JourneyReporter::removeSent(State& state, const std::set<std::string>& requestIDs,
                                 const std::vector<Count>& counts) {
  auto& outcomes = state.queue.outcomes;
  std::erase_if(outcomes, [&](const Outcome& o) { return requestIDs.contains(o.requestID); });
  auto& queued = state.queue.counts;
  for (const auto& sent : counts) {
    auto match = std::find_if(queued.begin(), queued.end(), [&](const Count& c) {
      return c.journey == sent.journey && c.hour == sent.hour;
    });
    if (match == queued.end()) continue;
    // Equal numbers mean nothing was added during the upload, so the entry goes away instead of
    // staying behind with zeros.
    if (match->ok == sent.ok && match->failed == sent.failed) {
      queued.erase(match);
    } else if (sent.ok >= 0 && sent.failed >= 0 && match->ok >= sent.ok &&
               match->failed >= sent.failed) {
      // Keeps what was counted during the upload: 3 ok and 1 failed sent, with 5 and 1 now queued,
      // leaves 2 and 0. If the queued numbers are lower than the sent ones, the entry is left
      // alone.
      match->ok -= sent.ok;
      match->failed -= sent.failed;
    }
  }
}

// ---- Failure delivery --------------------------------------------------------------

void JourneyReporter::sendFailures(FailureSender sender) {
  // Replaces any earlier sender; an empty one makes flush skip that step.
  std::lock_guard guard(reporterLock());
  reporterState().sendFailures = std::move(sender);
}

// Needs no folder and ignores `flushing`, unlike claimFlush, so a single report can go out while a
// flush is running. The caller must hold the reporter lock.
std::optional<JourneyReporter::Target> JourneyReporter::deliveryTarget(State& state, Date now) {
  if (!state.identity || !state.server) return std::nullopt;
  if (state.pausedUntil && *state.pausedUntil > now) return std::nullopt;
  return Target{*state.identity, *state.server};
}

// Delivers one report and sorts the result: `unsendable` for a report that cannot be put in a
// valid body, `taken` or `refused` when the answer says so clearly, and `later` for everything
// else.
JourneyReporter::FailureDelivery JourneyReporter::sendFailure(const JSONValue& report) {
  if (report.object() == nullptr) return FailureDelivery::unsendable;
  std::optional<Target> target;
  {
    const Date moment = now();
    std::lock_guard guard(reporterLock());
    target = deliveryTarget(reporterState(), moment);
  }
  if (!target) return FailureDelivery::later;

  std::string body;
  try {
    body = batchBody(target->identity, {}, {}, {report}).encoded();
  } catch (const CancellationError&) {
    throw;
  } catch (...) {
    return FailureDelivery::unsendable;
  }
  // Checked before post, whose own size check would give no answer and so turn an oversized report
  // into `later`.
  if (body.size() > maximumBatchBytes) return FailureDelivery::unsendable;

  const auto answer = post(body, target->server, target->identity);
  if (!answer || answer->status != 202) return FailureDelivery::later;
  const auto decoded = JSONValue::tryParse(answer->body);
  if (!decoded || decoded->object() == nullptr) return FailureDelivery::later;
  const JSONValue::Object& fields = *decoded->object();
  if (reading::flag((*decoded)["limited"])) return FailureDelivery::later;
  const auto accepted = reading::whole((*decoded)["accepted"]);
  const auto refused = reading::whole((*decoded)["refused"]);
  if (!accepted || !refused) return FailureDelivery::later;

  // One report was sent, so only 1 accepted with 0 refused, or 0 with 1, is a clear answer; other
  // pairs end as `later`.
  if (*accepted == 1 && *refused == 0) {
    const JSONValue::Object& sent = *report.object();
    const JSONValue* kind = sent.find("kind");
    const auto kindText = kind ? kind->string() : std::nullopt;
    // Other kinds, a missing kind included, need no more than the accepted count; these two must
    // also be named in the receipts.
    if (kindText != "diagnostic" && kindText != "runtime_state") return FailureDelivery::taken;
    const JSONValue* id = sent.find("reportId");
    const auto idText = id ? id->string() : std::nullopt;
    const JSONValue* receipts = fields.find("report_receipts");
    if (!idText || receipts == nullptr || receipts->array() == nullptr) {
      return FailureDelivery::later;
    }
    // Only the report's own ID is lowercased; receipts are compared as received, so "A1-B2" is
    // matched by a receipt "a1-b2".
    const std::string wanted = text::lowercased(*idText);
    for (const JSONValue& entry : reading::items(*receipts)) {
      if (entry.string() == wanted) return FailureDelivery::taken;
    }
    // Accepted but without its receipt, the report is not treated as delivered.
    return FailureDelivery::later;
  }
  if (*accepted == 0 && *refused == 1) return FailureDelivery::refused;
  return FailureDelivery::later;
}

std::vector<JSONValue> JourneyReporter::queuedFailures() {
  std::lock_guard guard(reporterLock());
  return reporterState().queue.failures;
}

// Empties the failure list and saves; returns true when the list was already empty or the save
// succeeded.
bool JourneyReporter::forgetQueuedFailures() {
  std::vector<JSONValue> taken;
  {
    std::lock_guard guard(reporterLock());
    taken = std::move(reporterState().queue.failures);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    reporterState().queue.failures.clear();
  }
  if (taken.empty()) return true;
  if (saveAndWait()) return true;
  std::lock_guard guard(reporterLock());
  // The save failed, so the reports go back into memory and the caller learns that they are not
  // forgotten.
  reporterState().queue.failures = std::move(taken);
  return false;
}

namespace journey_reporter_internal {

void resetUploadTransport() {
  auto& slot = transportSlot();
  std::lock_guard guard(slot.lock);
  // Requests already running keep their own reference and finish on the old transport.
  slot.transport = nullptr;
}

}  // namespace journey_reporter_internal

namespace journey_reporter_testing {

// Passing null has the same effect as resetUploadTransport.
void setUploadTransport(std::shared_ptr<HTTPTransport> transport) {
  auto& slot = transportSlot();
  std::lock_guard guard(slot.lock);
  slot.transport = std::move(transport);
}

}  // namespace journey_reporter_testing
}  // namespace velto
