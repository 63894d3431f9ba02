/*
 * Checks an error's message, reason and link separately against the secrets, so a hit in one
 * leaves the other two as they were.
 */
#include "client/core/secret_echo.h"

#include <algorithm>

#include "client/core/url_encoding.h"

namespace velto {

bool holdsAnySecret(std::string_view text, const std::vector<std::string>& secrets) {
  return std::any_of(secrets.begin(), secrets.end(), [&](const std::string& secret) {
    return text.find(secret) != std::string_view::npos ||
           text.find(percentEncodeQueryComponent(secret)) != std::string_view::npos;
  });
}

void dropSecretEcho(VeltoError& error, const std::vector<std::string>& secrets) {
  // An empty entry in `secrets` is found at position 0, so it alone replaces the message and
  // removes both others.
  if (holdsAnySecret(error.message, secrets)) error.message = std::string(VeltoError::defaultMessage(error.code));
  if (error.reason && holdsAnySecret(*error.reason, secrets)) error.reason.reset();
  if (error.openURL && holdsAnySecret(*error.openURL, secrets)) error.openURL.reset();
}

}  // namespace velto
