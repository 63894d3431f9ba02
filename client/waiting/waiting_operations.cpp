// The operations of WaitingAPI.
#include "client/core/json_value.h"
#include "client/core/tool_calls.h"
#include "client/waiting/waiting_api.h"

namespace velto {

namespace {

constexpr std::string_view kWaitingRoute = "/api/v1/waiting";

}  // namespace

WaitingRead WaitingAPI::read() const {
  const JSONValue answer = tools.ownerGet<JSONValue>(kWaitingRoute);
  // A wrongly shaped answer leaves here as an exception from the reading step, so callers never
  // get a half-filled read.
  return WaitingRead::of(answer);
}

}  // namespace velto
