// The acting operations of CollaborationAPI: taking part in a space, its repositories and
// suggestions, a context's privacy and log, saved requests and questions to the person.
#include <set>
#include <string_view>
#include <utility>

#include "client/collaboration/collaboration_api.h"
#include "client/collaboration/internal/collaboration_reading.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {
namespace {

using collaboration_internal::unreadable;

constexpr double kTimeout = 30;

// A space as the acting tools name it: 26 digits and upper-case letters other than I, L, O
// and U (not the UUID of a space scope).
bool isSpaceID(std::string_view text) { return WorldID::ulid(text); }

// Serves both directions: the id a caller sends and the ids the server answers are held to the
// same bounds.
bool isRepoID(std::string_view text) { return reading::hasCharacters(text, 1, 1000); }

// msg- followed by 32 lower-case hexadecimal digits.
bool isRequestID(std::string_view text) {
  // The size is 4 for the prefix plus 32 digits. It is tested first, so substr(4) is within range
  // and holds exactly 32 characters.
  return text.size() == 36 && text.starts_with("msg-") && !containsNonLowercaseHex(text.substr(4));
}

// 8 to 160 ASCII letters, digits, "_", ".", ":" and "-".
bool isAskKey(std::string_view key) {
  // size counts bytes, which equals characters here because the loop admits ASCII only. "ask-0001"
  // passes with exactly 8, while "ask 0001" fails at the space.
  if (key.size() < 8 || key.size() > 160) return false;
  for (const char c : key) {
    // Plain ranges keep the test independent of the locale and well defined for bytes above 127,
    // which the character functions of the C library do not promise.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain && c != '_' && c != '.' && c != ':' && c != '-') return false;
  }
  return true;
}

// Gives the operations that read a JSON answer the same timeout. privacy does not use it, because
// it must not parse the body.
JSONValue call(const ToolClient& tools, const char* tool, JSONValue::Object input) {
  return tools.call<JSONValue>(tool, JSONValue(std::move(input)), kTimeout);
}

}  // namespace

// The same tool reads and changes: without enabled the key is left out and the current state is
// only asked for.
bool CollaborationAPI::participation(const std::string& spaceID, std::optional<bool> enabled) const {
  VELTO_REQUIRE(isSpaceID(spaceID), "an actual Zaru Space ID");
  JSONValue::Object input;
  input.insertOrAssign("spaceId", spaceID);
  if (enabled) input.insertOrAssign("enabled", *enabled);
  const JSONValue answer = call(tools, "velto_collaboration_participation", std::move(input));
  const auto answered = answer["enabled"].boolValue();
  // answered is tested for being present, not for being true, so false is a valid answer. The id
  // is compared exactly, without lowercasing, since a space id has upper-case letters only. What
  // is returned is the state the server answered, not the one asked for.
  if (answer["spaceId"].string() != spaceID || !answered) unreadable("Space collaboration participation");
  return *answered;
}

std::vector<std::string> CollaborationAPI::repositories(const std::string& spaceID,
                                                        const std::string& operation,
                                                        const std::optional<std::string>& repoID) const {
  VELTO_REQUIRE(isSpaceID(spaceID), "an actual Zaru Space ID");
  // "list" may come with or without a repository id, while "attach" and "detach" need one. An id
  // given with "list" is still checked and sent.
  VELTO_REQUIRE(operation == "list" || ((operation == "attach" || operation == "detach") && repoID),
                "one explicit repository operation");
  VELTO_REQUIRE(!repoID || isRepoID(*repoID), "a bounded exact repository ID");
  JSONValue::Object input;
  input.insertOrAssign("spaceId", spaceID);
  input.insertOrAssign("operation", operation);
  if (repoID) input.insertOrAssign("repoId", *repoID);
  const JSONValue answer = call(tools, "velto_collaboration_repositories", std::move(input));
  // One element past the bound is enough to tell a list that is too long.
  const auto attached = reading::items(answer["repositories"], 201);
  if (answer["repositories"].array() == nullptr || attached.size() > 200) {
    unreadable("Space repository attachments");
  }
  std::vector<std::string> ids;
  // The views point into answer, which outlives the set. Views of the strings in ids would not do,
  // because those strings can move when the vector grows.
  std::set<std::string_view> seen;
  for (const JSONValue& element : attached) {
    const auto id = element["repoId"].string();
    // The order matters: the id must be present before it is dereferenced, and only a well-formed
    // one enters the set. For r1, r2, r1 the third insert fails and the whole answer is refused,
    // not just the repeated row. The line below relies on unreadable throwing.
    if (!id || !isRepoID(*id) || !seen.insert(*id).second) unreadable("Space repository IDs");
    ids.emplace_back(*id);
  }
  return ids;
}

void CollaborationAPI::privacy(const std::string& contextID, std::optional<bool> privateActivity,
                               const std::optional<CollaborationScope>& scope) const {
  // A scope that is given must be valid, even when privateActivity is set too; privateActivity is
  // required only when there is no scope.
  VELTO_REQUIRE(isUUIDString(contextID) && (scope ? scope->valid() : privateActivity.has_value()),
                "one exact explicit owner privacy choice");
  JSONValue::Object input;
  input.insertOrAssign("contextId", contextID);
  if (privateActivity) input.insertOrAssign("private", *privateActivity);
  if (scope) input.insertOrAssign("scope", scope->wire());
  // Any 2xx answer is success, so its body is not read (not even as JSON).
  (void)tools.callData("velto_collaboration_privacy", JSONValue(std::move(input)), ToolClient::dataLimit,
                       kTimeout);
}

