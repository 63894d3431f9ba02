/*
 * Reads the exact tool uses a grant asks for, refuses whatever falls outside fixed limits, and
 * words the rest for the person who decides. VeltoToolScope::read checks the outer object, writes
 * it as text, then hands each rule to VeltoToolRule::read; one bad rule leaves no scope. The rule
 * reader uses isBoundedJSON for fixed values and isAcceptedSchema for input that may vary. Scope
 * and rule keep their source JSON beside the parsed fields, and review text, storage and hashing
 * draw on it. Scopes, rules and schemas with a member name outside the lists below are refused,
 * not read in part.
 */
#include "client/access/velto_tool_scope.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <set>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/json_writer.h"
#include "client/core/text.h"
#include "client/core/tool.h"
#include "client/waiting/use_review.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kLargestMagnitude = 9e15;
constexpr int kDeepestValue = 32;
constexpr std::size_t kLongestArray = 10'000;
constexpr std::size_t kLargestObject = 1'000;
constexpr int kDeepestSchema = 8;
constexpr std::size_t kMostProperties = 100;
constexpr std::size_t kMostRequired = 100;
constexpr std::int64_t kMostItems = 1'000;
constexpr std::int64_t kLongestString = 262'144;
constexpr std::size_t kMostEnumerated = 1'000;
constexpr std::size_t kLongestRuleText = 100;
constexpr std::size_t kLongestAccount = 254;
constexpr std::int64_t kMostCalls = 1'000;
constexpr std::string_view kKeyCall = "velto_key_call";

constexpr std::array<std::string_view, 5> kScopeMembers{"action", "version", "resources",
                                                        "sources", "rules"};
// A member that VeltoToolRule::read learns to read has to be added here too, or rules that carry
// it are refused before it is reached.
constexpr std::array<std::string_view, 13> kRuleMembers{
    "id",           "tool",         "definition_hash",    "resource_hash", "fixed_input",
    "variable_input_schema",        "key_id",             "account_id",    "credential_id",
    "operation",    "capability_hash", "max_calls_per_task", "effect"};
constexpr std::array<std::string_view, 13> kSchemaMembers{
    "type",      "properties", "required",  "additionalProperties", "items",
    "minItems",  "maxItems",   "minLength", "maxLength",            "minimum",
    "maximum",   "const",      "enum"};
constexpr std::array<std::string_view, 7> kSchemaTypes{"object", "array",   "string", "number",
                                                       "integer", "boolean", "null"};

struct DisplayName {
  std::string_view key;
  std::string_view name;
};

// displayName takes the first entry whose key matches, so keys must not repeat. Names may:
// "gmail.search" and "mail.search" both read "Search email".
constexpr std::array<DisplayName, 15> kDisplayNames{{
    {"velto_search", "Search your notes"},
    {"velto_recall", "Search your memory"},
    {"velto_show", "Read selected notes"},
    {"gmail.search", "Search email"},
    {"gmail.getMessage", "Read selected email"},
    {"gmail.getThread", "Read selected email thread"},
    {"gmail.readAttachment", "Read selected email attachment"},
    {"mail.search", "Search email"},
    {"mail.read", "Read selected email"},
    {"calendar.listEvents", "Read calendar events"},
    {"calendar.searchEvents", "Search calendar events"},
    {"calendar.getEvent", "Read a calendar event"},
    {"calendar.freeBusy", "Check availability"},
    {"calendar.createEvent", "Create a calendar event"},
    {"calendar.updateEvent", "Update a calendar event"},
}};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether every member name of `object` is among `names`.
template <std::size_t N>
bool onlyMembers(const JSONValue::Object& object, const std::array<std::string_view, N>& names) {
  // An empty object passes, so callers still have to test for the members they need.
  return std::all_of(object.begin(), object.end(),
                     [&](const auto& member) { return among(names, member.key()); });
}

