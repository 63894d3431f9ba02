// Sends one message into a conversation and prints what the server made of it: the turn the
// message started and that turn's state.
//
//   velto-example-send [--debug] <conversation id> <text>
//
// --debug lowers the library's log level to debug: its lines (never a token) join standard
// error.
//
// Uses the session velto-example-sign-in kept; it knows its own server. Of the chat area it
// includes chat_api.h alone: the header brings the records its operations return, so the
// send's receipt is read without naming its own header.
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "client/account/session_tokens.h"
#include "client/conversations/chat_api.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "contract/log_sink.h"
#include "contract/raw_value.h"

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]) == "--debug") {
    velto::LogSink::setLeastLevel(velto::LogLevel::debug);
    first = 2;
  }
  if (argc - first != 2) {
    std::fprintf(stderr, "usage: velto-example-send [--debug] <conversation id> <text>\n");
    return 2;
  }
  const char* const conversation = argv[first];
  const char* const text = argv[first + 1];
  try {
    const velto::VeltoHTTP http(velto::VeltoHTTP::Options{});
    const std::shared_ptr<velto::SessionTokens> tokens = velto::SessionTokens::reopen(http);
    if (!tokens) {
      std::fprintf(stderr, "velto-example-send: nobody is signed in; run velto-example-sign-in\n");
      return 1;
    }
    const velto::VeltoAPI api({.server = tokens->server(), .tokens = tokens, .http = http});

    // The client message key names this message to the server: a send repeated after a
    // failure reuses it, and the server answers the repeat as a duplicate instead of posting
    // the message twice.
    const std::string key =
        "example-" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count());
    const velto::SendReceipt receipt =
        api.chat().send({.conversationID = conversation, .key = key, .text = text});

    std::printf("Sent under %s", receipt.key.c_str());
    if (receipt.turnID) std::printf(", turn %s", receipt.turnID->c_str());
    if (receipt.state) std::printf(" (%s)", receipt.state->c_str());
    if (receipt.duplicate) std::printf(", a repeat of an earlier send");
    std::printf("\n");
    return 0;
  } catch (const velto::VeltoError& error) {
    std::fprintf(stderr, "velto-example-send: %s (%s)\n", error.message.c_str(),
                 std::string(velto::rawValue(error.code)).c_str());
    return 1;
  } catch (const std::exception&) {
    // UnexpectedFailure: a broken rule the library has already reported on its log (an id
    // that names no conversation, an empty text).
    std::fprintf(stderr, "velto-example-send: something went wrong\n");
    return 1;
  }
}
