/*
 * Pins how runs of a space are parsed from JSON, given an id, written as CSV and fetched in pages.
 * Most tests call the static functions of SpaceLogLine directly. The last one goes through the
 * SpacesAPITest fixture: it scripts an answer for a tool, makes the API call, then compares the
 * JSON body that reached core. Core keeps earlier requests, so they are cleared between steps that
 * look at the traffic.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "client/spaces/space_log_line.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::SpacesAPITest;

constexpr const char* kHeader =
    R"("when","cap","cap label","cap org","who","their org","agent","calling cap","operation","outcome")"
    "\n";

// Leaves time, label, orgs, agent, calling cap and operation unset and ok false, so a CSV row made
// from it shows absent values as empty quoted cells.
SpaceLogLine lineOf(std::string capTitle, std::string who, std::string outcome) {
  return SpaceLogLine::make("id", std::nullopt, std::move(capTitle), std::nullopt, std::nullopt,
                            std::move(who), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                            false, std::move(outcome));
}

TEST(SpaceLogLine, ReadsOneRun) {
  ScopedContractRecorder contracts;
  // Surrounding spaces are trimmed, and the id joins time, cap id, who and operation with bars.
  // The title comes from the nested cap, so the top-level cap_title changes nothing.
  const auto full = SpaceLogLine::read(JSONValue::parse(
      R"({"cap":{"id":"c1","title":" Maps ","label":"v2","org":"Acme"},"who":" Ann ","when":" 2025-03-04T05:06:07Z ",
          "ok":true,"org":"Acme","agent":"Scout","callerCap":"Router","operation":"route","outcome":" Sent ",
          "cap_title":"ignored"})"));
  EXPECT_EQ(full, SpaceLogLine::make("2025-03-04T05:06:07Z|c1|Ann|route", VeltoTime::date("2025-03-04T05:06:07Z"),
                                     "Maps", "v2", "Acme", "Ann", "Acme", "Scout", "Router", "route", true, "Sent"));

  // Cases with no id and no outcome must be turned down by read. Without a cap id the title takes
  // its place in the id, and absent parts stay empty, as in |Maps|Ann|. A missing outcome becomes
  // ok only for a JSON true; the string "true" gives failed. A time that can't be parsed leaves
  // when unset, yet its trimmed text still goes into the id.
  const struct {
    const char* name;
    const char* json;
    std::optional<std::string> id;
    std::optional<std::string> outcome;
  } cases[] = {
      {"ok without words", R"({"cap":{"title":"Maps"},"who":"Ann","ok":true})", "|Maps|Ann|", "ok"},
      {"no ok", R"({"cap":{"title":"Maps"},"who":7})", "|Maps|7|", "failed"},
      {"ok as a string", R"({"cap":{"title":"Maps"},"who":"Ann","ok":"true","operation":"op"})", "|Maps|Ann|op",
       "failed"},
      {"a time that is no timestamp", R"({"cap":{"title":"Maps"},"who":"Ann","when":" later "})", "later|Maps|Ann|",
       "failed"},
      {"no cap", R"({"who":"Ann"})", std::nullopt, std::nullopt},
      {"a cap without a title", R"({"cap":{"id":"c1"},"who":"Ann"})", std::nullopt, std::nullopt},
      {"a blank title", R"({"cap":{"title":"  "},"who":"Ann"})", std::nullopt, std::nullopt},
      {"a cap that is text", R"({"cap":"Maps","who":"Ann"})", std::nullopt, std::nullopt},
      {"a blank who", R"({"cap":{"title":"Maps"},"who":" "})", std::nullopt, std::nullopt},
      {"not an object", R"(["Maps"])", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto line = SpaceLogLine::read(JSONValue::parse(c.json));
    // Ends the test on a mismatch, so that past the continue both optionals are known to hold a
    // value.
    ASSERT_EQ(line.has_value(), c.id.has_value());
    if (!line) continue;
    EXPECT_EQ(line->id, *c.id);
    EXPECT_EQ(line->outcome, *c.outcome);
    EXPECT_EQ(line->when, std::nullopt);
  }
  // A numeric time enters the id as its digits.
  EXPECT_EQ(SpaceLogLine::read(JSONValue::parse(R"({"cap":{"title":"M"},"who":"A","when":1741064767})"))->id,
            "1741064767|M|A|");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SpaceLogLine, WritesTheCSVByteForByte) {
  EXPECT_EQ(SpaceLogLine::csv({}), kHeader);

  // The fraction .890 is cut, not rounded up. Quotes are doubled, and CR and LF each become one
  // space, so the CR LF ending the outcome leaves two spaces inside its quotes.
  const auto quoted = SpaceLogLine::make(
      "a", VeltoTime::date("2025-03-04T05:06:07.890Z"), "Say \"hi\"", "one\rtwo", "three\nfour", "Ann",
      "=SUM(A1)", "+agent", "-cap", "@op", false, "\"failed\"\r\n");
  const auto bare = lineOf("Maps", "Bo", "ok");
  EXPECT_EQ(SpaceLogLine::csv({quoted, bare}),
            std::string(kHeader) +
                R"csv("2025-03-04T05:06:07Z","Say ""hi""","one two","three four","Ann","=SUM(A1)","+agent","-cap","@op","""failed""  ")csv"
                "\n"
                R"("","Maps","","","Bo","","","","","ok")"
                "\n");
  // Two runs that read alike stay two lines; the ok flag is never written.
  auto failed = bare;
  failed.ok = true;
  EXPECT_EQ(SpaceLogLine::csv({bare, failed}),
            std::string(kHeader) + R"("","Maps","","","Bo","","","","","ok")" "\n" +
                R"("","Maps","","","Bo","","","","","ok")" "\n");
}

TEST(SpaceLogLine, MakeReportsALineThatNamesNothing) {
  // Must exist before the call: make still returns the line with its empty title, and the broken
  // rule is found in the recorded violations.
  ScopedContractRecorder contracts;
  const auto line = lineOf("", "Ann", "ok");
  EXPECT_EQ(line.capTitle, "");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a run names its cap, who ran it and how it went",
                                      "VeltoClient/space_log_line.cpp")));
}

TEST_F(SpacesAPITest, LogAsksForAPageOfRunsInAnswerOrder) {
  // The second run has no cap and is skipped, so four rows give three lines. The first and last
  // read alike and are both kept, so an id isn't unique within a page.
  answer("velto_space_log", R"({"log":[{"cap":{"title":"B"},"who":"Ann"},{"who":"skipped"},
      {"cap":{"title":"A"},"who":"Bo","ok":true},{"cap":{"title":"B"},"who":"Ann"}]})");
  const auto lines = api.log("Space-7", 1000);
  EXPECT_EQ(onlyBody("velto_space_log"), R"({"limit":1000,"spaceId":"Space-7"})");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].capTitle, "B");
  EXPECT_EQ(lines[1].capTitle, "A");
  EXPECT_EQ(lines[0].id, lines[2].id);

  core.clearRequests();
  (void)api.log("s1", 1);
  EXPECT_EQ(onlyBody("velto_space_log"), R"({"limit":1,"spaceId":"s1"})");

  core.clearRequests();
  const testing::RefusedCase refused[] = {
      {"limit 0", [&] { (void)api.log("s1", 0); }, "a page of 1 to 1,000 runs"},
      {"limit 1,001", [&] { (void)api.log("s1", 1001); }, "a page of 1 to 1,000 runs"},
      {"an id with a space", [&] { (void)api.log("s 1", 10); }, "a space is named by its id"},
      {"an empty id", [&] { (void)api.log("", 10); }, "a space is named by its id"},
      {"an id of 201", [&] { (void)api.log(std::string(201, 's'), 10); }, "a space is named by its id"},
  };
  expectRefusedBeforeSending(refused, "VeltoClient/space_log_operations.cpp");

  answer("velto_space_log", R"({"log":[]})");
  EXPECT_THAT(api.log("s1", 5), IsEmpty());
  // An empty list is a valid answer, but a missing log or one that isn't an array throws, so a
  // broken answer can't pass for a space without runs.
  for (const char* body : {"{}", R"({"log":{}})", R"({"log":"runs"})"}) {
    SCOPED_TRACE(body);
    answer("velto_space_log", body);
    EXPECT_THAT([&] { (void)api.log("s1", 5); }, ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_log")));
  }
}

}  // namespace
}  // namespace velto
