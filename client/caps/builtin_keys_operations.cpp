// BuiltinKeysAPI::make: sends a checked request for a built-in key and reads what was made.
#include <utility>

#include "client/caps/builtin_keys_api.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr const char* kTool = "velto_builtin_cap";

}  // namespace

BuiltinKeyMade BuiltinKeysAPI::make(const BuiltinKeyRequest& request) const {
  VELTO_REQUIRE(!request.machine.empty() && !request.folders.empty(),
                     "a machine and folders");
  // A request built by hand skips the form's rules; these two would widen or break what the
  // person confirmed.
  VELTO_REQUIRE(!request.signedIn || request.kind == BuiltinKeyKind::folder,
                     "anyone signed in with the link, only for a folder key");
  VELTO_REQUIRE(!request.days || (*request.days >= 1 &&
                                       *request.days <= BuiltinKeyRequest::maxDays),
                     "a key lasts 1 to 3,650 days, or has no end");
  const auto answer =
      tools.call<JSONValue>(kTool, BuiltinKeyInput::of(request), kTimeout);
  auto made = BuiltinKeyMade::read(answer);
  if (!made) throw VeltoError::unreadable(kTool);
  // Holds by the reading above: what was made always has its link.
  VELTO_POST(!made->url.empty(), "a link to send");
  return std::move(*made);
}

}  // namespace velto
