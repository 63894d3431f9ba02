/*
 * Pins down how AgentsRow::read turns a JSON object into an agents row: what is trimmed, what is
 * dropped, what falls back to a default and which faults leave no row. Most tests pass JSON text
 * through rowOf and compare the resulting fields with literals. The others check the lookups a
 * finished row offers, the sign-out rule for members and the raw spellings of RowKind. Where a
 * ScopedContractRecorder is in scope, the test also asserts on the violations it recorded.
 */
#include "client/agents/agents_row.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::optional<AgentsRow> rowOf(const std::string& json) {
  return AgentsRow::read(JSONValue::parse(json));
}

TEST(AgentsRow, ReadsEveryFieldOfAFullRow) {
  ScopedContractRecorder contracts;
  const auto row = rowOf(R"({
      "ref":" job:1 ","agentId":"A1","grantIds":["g1","has space",7,"g2"],"deviceId":"D1",
      "kind":"job","section":" Jobs ","name":"Morning mail","about":"Reads mail",
      "line":"Every day at 8","status":{"words":"Running","tone":"ok"},
      "fix":{"words":"Reconnect","path":"/keys/mail"},
      "computer":{"deviceId":"D1","name":"Laptop"},
      "lastUse":{"at":"2026-03-01T08:00:00Z","basis":"run","words":"This morning"},
      "reach":{"words":"Your mail","wide":true,"askFirst":false,"cap":{"id":"c1","label":"Mail"}},
      "paused":true,"path":"/agents/job/1","actions":{"rename":true,"pause":1,"remove":"sign_out"},
      "count":3,"members":[{"ref":"m1","deviceId":"D2","kind":"phone"},{"ref":"bad ref"},"m3"],
      "face":" \ud83e\udd16 "})");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->ref, "job:1");
  EXPECT_EQ(row->id(), "job:1");
  EXPECT_EQ(row->agentID, "A1");
  EXPECT_THAT(row->grantIDs, ElementsAre("g1", "g2"));
  EXPECT_EQ(row->kind, RowKind::job);
  EXPECT_EQ(row->section, "Jobs");
  EXPECT_EQ(row->about, "Reads mail");
  EXPECT_EQ(row->line, "Every day at 8");
  EXPECT_EQ(row->status, (StatusWords{"Running", StatusWords::Tone::ok}));
  EXPECT_EQ(row->fix, (AgentsRowFix{"Reconnect", "/keys/mail"}));
  EXPECT_EQ(row->computer, (RowComputer{"D1", "Laptop", "Laptop"}));
  EXPECT_EQ(row->lastUse, (LastUse{"2026-03-01T08:00:00Z", "run", "This morning"}));
  EXPECT_EQ(row->reach, (RowReach{"Your mail", true, false, "c1", "Mail"}));
  EXPECT_TRUE(row->paused);
  EXPECT_EQ(row->path, "/agents/job/1");
  // The number 1 is not the boolean true, so pause reads as false.
  EXPECT_EQ(row->actions, (RowActions{true, false, RowActions::Remove::signOut}));
  // The count comes from its own field: it stays 3 although just one of the three listed members
  // survives.
  EXPECT_EQ(row->count, 3);
  // The second member goes because its ref holds a space, the third because it is a string and not
  // an object.
  EXPECT_THAT(row->members, ElementsAre(RowMember("m1", "D2", RowKind::phone)));
  // JSON writes this character as the surrogate pair d83e dd16, which joins to U+1F916; the spaces
  // around it are trimmed.
  EXPECT_EQ(row->face, "\U0001F916");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(AgentsRow, FallsBackFieldByFieldOnABareRow) {
  const auto row = rowOf(R"({"ref":"r","name":"Laptop","deviceId":"d1","kind":"computer"})");
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->section, "none");
  EXPECT_EQ(row->about, "Laptop");
  // With neither line nor about given, the name stands in; when about is present it comes first,
  // as the second row below shows.
  EXPECT_EQ(row->line, "Laptop");
  EXPECT_EQ(row->status, (StatusWords{"Unknown", StatusWords::Tone::quiet}));
  EXPECT_EQ(row->path, "/agents");
  EXPECT_EQ(row->actions, RowActions{});
  EXPECT_EQ(row->reach, RowReach{});
  EXPECT_EQ(row->lastUse, LastUse{});
  EXPECT_EQ(row->count, 1);
  EXPECT_EQ(row->face, std::nullopt);
  // A row that lists no members becomes its own single member, carrying its ref, device and kind.
  // This is an ASSERT because the next line indexes the list.
  ASSERT_THAT(row->members, ElementsAre(RowMember("r", "d1", RowKind::computer)));
  EXPECT_TRUE(row->members[0].signsOut());

  const auto aboutOnly = rowOf(R"({"ref":"r","name":"N","about":"About it"})");
  EXPECT_EQ(aboutOnly->line, "About it");
}

