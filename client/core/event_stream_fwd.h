// Declares the event stream and the server-sent event for headers that only name them (a
// return type, a reference). Whoever reads a stream includes client/core/event_stream.h, and
// whoever reads its events client/core/server_sent_event.h.
#ifndef VELTO_CLIENT_CORE_EVENT_STREAM_FWD_H_
#define VELTO_CLIENT_CORE_EVENT_STREAM_FWD_H_

namespace velto {

template <typename T>
class EventStream;

struct ServerSentEvent;

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_EVENT_STREAM_FWD_H_