// "^[A-Za-z0-9_.:-]{1,100}$"
bool isRuleID(std::string_view text) {
  // The size is in bytes, which equals characters here because the accepted characters are all
  // ASCII.
  if (text.empty() || text.size() > kLongestRuleText) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '_' || c == '.' || c == ':' || c == '-';
  });
}

bool isHashMember(JSONValueRef value) {
  const auto text = value.string();
  return text && UseReview::isHash(*text);
}

// A whole number from `low` to `high`.
bool isWholeBetween(JSONValueRef value, std::int64_t low, std::int64_t high) {
  // An absent member gives no number and fails. Callers for whom the member is optional test that
  // it is there first.
  const auto number = value.intValue();
  return number && *number >= low && *number <= high;
}

// Whether the numbers under `low` and `high`, when both are numbers, are in order.
bool ordered(const JSONValue& schema, std::string_view low, std::string_view high) {
  const auto min = schema[low].number();
  const auto max = schema[high].number();
  // Equal bounds are in order: 3 and 3 pass, 4 and 3 do not. A missing bound leaves nothing to
  // compare.
  return !min || !max || *max >= *min;
}

}  // namespace

namespace tool_access_internal {

bool isKeyULID(std::string_view text) {
  constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
  // The alphabet has no I, L, O or U and no lower case, so a key id typed in small letters fails.
  return text.size() == 26 && std::all_of(text.begin(), text.end(), [&](char c) {
           return alphabet.find(c) != std::string_view::npos;
         });
}

bool isBoundedJSON(const JSONValue& value, int depth) {
  // Callers start at 0, so a value may sit 32 levels below the outermost one; level 33 is refused
  // before its contents are visited, which also bounds the recursion.
  if (depth > kDeepestValue) return false;
  switch (value.kind()) {
    case JSONValue::Kind::number:
      // The limit lies just under 2^53, about 9.007e15, so whole numbers within it are held
      // exactly by a double. NaN compares false and is refused as well.
      return std::fabs(*value.number()) < kLargestMagnitude;
    case JSONValue::Kind::array: {
      // One past the bound is enough to know the list is too long.
      const auto items = reading::items(value, kLongestArray + 1);
      if (items.size() > kLongestArray) return false;
      return std::all_of(items.begin(), items.end(),
                         [&](const JSONValue& item) { return isBoundedJSON(item, depth + 1); });
    }
    case JSONValue::Kind::object: {
      const auto members = reading::members(value, kLargestObject + 1);
      if (members.size() > kLargestObject) return false;
      return std::all_of(members.begin(), members.end(), [&](const auto& member) {
        return isBoundedJSON(member.value(), depth + 1);
      });
    }
    default:
      // Strings are not measured here; within a scope, the limit on the written text bounds them.
      return true;
  }
}

bool isAcceptedSchema(const JSONValue& schema, int depth) {
  if (depth > kDeepestSchema) return false;
  const JSONValue::Object* members = schema.object();
  // A keyword outside the list, such as "pattern", refuses the schema, because ignoring it would
  // accept a narrower promise than the one written. A schema that is a bare true or false is no
  // object and fails too.
  if (members == nullptr || !onlyMembers(*members, kSchemaMembers)) return false;
  const auto type = schema["type"].string();
  if (!type || !among(kSchemaTypes, *type)) return false;
  // The depth starts again at 0, since a constant is a value with its own limit and not a nested
  // schema.
  if (const JSONValueRef constant = schema["const"]; constant && !isBoundedJSON(*constant, 0)) {
    return false;
  }

  if (*type == "object") {
    // The member must be there and be false. Leaving it out would, in JSON Schema, let the input
    // carry members that `properties` does not name.
    if (schema["additionalProperties"].boolValue() != false) return false;
    if (schema["properties"].object() == nullptr) return false;
    const auto properties = reading::members(schema["properties"], kMostProperties + 1);
    if (properties.size() > kMostProperties) return false;
    for (const auto& property : properties) {
      if (!isAcceptedSchema(property.value(), depth + 1)) return false;
    }
  } else if (members->contains("properties") || members->contains("required") ||
             members->contains("additionalProperties")) {
    return false;
  }

  if (const JSONValueRef required = schema["required"]; required) {
    const auto names = reading::items(required, kMostRequired + 1);
    if (required.array() == nullptr || names.size() > kMostRequired) return false;
    const JSONValue::Object* properties = schema["properties"].object();
    std::set<std::string> seen;
    for (const JSONValue& name : names) {
      const auto text = name.string();
      if (!text || properties == nullptr || !properties->contains(*text)) return false;
      // Names are compared in NFC form, so an "é" written as one code point and one written as "e"
      // plus an accent count as the same name twice.
      if (!seen.insert(text::nfc(*text)).second) return false;
    }
  }

  if (*type == "array") {
    // `maxItems` is mandatory, as `maxLength` is for strings below, so a list or text of
    // open-ended length cannot be permitted.
    if (!isWholeBetween(schema["maxItems"], 0, kMostItems)) return false;
    const JSONValueRef items = schema["items"];
    if (!items || !isAcceptedSchema(*items, depth + 1)) return false;
  } else if (members->contains("items") || members->contains("minItems") ||
             members->contains("maxItems")) {
    return false;
  }

  if (*type == "string") {
    if (!isWholeBetween(schema["maxLength"], 0, kLongestString)) return false;
  } else if (members->contains("minLength") || members->contains("maxLength")) {
    return false;
  }

  const bool numeric = *type == "number" || *type == "integer";
  if (!numeric && (members->contains("minimum") || members->contains("maximum"))) return false;

  if (const JSONValueRef enumerated = schema["enum"]; enumerated) {
    const auto values = reading::items(enumerated, kMostEnumerated + 1);
    // An enum without values would permit nothing, so it is refused.
    if (values.empty() || values.size() > kMostEnumerated) return false;
    for (const JSONValue& value : values) {
      if (!isBoundedJSON(value, 0)) return false;
    }
  }

  // The limit here is looser than the 1,000 for `maxItems`, but the order check at the end keeps
  // `minItems` from exceeding `maxItems`.
  for (const std::string_view count : {"minItems", "maxItems", "minLength", "maxLength"}) {
    if (const JSONValueRef value = schema[count]; value && !isWholeBetween(value, 0, kLongestString)) {
      return false;
    }
  }
  for (const std::string_view bound : {"minimum", "maximum"}) {
    if (const JSONValueRef value = schema[bound]; value) {
      const auto number = value.number();
      // These bounds may be negative or fractional, unlike the counts above.
      if (!number || !std::isfinite(*number)) return false;
    }
  }
  // `ordered` passes over a bound that is not a number, which is why the two loops above refuse
  // those themselves.
  return ordered(schema, "minItems", "maxItems") && ordered(schema, "minLength", "maxLength") &&
         ordered(schema, "minimum", "maximum");
}

std::optional<std::string> sortedJSONText(const JSONValue& value) {
  try {
    return JSONWriter::write(value);
  } catch (const EncodingError&) {
    return std::nullopt;
  } catch (const std::exception& error) {
    VELTO_FAILED(error);
    return std::nullopt;
  }
}

}  // namespace tool_access_internal

