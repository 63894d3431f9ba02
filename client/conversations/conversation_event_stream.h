// ConversationEventStream: the live events of one conversation as Core's event stream
// hands them over, timed as one attempt at the "chat.live" journey from the moment the
// stream is made until it opens or ends.
//
// Not a reader or a queue of its own: the Core client's stream (client/core/core_client.h)
// reads, parses, bounds and buffers the events; this only watches them pass. Not a
// reconnecting stream either: after its end the caller opens a new one.
#ifndef VELTO_CLIENT_CONVERSATIONS_CONVERSATION_EVENT_STREAM_H_
#define VELTO_CLIENT_CONVERSATIONS_CONVERSATION_EVENT_STREAM_H_

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "client/core/event_stream.h"
#include "client/core/server_sent_event.h"
#include "client/telemetry/journey_attempt.h"

namespace velto {

// The events of one conversation, in the order the server sent them.
//
// The attempt is recorded once: ok when the stream opens (the server's ": connected" line,
// or else the first event); otherwise by its end: a normal end or a cancellation leaves it
// quietly (JourneyAttempt::abandon(true)), a VeltoError fails it with that error, and any
// other failure fails it with the outcome local.
//
// Move-only. Pull with next() from one thread at a time; terminate() may be called from any
// thread while the object lives. Dropping or terminating the stream cancels the Core
// client's request and waits for its reader.
class ConversationEventStream {
 public:
  // What the opening step shares between the Core client's reader (its open callback) and
  // the consumer (before each event).
  struct Opening {
    explicit Opening(JourneyAttempt attempt, std::function<void()> onOpen)
        : attempt(std::move(attempt)), onOpen(std::move(onOpen)) {}

    std::mutex mutex;
    bool opened = false;  // guarded: the attempt was recorded ok
    bool ended = false;   // guarded: the attempt was ended some other way
    const JourneyAttempt attempt;
    const std::function<void()> onOpen;
  };

  // Watches `events`, whose opening is `opening` (not null).
  ConversationEventStream(std::shared_ptr<Opening> opening,
                          EventStream<ServerSentEvent> events) noexcept;
  ConversationEventStream(ConversationEventStream&&) noexcept = default;
  ConversationEventStream& operator=(ConversationEventStream&& other) noexcept;
  ~ConversationEventStream();

  // The opening step: the first call marks the attempt ok and then calls onOpen, outside
  // the lock; later calls, and calls after the attempt ended another way, do nothing. Safe
  // on any thread.
  static void opened(Opening& opening);

  // The next event; none once the server has closed the body or the stream was
  // terminated. Blocks until an event comes or the stream ends. Throws what ended the
  // stream: the Core client's VeltoError, `UnexpectedFailure` for a resume id holding a
  // line break, or `CancellationError` when the calling task is cancelled while waiting
  // (the stream is then terminated).
  [[nodiscard]] std::optional<ServerSentEvent> next();

  // Ends the stream: the request is cancelled, its reader waited for, and next() gives
  // none from now on; an attempt that had not opened is left quietly. Safe to call more
  // than once.
  void terminate() noexcept;

 private:
  // Ends the attempt with `end` unless it opened or ended already.
  template <typename End>
  void endOnce(End&& end) noexcept;

  std::shared_ptr<Opening> opening_;
  EventStream<ServerSentEvent> events_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_CONVERSATION_EVENT_STREAM_H_
