// Follows one conversation's live events until Ctrl-C, and shows the library's cancellation.
//
//   velto-example-follow CONVERSATION_ID
//
// Uses the session velto-example-sign-in kept. The events are read on the main thread inside
// a cancellation scope; Ctrl-C cancels that scope, which wakes the blocked read at once,
// closes the stream and ends the program cleanly.
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

#include "client/account/session_tokens.h"
#include "client/conversations/chat_api.h"
#include "client/conversations/conversation_event_stream.h"
#include "client/core/server_sent_event.h"
#include "client/core/task.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "contract/cancellation_error.h"
#include "contract/raw_value.h"

int main(int argc, char** argv) {
  if (argc != 2 || !velto::ChatAPI::isUUIDText(argv[1])) {
    std::fprintf(stderr, "usage: velto-example-follow CONVERSATION_ID (a UUID)\n");
    return 2;
  }
  const std::string conversation = argv[1];
  // One line per event, as it comes, also when the output is a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  // Ctrl-C. A signal handler may do next to nothing, so SIGINT is blocked before any thread
  // starts (every thread, the library's too, inherits the mask) and the watcher takes it as
  // an ordinary call; it then cancels `interrupted`. It looks five times a second whether
  // the program is ending without it (the jthread asks it to stop when main returns).
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
  std::stop_source interrupted;
  const std::jthread watcher([&interrupt, &interrupted](const std::stop_token& ending) {
    const timespec tick{0, 200'000'000};
    while (!ending.stop_requested()) {
      if (sigtimedwait(&interrupt, nullptr, &tick) == SIGINT) {
        interrupted.request_stop();
        return;
      }
    }
  });

  try {
    const velto::VeltoHTTP http(velto::VeltoHTTP::Options{});
    const std::shared_ptr<velto::SessionTokens> tokens = velto::SessionTokens::reopen(http);
    if (!tokens) {
      std::fprintf(stderr, "velto-example-follow: nobody is signed in; run velto-example-sign-in\n");
      return 1;
    }
    const velto::VeltoAPI api({.server = tokens->server(), .tokens = tokens, .http = http});

    // Everything in this scope is cancelled by Ctrl-C: the library's blocking calls and
    // waits check the scope's cancellation and throw CancellationError.
    velto::withCancellation(interrupted.get_token(), [&] {
      // Opening never throws; a failure (a refused token, no such conversation) comes out
      // of the first next(). Without a last event id the stream starts at the latest.
      velto::ConversationEventStream events = api.chat().events(
          conversation, std::nullopt, [] { std::printf("Following; press Ctrl-C to stop.\n"); });
      // next() blocks until an event comes, and gives none when the server ends the stream.
      // The stream never reconnects by itself: a host opens a new one after the last
      // event's id to go on where it stopped.
      while (const std::optional<velto::ServerSentEvent> event = events.next()) {
        std::printf("%s: %s\n", event->event.c_str(), event->data.c_str());
      }
    });
    std::printf("The server ended the stream.\n");
    return 0;
  } catch (const velto::CancellationError&) {
    // Cancellation is how the program was asked to stop, never a failure to show.
    std::printf("Stopped.\n");
    return 0;
  } catch (const velto::VeltoError& error) {
    std::fprintf(stderr, "velto-example-follow: %s (%s)\n", error.message.c_str(),
                 std::string(velto::rawValue(error.code)).c_str());
    return 1;
  } catch (const std::exception&) {
    // UnexpectedFailure: a broken rule the library has already reported on its log.
    std::fprintf(stderr, "velto-example-follow: something went wrong\n");
    return 1;
  }
}