using tool_access_internal::isAcceptedSchema;
using tool_access_internal::isBoundedJSON;
using tool_access_internal::isKeyULID;
using tool_access_internal::sortedJSONText;

// Checks the members one by one, then how they fit together, and fills the rule only when nothing
// more can fail.
std::optional<VeltoToolRule> VeltoToolRule::read(const JSONValue& json) {
  const JSONValue::Object* members = json.object();
  if (members == nullptr || !onlyMembers(*members, kRuleMembers)) return std::nullopt;

  const auto id = json["id"].string();
  if (!id || !isRuleID(*id)) return std::nullopt;
  const auto tool = json["tool"].string();
  if (!tool || tool->size() > kLongestRuleText || !Tool::isName(*tool)) return std::nullopt;
  if (!isHashMember(json["definition_hash"])) return std::nullopt;
  const JSONValueRef fixedInput = json["fixed_input"];
  if (fixedInput.object() == nullptr || !isBoundedJSON(*fixedInput, 0)) return std::nullopt;
  const auto maxCalls = json["max_calls_per_task"].intValue();
  if (!maxCalls || *maxCalls < 1 || *maxCalls > kMostCalls) return std::nullopt;
  const auto effect = json["effect"].boolValue();
  // A missing effect is not taken as false, because reviewText would then say that the tool only
  // reads.
  if (!effect) return std::nullopt;

  const JSONValueRef keyID = json["key_id"];
  if (keyID && !(keyID.string() && isKeyULID(*keyID.string()))) return std::nullopt;
  const JSONValueRef credentialID = json["credential_id"];
  // Null is allowed and differs from absent: a key call below must have this member, but its value
  // may be null.
  if (credentialID && !credentialID.isNull() &&
      !(credentialID.string() && isKeyULID(*credentialID.string()))) {
    return std::nullopt;
  }
  const JSONValueRef accountID = json["account_id"];
  if (accountID && !reading::sentText(accountID, kLongestAccount)) return std::nullopt;
  const JSONValueRef operation = json["operation"];
  if (operation && !reading::stringOfLength(operation, 1, kLongestRuleText)) return std::nullopt;
  const JSONValueRef capabilityHash = json["capability_hash"];
  if (capabilityHash && !isHashMember(capabilityHash)) return std::nullopt;
  if (const JSONValueRef resourceHash = json["resource_hash"];
      resourceHash && !isHashMember(resourceHash)) {
    return std::nullopt;
  }

  if (*tool == kKeyCall) {
    // A key call names its key and operation twice, beside the input and inside it, and the two
    // must agree. With key_id K and operation "mail.read", fixed_input must hold "key": K,
    // "operation": "mail.read" and an object under "input". Otherwise the person could be shown
    // one connection while the input names another.
    if (!keyID || !accountID || !operation || !capabilityHash || !credentialID) return std::nullopt;
    const JSONValueRef fixedKey = fixedInput["key"];
    const JSONValueRef fixedOperation = fixedInput["operation"];
    if (!fixedKey || !(*fixedKey == *keyID)) return std::nullopt;
    if (!fixedOperation || !(*fixedOperation == *operation)) return std::nullopt;
    if (fixedInput["input"].object() == nullptr) return std::nullopt;
  } else if (keyID || accountID || operation || capabilityHash) {
    return std::nullopt;
  }

  const JSONValueRef schema = json["variable_input_schema"];
  if (schema && !isAcceptedSchema(*schema, 0)) return std::nullopt;

  VeltoToolRule rule;
  rule.id = std::string(*id);
  rule.tool = std::string(*tool);
  // The strings can be taken without a test here, because a member that is present but unreadable
  // has already returned none.
  if (operation) rule.operation = std::string(*operation.string());
  if (accountID) rule.accountID = std::string(*accountID.string());
  rule.fixedInput = *fixedInput;
  if (schema) rule.variableInputSchema = *schema;
  rule.maxCallsPerTask = *maxCalls;
  rule.effect = *effect;
  // Hashes, key_id and credential_id have no field of their own; reviewText finds those it shows
  // in this JSON.
  rule.value = json;
  return rule;
}

