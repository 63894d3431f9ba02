// An answer body as VeltoHTTP keeps one read whole: the text with the room after it that a
// one-pass reader (AnswerCursor) reads in place, zeroed. Header only, for the tests, the
// fuzz targets and the benchmarks alike:
//
//   const std::string body = answerBodyOf(json);
//   ThreadPage::readJSON(body, id, body.capacity() - body.size());
#ifndef VELTO_TESTS_SUPPORT_ANSWER_BODY_H_
#define VELTO_TESTS_SUPPORT_ANSWER_BODY_H_

#include <string>
#include <string_view>

#include "client/core/answer_cursor.h"

namespace velto::testing {

inline std::string answerBodyOf(std::string_view text) {
  std::string body;
  body.reserve(text.size() + AnswerCursor::padding);
  body.assign(text);
  AnswerCursor::zeroRoomAfter(body);
  return body;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_SUPPORT_ANSWER_BODY_H_
