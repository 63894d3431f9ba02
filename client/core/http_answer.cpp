/*
 * Builds an HTTP answer from its parts and looks up its headers without copying their values.
 */
#include "client/core/http_answer.h"

#include <utility>

#include "contract/check.h"

namespace velto {

HTTPAnswer::HTTPAnswer(int status, AnswerBody data, Headers headers)
    : status(status), data(std::move(data)), headers(std::move(headers)) {
  VELTO_PRE(status >= 100 && status <= 599, "an HTTP status, not " + std::to_string(status));
}

HTTPAnswer::HTTPAnswer(int status, std::string_view data, Headers headers)
    : HTTPAnswer(status, AnswerBody(data), std::move(headers)) {}

std::optional<std::string_view> HTTPAnswer::header(std::string_view lowerCaseName) const& {
  const auto found = headers.find(lowerCaseName);
  if (found == headers.end()) return std::nullopt;
  // The view points into the map's string, so it lasts only while this answer keeps that header
  // unchanged.
  return std::string_view(found->second);
}

}  // namespace velto
