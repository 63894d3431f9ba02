/*
 * Reads an email as display text within a length bound, then drops it unless it holds "@", the
 * only mark looked for here.
 */
#include "client/access/internal/access_email.h"

#include "client/core/answer_reading.h"

namespace velto::access_internal {

namespace {

constexpr std::size_t kLongestEmail = 254;

}  // namespace

std::optional<std::string> emailText(JSONValueRef value) {
  std::optional<std::string> email = reading::displayText(value, kLongestEmail);
  if (email && email->find('@') == std::string::npos) email.reset();
  return email;
}

}  // namespace velto::access_internal
