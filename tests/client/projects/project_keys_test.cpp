/*
 * Checks the rules for project identifiers and for the description sent with a describe. The key
 * checks are plain yes or no functions, tried just inside and just outside their limits.
 * ProjectDescription works differently: its constructor states a broken rule to the contract
 * recorder but still builds the object, so withinBounds has to be asked before it is used. Its
 * encoding keeps apart a field not given, one cleared and one with a value.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/projects/collaborator_suggestion.h"
#include "client/projects/project_description.h"
#include "client/projects/project_keys.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lower-case digits only; with a two-character prefix it makes a whole suggestion key of 34
// characters.
const std::string kHex32 = "0123456789abcdef0123456789abcdef";
const std::string kUUID = "12345678-1234-1234-1234-123456789abc";

// 100 characters pass and 101 don't. Dots, slashes, spaces and letters outside ASCII are all
// refused, so a key can't add a step to a path.
TEST(ProjectKey, AcceptsOnlyASCIIIDCharactersOfOneTo100Bytes) {
  const struct {
    std::string key;
    bool valid;
  } cases[] = {
      {"a", true},          {std::string(100, 'k'), true}, {"Key_1-x", true},
      {"", false},          {std::string(101, 'k'), false}, {"a b", false},
      {"a.b", false},       {"caf\u00e9", false},          {"a/b", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ProjectKey::valid(c.key), c.valid) << c.key;
}

// An empty list is valid, 50 distinct ids are the most, and one entry that is no UUID refuses the
// whole list.
TEST(ProjectHeads, AcceptsUpTo50DistinctUUIDsInAnyCase) {
  std::vector<std::string> fifty;
  // Makes 51 ids, one more than allowed, so that the first 50 and the full list test both sides of
  // the limit.
  for (int i = 0; i < 51; ++i) {
    // Twelve digits and the closing null.
    char tail[13];
    // Pads with zeros to the length of a UUID's last group: 7 becomes "000000000007".
    std::snprintf(tail, sizeof tail, "%012d", i);
    fifty.push_back("12345678-1234-1234-1234-" + std::string(tail));
  }
  EXPECT_TRUE(ProjectHeads::valid({}));
  EXPECT_TRUE(ProjectHeads::valid(std::vector<std::string>(fifty.begin(), fifty.begin() + 50)));
  EXPECT_FALSE(ProjectHeads::valid(fifty));
  // The same UUID in two spellings counts as a repeat, because letter case is ignored.
  EXPECT_FALSE(ProjectHeads::valid(std::vector<std::string>{
      kUUID, "12345678-1234-1234-1234-123456789ABC"}));
  EXPECT_FALSE(ProjectHeads::valid(std::vector<std::string>{kUUID, "head"}));
}

// No key passes both checks: g, r and f belong to project suggestions and c to collaborators. The
// rest must be exactly 32 lower-case hex digits, so one capital, one digit fewer or one more is
// refused.
TEST(SuggestionKey, AcceptsThreeKindsAndLowerCaseHexOnly) {
  const struct {
    std::string key;
    bool suggestion;
    bool collaborator;
  } cases[] = {
      {"g-" + kHex32, true, false},
      {"r-" + kHex32, true, false},
      {"f-" + kHex32, true, false},
      {"c-" + kHex32, false, true},
      {"g-" + kHex32.substr(0, 31) + "A", false, false},
      {"c-" + kHex32.substr(0, 31) + "F", false, false},
      {"g-" + kHex32.substr(0, 31), false, false},
      {"g-" + kHex32 + "0", false, false},
      {"gx" + kHex32, false, false},
      {"x-" + kHex32, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SuggestionKey::valid(c.key), c.suggestion) << c.key;
    EXPECT_EQ(CollaboratorSuggestion::valid(c.key), c.collaborator) << c.key;
  }
}

TEST(ContainsControlScalar, FindsScalarsBelowSpaceAndDelete) {
  EXPECT_FALSE(containsControlScalar(""));
  // Neither an accented letter nor U+2028 counts, although U+2028 separates lines.
  EXPECT_FALSE(containsControlScalar("plain words \u00e9\u2028"));
  EXPECT_TRUE(containsControlScalar("tab\there"));
  EXPECT_TRUE(containsControlScalar("line\n"));
  EXPECT_TRUE(containsControlScalar("del\x7f"));
}

TEST(ProjectDescription, StatesEachBrokenRuleAndStillBuilds) {
  // Has to stand before the descriptions, since they state their broken rules while being
  // constructed.
  ScopedContractRecorder contracts;
  const std::string astral = "\U0001F600";  // two UTF-16 code units
  // 500 pairs and one letter are 1,001 UTF-16 units but only 501 scalars, so a limit counted in
  // scalars would let this text through.
  std::string description1001;
  for (int i = 0; i < 500; ++i) description1001 += astral;
  description1001 += "x";
  const ProjectDescription nothing(std::nullopt, std::nullopt, std::nullopt);
  const ProjectDescription tooLong(description1001, std::nullopt, std::nullopt);
  // Eleven equal names break both halves of the rule, the number and the repeats, yet it is stated
  // once.
  const ProjectDescription eleven(std::nullopt, std::vector<std::string>(11, "r"), std::nullopt);
  const ProjectDescription twice(std::nullopt, std::nullopt, std::vector<std::string>{"a", "a"});
  const ProjectDescription empty(std::nullopt, std::nullopt, std::vector<std::string>{""});
  const std::string file = "VeltoClient/project_description.cpp";
  // One violation per object, in the order of construction. A repeated folder and an empty one
  // break the same rule.
  EXPECT_THAT(
      contracts.violations(),
      ElementsAre(IsViolation(ContractKind::precondition, "a describe says something", file),
                  IsViolation(ContractKind::precondition,
                              "a description of up to 1,000 characters, or none", file),
                  IsViolation(ContractKind::precondition, "at most 10 repositories, each once",
                              file),
                  IsViolation(ContractKind::precondition,
                              "at most 20 folders, each once, of up to 500 characters", file),
                  IsViolation(ContractKind::precondition,
                              "at most 20 folders, each once, of up to 500 characters", file)));
  for (const auto* broken : {&nothing, &tooLong, &eleven, &twice, &empty}) {
    EXPECT_FALSE(broken->withinBounds());
  }
  // The list is kept whole, not cut to the ten allowed.
  EXPECT_EQ(eleven.repositories->size(), 11u);
}

// The description has two levels of absence. A plain nullopt means not given and leaves the field
// out, while an empty optional string means cleared and writes null. An empty repositories list is
// also something said, and is written as [].
TEST(ProjectDescription, EncodesNotGivenClearedAndTextApart) {
  ScopedContractRecorder contracts;
  const struct {
    const char* name;
    ProjectDescription description;
    const char* json;
  } cases[] = {
      {"only empty repositories",
       ProjectDescription(std::nullopt, std::vector<std::string>{}, std::nullopt),
       R"({"repositories":[]})"},
      {"cleared", ProjectDescription(std::optional<std::string>(), std::nullopt, std::nullopt),
       R"({"description":null})"},
      {"a text and folders",
       ProjectDescription(std::string(" a "), std::nullopt, std::vector<std::string>{"/x", "/y"}),
       R"({"description":" a ","folders":["/x","/y"]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // encode adds its fields to an object the caller owns, so they can sit beside others in one
    // request.
    JSONValue::Object input;
    c.description.encode(input);
    EXPECT_EQ(JSONValue(input).encoded(), c.json);
    EXPECT_TRUE(c.description.withinBounds());
  }
  // The repositories are equal here, so only cleared against not given tells the two apart.
  EXPECT_NE(ProjectDescription(std::optional<std::string>(), std::vector<std::string>{},
                               std::nullopt),
            cases[0].description);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
