// CapsAPI::grantMemory: shares a part of the person's memory with a person, a conversation or
// a space as a cap that lasts for a chosen span; and the words and seconds of each span.
#include <string>
#include <utility>
#include <vector>

#include "client/access/memory_grant.h"
#include "client/caps/caps_api.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::string_view kTool = "velto_cap_grant";
constexpr std::size_t kMostSources = 50;
constexpr std::size_t kMostHandles = 200;
constexpr std::size_t kLongestLabel = 200;
constexpr std::size_t kLongestEmail = 254;
constexpr std::size_t kLongestConversationID = 200;
constexpr std::size_t kLongestSpaceID = 40;

JSONValue::Array textsOf(const std::vector<std::string>& texts) {
  // Order and duplicates are kept as the caller gave them.
  JSONValue::Array items;
  items.reserve(texts.size());
  for (const std::string& text : texts) items.push_back(text);
  return items;
}

// The "to" object of `target`, after its own rule.
JSONValue recipientOf(const MemoryGrantTarget& target) {
  switch (target.kind) {
    case MemoryGrantTarget::Kind::person: {
      // The trimmed address is both what is checked and what is sent, so surrounding spaces
      // neither count towards the 254 characters nor reach the server.
      const std::string_view email = text::trimmed(target.value);
      VELTO_REQUIRE(email.find('@') != std::string_view::npos &&
                              text::characterCount(email) <= kLongestEmail,
                          "an email address");
      return JSONValue::Object{{"email", email}};
    }
    case MemoryGrantTarget::Kind::conversation:
      // Unlike the mail address, an id is measured and sent exactly as it stands, without
      // trimming.
      VELTO_REQUIRE(text::hasCharacterCount(target.value, 1, kLongestConversationID),
                          "a conversation, by its id");
      return JSONValue::Object{{"conversationId", target.value}};
    case MemoryGrantTarget::Kind::space:
      VELTO_REQUIRE(text::hasCharacterCount(target.value, 1, kLongestSpaceID), "a space, by its id");
      return JSONValue::Object{{"spaceId", target.value}};
  }
  // Reached only when the kind holds a value outside the enum. The switch has no default, which
  // lets a compiler warn when a new case is left out.
  throw UnexpectedFailure();
}

}  // namespace

std::optional<std::int64_t> seconds(GrantSpan span) {
  switch (span) {
    case GrantSpan::hour:
      return 3600;
    case GrantSpan::day:
      return 86400;
    case GrantSpan::week:
      return 604800;
    case GrantSpan::month:
      // A month is a fixed 30 days: 30 times 86400 seconds.
      return 2592000;
    case GrantSpan::untilRevoked:
      // No number means no end. grantMemory turns this into "forever" instead of a lifetime.
      return std::nullopt;
  }
  return std::nullopt;
}

std::string_view words(GrantSpan span) {
  switch (span) {
    case GrantSpan::hour:
      return "An hour";
    case GrantSpan::day:
      return "A day";
    case GrantSpan::week:
      return "A week";
    case GrantSpan::month:
      return "A month";
    case GrantSpan::untilRevoked:
      return "Until I revoke it";
  }
  return {};
}

// Checks the request, builds the tool's input, makes one call and reads the cap from its answer.
// The recipient is checked by recipientOf while the input is being built, so that too happens
// before the call.
MemoryGranted CapsAPI::grantMemory(const CapsGrantMemoryRequest& request) const {
  const auto& sources = request.sources;
  const auto& handles = request.handles;
  const auto& to = request.to;
  const auto& label = request.label;
  const auto& lasts = request.lasts;
  // A view into the request's own label, valid as long as the request is. Its trimmed form is
  // measured below and sent.
  const std::string_view trimmedLabel = text::trimmed(label);
  // Either list may be empty, but not both.
  VELTO_REQUIRE(!sources.empty() || !handles.empty(),
                      "the memory shared names what it reaches");
  VELTO_REQUIRE(sources.size() <= kMostSources && handles.size() <= kMostHandles,
                      "within what a memory cap reaches");
  VELTO_REQUIRE(text::hasCharacterCount(trimmedLabel, 1, kLongestLabel), "a label of 1 to 200 characters");

  JSONValue::Object scope;
  // An empty list is left out of the scope instead of being sent as an empty array.
  if (!sources.empty()) scope.insertOrAssign("sources", textsOf(sources));
  if (!handles.empty()) scope.insertOrAssign("handles", textsOf(handles));

  JSONValue::Object input{{"key", "memory"},
                          {"scope", std::move(scope)},
                          {"to", recipientOf(to)},
                          {"label", trimmedLabel}};
  // Exactly one of the two members is sent: a day gives "ttlSeconds" 86400, and a grant until
  // revoked gives "forever" true.
  if (const auto span = seconds(lasts)) {
    input.insertOrAssign("ttlSeconds", *span);
  } else {
    input.insertOrAssign("forever", true);
  }

  const JSONValue answer = tools.call<JSONValue>(Tool(std::string(kTool)), JSONValue(std::move(input)), kTimeout);
  // From here on the tool has already answered, so a failure to read the answer does not show that
  // no cap was made.
  if (answer.object() == nullptr) throw VeltoError::unreadable(kTool);
  // The id is required because MemoryGranted promises one that is not empty. readText gives none
  // for blank text.
  auto capID = JSONValue::readText(answer["cap"]["id"]);
  if (!capID) throw VeltoError::unreadable(kTool);
  // The link and the status are optional: when the answer lacks them they stay empty and the grant
  // still counts as made.
  return MemoryGranted{.capID = std::move(*capID),
                       .url = JSONValue::readText(answer["url"]),
                       .status = JSONValue::readText(answer["cap"]["status"])};
}

}  // namespace velto
