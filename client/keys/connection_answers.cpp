/*
 * Gives the three connecting answers one shared rule for their sign-in page: the status is tested
 * first, then the address must pass webLink.
 */
#include "client/keys/connection_answers.h"

#include "client/core/web_link.h"

namespace velto {

namespace {

std::optional<std::string> signInPage(const std::string& status,
                                      const std::optional<std::string>& url) {
  // The match is exact, so an answer of "connected" that carries a url still gives none.
  if (status != "sign_in") return std::nullopt;
  return webLink(url);
}

}  // namespace

std::optional<std::string> ServiceConnected::signInURL() const { return signInPage(status, url); }

std::optional<std::string> ServerConnected::signInURL() const { return signInPage(status, url); }

std::optional<std::string> OfficialConnected::signInURL() const { return signInPage(status, url); }

}  // namespace velto