TEST(AgentsRow, IsAbsentWithoutAnIDRefOrAName) {
  for (const std::string& json : std::vector<std::string>{
           R"({"ref":"a b","name":"N"})",
           R"({"ref":"r"})",
           R"({"ref":"r","name":"   "})",
           R"({"ref":7,"name":"N"})",
           R"({"ref":"r","name":")" + std::string(201, 'n') + R"("})",
           std::string(R"(["r"])"),
       }) {
    SCOPED_TRACE(json);
    EXPECT_EQ(rowOf(json), std::nullopt);
  }
  EXPECT_EQ(AgentsRow::read(JSONValueRef()), std::nullopt);
}

TEST(AgentsRow, CountKindRemoveAndFaceRules) {
  const struct {
    // Raw JSON members without braces, spliced in after ref and name below.
    std::string members;
    // Zero, negative, fractional and quoted counts read as 1; 12 is kept.
    std::int64_t count;
    // Kinds match exactly: System_Agent and a job with a leading space both become unknown, since
    // nothing is trimmed or lowercased first.
    RowKind kind;
    RowActions::Remove remove;
    bool face;
  } cases[] = {
      {R"("count":0,"kind":"system_agent","actions":{"remove":"revoke"},"face":"\ud83d\ude00")", 1,
       RowKind::systemAgent, RowActions::Remove::revoke, true},
      {R"("count":-4,"kind":"System_Agent","actions":{"remove":"revoke "},"face":"ab")", 1,
       RowKind::unknown, RowActions::Remove::none, false},
      {R"("count":2.5,"kind":" job","actions":{"remove":"clear"},"face":7)", 1, RowKind::unknown,
       RowActions::Remove::clear, false},
      {R"("count":"4","kind":7,"actions":{"remove":"none"})", 1, RowKind::unknown,
       RowActions::Remove::none, false},
      {R"("count":12,"kind":"cli","actions":"revoke")", 12, RowKind::cli, RowActions::Remove::none,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    const auto row = rowOf(R"({"ref":"r","name":"N",)" + c.members + "}");
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->count, c.count);
    EXPECT_EQ(row->kind, c.kind);
    EXPECT_EQ(row->actions.remove, c.remove);
    EXPECT_EQ(row->face.has_value(), c.face);
  }
}

