// The templates of ToolClient that encode an input, send it and decode the answer (call,
// callReading, send, sendReading, ownerGet, ownerPost, callData) and encodeToolInput. Every
// source that calls one of them includes this header; the area headers, which only hold a
// client, include client/core/tool_client.h alone, so a host that includes an area header
// compiles none of the stored-form, journey and decoding machinery these need.
//
// Not for holding a client or for its plain members: those are in tool_client.h.
#ifndef VELTO_CLIENT_CORE_TOOL_CALLS_H_
#define VELTO_CLIENT_CORE_TOOL_CALLS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "client/core/answer_body.h"
#include "client/core/decode_answer.h"
#include "client/core/http_answer.h"
#include "client/core/journey_attempt_scope.h"
#include "client/core/json_value.h"
#include "client/core/no_input.h"
#include "client/core/stored_form.h"
#include "client/core/tool.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_http.h"

namespace velto {

namespace tool_client_internal {

// The body of a tool request from an input's JSON value (see encodeToolInput).
[[nodiscard]] std::string writeToolInput(const JSONValue& input, const Tool& tool);
// Throws the failure of an input of `tool` with a number that cannot be written.
[[noreturn]] void failWritingToolInput(const Tool& tool);
// `body` when it is a JSON object's text; else throws the failure of an input of `tool` that
// is not an object.
[[nodiscard]] std::string checkedToolInput(std::string body, const Tool& tool);

}  // namespace tool_client_internal

// The request body of `tool` for `input`: its JSON with keys sorted at every depth and no
// white space. `input` is a JSONValue or any type with a stored form (stored_form.h; a
// member that is none is left out); NoInput gives "{}".
// Throws VeltoError invalid_input "This app couldn't write the request for <tool>." when a
// number in it cannot be written (NaN, infinity), and "A tool's input is a JSON object, and
// <tool>'s was not." when it is not an object (an array, a string, a number). A failure the
// input's own stored form throws passes through unchanged.
template <typename Input>
[[nodiscard]] std::string encodeToolInput(const Input& input, const Tool& tool) {
  if constexpr (std::is_same_v<Input, JSONValue>) {
    return tool_client_internal::writeToolInput(input, tool);
  } else {
    std::string body;
    StoredForm::appendJSON(body, input,
                           [&tool] { tool_client_internal::failWritingToolInput(tool); });
    return tool_client_internal::checkedToolInput(std::move(body), tool);
  }
}

template <typename Read, typename Input>
auto ToolClient::callReading(const Tool& tool, const Input& input, double timeout,
                             Read&& read) const {
  checkTimeout(timeout);
  checkScope();
  const std::string body = encodeToolInput(input, tool);
  return JourneyAttemptScope::run([&] { return sendReading(tool, body, timeout, read); });
}

template <typename Read>
auto ToolClient::sendReading(const Tool& tool, const std::string& body, double timeout,
                             Read&& read) const {
  const HTTPAnswer answer = sendTool(tool, body, timeout);
  return decodeAnswer(
      answer.data, [&answer, &read](std::string_view) { return std::invoke(read, answer.data); },
      tool.rawValue);
}

template <typename Answer, typename Input>
Answer ToolClient::call(const Tool& tool, const Input& input, double timeout) const {
  return callReading(tool, input, timeout, [](const AnswerBody& data) {
    return StoredForm::decodeAnswerBody<Answer>(data);
  });
}

template <typename Answer>
Answer ToolClient::call(const Tool& tool) const {
  return call<Answer>(tool, NoInput{}, 30);
}

template <typename Answer>
Answer ToolClient::send(const Tool& tool, const std::string& body, double timeout) const {
  return sendReading(tool, body, timeout, [](const AnswerBody& data) {
    return StoredForm::decodeAnswerBody<Answer>(data);
  });
}

template <typename Answer>
Answer ToolClient::ownerGet(std::string_view path, const std::vector<URLQueryItem>& query,
                            const Headers& headers) const {
  const HTTPAnswer answer = ownerGetAnswer(path, query, headers);
  return decodeAnswer(
      answer.data,
      [&answer](std::string_view) { return StoredForm::decodeAnswerBody<Answer>(answer.data); },
      path);
}

template <typename Answer>
Answer ToolClient::ownerPost(std::string_view path, const JSONValue::Object& body,
                             std::optional<std::string_view> journey) const {
  const HTTPAnswer answer = ownerPostAnswer(path, body, journey);
  return decodeAnswer(
      answer.data,
      [&answer](std::string_view) { return StoredForm::decodeAnswerBody<Answer>(answer.data); },
      path);
}

template <typename Input>
std::string ToolClient::callData(const Tool& tool, const Input& input, std::int64_t limit,
                                 double timeout) const {
  checkTimeout(timeout);
  checkScope();
  checkDataLimit(limit);
  return sendData(tool, encodeToolInput(input, tool), limit, timeout);
}

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_TOOL_CALLS_H_
