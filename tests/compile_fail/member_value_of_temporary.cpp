// Must not compile: the value of a member that is gone at the end of the statement.
#include "client/core/json_value.h"

const velto::JSONValue& valueOf(const velto::JSONValue& value) {
  const velto::JSONValue& held = velto::JSONValue::Object::Member("key", value).value();
  return held;
}