CollaborationRequestReceipt CollaborationAPI::request(const std::string& id) const {
  VELTO_REQUIRE(isRequestID(id), "an exact saved collaboration request");
  const JSONValue answer = call(tools, "velto_collaboration_request", JSONValue::Object{{"requestId", id}});
  // The reader gets the requested id along with the answer.
  return CollaborationRequestReceipt::read(answer, id);
}

CollaborationLog CollaborationAPI::log(const CollaborationLogRequest& request) const {
  const auto& scope = request.scope;
  const auto& contextID = request.contextID;
  const auto& ownerID = request.ownerID;
  const auto& everything = request.everything;
  const auto& cursor = request.cursor;
  const auto& limit = request.limit;
  VELTO_REQUIRE(scope.valid() && isUUIDString(contextID) && isUUIDString(ownerID) && limit >= 1 &&
                    limit <= 100,
                "one exact work context and its owner");
  JSONValue::Object input;
  input.insertOrAssign("contextId", contextID);
  input.insertOrAssign("scope", scope.wire());
  input.insertOrAssign("ownerId", ownerID);
  // The filter is sent in both cases, so the server's default is not relied on.
  input.insertOrAssign("filter", everything ? "everything" : "updates");
  input.insertOrAssign("limit", limit);
  if (cursor) input.insertOrAssign("cursor", *cursor);
  return CollaborationLog::read(call(tools, "velto_collaboration_log", std::move(input)));
}

std::string CollaborationAPI::personAsk(const CollaborationScope& scope, const std::string& contextID,
                                        const std::string& text, const std::string& key) const {
  VELTO_REQUIRE(scope.personAskable() && scope.valid(), "a Space or the person's fleet");
  VELTO_REQUIRE(isUUIDString(contextID), "one exact work context");
  // The trimmed text serves only to refuse a blank question; the length is taken from the whole
  // text, outer white space included. A character outside the basic plane, such as most emoji,
  // counts as two units, so 8000 of them fill the bound.
  VELTO_REQUIRE(!text::trimmed(text).empty() && text::utf16Count(text) <= 16'000, "a bounded question");
  VELTO_REQUIRE(isAskKey(key), "a key made once per send");
  JSONValue::Object input;
  input.insertOrAssign("scope", scope.wire());
  input.insertOrAssign("contextId", contextID);
  input.insertOrAssign("text", text);
  input.insertOrAssign("key", key);
  const JSONValue answer = call(tools, "velto_collaboration_person_ask", std::move(input));
  const auto id = answer["requestId"].string();
  if (!id || !isRequestID(*id)) unreadable("collaboration question receipt");
  // Copied into a string of its own, because answer ends with this method.
  return std::string(*id);
}

CollaborationSuggestions CollaborationAPI::suggestions(const std::string& spaceID) const {
  VELTO_REQUIRE(isSpaceID(spaceID), "an actual Zaru Space ID");
  return CollaborationSuggestions::read(
      call(tools, "velto_collaboration_suggestions", JSONValue::Object{{"spaceId", spaceID}}));
}

// An empty input makes this a read; patchSettings calls the same tool with the changes filled in.
CollaborationSettings CollaborationAPI::settings() const {
  return CollaborationSettings::read(call(tools, "velto_collaboration_settings", JSONValue::Object{}));
}

CollaborationSettings CollaborationAPI::patchSettings(const std::string& ownerID, std::int64_t revision,
                                                      const std::map<std::string, JSONValue>& patch) const {
  VELTO_REQUIRE(isUUIDString(ownerID) && revision >= 1 && !patch.empty(),
                "a reviewed owner/revision and explicit changed fields");
  // The changes stay in an object of their own under "patch", so a changed field named "schema"
  // cannot overwrite the outer key of that name.
  JSONValue::Object changes;
  for (const auto& [key, value] : patch) changes.insertOrAssign(key, value);
  JSONValue::Object input;
  input.insertOrAssign("schema", CollaborationSettings::schema);
  input.insertOrAssign("expected_owner_id", ownerID);
  input.insertOrAssign("expected_policy_revision", revision);
  input.insertOrAssign("patch", JSONValue(std::move(changes)));
  CollaborationSettings settings =
      CollaborationSettings::read(call(tools, "velto_collaboration_settings", std::move(input)));
  // The owner is known only from the answer, so this test comes after the change was sent: the
  // exception does not show that nothing was changed. Case is ignored, so the same UUID in
  // capitals still counts as the same owner.
  if (text::lowercased(settings.ownerID) != text::lowercased(ownerID)) {
    throw VeltoError(VeltoError::Code::unauthorized, "The signed-in account changed. Reopen this view.",
                     {.reason = "account_changed"});
  }
  return settings;
}

}  // namespace velto
