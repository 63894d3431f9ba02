/*
 * Checks the strict reading of a tool scope, of the rules in it and of the review stamp, along
 * with the text made from a rule for a person. A read gives a value or nullopt, and refusal
 * climbs: a schema or input out of bounds refuses its rule, and one refused rule refuses the
 * scope. The builders make documents that read, and with and without alter them for the cases. The
 * two checks from tool_access_internal are also called directly, with a starting depth of 0.
 */
#include "client/access/velto_tool_scope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "client/core/json_writer.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

using tool_access_internal::isAcceptedSchema;
using tool_access_internal::isBoundedJSON;

const std::string kHash(64, 'a');
const std::string kOtherHash(64, 'b');
constexpr const char* kKey = "01HZX3K9QRSTVWXYZ0123456AB";

// A read-only rule for "velto_show" that reads.
JSONValue showRule(const std::string& id = "r1") {
  return JSONValue::Object{{"id", id},
                           {"tool", "velto_show"},
                           {"definition_hash", kHash},
                           {"fixed_input", JSONValue::Object{{"ids", JSONValue::Array{"n1"}}}},
                           {"max_calls_per_task", 3},
                           {"effect", false}};
}

// A "velto_key_call" rule that reads.
JSONValue keyCallRule() {
  // The key and the operation stand twice, on the rule and in its fixed input, and have to agree.
  // The null credential matters as well: a key call without that member is refused.
  return JSONValue::Object{
      {"id", "gmail:1"},
      {"tool", "velto_key_call"},
      {"definition_hash", kHash},
      {"key_id", kKey},
      {"account_id", "  ann@example.com  "},
      {"credential_id", nullptr},
      {"operation", "gmail.search"},
      {"capability_hash", kOtherHash},
      {"fixed_input", JSONValue::Object{{"key", kKey},
                                        {"operation", "gmail.search"},
                                        {"input", JSONValue::Object{{"q", "from:bob"}}}}},
      {"max_calls_per_task", 1},
      {"effect", false}};
}

JSONValue scopeOf(JSONValue::Array rules) {
  return JSONValue::Object{{"action", "tools.use"},
                           {"version", 2},
                           {"resources", JSONValue::Array{}},
                           {"rules", std::move(rules)}};
}

// Takes the value as a copy, so the documents the cases start from stay whole. It must hold an
// object, since the result of object() isn't checked.
JSONValue with(JSONValue value, const std::string& key, JSONValue member) {
  value.object()->insertOrAssign(key, std::move(member));
  return value;
}

JSONValue without(JSONValue value, const std::string& key) {
  value.object()->erase(key);
  return value;
}

JSONValue::Array rules(int count) {
  JSONValue::Array items;
  for (int i = 0; i < count; ++i) items.push_back(showRule("r" + std::to_string(i)));
  return items;
}

// The rules stay in the order sent, b before gmail:1, while the members in the review text are
// sorted by name, which puts action first and version after the rules.
TEST(VeltoToolScope, ReadsTheRulesInOrderWithTheSortedText) {
  const JSONValue json = scopeOf({showRule("b"), keyCallRule()});
  const auto scope = VeltoToolScope::read(json);
  ASSERT_TRUE(scope);
  ASSERT_EQ(scope->rules.size(), 2u);
  EXPECT_EQ(scope->rules[0].id, "b");
  EXPECT_EQ(scope->rules[1].operation, "gmail.search");
  EXPECT_EQ(scope->rules[1].accountID, "  ann@example.com  ");
  EXPECT_EQ(scope->value, json);
  EXPECT_EQ(scope->reviewText, JSONWriter::write(json));
  // Searching backwards from position 0 can find the text at the very start alone, so a result of
  // 0 means a matching prefix.
  EXPECT_EQ(scope->reviewText.rfind(R"({"action":"tools.use","resources":[],"rules":[)", 0), 0u);
}

