/*
 * Checks how the agents page and its parts are read from parsed JSON, with no server involved. A
 * page without the exact schema, or an assistant without its answers words, reads as absent. Below
 * that level reading is lenient: bad list entries are dropped and bad or missing optional values
 * fall back to defaults or to nothing. The helpers supply the one required member, so a test
 * writes only the members it is about.
 */
#include "client/agents/agents_overview.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr const char* kDeviceA = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* kDeviceB = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Text in members lands right after the schema, so it must start with a comma or be empty.
std::optional<AgentsOverview> pageOf(const std::string& members) {
  return AgentsOverview::read(JSONValue::parse(R"({"schema":"velto-agents-page/v1")" + members + "}"));
}

std::optional<YourVelto> veltoOf(const std::string& members) {
  return YourVelto::read(JSONValue::parse(R"({"answers":"From your Studio")" + members + "}"));
}

// A computer that makes no claim leaves the primary key out instead of sending false.
std::string fromElement(const std::string& device, bool primary) {
  return R"({"deviceId":")" + device + R"(","name":"N")" + (primary ? R"(,"primary":true})" : "}");
}

// Good entries stay in order and bad ones fall out alone: the attention entry without an action,
// the computer whose id is only the first 8 characters of a UUID, the row without a ref, and the
// gaps that are a number or blank. Refs are compared with their letter case, so job:1 and JOB:1
// both stay while the second job:1 goes.
TEST(AgentsOverview, ReadsAPageInOrder) {
  ScopedContractRecorder contracts;
  const auto page = pageOf(R"(,
      "attention":[{"words":"Approve a key","action":"Review","detail":"Mail","path":"/keys/1"},
                   {"words":"Approve a key","action":"Review"},{"words":"No action"}],
      "yourVelto":{"answers":"From Studio","status":{"words":"Ready","tone":"ok"}},
      "computers":[{"deviceId":")" + std::string(kDeviceA) + R"(","name":"Studio",
                    "cli":{"ref":"cli:a","name":"Terminal"},"also":[{"ref":"job:1","name":"Also job"}]},
                   {"deviceId":")" + std::string(kDeviceA).substr(0, 8) + R"("}],
      "computersLabel":" Macs ",
      "quietComputers":[{"deviceId":")" + std::string(kDeviceB) + R"(","also":[{"ref":"app:q","name":"Quiet"}]}],
      "jobs":[{"ref":"job:1","name":"Mail"},{"ref":"JOB:1","name":"Other case"},{"ref":"job:1","name":"Again"}],
      "apps":[{"ref":"app:1","name":"Drive"}],"notSeen":[{"ref":"new:1","name":"New"},{"name":"No ref"}],
      "pausedAll":true,"gaps":["Phones are missing",7,"  "])");
  ASSERT_TRUE(page.has_value());
  EXPECT_THAT(page->attention, ElementsAre(AgentsAttention{"Approve a key", "Mail", "Review", "/keys/1"},
                                           AgentsAttention{"Approve a key", std::nullopt, "Review", "/agents"}));
  ASSERT_TRUE(page->yourVelto.has_value());
  EXPECT_EQ(page->yourVelto->answers, "From Studio");
  EXPECT_THAT(page->computers, ElementsAre(Field(&ComputerView::name, "Studio")));
  EXPECT_EQ(page->computersLabel, "Macs");
  EXPECT_THAT(page->quietComputers, SizeIs(1));
  EXPECT_THAT(page->jobs, ElementsAre(Field(&AgentsRow::name, "Mail"), Field(&AgentsRow::name, "Other case")));
  EXPECT_TRUE(page->pausedAll);
  EXPECT_THAT(page->gaps, ElementsAre("Phones are missing"));
  EXPECT_THAT(page->allComputers(), ElementsAre(Field(&ComputerView::deviceID, kDeviceA),
                                                Field(&ComputerView::deviceID, kDeviceB)));
  // Rows come as jobs, apps and notSeen, then the cli and also rows of each computer, quiet ones
  // last. Repeats are dropped within jobs but not across lists, so job:1 shows up again from the
  // first computer.
  std::vector<std::string> refs;
  for (const AgentsRow& row : page->rows()) refs.push_back(row.ref);
  EXPECT_THAT(refs, ElementsAre("job:1", "JOB:1", "app:1", "new:1", "cli:a", "job:1", "app:q"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The schema is compared byte for byte: another version, a leading space or a capital is enough to
// make the page absent.
TEST(AgentsOverview, IsAbsentUnlessTheSchemaIsExact) {
  for (const std::string& json : std::vector<std::string>{
           R"({"schema":"velto-agents-page/v2"})",
           R"({"schema":" velto-agents-page/v1"})",
           R"({"schema":"Velto-agents-page/v1"})",
           R"({})",
           R"(["velto-agents-page/v1"])",
       }) {
    SCOPED_TRACE(json);
    EXPECT_EQ(AgentsOverview::read(JSONValue::parse(json)), std::nullopt);
  }
  const auto bare = pageOf("");
  ASSERT_TRUE(bare.has_value());
  EXPECT_EQ(bare->yourVelto, std::nullopt);
  EXPECT_EQ(bare->computersLabel, "Computers");
  EXPECT_THAT(bare->rows(), IsEmpty());
}

// Upper-case and lower-case spellings are one device, and the first entry stays. An 81-character
// label is replaced by the default, not shortened.
TEST(AgentsOverview, KeepsTheFirstComputerOfADeviceInAnyLetterCase) {
  std::string upper = kDeviceA;
  // The cast to unsigned char is needed because toupper() is undefined for negative char values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const auto page = pageOf(R"(,"computers":[{"deviceId":")" + upper + R"(","name":"First"},
      {"deviceId":")" + std::string(kDeviceA) + R"(","name":"Second"}],
      "computersLabel":")" + std::string(81, 'c') + R"(")");
  ASSERT_TRUE(page.has_value());
  EXPECT_THAT(page->computers, ElementsAre(Field(&ComputerView::name, "First")));
  EXPECT_EQ(page->computersLabel, "Computers");
  EXPECT_EQ(pageOf(R"(,"computersLabel":" \n ")")->computersLabel, "Computers");
}

// Without words, or with an action that is missing or too long, the entry is absent, which a path
// of nullopt stands for here. A bad path only falls back to /agents. That covers 301 characters,
// the slash plus 300 more, and a double slash, which a browser reads as the start of a host name.
TEST(AgentsAttention, NeedsWordsAndAnActionAndASitePath) {
  const struct {
    const char* name;
    std::string json;
    std::optional<std::string> path;
  } cases[] = {
      {"a path", R"({"words":"W","action":"A","path":"/agents/x"})", "/agents/x"},
      {"301 characters", R"({"words":"W","action":"A","path":"/)" + std::string(300, 'p') + R"("})", "/agents"},
      {"another host", R"({"words":"W","action":"A","path":"//evil.example"})", "/agents"},
      {"a web link", R"({"words":"W","action":"A","path":"https://evil.example/"})", "/agents"},
      {"81-character action", R"({"words":"W","action":")" + std::string(81, 'a') + R"("})", std::nullopt},
      {"no words", R"({"action":"A"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entry = AgentsAttention::read(JSONValue::parse(c.json));
    ASSERT_EQ(entry.has_value(), c.path.has_value());
    if (entry) {
      EXPECT_EQ(entry->path, *c.path);
    }
  }
}

// A computer without a title takes its name as title, and one without an id is dropped. A
// changePath that leads to another host gives way to the default path.
TEST(YourVelto, ReadsTheAssistantWithItsDefaults) {
  const auto velto = veltoOf(R"(,"agentId":"v1","line":"Answers now","whenOff":"Off",
      "computer":{"deviceId":"d1","name":"Studio","title":"Studio Mac"},
      "computers":[{"deviceId":"d1","name":"Studio"},{"name":"No id"}],"cloud":{"offered":true},
      "path":"/agents/velto/me","changePath":"//evil.example",
      "cloudFallback":{"line":"Cloud answers","status":{"words":"On","tone":"ok"}})");
  ASSERT_TRUE(velto.has_value());
  EXPECT_EQ(velto->agentID, "v1");
  EXPECT_EQ(velto->whenOff, "Off");
  EXPECT_EQ(velto->computer, (RowComputer{"d1", "Studio", "Studio Mac"}));
  EXPECT_THAT(velto->computers, ElementsAre(RowComputer{"d1", "Studio", "Studio"}));
  EXPECT_TRUE(velto->cloudOffered);
  EXPECT_EQ(velto->path, "/agents/velto/me");
  EXPECT_EQ(velto->changePath, "/agents/velto");
  EXPECT_EQ(velto->cloudFallback,
            (YourVelto::CloudFallback{StatusWords{"On", StatusWords::Tone::ok}, "Cloud answers"}));

  const auto bare = veltoOf("");
  EXPECT_EQ(bare->whenOff, "");
  EXPECT_EQ(bare->path, "/agents/velto");
  EXPECT_EQ(bare->status, (StatusWords{"Unknown", StatusWords::Tone::quiet}));
  EXPECT_EQ(YourVelto::read(JSONValue::parse(R"({"answers":"  "})")), std::nullopt);

  // The fix may be an object with words or a plain string; an object without words gives nothing.
  EXPECT_EQ(veltoOf(R"(,"fix":{"words":"Turn it on"})")->fix, "Turn it on");
  EXPECT_EQ(veltoOf(R"(,"fix":"Turn it on")")->fix, "Turn it on");
  EXPECT_EQ(veltoOf(R"(,"fix":{"path":"/x"})")->fix, std::nullopt);
  // The fallback needs both a line and a status object with words; missing either, it is absent as
  // a whole.
  for (const char* fallback : {R"({"line":"L","status":{"tone":"ok"}})", R"({"status":{"words":"On"}})",
                               R"({"line":"L","status":"On"})"}) {
    SCOPED_TRACE(fallback);
    EXPECT_EQ(veltoOf(std::string(R"(,"cloudFallback":)") + fallback)->cloudFallback, std::nullopt);
  }
}

// Two claims cancel each other, and a claim that falls out with its entry does not pass to another
// computer. In the repeated device case the first entry stays without a claim, though the second
// made one. Comparing whole vectors also checks how many computers were kept.
TEST(YourVelto, OnlyASingleClaimMakesAPrimaryComputer) {
  const struct {
    const char* name;
    std::string from;
    std::vector<bool> primaries;
  } cases[] = {
      {"one claim", fromElement(kDeviceA, false) + "," + fromElement(kDeviceB, true), {false, true}},
      {"two claims", fromElement(kDeviceA, true) + "," + fromElement(kDeviceB, true), {false, false}},
      {"a claim that does not read", fromElement("laptop", true) + "," + fromElement(kDeviceB, false), {false}},
      {"a claim on a repeated device",
       fromElement(kDeviceA, false) + "," + fromElement(std::string(kDeviceA), true), {false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto velto = veltoOf(R"(,"from":[)" + c.from + "]");
    std::vector<bool> primaries;
    for (const VeltoComputer& computer : velto->from) primaries.push_back(computer.primary);
    EXPECT_EQ(primaries, c.primaries);
  }

  std::string many;
  for (int i = 0; i < 25; ++i) {
    // 37 bytes hold the 36 characters of a UUID and the closing null: a 24-character prefix plus
    // the index padded to 12 digits.
    char device[37];
    std::snprintf(device, sizeof device, "00000000-0000-4000-8000-%012d", i);
    many += (i ? "," : "") + fromElement(device, i == 22);
  }
  const auto bounded = veltoOf(R"(,"from":[)" + many + "]");
  // Only entries 0 to 19 are kept, so the claim at index 22 is lost and no computer becomes
  // primary.
  EXPECT_THAT(bounded->from, SizeIs(20));
  for (const VeltoComputer& computer : bounded->from) EXPECT_FALSE(computer.primary);
}

// The device id is trimmed but keeps its letter case, while id() and the default path use lower
// case. A path that starts with a slash and a backslash is replaced by that default as well.
TEST(VeltoComputer, DefaultPathUsesTheLowerCasedDevice) {
  const auto velto = veltoOf(R"(,"from":[{"deviceId":" 0F8FAD5B-D9CB-469F-A165-70867728950E ","name":"Studio",
      "engines":"claude, codex"},{"deviceId":")" + std::string(kDeviceB) + R"(","name":"Desk","path":"/\\evil"}])");
  ASSERT_THAT(velto->from, SizeIs(2));
  EXPECT_EQ(velto->from[0].deviceID, "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(velto->from[0].id(), kDeviceA);
  EXPECT_EQ(velto->from[0].path, "/agents/computer/" + std::string(kDeviceA));
  EXPECT_EQ(velto->from[0].engines, "claude, codex");
  EXPECT_EQ(velto->from[1].path, "/agents/computer/" + std::string(kDeviceB));
}

// The fixed words of the page and its rows, byte for byte.
TEST(AgentsOverview, FixedWords) {
  // The words are written out again here, so a changed constant fails the test. Comparing a
  // string_view with a C string compares the characters, not the pointers.
  const std::pair<std::string_view, const char*> words[] = {
      {AgentsOverview::schema, "velto-agents-page/v1"},
      {AgentsOverview::defaultComputersLabel, "Computers"},
      {YourVelto::defaultPath, "/agents/velto"},
      {AgentsRow::defaultPath, "/agents"},
      {AgentsRow::noSection, "none"},
      {StatusWords::unknownWords, "Unknown"},
      {ComputerView::defaultName, "A computer of yours"},
      {WorkingItem::defaultPath, "/agents/sessions"},
      {WorkingItem::workingWords, "Working"},
      {WorkingItem::openNow, "Open now"},
      {AgentHere::inNoSpace, "In no space"},
      {SharedCap::defaultKind, "folder"},
      {ComputerShared::unknownShell, "unknown"},
      {ComputerShared::unreadShell, "Velto couldn't read this just now."},
  };
  for (const auto& [constant, expected] : words) EXPECT_EQ(constant, expected);
}

}  // namespace
}  // namespace velto
