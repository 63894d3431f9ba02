// Signs a person in on the desktop through the browser and keeps the session, so the other
// examples (and the next start of a real host) call the server without signing in again.
//
//   velto-example-sign-in [SERVER]      SERVER, else $VELTO_SERVER, else Velto's own server
//
// The browser does the signing in. This program opens a sign-in attempt at the server, shows
// the attempt's page in the browser, asks the server now and then whether the person has
// finished there, and then exchanges the attempt for the session's tokens. PKCE ties the two
// ends together: the attempt carries only a challenge, and only the program holding its
// verifier can exchange what the browser approved.
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>

#include "client/account/device_registration.h"
#include "client/account/pkce.h"
#include "client/account/session_tokens.h"
#include "client/account/sign_in_api.h"
#include "client/core/random_uuid.h"
#include "client/core/task.h"
#include "client/core/velto_error.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "contract/raw_value.h"

extern char** environ;

namespace {

// Shows `url` in the person's browser: the program $BROWSER names, else the desktop's own
// opener. Not waited for: a browser may stay open long after the page is shown.
bool openInBrowser(const std::string& url) {
  const char* browser = std::getenv("BROWSER");
  const std::string program = browser != nullptr && *browser != '\0' ? browser : "xdg-open";
  char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()),
                        nullptr};
  pid_t child = 0;
  return posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ) == 0;
}

// The name the person will see for this computer in their list of devices.
std::string deviceName() {
  char host[256] = {};
  return gethostname(host, sizeof host - 1) == 0 && host[0] != '\0' ? host : "Linux desktop";
}

}  // namespace

int main(int argc, char** argv) {
  using velto::DesktopSignInStatus;

  // The server: VeltoServer::make reads an address as a person types it ("core.velto.app",
  // "https://...") and refuses anything that is not a Core origin; plain http is accepted
  // for loopback only, which is how the tests run this program against a local server.
  const char* address = argc > 1 ? argv[1] : std::getenv("VELTO_SERVER");
  const std::optional<velto::VeltoServer> server =
      address != nullptr ? velto::VeltoServer::make(address) : velto::VeltoServer::production();
  if (!server) {
    std::fprintf(stderr, "velto-example-sign-in: not a Velto server: %s\n", address);
    return 2;
  }

  try {
    // One sender for every request of the program: it keeps connections open between calls.
    const velto::VeltoHTTP http(velto::VeltoHTTP::Options{});
    const velto::SignInAPI signIn(*server, http);

    // This installation as the server will know it. The ids are new for every sign-in; the
    // kept session remembers them, since renewing its tokens must name the same device. The
    // server knows Velto's desktop app by the platform word "macos".
    const velto::DeviceRegistration device(velto::randomUUID(), velto::randomUUID(),
                                           deviceName(), "macos");

    // PKCE: the verifier never leaves this process until the exchange; the attempt carries
    // only its challenge. "velto" is the app's link scheme, which the server names in the
    // attempt.
    const std::string verifier = velto::PKCE::verifier();
    const auto attempt =
        signIn.beginDesktopSignIn(velto::PKCE::challenge(verifier), "velto", device);
    if (!attempt) {
      // An older server signs desktops in only by handing a code back on the velto: link,
      // which needs the host's link handler; this example does not set one up.
      std::fprintf(stderr, "velto-example-sign-in: %s has no desktop sign-in attempts\n",
                   server->host().c_str());
      return 1;
    }

    std::printf("Sign in in your browser: %s\n", attempt->url.c_str());
    std::fflush(stdout);
    if (!openInBrowser(attempt->url)) std::printf("Open that page yourself to go on.\n");

    // Wait for the person, asking as often as the server suggests (at least a second apart),
    // and give the attempt up when it expires here. sleepFor is the library's cancellable
    // wait: a host that runs this on a task of its own can cancel the sign-in there.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(attempt->expiresIn);
    for (;;) {
      const DesktopSignInStatus status = signIn.desktopSignInStatus(attempt->attemptId, verifier);
      if (status.status == DesktopSignInStatus::State::ready) break;
      if (status.status != DesktopSignInStatus::State::pending) {
        // The server's own words, when it gave some a person can be shown.
        const std::string why = status.explanation().value_or(
            "the sign-in was " + std::string(velto::rawValue(status.status)));
        std::fprintf(stderr, "velto-example-sign-in: %s\n", why.c_str());
        return 1;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        signIn.cancelDesktopSignIn(attempt->attemptId, verifier);
        std::fprintf(stderr, "velto-example-sign-in: the sign-in took too long\n");
        return 1;
      }
      velto::sleepFor(std::chrono::seconds(
          std::max<std::int64_t>(1, status.retryAfterSeconds.value_or(2))));
    }

    // The exchange: the attempt's id is both the code and the attempt it names. The library
    // retries it for a while on a flaky network and makes sure the tokens are this device's.
    const velto::SignInGrant grant =
        signIn.exchange(attempt->attemptId, verifier, device, attempt->attemptId);

    // Keep the session: in the desktop's Secret Service, or where the session bus offers
    // none, in a file only this user can read. The returned holder is the token provider of
    // an API root (see the other examples); here the session only needs keeping.
    (void)velto::SessionTokens::signedIn(grant, device, signIn);

    // The user id is no secret; the tokens are, and are never printed.
    std::printf("Signed in as %s on %s.\n", grant.userId.c_str(), server->host().c_str());
    return 0;
  } catch (const velto::VeltoError& error) {
    // Every failure meant for a person is a VeltoError: a message written for them, and a
    // code a program can act on.
    std::fprintf(stderr, "velto-example-sign-in: %s (%s)\n", error.message.c_str(),
                 std::string(velto::rawValue(error.code)).c_str());
    return 1;
  } catch (const std::exception&) {
    // UnexpectedFailure: a broken rule the library has already reported on its log.
    std::fprintf(stderr, "velto-example-sign-in: something went wrong\n");
    return 1;
  }
}