TEST(VeltoToolScope, RefusesEveryShapeOutsideTheNarrowOne) {
  const JSONValue good = scopeOf({showRule()});
  struct Case {
    const char* name;
    JSONValue scope;
    bool reads;
  };
  // Unknown members are refused rather than ignored, in the scope and in a rule alike. Resources
  // must be present and empty, sources may be absent or empty. Version is compared as a number, so
  // 2.0 passes and the text 2 doesn't. Rules number from 1 to 50.
  const std::vector<Case> cases = {
      {"sources absent", good, true},
      {"sources empty", with(good, "sources", JSONValue::Array{}), true},
      {"version 2.0", with(good, "version", 2.0), true},
      {"fifty rules", scopeOf(rules(50)), true},
      {"no resources", without(good, "resources"), false},
      {"a resource", with(good, "resources", JSONValue::Array{"*"}), false},
      {"a source", with(good, "sources", JSONValue::Array{"k"}), false},
      {"no rules", scopeOf({}), false},
      {"fifty-one rules", scopeOf(rules(51)), false},
      {"the same id twice", scopeOf({showRule("x"), showRule("x")}), false},
      {"a rule with an unknown member", scopeOf({with(showRule(), "note", "hi")}), false},
      {"an unknown member", with(good, "note", "hi"), false},
      {"version as a string", with(good, "version", "2"), false},
      {"version 1", with(good, "version", 1), false},
      {"another action", with(good, "action", "Tools.use"), false},
      {"not an object", JSONValue::Array{good}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VeltoToolScope::read(c.scope).has_value(), c.reads);
  }
  EXPECT_FALSE(VeltoToolScope::read(std::nullopt));
}

TEST(VeltoToolScope, BoundsItsTextAsTheWriterWritesIt) {
  // The scope text grows with the padding byte for byte; escaped characters count as the
  // writer writes them ("\n" is two bytes).
  const auto scopeWithPadding = [](std::size_t bytes) {
    JSONValue rule = showRule();
    rule.object()->find("fixed_input")->object()->insertOrAssign("pad", std::string(bytes, 'x'));
    return scopeOf({rule});
  };
  // The size without padding is taken off the limit, so the padded scope lands on the limit
  // exactly: with a base of B bytes, the padding is the limit minus B. That scope reads, and one
  // more byte refuses it.
  const std::size_t base = JSONWriter::write(scopeWithPadding(0)).size();
  const JSONValue exact = scopeWithPadding(VeltoToolScope::maximumTextBytes - base);
  // Guards the sum itself. If a padding character cost more than one byte, the two checks below
  // would prove nothing.
  ASSERT_EQ(JSONWriter::write(exact).size(), VeltoToolScope::maximumTextBytes);
  EXPECT_TRUE(VeltoToolScope::read(exact));
  EXPECT_FALSE(VeltoToolScope::read(scopeWithPadding(VeltoToolScope::maximumTextBytes - base + 1)));

  // Half the limit in line breaks is written as about the full limit in bytes, and the rest of the
  // scope pushes it over. Counted unescaped, the padding would fill just half.
  JSONValue escaped = showRule();
  escaped.object()->find("fixed_input")->object()->insertOrAssign(
      "pad", std::string(VeltoToolScope::maximumTextBytes / 2, '\n'));
  EXPECT_FALSE(VeltoToolScope::read(scopeOf({escaped})));
}

