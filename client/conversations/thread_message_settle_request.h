// ThreadMessageSettleRequest: how ThreadMessage::settle checks a message a reader filled,
// built with designated initialisers: `message.settle({.reactionsListed = true})`.
//
// Not the check itself (ThreadMessage::settle), whose comment says what the member means.
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_SETTLE_REQUEST_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_SETTLE_REQUEST_H_

namespace velto {

// The arguments of ThreadMessage::settle, by name. A plain value.
struct ThreadMessageSettleRequest {
  bool reactionsListed = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_MESSAGE_SETTLE_REQUEST_H_
