/*
 * Checks the status lines shown for keys and for computers, from JSON text up to the listing that
 * holds them. KeyConnection and ComputerConnection both need a readable status; a ConnectionFix
 * can lose its path and keep its words. Readers drop or shorten bad input without raising a
 * contract violation, whereas building a KeysListing directly with repeated entries reports them.
 * The JSON is joined from text fragments, so each fragment has to fit where it is pasted.
 */
#include "client/agents/key_connection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/computer_connection.h"
#include "client/agents/keys_listing.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kStatus = R"({"words":"Connected","tone":"ok"})";

JSONValue parsed(const std::string& json) { return JSONValue::parse(json); }

// The members follow the status directly, so a non-empty argument must start with a comma.
std::string lineWith(const std::string& members) {
  return R"({"group":"accounts","name":"Google","status":)" + std::string(kStatus) + members + "}";
}

TEST(KeyConnection, ReadsALineWithItsBounds) {
  ScopedContractRecorder contracts;
  const auto read = KeyConnection::read(parsed(
      R"({"group":" computers ","name":"Laptop","status":{"words":"Reading","tone":" warn "},
          "line":")" + std::string(400, 'l') + R"(","use":"Mail","device":"Laptop",
          "fix":{"words":"Open it","path":"/computers/1"}})"));
  ASSERT_TRUE(read.has_value());
  // Group and tone are trimmed before they are matched, so " computers " and " warn " are
  // accepted; their case still has to be right.
  EXPECT_EQ(read->group, KeyConnection::Group::computers);
  EXPECT_EQ(read->status, (ConnectionStatus{"Reading", ConnectionStatus::Tone::warn}));
  // A line that is too long is cut, here from 400 characters to 300, while a use that is too long
  // is dropped altogether.
  EXPECT_EQ(read->line, std::string(300, 'l'));
  EXPECT_EQ(read->use, "Mail");
  EXPECT_EQ(read->fix, (ConnectionFix{"Open it", "/computers/1"}));
  EXPECT_EQ(read->device, "Laptop");

  const auto bare = KeyConnection::read(parsed(lineWith("")));
  ASSERT_TRUE(bare.has_value());
  // A missing line reads as empty text, not as an absent value, so callers needn't check for it.
  EXPECT_EQ(bare->line, "");
  EXPECT_EQ(KeyConnection::read(parsed(lineWith(R"(,"use":")" + std::string(81, 'u') + "\"")))->use,
            std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(KeyConnection, AnUnreadableStatusGroupOrNameLeavesNoLine) {
  // Each entry breaks one requirement: status words of 61 characters, a tone in capitals or not
  // text, a capitalised group, a blank name, or no object at all. One is enough to lose the whole
  // line.
  for (const std::string& bad : {
           std::string(R"({"group":"accounts","name":"G","status":{"words":")") +
               std::string(61, 'w') + R"(","tone":"ok"}})",
           std::string(R"({"group":"accounts","name":"G","status":{"words":"w","tone":"OK"}})"),
           std::string(R"({"group":"accounts","name":"G","status":{"words":"w","tone":1}})"),
           std::string(R"({"group":"Accounts","name":"G","status":{"words":"w","tone":"ok"}})"),
           std::string(R"({"group":"accounts","name":"  ","status":{"words":"w","tone":"ok"}})"),
           std::string(R"([1])"),
       }) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(KeyConnection::read(parsed(bad)), std::nullopt);
  }
}

TEST(ConnectionFix, KeepsItsWordsWhenThePathIsNotASitePath) {
  const struct {
    std::string path;
    bool kept;
  } cases[] = {
      {"/keys", true},
      {" /keys\n", true},
      {"keys", false},
      {"//evil.example/x", false},
      {"/\\evil.example", false},
      {"/" + std::string(500, 'p'), false},
      {"/" + std::string(499, 'p'), true},
      {"/a\u0007b", false},
  };
  // A path needs one leading slash that isn't followed by a slash or a backslash, since browsers
  // can read either pair as the start of a host. The length limit counts the slash: 1 + 499
  // characters pass, 1 + 500 don't. Outer whitespace is trimmed, but a control character inside
  // refuses the path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Building the object directly lets the line feed, backslash and control character reach the
    // reader without JSON escaping.
    const auto fix = ConnectionFix::read(JSONValue(JSONValue::Object{{"words", "Fix"}, {"path", c.path}}));
    ASSERT_TRUE(fix.has_value());
    EXPECT_EQ(fix->path.has_value(), c.kept);
  }
}

TEST(ComputerConnection, ReadsKeyIDsAndDefaults) {
  const auto computer = ComputerConnection::read(parsed(std::string(R"({"device":"d1","name":"Laptop",
      "status":)") + kStatus + R"(,"use":")" + std::string(81, 'u') + R"(",
      "keyIds":[7,"7"," 7 ",2.5,true,")" + std::string(65, 'k') + R"(","k2"]})"));
  ASSERT_TRUE(computer.has_value());
  // The use of 81 characters is too long, and here that means the default words, where
  // KeyConnection leaves it absent.
  EXPECT_EQ(computer->use, "Stays on it");
  // The whole number 7 becomes the text "7", and the two text forms then repeat it. 2.5, true and
  // the 65-character id are dropped, which leaves two.
  EXPECT_THAT(computer->keyIDs, ElementsAre("7", "k2"));
  EXPECT_EQ(computer->path, std::nullopt);
}

TEST(ComputerConnection, ListKeepsTheFirstOfEachDeviceAndAtMost100) {
  // Something that isn't a list gives nullopt, while an empty list gives a present, empty one.
  EXPECT_EQ(ComputerConnection::list(parsed("{}")), std::nullopt);
  EXPECT_EQ(ComputerConnection::list(JSONValueRef()), std::nullopt);
  EXPECT_THAT(*ComputerConnection::list(parsed("[]")), IsEmpty());

  std::string items;
  // Devices d0 to d149 are all different, so the drop to 100 comes from the cap and not from
  // removing repeats.
  for (int i = 0; i < 150; ++i) {
    items += (i ? "," : "") + std::string(R"({"device":"d)") + std::to_string(i) +
             R"(","name":"n","status":)" + kStatus + "}";
  }
  EXPECT_EQ(ComputerConnection::list(parsed("[" + items + "]"))->size(), 100u);

  const auto twice = ComputerConnection::list(parsed(
      std::string(R"([{"device":"d","name":"first","status":)") + kStatus +
      R"(},{"device":"d","name":"second","status":)" + kStatus + "}]"));
  ASSERT_EQ(twice->size(), 1u);
  // The device decides what counts as a repeat; the differing names don't make the second one a
  // new computer.
  EXPECT_EQ(twice->front().name, "first");
}

TEST(KeysListing, ReportsRepeatedHandlesAndDevices) {
  ScopedContractRecorder contracts;
  KeySummary key;
  key.handle = "mail";
  const ConnectionStatus status{"Connected", ConnectionStatus::Tone::ok};
  const ComputerConnection computer{"d", "n", "", status, "Stays on it", std::nullopt, {}};
  const KeysListing listing({key, key}, std::vector<ComputerConnection>{computer, computer});
  // The constructor reports a repeat but doesn't remove it, so callers must pass unique entries.
  EXPECT_EQ(listing.keys.size(), 2u);
  // The order is part of the check: keys are examined before computers.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "each key once, by its handle",
                                      "VeltoClient/keys_listing.cpp"),
                          IsViolation(ContractKind::precondition, "each computer once",
                                      "VeltoClient/keys_listing.cpp")));
}

}  // namespace
}  // namespace velto