TEST(VeltoToolScope, BoundsDepthCountsAndNumbers) {
  // Wraps the number 1 in the given count of arrays, so the number itself sits at that depth: at
  // 32 it passes, at 33 it doesn't.
  const auto nested = [](int levels) {
    JSONValue value = 1;
    for (int i = 0; i < levels; ++i) value = JSONValue::Array{value};
    return value;
  };
  EXPECT_TRUE(isBoundedJSON(nested(32), 0));
  EXPECT_FALSE(isBoundedJSON(nested(33), 0));
  // Arrays and objects have separate limits, 10,000 elements and 1,000 members, each tried at the
  // limit and one past it.
  EXPECT_TRUE(isBoundedJSON(JSONValue::Array(10'000, 1), 0));
  EXPECT_FALSE(isBoundedJSON(JSONValue::Array(10'001, 1), 0));
  JSONValue::Object members;
  for (int i = 0; i < 1'000; ++i) members.insertOrAssign("k" + std::to_string(i), 1);
  EXPECT_TRUE(isBoundedJSON(members, 0));
  members.insertOrAssign("one more", 1);
  EXPECT_FALSE(isBoundedJSON(members, 0));
  // A magnitude of 8.9e15 passes and 9e15 doesn't. The refused one sits in an array, so numbers
  // inside containers are checked too.
  EXPECT_TRUE(isBoundedJSON(-8.9e15, 0));
  EXPECT_FALSE(isBoundedJSON(JSONValue::Array{9e15}, 0));
  // The length of a text isn't what this check limits; VeltoToolScope::read bounds the written
  // size of the whole scope instead.
  EXPECT_TRUE(isBoundedJSON(std::string(300'000, 'x'), 0));

  // A fixed input nested too deep refuses the rule, and with it the scope.
  JSONValue rule = with(showRule(), "fixed_input", JSONValue::Object{{"a", nested(32)}});
  // Thirty-two arrays pass by themselves, but the object around them puts the number at depth 33.
  EXPECT_FALSE(VeltoToolRule::read(rule));
  EXPECT_FALSE(VeltoToolScope::read(scopeOf({rule})));
}

TEST(VeltoToolRule, ReadsOnlyRulesThatKeepTheirRules) {
  const JSONValue show = showRule();
  const JSONValue key = keyCallRule();
  const JSONValue fixed = *key["fixed_input"].get();
  struct Case {
    const char* name;
    JSONValue rule;
    bool reads;
  };
  // Calls run from 1 to 1000. A credential, null or not, and a resource hash may stand on
  // velto_show too, but key_id and operation are refused there. The cases with a lower-case key or
  // an empty operation change both places where the value stands, since a mismatch between the two
  // would refuse the rule by itself. An account needs something besides blanks and takes at most
  // 254 characters.
  const std::vector<Case> cases = {
      {"show", show, true},
      {"key call", key, true},
      {"one call", with(show, "max_calls_per_task", 1), true},
      {"a thousand calls", with(show, "max_calls_per_task", 1000), true},
      {"no calls", with(show, "max_calls_per_task", 0), false},
      {"1001 calls", with(show, "max_calls_per_task", 1001), false},
      {"calls as a string", with(show, "max_calls_per_task", "3"), false},
      {"a null credential on any tool", with(show, "credential_id", nullptr), true},
      {"a credential on any tool", with(show, "credential_id", kKey), true},
      {"a resource hash on any tool", with(show, "resource_hash", kHash), true},
      {"an upper-case hash", with(show, "definition_hash", std::string(64, 'A')), false},
      {"an id with a space", with(show, "id", "a b"), false},
      {"an id of 101 characters", with(show, "id", std::string(101, 'a')), false},
      {"an id of 100 characters", with(show, "id", std::string(100, 'a')), true},
      {"another tool name", with(show, "tool", "show"), false},
      {"a fixed input that is an array", with(show, "fixed_input", JSONValue::Array{}), false},
      {"effect as a number", with(show, "effect", 1), false},
      {"no effect", without(show, "effect"), false},
      {"an operation on another tool", with(show, "operation", "gmail.search"), false},
      {"a key on another tool", with(show, "key_id", kKey), false},
      {"a key call without credential", without(key, "credential_id"), false},
      {"a key call without capability hash", without(key, "capability_hash"), false},
      {"a key call without account", without(key, "account_id"), false},
      {"a key call with a lower-case key",
       with(with(key, "key_id", "01hzx3k9qrstvwxyz0123456ab"), "fixed_input",
            with(fixed, "key", "01hzx3k9qrstvwxyz0123456ab")),
       false},
      {"a key call whose input names another key",
       with(key, "fixed_input", with(fixed, "key", "01HZX3K9QRSTVWXYZ0123456AC")), false},
      {"a key call whose input names another operation",
       with(key, "fixed_input", with(fixed, "operation", "gmail.getThread")), false},
      {"a key call without an input object", with(key, "fixed_input", without(fixed, "input")),
       false},
      {"a key call whose input is a string", with(key, "fixed_input", with(fixed, "input", "q")),
       false},
      {"an account of spaces", with(key, "account_id", "   "), false},
      {"an account of 254 characters", with(key, "account_id", std::string(254, 'a')), true},
      {"an account of 255 characters", with(key, "account_id", std::string(255, 'a')), false},
      {"an empty operation",
       with(with(key, "operation", ""), "fixed_input", with(fixed, "operation", "")), false},
      {"an accepted schema",
       with(show, "variable_input_schema",
            JSONValue::Object{{"type", "string"}, {"maxLength", 10}}),
       true},
      {"a refused schema", with(show, "variable_input_schema", JSONValue::Object{{"type", "string"}}),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VeltoToolRule::read(c.rule).has_value(), c.reads);
  }
}

TEST(VeltoToolRule, AcceptsOnlyTheSchemaSubset) {
  const JSONValue string10 = JSONValue::Object{{"type", "string"}, {"maxLength", 10}};
  const auto object = [](JSONValue::Object properties) {
    return JSONValue::Object{{"type", "object"},
                             {"properties", std::move(properties)},
                             {"additionalProperties", false}};
  };
  const auto arrayOf = [](JSONValue items) {
    return JSONValue::Object{{"type", "array"}, {"maxItems", 5}, {"items", std::move(items)}};
  };
  // Nine levels of arrays around a string: the string sits at depth 9.
  const auto nestedArrays = [&](int levels) {
    // Each turn wraps the schema once more, and each wrapper puts the string one level deeper:
    // eight levels are accepted, nine aren't.
    JSONValue schema = string10;
    for (int i = 0; i < levels; ++i) schema = arrayOf(schema);
    return schema;
  };
  struct Case {
    const char* name;
    JSONValue schema;
    bool accepted;
  };
  // A schema has to bound what it lets in: a string needs maxLength, an array needs items and a
  // maxItems below 1001, an object needs properties and can't be open. Keywords of another type
  // are refused, as are a minimum above its maximum and a required name that is repeated or has no
  // property. Values in enum and const aren't held to the declared type, but an enum can't be
  // empty.
  const std::vector<Case> cases = {
      {"a bounded string", string10, true},
      {"a string without maxLength", JSONValue::Object{{"type", "string"}}, false},
      {"a list of types", JSONValue::Object{{"type", JSONValue::Array{"string"}}, {"maxLength", 1}},
       false},
      {"an unknown type", JSONValue::Object{{"type", "date"}}, false},
      {"an unknown member", with(string10, "format", "email"), false},
      {"an array", arrayOf(string10), true},
      {"an array without maxItems", without(arrayOf(string10), "maxItems"), false},
      {"an array without items", without(arrayOf(string10), "items"), false},
      {"an array of 1001 items", with(arrayOf(string10), "maxItems", 1001), false},
      {"an empty closed object", object({}), true},
      {"an open object", with(object({}), "additionalProperties", true), false},
      {"an object without properties", without(object({}), "properties"), false},
      {"required names a property",
       with(object({{"a", string10}}), "required", JSONValue::Array{"a"}), true},
      {"required names a missing property",
       with(object({{"a", string10}}), "required", JSONValue::Array{"b"}), false},
      {"required repeats a name",
       with(object({{"a", string10}}), "required", JSONValue::Array{"a", "a"}), false},
      {"properties on a string", with(string10, "properties", JSONValue::Object{}), false},
      {"minimum on a string", with(string10, "minimum", 1), false},
      {"minimum above maximum",
       JSONValue::Object{{"type", "integer"}, {"minimum", 5}, {"maximum", 1}}, false},
      {"minimum below maximum",
       JSONValue::Object{{"type", "number"}, {"minimum", 1.5}, {"maximum", 5}}, true},
      {"minLength above maxLength", with(string10, "minLength", 11), false},
      {"a fractional maxLength", with(string10, "maxLength", 2.5), false},
      {"maxItems on a string", with(string10, "maxItems", 2), false},
      {"an enum", with(string10, "enum", JSONValue::Array{"a", 1}), true},
      {"an empty enum", with(string10, "enum", JSONValue::Array{}), false},
      {"a const of another type", with(string10, "const", 7), true},
      {"depth 8", nestedArrays(8), true},
      {"depth 9", nestedArrays(9), false},
      {"depth 9 inside an object", object({{"deep", nestedArrays(9)}}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isAcceptedSchema(c.schema, 0), c.accepted);
  }
}

// The stamp has exactly three members, so an extra one refuses it just as a missing one does. The
// version must be the number 2, the revision at least 1, and the hash in lower case.
TEST(VeltoGrantReview, ReadsOnlyTheExactStamp) {
  const JSONValue stamp =
      JSONValue::Object{{"version", 2}, {"revision", 3}, {"scope_hash", kHash}};
  EXPECT_EQ(VeltoGrantReview::read(stamp),
            (VeltoGrantReview{.version = 2, .revision = 3, .scope_hash = kHash}));
  EXPECT_TRUE(VeltoGrantReview::read(with(stamp, "version", 2.0)));
  for (const JSONValue& bad : {with(stamp, "extra", 1), without(stamp, "revision"),
                               with(stamp, "revision", 0), with(stamp, "version", "2"),
                               with(stamp, "version", 1),
                               with(stamp, "scope_hash", std::string(64, 'A'))}) {
    SCOPED_TRACE(JSONWriter::write(bad));
    EXPECT_FALSE(VeltoGrantReview::read(bad));
  }
  EXPECT_FALSE(VeltoGrantReview::read(std::nullopt));
}

// The members go out sorted by name and under the same names that read expects, so an encoded
// stamp can be read again.
TEST(VeltoGrantReview, GoesBackAsItsThreeMembers) {
  const VeltoGrantReview review{.version = 2, .revision = 7, .scope_hash = kHash};
  EXPECT_EQ(encodeStored(review).encoded(),
            R"({"revision":7,"scope_hash":")" + kHash + R"(","version":2})");
}

TEST(VeltoToolScope, HashesAgreeWithEquality) {
  // Four entries with one repeated pair leave three; a change of revision or of hash alone makes a
  // stamp of its own.
  const std::unordered_set<VeltoGrantReview> reviews{
      {2, 1, kHash}, {2, 1, kHash}, {2, 2, kHash}, {2, 1, kOtherHash}};
  EXPECT_EQ(reviews.size(), 3u);
  // The same scope read from two documents: equal, and hashed alike.
  const auto a = VeltoToolScope::read(JSONValue::parse(JSONWriter::write(scopeOf({keyCallRule()}))));
  // Built straight from values in code, while the other went through written text and the parser,
  // so equality and hash can't depend on that detour.
  const auto b = VeltoToolScope::read(scopeOf({keyCallRule()}));
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(std::hash<VeltoToolScope>{}(*a), std::hash<VeltoToolScope>{}(*b));
  EXPECT_EQ((std::unordered_set<VeltoToolScope>{*a, *b, *VeltoToolScope::read(scopeOf({showRule()}))}.size()),
            2u);
}

// Some calls have a phrase of their own, gmail.search by its operation and velto_recall by its
// tool name. Another tool gets the word Use and its name without velto_, with blanks for
// underscores, so velto_board_list gives Use board list.
TEST(VeltoToolRule, NamesTheCallForThePerson) {
  const JSONValue show = showRule();
  struct Case {
    JSONValue rule;
    const char* name;
  };
  const std::vector<Case> cases = {
      {keyCallRule(), "Search email"},
      {with(show, "tool", "velto_recall"), "Search your memory"},
      {with(show, "tool", "velto_board_list"), "Use board list"},
  };
  for (const Case& c : cases) {
    const auto rule = VeltoToolRule::read(c.rule);
    ASSERT_TRUE(rule) << c.name;
    EXPECT_EQ(rule->displayName(), c.name);
  }
  // An unlisted operation names the tool, not the operation.
  VeltoToolRule other = *VeltoToolRule::read(keyCallRule());
  // Changed after reading, because read would refuse an operation that differs from the one in the
  // fixed input.
  other.operation = "drive.list";
  EXPECT_EQ(other.displayName(), "Use key call");
}

TEST(VeltoToolRule, WritesTheReviewText) {
  // The rule has no key, resource hash or schema, so their lines are left out altogether instead
  // of standing empty.
  EXPECT_EQ(VeltoToolRule::read(showRule())->reviewText(),
            "Tool: velto_show\n"
            "Maximum calls for this request: 3\n"
            "Reads selected information\n"
            "Exact input:\n"
            R"({"ids":["n1"]})");

  // Adds the optional parts, so that their lines and places show. The null credential still gives
  // no line. With effect true the wording changes, and the JSON in the text has its members
  // sorted: input, key, operation.
  JSONValue rule = with(with(keyCallRule(), "resource_hash", kOtherHash), "effect", true);
  rule = with(rule, "variable_input_schema",
              JSONValue::Object{{"type", "string"}, {"maxLength", 10}});
  EXPECT_EQ(VeltoToolRule::read(rule)->reviewText(),
            "Tool: velto_key_call\n"
            "Connection: " + std::string(kKey) + "\n"
            "Approved resource version: " + kOtherHash + "\n"
            "Maximum calls for this request: 1\n"
            "May change data or send messages\n"
            "Exact input:\n"
            R"({"input":{"q":"from:bob"},"key":")" + std::string(kKey) +
            R"(","operation":"gmail.search"})" "\n"
            "Permitted input and variation:\n"
            R"({"maxLength":10,"type":"string"})");

  // A credential string shows; an input that cannot be written is named.
  VeltoToolRule withCredential = *VeltoToolRule::read(with(showRule(), "credential_id", kKey));
  // NaN has no form in JSON, so the input can't be written. The text then says so in place of the
  // input and still gives its other lines.
  withCredential.fixedInput = JSONValue::Object{{"n", std::nan("")}};
  EXPECT_THAT(withCredential.reviewText(),
              ::testing::AllOf(::testing::HasSubstr("\nCredential: " + std::string(kKey) + "\n"),
                               ::testing::EndsWith("Exact input:\nThe full input could not be "
                                                   "displayed.")));
}

}  // namespace
}  // namespace velto
