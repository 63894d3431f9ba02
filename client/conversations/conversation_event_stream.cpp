/*
 * Hands on the events of a Core stream while recording a single outcome for its opening. Signs of
 * an open stream go to opened(); failures, a normal end and terminate() go to endOnce(). Whichever
 * sets its flag first under the shared mutex decides the outcome, and later calls find the flag
 * and do nothing.
 */
#include "client/conversations/conversation_event_stream.h"

#include <exception>
#include <utility>

#include "client/core/journey.h"
#include "client/core/velto_error.h"
#include "contract/cancellation_error.h"

namespace velto {

ConversationEventStream::ConversationEventStream(std::shared_ptr<Opening> opening,
                                                 EventStream<ServerSentEvent> events) noexcept
    : opening_(std::move(opening)), events_(std::move(events)) {}

ConversationEventStream& ConversationEventStream::operator=(
    ConversationEventStream&& other) noexcept {
  if (this != &other) {
    // The old stream ends while `opening_` still belongs to it, so its own attempt is settled
    // before being replaced.
    terminate();
    opening_ = std::move(other.opening_);
    events_ = std::move(other.events_);
  }
  return *this;
}

ConversationEventStream::~ConversationEventStream() { terminate(); }

void ConversationEventStream::opened(Opening& opening) {
  {
    std::lock_guard lock(opening.mutex);
    if (opening.opened || opening.ended) return;
    opening.opened = true;
  }
  // Both calls run without the lock, so an onOpen that comes back to this opening does not lock
  // the mutex twice.
  opening.attempt.ok();
  if (opening.onOpen) opening.onOpen();
}

template <typename End>
void ConversationEventStream::endOnce(End&& end) noexcept {
  // A moved-from stream holds no opening, so its destructor has nothing to record.
  if (!opening_) return;
  {
    std::lock_guard lock(opening_->mutex);
    if (opening_->opened || opening_->ended) return;
    opening_->ended = true;
  }
  // Bookkeeping must not turn the stream's own ending into another failure.
  try {
    end(opening_->attempt);
  } catch (...) {
  }
}

std::optional<ServerSentEvent> ConversationEventStream::next() {
  std::optional<ServerSentEvent> event;
  try {
    event = events_.next();
  } catch (const CancellationError&) {
    endOnce([](const JourneyAttempt& attempt) { attempt.abandon(true); });
    throw;
  } catch (const VeltoError& error) {
    endOnce([&](const JourneyAttempt& attempt) { attempt.fail(error); });
    throw;
  } catch (...) {
    endOnce([](const JourneyAttempt& attempt) { attempt.fail({.outcome = JourneyOutcome::local}); });
    throw;
  }
  if (!event) {
    endOnce([](const JourneyAttempt& attempt) { attempt.abandon(true); });
    return std::nullopt;
  }
  if (opening_) opened(*opening_);
  return event;
}

void ConversationEventStream::terminate() noexcept {
  // The events end first, so an opening the reader reports while it is being waited for still
  // counts as ok.
  events_.terminate();
  endOnce([](const JourneyAttempt& attempt) { attempt.abandon(true); });
}

}  // namespace velto
