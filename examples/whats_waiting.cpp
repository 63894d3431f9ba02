// Prints what waits on the person ("What's waiting": the cards, questions and asks that need
// them), in the groups the server sorts them into.
//
//   velto-example-waiting
//
// Uses the session velto-example-sign-in kept; it knows its own server.
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "client/account/session_tokens.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/waiting/waiting_api.h"
#include "client/waiting/waiting_read.h"
#include "contract/raw_value.h"

int main() {
  try {
    const velto::VeltoHTTP http(velto::VeltoHTTP::Options{});

    // The kept session's token holder, or none when nobody has signed in on this device.
    // It hands every call the kept token and, when the server refuses one, renews it once
    // for all callers and keeps the new tokens, so the next program starts with them.
    const std::shared_ptr<velto::SessionTokens> tokens = velto::SessionTokens::reopen(http);
    if (!tokens) {
      std::fprintf(stderr, "velto-example-waiting: nobody is signed in; run velto-example-sign-in\n");
      return 1;
    }

    // The API root: one value that hands out every area of the server. Cheap to copy and
    // safe to share between threads.
    const velto::VeltoAPI api({.server = tokens->server(), .tokens = tokens, .http = http});

    // One blocking call. The answer is read leniently: an item the server got wrong is left
    // out (and counted in `unreadable`), never a reason to fail the whole read.
    const velto::WaitingRead waiting = api.waiting().read();
    if (waiting.shown() == 0) {
      std::printf("Nothing waits on you.\n");
      return 0;
    }
    for (const velto::WaitingReadGroup& group : waiting.groups) {
      std::printf("%s\n", group.title.c_str());
      for (const velto::WaitingReadItem& item : group.items) {
        if (item.who.name.empty()) {
          std::printf("  - %s\n", item.title.c_str());
        } else {
          std::printf("  - %s (from %s)\n", item.title.c_str(), item.who.name.c_str());
        }
      }
    }
    if (waiting.truncated) std::printf("More waits than the server sent.\n");
    return 0;
  } catch (const velto::VeltoError& error) {
    // The message is written for the person. The code is for the program: unauthorized
    // means the session has ended (the holder has forgotten it): sign in again.
    std::fprintf(stderr, "velto-example-waiting: %s (%s)\n", error.message.c_str(),
                 std::string(velto::rawValue(error.code)).c_str());
    return 1;
  } catch (const std::exception&) {
    // UnexpectedFailure: a broken rule the library has already reported on its log.
    std::fprintf(stderr, "velto-example-waiting: something went wrong\n");
    return 1;
  }
}