std::string VeltoToolRule::displayName() const {
  // The operation says more than the tool: a key call for "gmail.search" shows "Search email", not
  // a name made from "velto_key_call".
  const std::string_view key = operation ? std::string_view(*operation) : std::string_view(tool);
  for (const DisplayName& entry : kDisplayNames) {
    if (entry.key == key) return std::string(entry.name);
  }
  // Always the tool here, even when an operation was looked up.
  std::string words;
  std::string_view rest = tool;
  constexpr std::string_view prefix = "velto_";
  // Drops the prefix wherever it occurs, not just at the start: "velto_key_call" becomes "Use key
  // call", and "velto_notes_velto_sync" becomes "Use notes sync". `rest` shrinks on each turn, so
  // the loop ends.
  for (std::size_t at = rest.find(prefix); at != std::string_view::npos; at = rest.find(prefix)) {
    words.append(rest.substr(0, at));
    rest.remove_prefix(at + prefix.size());
  }
  words.append(rest);
  std::replace(words.begin(), words.end(), '_', ' ');
  return "Use " + words;
}

std::string VeltoToolRule::reviewText() const {
  std::string text = "Tool: " + tool;
  if (const auto key = value["key_id"].string()) {
    text.append("\nConnection: ").append(*key);
  }
  // A null credential gives no string, so its line is left out.
  if (const auto credential = value["credential_id"].string()) {
    text.append("\nCredential: ").append(*credential);
  }
  if (const auto resource = value["resource_hash"].string()) {
    text.append("\nApproved resource version: ").append(*resource);
  }
  text.append("\nMaximum calls for this request: ")
      .append(std::to_string(maxCallsPerTask))
      .append("\n");
  text.append(effect ? "May change data or send messages" : "Reads selected information");
  text.append("\nExact input:\n");
  // When the input cannot be written, the text says so in its place, so the heading above does not
  // stand over nothing.
  text.append(sortedJSONText(fixedInput).value_or("The full input could not be displayed."));
  if (variableInputSchema) {
    if (const auto schema = sortedJSONText(*variableInputSchema)) {
      text.append("\nPermitted input and variation:\n").append(*schema);
    }
  }
  return text;
}

