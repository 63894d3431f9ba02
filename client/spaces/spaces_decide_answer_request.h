// SpacesDecideAnswerRequest: how SpacesAPI::decideAnswer sends or drops a held answer, built with
// designated initialisers:
// `spaces.decideAnswer({.answer = a, .space = id, .send = true})`.
//
// Not the operation itself (SpacesAPI::decideAnswer), whose comment says what each member means.
#ifndef VELTO_CLIENT_SPACES_SPACES_DECIDE_ANSWER_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_DECIDE_ANSWER_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of SpacesAPI::decideAnswer, by name; `answer`, `space` and `send` are required. A
// plain value.
struct SpacesDecideAnswerRequest {
  std::string answer;
  std::string space;
  bool send;
  std::optional<std::string> text = std::nullopt;
  std::optional<bool> sharedOnly = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_DECIDE_ANSWER_REQUEST_H_
