// Sharing memory as a cap, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/access/memory_grant.h"
#include "client/caps/caps_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;

constexpr const char* kTool = "velto_cap_grant";
constexpr const char* kFile = "VeltoClient/memory_grants.cpp";

using MemoryGrantTest = testing::ToolAPITest<CapsAPI>;

// Gives distinct items: texts("s", 3) is s0, s1, s2. The count can then be set exactly at a limit
// or one past it.
std::vector<std::string> texts(const char* stem, int count) {
  std::vector<std::string> items;
  for (int i = 0; i < count; ++i) items.push_back(stem + std::to_string(i));
  return items;
}

TEST_F(MemoryGrantTest, SendsTheExactGrantAndReadsTheCap) {
  // The id is a number here and is expected as the text "7"; the status loses its outer spaces.
  answer(kTool, R"({"cap":{"id":7,"status":" active ","url":"https://v.app/c/7"}})");
  // The spaces are there to show what is trimmed: the email and the label are, while the source "
  // s2 " is sent as given, since it names something by its exact id.
  const MemoryGranted granted = api.grantMemory({.sources = {"s1", " s2 "}, .handles = {"h1"},
                                                 .to = MemoryGrantTarget::person("  ann@example.com \n"),
                                                 .label = "  Notes ", .lasts = GrantSpan::week});
  // Compared as text, so the order counts: the keys are sorted in each object. A week is 7 * 86400
  // = 604800 seconds.
  EXPECT_EQ(onlyBody(kTool),
            R"({"key":"memory","label":"Notes","scope":{"handles":["h1"],"sources":["s1"," s2 "]},)"
            R"("to":{"email":"ann@example.com"},"ttlSeconds":604800})");
  // The link inside "cap" is not the answer's link.
  EXPECT_EQ(granted, (MemoryGranted{.capID = "7", .url = std::nullopt, .status = "active"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MemoryGrantTest, SendsEachTargetAndSpanAsItsOwnMember) {
  // Now the link stands beside "cap", where it is read as the answer's link, and the id is already
  // a text.
  answer(kTool, R"({"cap":{"id":"c1"},"url":"https://v.app/c/c1"})");
  const std::string space40(40, 's');
  // 202 characters as given and 200 once trimmed, so it passes only if the limit is measured after
  // trimming.
  const std::string label200 = " " + std::string(200, 'l') + " ";
  // An empty body means the request isn't compared as text; its parts are checked after the loop.
  struct Case {
    const char* name;
    std::function<MemoryGranted()> call;
    std::string body;
  };
  // The calls capture by reference and run later, so the texts they use are locals that outlive
  // this list. The conversation id " c1 " keeps its spaces, unlike an email address.
  const std::vector<Case> cases = {
      {"one handle, a conversation, until revoked",
       [&] {
         return api.grantMemory({.handles = {"h"}, .to = MemoryGrantTarget::conversation(" c1 "),
                                 .label = "L", .lasts = GrantSpan::untilRevoked});
       },
       R"({"forever":true,"key":"memory","label":"L","scope":{"handles":["h"]},)"
       R"("to":{"conversationId":" c1 "}})"},
      {"the most sources and handles, a space of 40, an hour",
       [&] {
         return api.grantMemory({.sources = texts("s", 50), .handles = texts("h", 200),
                                 .to = MemoryGrantTarget::space(space40), .label = label200,
                                 .lasts = GrantSpan::hour});
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // onlyBody looks for a single request, so the one from the case before has to go.
    core.clearRequests();
    const MemoryGranted granted = c.call();
    EXPECT_EQ(granted.capID, "c1");
    EXPECT_EQ(granted.url, "https://v.app/c/c1");
    if (!c.body.empty()) {
      EXPECT_EQ(onlyBody(kTool), c.body);
    }
  }
  // Reads the last request sent, so the case with the most sources and handles must stay last in
  // the list.
  const JSONValue big = JSONValue::parse(lastBody(kTool));
  EXPECT_EQ(big["scope"]["sources"].array()->size(), 50u);
  EXPECT_EQ(big["scope"]["handles"].array()->size(), 200u);
  EXPECT_EQ(big["to"]["spaceId"].string(), space40);
  EXPECT_EQ(big["label"].string(), std::string(200, 'l'));
  // A span with an end is sent as ttlSeconds; the first case, until revoked, sent "forever" in its
  // place.
  EXPECT_EQ(big["ttlSeconds"].intValue(), 3600);
  EXPECT_FALSE(big["forever"]);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MemoryGrantTest, BrokenRulesSendNothing) {
  struct Case {
    const char* phrase;
    std::vector<std::string> sources;
    std::vector<std::string> handles;
    MemoryGrantTarget to;
    std::string label;
  };
  const MemoryGrantTarget ann = MemoryGrantTarget::person("ann@example.com");
  // Each case breaks one rule and keeps the others, so the phrase reported can only come from that
  // rule. The counts and lengths sit just past those accepted above: 51 sources, 201 handles, a
  // label of 201, a space of 41. The label " \n " counts as empty once trimmed, and the second
  // email is 2 + 253 = 255 characters.
  const std::vector<Case> cases = {
      {"the memory shared names what it reaches", {}, {}, ann, "L"},
      {"within what a memory cap reaches", texts("s", 51), {}, ann, "L"},
      {"within what a memory cap reaches", {}, texts("h", 201), ann, "L"},
      {"a label of 1 to 200 characters", {"s"}, {}, ann, " \n "},
      {"a label of 1 to 200 characters", {"s"}, {}, ann, std::string(201, 'l')},
      {"an email address", {"s"}, {}, MemoryGrantTarget::person("ann.example.com"), "L"},
      {"an email address", {"s"}, {}, MemoryGrantTarget::person("a@" + std::string(253, 'e')),
       "L"},
      {"a conversation, by its id", {"s"}, {},
       MemoryGrantTarget::conversation(std::string(201, 'c')), "L"},
      {"a conversation, by its id", {"s"}, {}, MemoryGrantTarget::conversation(""), "L"},
      {"a space, by its id", {"s"}, {}, MemoryGrantTarget::space(std::string(41, 's')), "L"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.phrase);
    EXPECT_TRUE(failureOf<UnexpectedFailure>(
        [&] { (void)api.grantMemory({.sources = c.sources, .handles = c.handles, .to = c.to,
                                     .label = c.label, .lasts = GrantSpan::day}); }));
    // The recorder keeps the violations of earlier cases, so case i must bring the total to i + 1,
    // and the newest is at the back. A call that reported two rules would fail the count.
    const auto violations = contracts.violations();
    ASSERT_EQ(violations.size(), i + 1);
    EXPECT_THAT(violations.back(), IsViolation(ContractKind::precondition, c.phrase, kFile));
  }
  // Checked once for all cases, as nothing clears the requests in between.
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(MemoryGrantTest, AnAnswerWithoutACapIsUnreadable) {
  // In turn: an id outside "cap", a blank id, a number that isn't whole, and an answer that is an
  // array. The whole number 7 was accepted above.
  for (const char* body : {R"({"id":"c1"})", R"({"cap":{"id":"  "}})", R"({"cap":{"id":1.5}})",
                           R"(["c1"])"}) {
    SCOPED_TRACE(body);
    answer(kTool, body);
    const auto failure = failureOf<VeltoError>(
        [&] { (void)api.grantMemory({.sources = {"s"}, .to = MemoryGrantTarget::space("sp"),
                                     .label = "L", .lasts = GrantSpan::day}); });
    ASSERT_TRUE(failure);
    EXPECT_THAT(*failure, IsVeltoError(VeltoError::Code::unreadable,
                                       "Velto's answer to velto_cap_grant couldn't be read. This "
                                       "app may need an update."));
  }
}

TEST(GrantSpan, NamesEachSpan) {
  struct Row {
    std::string_view raw;
    std::optional<std::int64_t> seconds;
    std::string_view words;
  };
  // All spans go into one list, so the match below checks their order too, and a span added to the
  // enum fails until it has a row.
  std::vector<Row> rows;
  for (const GrantSpan span : allCases<GrantSpan>()) {
    rows.push_back({rawValue(span), seconds(span), words(span)});
  }
  const auto row = [](std::string_view raw, std::optional<std::int64_t> s, std::string_view w) {
    return ::testing::AllOf(::testing::Field(&Row::raw, raw), ::testing::Field(&Row::seconds, s),
                            ::testing::Field(&Row::words, w));
  };
  // A month is a fixed 30 days, 30 * 86400 = 2592000 seconds. Until revoked has no seconds at all,
  // which is not the same as zero.
  EXPECT_THAT(rows, ElementsAre(row("hour", 3600, "An hour"), row("day", 86400, "A day"),
                                row("week", 604800, "A week"), row("month", 2592000, "A month"),
                                row("untilRevoked", std::nullopt, "Until I revoke it")));
  // Raw values are matched with their exact case.
  EXPECT_EQ(fromRawValue<GrantSpan>("untilrevoked"), std::nullopt);
}

}  // namespace
}  // namespace velto
