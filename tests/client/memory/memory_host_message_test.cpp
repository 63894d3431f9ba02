/*
 * Checks the text of the messages that MemoryHostMessage builds for the page, mostly as whole
 * strings, so a changed key order, space or escape fails a test. Further tests cover documents
 * pasted into a message, the bound of 4,000,000 bytes and arguments that break a rule. Each test
 * installs a ScopedContractRecorder before it builds anything, then reads the violations it
 * gathered. The two kinds of trouble stay apart: a bad document changes the result without a
 * report, while a broken rule is reported and the message is still built.
 */
#include "client/memory/memory_host_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using W = WorldHostMessage::Withheld;

// The file that the recorded violations must name, which ties them to the builder and not to the
// test.
const char* const kFile = "VeltoClient/memory_host_message.cpp";
const std::string kRevision(64, 'c');
// A map whose strings hold what a script would stop at: kept as they are.
const std::string kMap = "{\"schema\":\"velto.memory.map/1\",\"note\":\"</script>\u2028a/b\"}";

// A scene of `map` with no selection, on iOS.
std::optional<std::string> sceneOf(std::string map) {
  // All fields but the map are fixed, so two scenes differ in size by exactly the difference of
  // their maps. The size test relies on this.
  return MemoryHostMessage::scene(
      {.id = "s", .map = std::move(map), .platform = "ios", .appVersion = "1", .locale = "en"});
}

TEST(MemoryHostMessage, WritesEachMessageByteForByte) {
  ScopedContractRecorder contracts;
  struct Case {
    const char* name;
    // Optional because a scene can be refused; the other builders' texts convert to it. A refused
    // scene then fails the comparison instead of being dereferenced.
    std::optional<std::string> text;
    std::string expected;
  };
  // The messages are built while this array is filled, with the recorder already in place, so the
  // check after the loop covers them all. Host texts and words over their bound are cut without a
  // report: 41 characters to 40, 36 to 35 and 3,000 to 2,000. A missing selection, subject or
  // details is written as null and not left out. The text scale is rounded to two decimals, 1.125
  // to 1.13, and a whole 1 gets no decimals.
  const Case cases[] = {
      {"scene", MemoryHostMessage::scene({.id = "s1",
                                           .map = kMap,
                                           .selected = "place:own",
                                           .platform = "macos",
                                           .appVersion = "2.1",
                                           .locale = "en-GB"}),
       "{\"veltoMemory\":1,\"type\":\"scene\",\"id\":\"s1\",\"body\":{\"map\":" + kMap +
           R"(,"state":{"selected":"place:own"},"host":{"platform":"macos","appVersion":"2.1","locale":"en-GB"}}})"},
      {"scene without a selection, host texts cut",
       MemoryHostMessage::scene({.id = "s2",
                                 .map = "{}",
                                 .platform = "web",
                                 .appVersion = std::string(41, 'v'),
                                 .locale = std::string(36, 'l')}),
       R"({"veltoMemory":1,"type":"scene","id":"s2","body":{"map":{},"state":{"selected":null},"host":{"platform":"web","appVersion":")" +
           std::string(40, 'v') + R"(","locale":")" + std::string(35, 'l') + R"("}}})"},
      {"decisions", MemoryHostMessage::decisions("d", "place:own", kRevision, std::string(R"({"decisions":["a/b"]})")),
       R"({"veltoMemory":1,"type":"decisions","id":"d","body":{"request":{"decisionScope":"place:own","revision":")" +
           kRevision + R"("},"details":{"decisions":["a/b"]}}})"},
      {"decisions without details", MemoryHostMessage::decisions("d", "place:own", kRevision, std::nullopt),
       R"({"veltoMemory":1,"type":"decisions","id":"d","body":{"request":{"decisionScope":"place:own","revision":")" +
           kRevision + R"("},"details":null}})"},
      {"withheld", MemoryHostMessage::withheld("w", W::signedOut, "Sign in \"again\""),
       R"({"veltoMemory":1,"type":"scene.withheld","id":"w","body":{"reason":"signed_out","words":"Sign in \"again\""}})"},
      {"withheld of white space", MemoryHostMessage::withheld("w", W::unavailable, " "),
       R"({"veltoMemory":1,"type":"scene.withheld","id":"w","body":{"reason":"unavailable","words":" "}})"},
      {"withheld cut to 2,000", MemoryHostMessage::withheld("w", W::expired, std::string(3000, 'x')),
       R"({"veltoMemory":1,"type":"scene.withheld","id":"w","body":{"reason":"expired","words":")" +
           std::string(2000, 'x') + R"("}})"},
      {"select", MemoryHostMessage::select("s", std::string("lane:team-a|you")),
       R"({"veltoMemory":1,"type":"select","id":"s","body":{"subject":"lane:team-a|you"}})"},
      {"select cleared", MemoryHostMessage::select("s", std::nullopt),
       R"({"veltoMemory":1,"type":"select","id":"s","body":{"subject":null}})"},
      {"back", MemoryHostMessage::back("b"), R"({"veltoMemory":1,"type":"back","id":"b","body":{}})"},
      {"theme", MemoryHostMessage::theme("t", WorldTheme(true, true, false, 1.125)),
       R"({"veltoMemory":1,"type":"theme","id":"t","body":{"scheme":"dark","contrast":"high","reducedMotion":false,"textScale":1.13}})"},
      {"theme at scale 1", MemoryHostMessage::theme("t", WorldTheme(false, false, true, 1)),
       R"({"veltoMemory":1,"type":"theme","id":"t","body":{"scheme":"light","contrast":"standard","reducedMotion":true,"textScale":1}})"},
      {"insets", MemoryHostMessage::insets("i", WorldInsets(1, 2, 3, 4, 5)),
       R"({"veltoMemory":1,"type":"insets","id":"i","body":{"top":1,"right":2,"bottom":3,"left":4,"sheet":5}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
  }
  EXPECT_TRUE(contracts.violations().empty());
}

