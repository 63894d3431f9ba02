// Must compile: the calls of the other probes, on values that outlive their use.
#include <cstddef>
#include <optional>
#include <string_view>

#include "client/conversations/chat_api.h"
#include "client/core/call_failure.h"
#include "client/core/http_answer.h"
#include "client/core/http_request.h"
#include "client/core/json_value.h"
#include "client/core/velto_api.h"

const velto::VeltoServer& serverOf(const velto::ChatAPI& chat) {
  const velto::VeltoServer& s = chat.tools.server();
  return s;
}

std::size_t itemsOf(const velto::JSONValue& answer) {
  // The copy needs a name because readItems gives a view into it; items must not be used once this
  // variable is gone.
  const std::optional<velto::JSONValue> copied = answer["items"].copy();
  const auto items = velto::JSONValue::readItems(copied, 5);
  return items.size();
}

// The text is viewed inside the caller's answer, so the result must not outlive that answer.
std::optional<std::string_view> retryAfter(const velto::HTTPAnswer& answer) {
  return answer.header("retry-after");
}

bool holds(const velto::JSONValue& value) {
  // Naming the member keeps the reference taken from value() alive until the comparison.
  const velto::JSONValue::Object::Member member("key", value);
  const velto::JSONValue& held = member.value();
  return held == value;
}

std::string_view answerTo(const velto::HTTPRequest& request) {
  return velto::CallFailure::answerTo(request);
}