std::optional<VeltoToolScope> VeltoToolScope::read(JSONValueRef json) {
  const JSONValue::Object* members = json.object();
  if (members == nullptr || !onlyMembers(*members, kScopeMembers)) return std::nullopt;
  // An absent action or version gives an empty optional, which differs from the wanted value, so
  // both members are mandatory.
  if (json["action"].string() != "tools.use") return std::nullopt;
  if (json["version"].intValue() != 2) return std::nullopt;
  // `resources` must be there and be empty; `sources` may be missing, but must be empty when sent.
  // What a scope permits therefore stands in its rules alone.
  if (json["resources"].array() == nullptr || !reading::items(json["resources"]).empty()) {
    return std::nullopt;
  }
  if (const JSONValueRef sources = json["sources"];
      sources && (sources.array() == nullptr || !reading::items(sources).empty())) {
    return std::nullopt;
  }
  // One past the bound is enough to know the list is too long.
  const auto rules = reading::items(json["rules"], maximumRules + 1);
  if (rules.empty() || rules.size() > maximumRules) return std::nullopt;

  std::optional<std::string> text = sortedJSONText(*json);
  if (!text || text->size() > maximumTextBytes) return std::nullopt;
  // Depth counts from the scope here: `rules` is at 1, a rule at 2 and its fixed_input at 3, which
  // leaves 29 levels below that input. The rule reader's own check, starting at 0, would allow 32.
  if (!isBoundedJSON(*json, 0)) return std::nullopt;

  VeltoToolScope scope;
  scope.rules.reserve(rules.size());
  std::set<std::string_view> ids;
  for (const JSONValue& item : rules) {
    std::optional<VeltoToolRule> rule = VeltoToolRule::read(item);
    if (!rule) return std::nullopt;
    scope.rules.push_back(std::move(*rule));
  }
  // `ids` holds views into the rules' own strings, so it is filled only after the last rule is in
  // place; moving a rule afterwards could leave a view dangling.
  for (const VeltoToolRule& rule : scope.rules) {
    if (!ids.insert(rule.id).second) return std::nullopt;
  }
  scope.value = *json;
  scope.reviewText = std::move(*text);
  return scope;
}

