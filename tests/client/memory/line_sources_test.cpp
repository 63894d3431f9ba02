/*
 * Checks how the sources of one card line are read from JSON: the label for them as a whole, up to
 * fifty single sources, and a note on how many more there are. The label decides whether there is
 * a result at all. After that, bad entries are left out, and a bad handle or link is removed while
 * its source stays. readLine reads a whole line, and onlySource wraps one source object in a valid
 * line to look at it alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/memory/line_sources.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kUUID = "12345678-1234-1234-1234-123456789abc";

std::optional<LineSources> readLine(const std::string& json) {
  const JSONValue line = JSONValue::parse(json);
  return LineSources::read(line);
}

// The line {"source": "Sources", "sources": [<one source object>]}'s one source.
std::optional<LineSource> onlySource(const std::string& source) {
  // The outer label is fixed and valid, so an empty result means that the source itself was left
  // out.
  const auto sources = readLine(R"({"source":"Sources","sources":[)" + source + "]}");
  if (!sources || sources->list.size() != 1) return std::nullopt;
  return sources->list[0];
}

class LineSourcesTest : public ContractRecorderTest {
 protected:
  // Runs after each test of this fixture, so all the malformed input below must be turned away
  // without recording a contract violation.
  void TearDown() override { EXPECT_THAT(contracts.violations(), IsEmpty()); }
};

// The limit of 600 counts characters, not code points: 600 accented letters of two code points
// each, 1,200 in all, still pass.
TEST_F(LineSourcesTest, NeedsALabelForTheSourcesAsAWhole) {
  // The closing space counts towards the 600 and is kept, which shows that the label isn't
  // trimmed.
  const std::string source600 = std::string(599, 's') + " ";
  std::string accented600;
  for (int i = 0; i < 600; ++i) accented600 += "e\u0301";
  const struct {
    const char* name;
    std::string json;
    std::optional<std::string> label;
  } cases[] = {
      {"white space only", R"({"source":" \n ","sources":[{"label":"x"}]})", std::nullopt},
      {"a number", R"({"source":3,"sources":[{"label":"x"}]})", std::nullopt},
      {"null", R"({"source":null})", std::nullopt},
      {"missing", R"({"sources":[{"label":"x"}]})", std::nullopt},
      {"601 characters", R"({"source":")" + std::string(601, 's') + R"("})", std::nullopt},
      {"600 characters ending in a space", R"({"source":")" + source600 + R"("})", source600},
      {"600 characters of two code points each", R"({"source":")" + accented600 + R"("})",
       accented600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sources = readLine(c.json);
    EXPECT_EQ(sources ? std::optional<std::string>(sources->label) : std::nullopt, c.label);
  }
  // No line at all, and a line that is an array and not an object, both give no sources.
  EXPECT_EQ(LineSources::read(std::nullopt), std::nullopt);
  EXPECT_EQ(readLine(R"(["source"])"), std::nullopt);
}

// A source's id is its place among those kept, not its place in the JSON.
TEST_F(LineSourcesTest, ReadsAtMostFiftyAndNumbersThoseKept) {
  std::string sixty = R"({"source":"S","sources":[)";
  for (int i = 0; i < 60; ++i) sixty += R"({"label":"L)" + std::to_string(i) + R"("},)";
  // Each entry was added with a comma after it, so the last comma is turned into the closing
  // bracket.
  sixty.back() = ']';
  sixty += "}";
  const auto many = readLine(sixty);
  ASSERT_TRUE(many);
  ASSERT_EQ(many->list.size(), 50u);
  EXPECT_EQ(many->list.back().id, 49);
  EXPECT_EQ(many->list.back().label, "L49");

  // The limit applies to entries looked at, not to entries kept: fifty blank labels use it up, and
  // the good one after them isn't reached.
  std::string late = R"({"source":"S","sources":[)";
  for (int i = 0; i < 50; ++i) late += R"({"label":" "},)";
  late += R"({"label":"fifty-first"}]})";
  EXPECT_THAT(readLine(late)->list, IsEmpty());

  // The entry without a label and the bare string are both left out, so "c", fourth in the JSON,
  // gets id 1.
  const auto gapped = readLine(
      R"({"source":"S","sources":[{"label":"a"},{"kind":"file"},"b",{"label":"c"}],
          "sourcesMore":"and 3 more"})");
  ASSERT_TRUE(gapped);
  ASSERT_EQ(gapped->list.size(), 2u);
  EXPECT_EQ(gapped->list[1].id, 1);
  EXPECT_EQ(gapped->list[1].label, "c");
  EXPECT_EQ(gapped->more, "and 3 more");
  // The newest source is simply the first in the list, so the order in the JSON matters.
  EXPECT_EQ(gapped->newest(), gapped->list[0]);
  EXPECT_EQ(readLine(R"({"source":"S","sources":{"label":"a"}})")->newest(), std::nullopt);
}

// Slashes in front are accepted and stay in the stored handle, but a doubled slash after the
// letter is not. The letter must be a small a or o, while the UUID may be in capitals.
TEST_F(LineSourcesTest, KeepsOnlyHandlesOfOriginalsAndObservations) {
  const std::string upper = "O/" + std::string("ABCDEF78-1234-1234-1234-123456789ABC");
  const struct {
    std::string handle;
    bool kept;
  } cases[] = {
      {std::string("a/") + kUUID, true},
      {"o/ABCDEF78-1234-1234-1234-123456789ABC", true},
      {std::string("//o/") + kUUID, true},
      {std::string("v/") + kUUID, false},
      {"a/not-a-uuid", false},
      {"a/", false},
      {std::string("/") + kUUID, false},
      {std::string("a//") + kUUID, false},
      {std::string("a/") + kUUID + "/x", false},
      {std::string(" a/") + kUUID, false},
      {upper, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handle);
    const auto source = onlySource(R"({"label":"L","handle":")" + c.handle + R"("})");
    ASSERT_TRUE(source);
    // A refused handle is removed but its source stays. With no app link in these cases, opens()
    // depends on the handle alone.
    EXPECT_EQ(source->handle, c.kept ? std::optional<std::string>(c.handle) : std::nullopt);
    EXPECT_EQ(source->opens(), c.kept);
  }
}

// The scheme must match in full but in any letter case, so VELTO: passes and velto-debug: doesn't.
// The slashes aren't needed, and a space inside the link makes it unreadable.
TEST_F(LineSourcesTest, KeepsOnlyLinksIntoTheApp) {
  const struct {
    const char* app;
    bool kept;
  } cases[] = {
      {"velto://open/memory?x=1", true},
      {"VELTO://open", true},
      {"velto:open", true},
      {"velto-debug://open", false},
      {"https://velto.app/open", false},
      {"not a url", false},
      {"velto://open/a b", false},
      {"  ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.app);
    const auto source = onlySource(std::string(R"({"label":"L","app":")") + c.app + R"("})");
    ASSERT_TRUE(source);
    EXPECT_EQ(source->app, c.kept ? std::optional<std::string>(c.app) : std::nullopt);
    EXPECT_EQ(source->opens(), c.kept);
  }
}

TEST_F(LineSourcesTest, NamesTheKindAndTheOverflow) {
  // A kind that is absent or blank becomes "memory"; another text is kept with its spaces.
  EXPECT_EQ(onlySource(R"({"label":"L"})")->kind, "memory");
  EXPECT_EQ(onlySource(R"({"label":"L","kind":"  "})")->kind, "memory");
  EXPECT_EQ(onlySource(R"({"label":" L ","kind":" file "})")->kind, " file ");
  EXPECT_EQ(onlySource(R"({"label":" L "})")->label, " L ");

  // A null sourcesMore lets sources_more take over, but a number there blocks it and leaves no
  // note. AboutYou differs, as a null seen_at hides seenAt.
  const struct {
    const char* more;
    std::optional<std::string> read;
  } cases[] = {
      {R"("sourcesMore":"3 more","sources_more":"x")", "3 more"},
      {R"("sourcesMore":3,"sources_more":"x")", std::nullopt},
      {R"("sourcesMore":null,"sources_more":"x")", "x"},
      {R"("sources_more":"x")", "x"},
      {R"("sourcesMore":" ")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.more);
    const auto sources = readLine(std::string(R"({"source":"S",)") + c.more + "}");
    ASSERT_TRUE(sources);
    EXPECT_EQ(sources->more, c.read);
  }
}

}  // namespace
}  // namespace velto
