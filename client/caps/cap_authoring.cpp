// The operations of CapsAPI that reach the cap writer directly: asking for a cap in the
// person's own words, reading an owned cap's implementation, and asking for a version to be
// verified. Each answer is handed back unread.
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "client/caps/caps_api.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
// In characters, for the ids of caps and of versions alike.
constexpr std::size_t kLongestOwnedID = 40;

// The one rule for the cap id of implementation() and the version id of verify(); the lower bound
// of 1 turns an empty id away.
bool isOwnedID(std::string_view id) { return reading::hasCharacters(id, 1, kLongestOwnedID); }

}  // namespace

JSONValue CapsAPI::author(const std::string& request, bool preview,
                          const std::optional<JSONValue>& context,
                          const std::optional<JSONValue>& verification) const {
  // Trimming serves the check alone: a request of nothing but white space stops here, before any
  // call, while every other one is sent exactly as given, outer spaces included.
  VELTO_REQUIRE(!text::trimmed(request).empty(), "the person says what the cap is for");
  JSONValue::Object input{{"request", request}, {"preview", preview}};
  // When not given, the key is left out of the input altogether, not sent as null.
  if (context) input.insertOrAssign("context", *context);
  if (verification) input.insertOrAssign("verification", *verification);
  return tools.call<JSONValue>("velto_cap_author", JSONValue(std::move(input)), kTimeout);
}

JSONValue CapsAPI::implementation(const std::string& capID) const {
  VELTO_REQUIRE(isOwnedID(capID), "an owned cap is named by id");
  return tools.call<JSONValue>("velto_cap_implementation",
                               JSONValue(JSONValue::Object{{"capId", capID}}), kTimeout);
}

JSONValue CapsAPI::verify(const std::string& versionID, const std::optional<JSONValue>& suite,
                          const std::optional<std::map<std::string, std::string>>& candidates,
                          const std::optional<JSONValue>& review) const {
  VELTO_REQUIRE(isOwnedID(versionID), "an owned version is named by id");
  // Either one is enough and both may be sent together; `candidates` alone does not satisfy this.
  VELTO_REQUIRE(suite || review, "fixed cases or a review of observed traces is supplied");
  JSONValue::Object input{{"versionId", versionID}};
  if (suite) input.insertOrAssign("suite", *suite);
  // The map becomes one JSON object of name to text. An empty map is still sent, as an empty
  // object; only an absent one leaves the key out.
  if (candidates) {
    JSONValue::Object named;
    for (const auto& [name, value] : *candidates) named.insertOrAssign(name, value);
    input.insertOrAssign("candidates", JSONValue(std::move(named)));
  }
  if (review) input.insertOrAssign("review", *review);
  return tools.call<JSONValue>("velto_verify_cap", JSONValue(std::move(input)), kTimeout);
}

}  // namespace velto