std::optional<VeltoGrantReview> VeltoGrantReview::read(JSONValueRef json) {
  const JSONValue::Object* members = json.object();
  // Exactly three members, with three different names demanded below, leaves no room for an
  // unknown one.
  if (members == nullptr || members->size() != 3) return std::nullopt;
  const auto version = json["version"].intValue();
  const auto revision = json["revision"].intValue();
  const auto hash = json["scope_hash"].string();
  if (version != 2 || !revision || *revision < 1 || !hash || !UseReview::isHash(*hash)) {
    return std::nullopt;
  }
  return VeltoGrantReview{.version = 2, .revision = *revision, .scope_hash = std::string(*hash)};
}

JSONValue StoredCoding<VeltoToolScope>::encode(const VeltoToolScope& scope) {
  // The source JSON is stored unchanged, so decoding runs through VeltoToolScope::read and meets
  // the same checks as a fresh scope.
  return scope.value;
}

VeltoToolScope StoredCoding<VeltoToolScope>::decode(const JSONValue& value, StoredPath& path) {
  auto scope = VeltoToolScope::read(value);
  // The return below takes the value without a test, so it relies on `fail` not coming back.
  if (!scope) path.fail(DecodingError::Kind::dataCorrupted, "Not a readable tool-use scope.");
  return std::move(*scope);
}

}  // namespace velto

namespace {

void mix(std::size_t& seed, std::size_t value) noexcept {
  // The shifts of the old seed make order count: mixing a and then b generally differs from b and
  // then a. The added constant lets a zero value change a zero seed, and unsigned overflow simply
  // wraps.
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void mixOptional(std::size_t& seed, const std::optional<T>& value) noexcept {
  // The presence mark keeps an empty optional apart from one whose value happens to hash to 0.
  mix(seed, value.has_value() ? 1 : 0);
  if (value) mix(seed, std::hash<T>{}(*value));
}

}  // namespace

std::size_t std::hash<velto::VeltoToolRule>::operator()(
    const velto::VeltoToolRule& rule) const noexcept {
  // Equal rules must hash alike, so a field may be mixed in here only if equality compares it too.
  std::size_t seed = 0;
  mix(seed, std::hash<std::string>{}(rule.id));
  mix(seed, std::hash<std::string>{}(rule.tool));
  mixOptional(seed, rule.operation);
  mixOptional(seed, rule.accountID);
  mix(seed, std::hash<velto::JSONValue>{}(rule.fixedInput));
  mixOptional(seed, rule.variableInputSchema);
  mix(seed, std::hash<std::int64_t>{}(rule.maxCallsPerTask));
  mix(seed, rule.effect ? 1 : 0);
  mix(seed, std::hash<velto::JSONValue>{}(rule.value));
  return seed;
}

std::size_t std::hash<velto::VeltoToolScope>::operator()(
    const velto::VeltoToolScope& scope) const noexcept {
  // Starting from the count brings the length of the list into the hash, and the rules follow in
  // list order.
  std::size_t seed = scope.rules.size();
  for (const velto::VeltoToolRule& rule : scope.rules) mix(seed, std::hash<velto::VeltoToolRule>{}(rule));
  mix(seed, std::hash<velto::JSONValue>{}(scope.value));
  mix(seed, std::hash<std::string>{}(scope.reviewText));
  return seed;
}

std::size_t std::hash<velto::VeltoGrantReview>::operator()(
    const velto::VeltoGrantReview& review) const noexcept {
  // std::hash promises the same result only within one run of the program, so these values are for
  // lookup in memory, not for storing.
  std::size_t seed = 0;
  mix(seed, std::hash<std::int64_t>{}(review.version));
  mix(seed, std::hash<std::int64_t>{}(review.revision));
  mix(seed, std::hash<std::string>{}(review.scope_hash));
  return seed;
}