// Documents go into the message as raw text, so each must first prove to be one complete JSON
// value. Otherwise a map of {},"type":"back" would close its own member and add a second type to
// the message.
TEST(MemoryHostMessage, InsertsOnlyDocumentsThatAreOneJSONValue) {
  ScopedContractRecorder contracts;
  // Texts that would add members to the message or end it early, and bytes that are not UTF-8.
  for (const std::string& document :
       {std::string("{},\"type\":\"back\""), std::string("{\"a\":1"), std::string(""),
        std::string("{\"a\":\"\xff\"}")}) {
    SCOPED_TRACE(document);
    // The two builders answer a bad document differently: a scene is refused as a whole, while
    // decisions still come out with null details.
    EXPECT_EQ(sceneOf(document), std::nullopt);
    EXPECT_THAT(MemoryHostMessage::decisions("d", "place:own", kRevision, document),
                ::testing::EndsWith(R"("details":null}})"));
  }
  // A map must be an object; details may be any one value.
  EXPECT_EQ(sceneOf("[1]"), std::nullopt);
  EXPECT_THAT(MemoryHostMessage::decisions("d", "place:own", kRevision, std::string("[1]")),
              ::testing::EndsWith(R"("details":[1]}})"));
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(MemoryHostMessage, BoundsTheMessageAt4MillionBytes) {
  ScopedContractRecorder contracts;
  const std::string empty = *sceneOf(R"({"p":""})");
  // The message with an empty text gives the size of everything around it, so filling the rest
  // with p lands on exactly 4,000,000 bytes.
  const std::string fits = R"({"p":")" + std::string(4'000'000 - empty.size(), 'p') + "\"}";
  EXPECT_EQ(sceneOf(fits)->size(), 4'000'000u);
  // The first six characters of `fits` are replaced by the same six and one more p, which makes
  // the message one byte too long.
  EXPECT_EQ(sceneOf(R"({"p":"p)" + fits.substr(6)), std::nullopt);
  // Checked before the decisions below, because the recorder keeps gathering and the next call is
  // meant to add a violation.
  EXPECT_TRUE(contracts.violations().empty());

  // The details alone take 4,000,008 bytes. Unlike a scene, decisions have no way to refuse: the
  // oversized text is returned in full and the broken bound is recorded as a postcondition.
  const std::string details = R"({"p":")" + std::string(4'000'000, 'p') + "\"}";
  const std::string decisions = MemoryHostMessage::decisions("d", "place:own", kRevision, details);
  EXPECT_GT(decisions.size(), 4'000'000u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::postcondition, "details within the bridge bound", kFile)));
}

TEST(MemoryHostMessage, ReportsBrokenRulesAndStillBuilds) {
  ScopedContractRecorder contracts;
  // One call breaks two rules, the platform and the selection, and yields two violations. Neither
  // stops the scene from being built.
  EXPECT_TRUE(MemoryHostMessage::scene({.id = "s",
                                        .map = "{}",
                                        .selected = "thing:x",
                                        .platform = "windows",
                                        .appVersion = "1",
                                        .locale = "en"}));
  // Empty words are reported, whereas the single space in the table above passes.
  EXPECT_THAT(MemoryHostMessage::withheld("w", W::expired, ""), ::testing::HasSubstr(R"("words":"")"));
  EXPECT_THAT(MemoryHostMessage::select("s", std::string("own")), ::testing::HasSubstr(R"("subject":"own")"));
  EXPECT_THAT(MemoryHostMessage::decisions("d", "self", kRevision, std::nullopt),
              ::testing::HasSubstr(R"("decisionScope":"self")"));
  // The order is part of the check: violations appear in the order of the calls, and within the
  // scene the platform comes before the selection.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a host platform the contract names", kFile),
                          IsViolation(ContractKind::precondition, "a selection the map draws", kFile),
                          IsViolation(ContractKind::precondition, "withheld says why", kFile),
                          IsViolation(ContractKind::precondition, "a selection the page can name", kFile),
                          IsViolation(ContractKind::precondition, "a scope at a map revision", kFile)));
}

}  // namespace
}  // namespace velto
