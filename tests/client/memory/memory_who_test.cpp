/*
 * Tests the who, coverage, first read and approve calls of the memory API against a fake core
 * server. Tables of cases check the exact JSON sent, the arguments refused before sending and the
 * answers refused before they are returned, each run by a helper of the MemoryAPITest fixture. The
 * last test joins two calls, passing the key request found in a first read straight to approve.
 * Answers have to be registered on the core before the call that needs them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/memory/memory_api.h"
#include "tests/client/memory/memory_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::MemoryAPITest;

// Given to expectRefusedBeforeSending with the table, so its cases must all be refused by this one
// file.
constexpr const char* kFile = "VeltoClient/memory_who.cpp";

using Extras = std::optional<std::vector<std::string>>;

// Gives each tool an answer that passes its checks. A first read may be an empty object, but an
// approval needs a page or a key, hence the openUrl.
void answerEveryTool(FakeCoreServer& core) {
  core.on("POST", testing::toolPath("velto_who"), Reply::json(R"({"candidates":[]})"));
  core.on("POST", testing::toolPath("velto_coverage"), Reply::json(R"({"sources":[]})"));
  core.on("POST", testing::toolPath("velto_first_read"), Reply::json(R"({})"));
  core.on("POST", testing::toolPath("velto_key_add"),
          Reply::json(R"({"openUrl":"https://velto.example/finish"})"));
}

// Names are sent as typed. Only a leading @ is refused, so " @ann" passes because of its space,
// and a name of nothing but newlines passes although one of spaces and tabs does not. Empty extras
// are sent as [], while absent ones leave out the key.
TEST_F(MemoryAPITest, SendsWhoCoverageFirstReadAndApprovalInputs) {
  answerEveryTool(core);
  // Used for the service, the key id and each extra, which puts all three at their longest
  // accepted length; 32 extras is the largest number accepted.
  const std::string s40(40, 's');
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"who, spaces kept", [&] { (void)api.who("  Ann "); }, "velto_who", R"({"name":"  Ann "})"},
      {"who, a space then @", [&] { (void)api.who(" @ann"); }, "velto_who", R"({"name":" @ann"})"},
      {"who, only newlines", [&] { (void)api.who("\n\n"); }, "velto_who", R"({"name":"\n\n"})"},
      {"who, 200 characters", [&] { (void)api.who(std::string(200, 'n')); }, "velto_who",
       R"({"name":")" + std::string(200, 'n') + R"("})"},
      {"coverage", [&] { (void)api.coverage(); }, "velto_coverage", "{}"},
      {"first read", [&] { (void)api.firstRead(); }, "velto_first_read", "{}"},
      {"approve, a service alone", [&] { (void)api.approve({"google", {}, {}}); }, "velto_key_add",
       R"({"service":"google"})"},
      {"approve, every field at its bound",
       [&] { (void)api.approve({s40, s40, Extras{std::vector<std::string>(32, s40)}}); },
       "velto_key_add",
       [&] {
         // Joins 32 quoted copies of s40, with a comma before each but the first. The finished
         // body lists extras, keyId and service in alphabetical order, not in the order the
         // request takes them.
         std::string extras;
         for (int i = 0; i < 32; ++i) extras += (i ? ",\"" : "\"") + s40 + "\"";
         return R"({"extras":[)" + extras + R"(],"keyId":")" + s40 + R"(","service":")" + s40 +
                R"("})";
       }()},
      {"approve, empty extras", [&] { (void)api.approve({"g", {}, Extras{std::vector<std::string>{}}}); }, "velto_key_add",
       R"({"extras":[],"service":"g"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The lengths go one past the accepted ones: 201 for a name, 41 for a service, 33 for the number
// of extras. A key id may be left out but not be empty, and one empty extra spoils the list even
// after a good one.
TEST_F(MemoryAPITest, RefusesBrokenWhoAndApprovalPreconditionsWithoutSending) {
  const std::string s41(41, 's');
  const struct {
    const char* name;
    std::function<void()> call;
    // Tells the three approval rules apart, so a bad key id cannot pass as a bad service.
    const char* phrase;
  } cases[] = {
      {"who, empty", [&] { (void)api.who(""); }, "a person's or a project's name"},
      {"who, spaces and tabs", [&] { (void)api.who(" \t "); }, "a person's or a project's name"},
      {"who, @ first", [&] { (void)api.who("@ann"); }, "a person's or a project's name"},
      {"who, 201 characters", [&] { (void)api.who(std::string(201, 'n')); },
       "a person's or a project's name"},
      {"approve, a service of 41", [&] { (void)api.approve({s41, {}, {}}); },
       "a service velto_key_add takes"},
      {"approve, an empty service", [&] { (void)api.approve({"", {}, {}}); },
       "a service velto_key_add takes"},
      {"approve, an empty key id", [&] { (void)api.approve({"g", "", {}}); }, "a key named by its id"},
      {"approve, 33 extras",
       [&] { (void)api.approve({"g", {}, Extras{std::vector<std::string>(33, "e")}}); },
       "extras velto_key_add takes"},
      {"approve, an empty extra", [&] { (void)api.approve({"g", {}, Extras{{"a", ""}}}); },
       "extras velto_key_add takes"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(MemoryAPITest, TestsCoverageAndApprovalAnswers) {
  const testing::AnswerCase cases[] = {
      {"coverage, a negative count", "velto_coverage",
       R"({"sources":[{"originals":3},{"originals":-1}]})", [&] { (void)api.coverage(); }, true},
      {"coverage, no count and a zero", "velto_coverage",
       R"({"sources":[{"name":"mail"},{"originals":0}]})", [&] { (void)api.coverage(); }, false},
      {"coverage, a fraction", "velto_coverage", R"({"sources":[{"originals":0.5}]})",
       [&] { (void)api.coverage(); }, true},
      {"first read, read as an object", "velto_first_read", R"({"read":{}})",
       [&] { (void)api.firstRead(); }, true},
      {"approve, only a key", "velto_key_add", R"({"key":{"id":"k","handle":"h"}})",
       [&] { (void)api.approve({"g", {}, {}}); }, false},
      {"approve, neither", "velto_key_add", R"({})", [&] { (void)api.approve({"g", {}, {}}); }, true},
      {"approve, a page that does not parse", "velto_key_add", R"({"openUrl":"https://a b"})",
       [&] { (void)api.approve({"g", {}, {}}); }, true},
      {"approve, an empty page", "velto_key_add", R"({"openUrl":""})",
       [&] { (void)api.approve({"g", {}, {}}); }, true},
      {"approve, a page that does not parse beside a key", "velto_key_add",
       R"({"openUrl":"a b","key":{"id":"k","handle":"h"}})", [&] { (void)api.approve({"g", {}, {}}); },
       false},
  };
  expectAnswerTests(cases);
  // Refused answers are not contract violations, so the recorder stays empty here as well.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Shows that what a first read suggests can be approved as it stands, with no conversion in
// between.
TEST_F(MemoryAPITest, ReturnsTheFirstReadWithItsKeyAddToApprove) {
  answer("velto_first_read",
         R"({"missing":[{"name":"Drive","keyAdd":{"service":"google","extras":["drive"]},
             "reported":"No access"}]})");
  answer("velto_key_add", R"({"openUrl":"https://velto.example/finish"})");
  const FirstRead read = api.firstRead();
  ASSERT_EQ(read.missing.size(), 1u);
  // Checked before the dereference below, which would be undefined behaviour on an empty optional.
  ASSERT_TRUE(read.missing[0].keyAdd.has_value());
  const KeyAdded added = api.approve(*read.missing[0].keyAdd);
  EXPECT_EQ(added.openUrl, "https://velto.example/finish");
  // The suggestion had no key id, so the body has no keyId either; service and extras arrive
  // unchanged.
  EXPECT_EQ(lastBody("velto_key_add"), R"({"extras":["drive"],"service":"google"})");
}

}  // namespace
}  // namespace velto
