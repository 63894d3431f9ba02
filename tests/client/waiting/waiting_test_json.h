// Small builders of answer fixtures for the waiting area's tests: JSON arrays of generated
// elements, so a test can show a list one element past its bound.
#ifndef VELTO_TESTS_CLIENT_WAITING_WAITING_TEST_JSON_H_
#define VELTO_TESTS_CLIENT_WAITING_WAITING_TEST_JSON_H_

#include <functional>
#include <string>

namespace velto::testing {

// "[" + element(0) + "," + ... + element(count - 1) + "]".
inline std::string jsonArray(int count, const std::function<std::string(int)>& element) {
  std::string out = "[";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ",";
    out += element(i);
  }
  return out + "]";
}

// An item object with the id `id` and a title.
inline std::string itemJSON(const std::string& id) {
  return R"({"id":")" + id + R"(","title":"About )" + id + R"("})";
}

// A tool action object labelled `label`.
inline std::string toolActionJSON(const std::string& label) {
  return R"({"label":")" + label + R"(","tool":{"name":"velto_card_answer","input":{}}})";
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_WAITING_WAITING_TEST_JSON_H_
