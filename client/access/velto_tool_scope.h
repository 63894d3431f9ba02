// VeltoToolScope, VeltoToolRule and VeltoGrantReview: the exact tool calls a "tools.use"
// grant would allow, one permitted call of it with the words the person reads before
// deciding, and the review stamp that pins which reviewed version of the scope they approve.
// The readers refuse anything outside a narrow, bounded shape.
//
// Not the grant itself (velto_grant.h) and not the decision sent back to the server.
#ifndef VELTO_CLIENT_ACCESS_VELTO_TOOL_SCOPE_H_
#define VELTO_CLIENT_ACCESS_VELTO_TOOL_SCOPE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// One call a tool-use scope permits. A value; equality member by member; safe to share
// between threads.
struct VeltoToolRule {
  // 1 to 100 characters of A-Z, a-z, 0-9, "_", ".", ":" and "-".
  std::string id{};
  // "velto_" and lower-case letters and underscores, at most 100 characters.
  std::string tool{};
  // The operation of an outside service the call performs (only for "velto_key_call"),
  // 1 to 100 characters.
  std::optional<std::string> operation{};
  // The account at that service, as received (only for "velto_key_call"): not blank, at
  // most 254 characters.
  std::optional<std::string> accountID{};
  // The exact input of the call: an object.
  JSONValue fixedInput{};
  // A schema, in the accepted subset, of the input the caller may vary.
  std::optional<JSONValue> variableInputSchema{};
  // How many calls one task may make under this rule: 1 to 1000.
  std::int64_t maxCallsPerTask = 0;
  // True when the call may change data or send messages; false when it only reads.
  bool effect = false;
  // The rule object exactly as received.
  JSONValue value{};

  // The rule in `json`, or none unless it is an object of the known members only, with an
  // id, a tool, a definition hash, an object fixed input within bounds, 1 to 1000 calls and
  // an effect flag; "velto_key_call" must name its key, account, operation, capability
  // hash and credential (null allowed) and its fixed input must name the same key and
  // operation and hold an "input" object, and no other tool may name any of the first four.
  // A variable input schema must be in the accepted subset. Never throws.
  [[nodiscard]] static std::optional<VeltoToolRule> read(const JSONValue& json);

  // The name the person reads: the display name of the operation, else of the tool; for a
  // key not in the table, "Use " and the tool without "velto_" and with "_" as spaces.
  [[nodiscard]] std::string displayName() const;

  // The lines the person reviews: tool, connection, credential, approved resource version,
  // maximum calls, whether it may change data, the exact input and the permitted variation.
  [[nodiscard]] std::string reviewText() const;

  friend bool operator==(const VeltoToolRule&, const VeltoToolRule&) = default;
};

// The tool-use scope of a grant. A value; equality member by member; safe to share between
// threads.
struct VeltoToolScope {
  // The largest JSON text of a scope, in UTF-8 bytes, as the client's JSON writer writes it.
  static constexpr std::size_t maximumTextBytes = 262'144;
  // The most rules of a scope.
  static constexpr std::size_t maximumRules = 50;

  // The permitted calls, in the order of "rules": 1 to 50, ids pairwise distinct.
  std::vector<VeltoToolRule> rules{};
  // The scope object exactly as received.
  JSONValue value{};
  // The JSON text of the whole scope (keys sorted): at most 262,144 UTF-8 bytes.
  std::string reviewText{};

  // The scope in `json`, or none unless it is an object of only "action" ("tools.use"),
  // "version" (the whole number 2), "resources" (present and empty), "sources" (absent or
  // empty) and "rules" (1 to 50 readable rules with distinct ids), whose JSON text has at
  // most 262,144 bytes and which is a bounded JSON value. One bad rule refuses the whole
  // scope. Never throws.
  [[nodiscard]] static std::optional<VeltoToolScope> read(JSONValueRef json);

  friend bool operator==(const VeltoToolScope&, const VeltoToolScope&) = default;
};

// The review stamp of a scope, sent back as the "review" member of a decision: in a tool
// input it is the object {"revision", "scope_hash", "version"}. A value; safe to share.
struct VeltoGrantReview {
  // 2 whenever read from JSON.
  std::int64_t version = 2;
  // The revision of the reviewed scope: at least 1.
  std::int64_t revision = 1;
  // 64 characters of "0"-"9" and "a"-"f".
  std::string scope_hash{};

  // The stamp in `json`, or none unless it is an object of exactly "version" (the whole
  // number 2), "revision" (a whole number of at least 1) and "scope_hash" (a lower-case
  // hexadecimal hash). Never throws. Decoding the stored form checks none of this.
  [[nodiscard]] static std::optional<VeltoGrantReview> read(JSONValueRef json);

  friend bool operator==(const VeltoGrantReview&, const VeltoGrantReview&) = default;
};

VELTO_STORED_FIELDS(VeltoGrantReview, version, revision, scope_hash)

// A scope is stored as the scope object it was read from; decoding reads it again with
// VeltoToolScope::read, so a stored scope that no longer reads fails (dataCorrupted).
template <>
struct StoredCoding<VeltoToolScope> {
  static JSONValue encode(const VeltoToolScope& scope);
  static VeltoToolScope decode(const JSONValue& value, StoredPath& path);
};

namespace tool_access_internal {

// Whether `text` is an upper-case ULID, as key ids are sent: exactly 26 characters, each one
// of "0123456789ABCDEFGHJKMNPQRSTVWXYZ".
[[nodiscard]] bool isKeyULID(std::string_view text);

// Whether `value` at `depth` (0 for the outermost value) is within the size bounds: depth
// at most 32, numbers below 9e15 in magnitude, arrays of at most 10,000 elements and
// objects of at most 1,000 members, each element and member bounded one level deeper.
[[nodiscard]] bool isBoundedJSON(const JSONValue& value, int depth);

// Whether `schema` at `depth` (0 for a rule's schema) is in the accepted subset of JSON
// schema: at most 8 levels, one type, closed objects, bounded arrays and strings, and
// consistent minimum and maximum pairs.
[[nodiscard]] bool isAcceptedSchema(const JSONValue& schema, int depth);

// The JSON text of `value` with keys sorted, or none when it cannot be written (a number
// that is not finite). Any other failure of the writer is reported and gives none too.
[[nodiscard]] std::optional<std::string> sortedJSONText(const JSONValue& value);

}  // namespace tool_access_internal

}  // namespace velto

// Hashes that agree with equality, member by member.
template <>
struct std::hash<velto::VeltoToolRule> {
  std::size_t operator()(const velto::VeltoToolRule& rule) const noexcept;
};
template <>
struct std::hash<velto::VeltoToolScope> {
  std::size_t operator()(const velto::VeltoToolScope& scope) const noexcept;
};
template <>
struct std::hash<velto::VeltoGrantReview> {
  std::size_t operator()(const velto::VeltoGrantReview& review) const noexcept;
};

#endif  // VELTO_CLIENT_ACCESS_VELTO_TOOL_SCOPE_H_
