/*
 * Turns a broken rule into one warning line and an error for the caller to throw; the error is
 * given only `answerTo`, while part, rule and place go to the log line.
 */
#include "client/core/server_refusal.h"

#include <spdlog/logger.h>

#include <exception>

#include "client/core/internal/logger.h"

namespace velto::reading {
namespace {

std::string_view fileName(std::string_view path) {
  // "client/core/a.cpp" has its last slash at 11, so "a.cpp" from 12 on remains.
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string brokenRuleLine(std::string_view answerTo, std::string_view part, std::string_view rule,
                           CallPlace where) {
  std::string line = "the answer to ";
  line += answerTo;
  line += " broke \"";
  line += rule;
  line += "\" in ";
  line += part;
  line += " (";
  line += fileName(where.file);
  line += ':';
  line += std::to_string(where.line);
  line += ')';
  return line;
}

void reportBrokenRule(std::string_view answerTo, std::string_view part, std::string_view rule,
                      CallPlace where) noexcept {
  // Building the line allocates, so it happens inside the try: an exception leaving this noexcept
  // function would end the process.
  try {
    logger("server-data")->warn(brokenRuleLine(answerTo, part, rule, where));
  } catch (...) {
    // A report that cannot be written is dropped: refusing the answer is what matters.
  }
}

VeltoError refuse(std::string_view answerTo, std::string_view part, std::string_view rule,
                  CallPlace where) {
  // `where` is passed on, as the default argument would name this line instead of the caller's.
  reportBrokenRule(answerTo, part, rule, where);
  return VeltoError::unreadable(answerTo);
}

}  // namespace velto::reading