TEST(AgentsRow, AFixNeedsWordsAndASitePath) {
  const struct {
    std::string fix;
    // Whitespace around a path is trimmed, but a tab inside it is refused. Two leading slashes, or
    // a slash and a backslash, are refused because browsers take what follows as a host. The long
    // case is 301 characters, slash included.
    bool kept;
  } cases[] = {
      {R"({"words":"Fix","path":"/keys"})", true},
      {R"({"words":"Fix","path":" /keys\n"})", true},
      {R"({"words":"Fix","path":"keys"})", false},
      {R"({"words":"Fix","path":"//evil.example/x"})", false},
      {R"({"words":"Fix","path":"/\\evil.example"})", false},
      {R"({"words":"Fix","path":"/a\tb"})", false},
      {R"({"words":"Fix","path":"/)" + std::string(300, 'p') + R"("})", false},
      {R"({"path":"/keys"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fix);
    EXPECT_EQ(AgentsRowFix::read(JSONValue::parse(c.fix)).has_value(), c.kept);
  }
}

TEST(AgentsRow, AHostilePathFallsBackToTheAgentsPage) {
  // Here C++ decodes once and JSON again: four backslashes in the source reach the reader as one.
  // Unlike a bad fix, which is dropped, a bad path is replaced and the row stays.
  for (const std::string path : {"//evil.example", "/\\\\evil.example", "https://evil.example/",
                                 "/a\\u0000b", "agents"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(rowOf(R"({"ref":"r","name":"N","path":")" + path + R"("})")->path, "/agents");
  }
}

TEST(AgentsRow, MatchesRefsAndDevicesWithoutLetterCase) {
  const auto row = rowOf(R"({"ref":"Row1","name":"N","agentId":"agent-ABC","deviceId":"Dev1",
      "grantIds":["Grant1"],"members":[{"ref":"Mem1","deviceId":"MemDev"}]})");
  ASSERT_TRUE(row.has_value());
  for (const char* ref : {"row1", "AGENT-abc", "DEV1", "grant1", "MEM1"}) {
    SCOPED_TRACE(ref);
    EXPECT_TRUE(row->answers(ref));
  }
  // A member's device id is no ref of the row, while its ref is; isDevice below draws the line the
  // other way round.
  EXPECT_FALSE(row->answers("memdev"));
  EXPECT_TRUE(row->isDevice("dev1"));
  EXPECT_TRUE(row->isDevice("MEMDEV"));
  EXPECT_FALSE(row->isDevice("mem1"));
  EXPECT_FALSE(row->isDevice(std::nullopt));
  // The agent id wins over the grants and keeps its own letter case; without it the first grant is
  // used, and with neither there is no target.
  EXPECT_EQ(row->grantTarget(), "agent-ABC");

  EXPECT_EQ(rowOf(R"({"ref":"r","name":"N","grantIds":["g1","g2"]})")->grantTarget(), "g1");
  EXPECT_EQ(rowOf(R"({"ref":"r","name":"N"})")->grantTarget(), std::nullopt);
}

TEST(RowMember, SignsOutOnlyAComputerOrPhoneWithADevice) {
  ScopedContractRecorder contracts;
  EXPECT_TRUE(RowMember("r", "d", RowKind::phone).signsOut());
  EXPECT_FALSE(RowMember("r", std::nullopt, RowKind::computer).signsOut());
  EXPECT_FALSE(RowMember("r", "d", RowKind::device).signsOut());
  (void)RowMember("", std::nullopt, RowKind::unknown);
  // Building a member with an empty ref reports a violation and still returns, so the single entry
  // also shows that the three members above broke no rule.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a member has a ref",
                                      "VeltoClient/agents_row.cpp")));
}

TEST(RowKind, RawValuesInOrder) {
  const std::pair<RowKind, const char*> cases[] = {
      {RowKind::velto, "velto"},       {RowKind::computer, "computer"},
      {RowKind::job, "job"},           {RowKind::connector, "connector"},
      {RowKind::connection, "connection"}, {RowKind::program, "program"},
      {RowKind::cli, "cli"},           {RowKind::phone, "phone"},
      {RowKind::device, "device"},     {RowKind::cloud, "cloud"},
      {RowKind::unknown, "unknown"},   {RowKind::systemAgent, "system_agent"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rawValue(cases[i].first), cases[i].second);
    EXPECT_EQ(allCases<RowKind>()[i], cases[i].first);
  }
  EXPECT_EQ(fromRawValue<RowKind>("systemAgent"), std::nullopt);
}

}  // namespace
}  // namespace velto
