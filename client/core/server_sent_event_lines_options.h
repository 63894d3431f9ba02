// ServerSentEventLinesOptions: how a ServerSentEventLines reader hands its lines over, built
// with designated initialisers: `ServerSentEventLines lines({.repairText = false})`.
//
// Not the reader itself (server_sent_event.h), whose constructor's comment says what the
// member means.
#ifndef VELTO_CLIENT_CORE_SERVER_SENT_EVENT_LINES_OPTIONS_H_
#define VELTO_CLIENT_CORE_SERVER_SENT_EVENT_LINES_OPTIONS_H_

namespace velto {

// The arguments of ServerSentEventLines' constructor, by name. A plain value.
struct ServerSentEventLinesOptions {
  bool repairText = true;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_SERVER_SENT_EVENT_LINES_OPTIONS_H_
