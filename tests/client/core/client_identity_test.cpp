/*
 * Checks how the words that identify a client are cleaned and joined into one value of the form
 * surface/version (build; commit). make cleans the words, lowers the install id and reports broken
 * rules without refusing to build the identity; current does the same with words read from a
 * bundle. A contract recorder collects the reports, so a test can assert both the result and which
 * rules were broken.
 */
#include "client/core/client_identity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kInstall = "0b3f6d2e-54a1-4c9e-9f27-7d1e2a3b4c5d";

TEST(ClientIdentity, CleaningKeepsPlainPrintableASCII) {
  struct Case {
    std::string name;
    std::string word;
    std::optional<std::string> cleaned;
  };
  // The dropped characters include those client() puts between the words, so a word cannot be
  // mistaken for part of the layout. A letter goes together with its combining mark, which is why
  // the "e" disappears too. The cut to 48 comes after the dropping: two parentheses and 50 letters
  // leave 48, where cutting first would leave 46.
  const Case cases[] = {
      {"spaces, parentheses and inner space", "  1.2.3 (45) ", "1.2.345"},
      {"a letter outside ASCII", "2.0\u03B2", "2.0"},
      {"only spaces", "   ", std::nullopt},
      {"empty", "", std::nullopt},
      {"only parentheses", "()", std::nullopt},
      {"semicolon", "a;b", "ab"},
      {"newlines and tabs inside", "\n1.\t2\r\n3\n", "1.23"},
      {"white space outside ASCII", "\u00A01.0\u30002", "1.02"},
      {"letter with a combining mark is one character", "1.e\u0301x", "1.x"},
      {"CR LF is one character of two scalars", "a\r\nb", "ab"},
      {"control characters", std::string("1\0" "2\x01" "3\x7F", 6), "123"},
      {"emoji", "v\U0001F600", "v"},
      {"sixty letters are cut to 48", std::string(60, 'a'), std::string(48, 'a')},
      {"cut after dropping", "((" + std::string(50, 'b'), std::string(48, 'b')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ClientIdentity::cleaned(c.word), c.cleaned);
  }
}

TEST(ClientIdentity, MakeCleansTheWordsAndLowersTheInstall) {
  ScopedContractRecorder contracts;
  // The build is empty once cleaned and becomes "unknown"; the commit is empty too but is left
  // out, since it is optional.
  const auto identity = ClientIdentity::make("mac", " 1.4.0 ", "   ", std::string_view("()"),
                                             "0B3F6D2E-54A1-4C9E-9F27-7D1E2A3B4C5D");
  EXPECT_EQ(identity, (ClientIdentity{"mac", "1.4.0", "unknown", std::nullopt, kInstall}));
  EXPECT_EQ(identity.client(), "mac/1.4.0 (unknown)");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const auto withCommit = ClientIdentity::make("canary", "2", "812", std::string_view("3f9c2e1"), kInstall);
  EXPECT_EQ(withCommit.client(), "canary/2 (812; 3f9c2e1)");
}

TEST(ClientIdentity, BrokenRulesAreReportedAndTheIdentityIsStillMade) {
  ScopedContractRecorder contracts;
  const auto identity = ClientIdentity::make("macos", "1", "2", std::nullopt, "NOT-AN-INSTALL");
  EXPECT_EQ(identity.surface, "macos");
  EXPECT_EQ(identity.install, "not-an-install");
  // Both rules are reported in one call, the surface first, and the offending values stay in the
  // identity.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a catalog surface, not macos",
                                      "VeltoClient/client_identity.cpp"),
                          IsViolation(ContractKind::precondition, "the install is a UUID",
                                      "VeltoClient/client_identity.cpp")));
}

TEST(ClientIdentity, ClientValueOverTheServersBoundIsReported) {
  const std::string word(48, 'x');
  {
    ScopedContractRecorder contracts;
    const auto identity = ClientIdentity::make("desktop", word, word, std::string_view(word), kInstall);
    // Three words at the limit of 48 give 8 + 48 + 2 + 48 + 2 + 48 + 1 = 157 characters.
    EXPECT_GT(identity.client().size(), 128u);
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::postcondition,
                                        "the client value fits the servers' bound",
                                        "VeltoClient/client_identity.cpp")));
  }
  {
    // "desktop/" + 48 + " (" + 48 + ")" = 107 characters without a commit.
    ScopedContractRecorder contracts;
    (void)ClientIdentity::make("desktop", word, word, std::nullopt, kInstall);
    EXPECT_THAT(contracts.violations(), IsEmpty());
  }
}

TEST(ClientIdentity, CurrentReadsTheBundleKeys) {
  ScopedContractRecorder contracts;
  const BundleInfo bundle{{"CFBundleShortVersionString", JSONValue("3.1 (beta)")},
                          {"CFBundleVersion", JSONValue(" 1207 ")},
                          {"VeltoBuildCommit", JSONValue("a1b2c3d")}};
  EXPECT_EQ(ClientIdentity::current(kInstall, bundle),
            (ClientIdentity{"mac", "3.1beta", "1207", "a1b2c3d", kInstall}));

  // Values that are not strings count as absent and are not converted, so 3.0 does not become a
  // version. The build key is missing altogether and ends the same way.
  const BundleInfo wrongTypes{{"CFBundleShortVersionString", JSONValue(3.0)},
                              {"VeltoBuildCommit", JSONValue(1234.0)}};
  EXPECT_EQ(ClientIdentity::current(kInstall, wrongTypes),
            (ClientIdentity{"mac", "unknown", "unknown", std::nullopt, kInstall}));
  EXPECT_EQ(ClientIdentity::current(kInstall, {}).client(), "mac/unknown (unknown)");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
