// Requests to the cap writer, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "client/caps/caps_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::CapsAPITest;
using testing::failureOf;
using testing::repeated;

// Expected as the source of each refusal in the table at the end.
constexpr const char* kFile = "VeltoClient/cap_authoring.cpp";

TEST_F(CapsAPITest, SendsWriterRequestsAsGivenAndHandsBackTheAnswer) {
  // The three tools answer with an object, a string and a list, and each comes back as a plain
  // JSON value without being read into a type.
  answer("velto_cap_author", R"({"draft":1})");
  answer("velto_cap_implementation", R"("code")");
  answer("velto_verify_cap", R"([1])");
  const JSONValue suite = JSONValue::Object{{"cases", JSONValue::Array{1}}};
  // Optional arguments left out give no key, but a JSON null that is passed on purpose is sent:
  // "author with all" has "context":null, while the first row has no context at all. The request
  // text keeps its blanks and newline. An id of 40 characters is the longest accepted here; the
  // refusals below try 41.
  const struct {
    const char* name;
    std::function<JSONValue()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"author, spaces kept", [&] { return api.author("  a tea timer\n", false); },
       "velto_cap_author", R"({"preview":false,"request":"  a tea timer\n"})"},
      {"author with all", [&] { return api.author("x", true, JSONValue(nullptr), suite); },
       "velto_cap_author",
       R"({"context":null,"preview":true,"request":"x","verification":{"cases":[1]}})"},
      {"implementation", [&] { return api.implementation(repeated("c", 40)); },
       "velto_cap_implementation", R"({"capId":")" + repeated("c", 40) + R"("})"},
      {"verify a suite", [&] { return api.verify("v1", suite); }, "velto_verify_cap",
       R"({"suite":{"cases":[1]},"versionId":"v1"})"},
      {"verify a review",
       [&] {
         // The suite is skipped with nullopt so that a review and its candidates can be given
         // instead; the body then has no "suite" key.
         return api.verify("v1", std::nullopt, std::map<std::string, std::string>{{"a", "b"}},
                           JSONValue("traces"));
       },
       "velto_verify_cap", R"({"candidates":{"a":"b"},"review":"traces","versionId":"v1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue answered = c.call();
    EXPECT_FALSE(answered.isNull());
    // Looks at the latest body for the tool, since author and verify each run twice.
    EXPECT_EQ(lastBody(c.tool), c.body);
  }
}

TEST_F(CapsAPITest, RefusesWriterRequestsBeforeSending) {
  // Each call is valid but for one thing: the empty version still brings a suite. Candidates alone
  // don't count as something to verify, because either fixed cases or a review must come with
  // them.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"blank request", [&] { (void)api.author(" \n\t", true); },
       "the person says what the cap is for"},
      {"cap of 41", [&] { (void)api.implementation(repeated("c", 41)); },
       "an owned cap is named by id"},
      {"empty version", [&] { (void)api.verify("", JSONValue(1)); },
       "an owned version is named by id"},
      {"candidates only",
       [&] {
         (void)api.verify("v1", std::nullopt, std::map<std::string, std::string>{{"a", "b"}});
       },
       "fixed cases or a review of observed traces is supplied"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
