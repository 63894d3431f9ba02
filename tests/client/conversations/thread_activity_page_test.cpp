/*
 * Checks which activity steps become entries, where the fields of an entry come from and how a
 * page gathers entries. Reading one step either gives an entry or refuses it as not shown. Reading
 * a page leaves out the items that make no entry, keeps the first of those that share a seq and
 * orders the rest by ascending seq, so callers need not sort.
 */
#include "client/conversations/thread_activity_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

std::optional<ThreadActivityEntry> entry(std::string_view json) {
  return ThreadActivityEntry::read(JSONValue::parse(json));
}

TEST(ThreadActivityEntry, ReadsTheStepsThisClientShows) {
  struct Case {
    const char* name;
    const char* json;
    bool shown;
  };
  // Kind decides first: an activity is shown whatever its phase, an assistant step only in the
  // commentary phase, and a tool step not even then. A missing kind, or a seq that is missing or
  // fractional, refuses the step.
  const Case cases[] = {
      {"an activity", R"({"seq":1,"kind":"activity"})", true},
      {"an activity whatever its phase", R"({"seq":1,"kind":"activity","data":{"phase":"x"}})",
       true},
      {"commentary", R"({"seq":1,"kind":"assistant.message","data":{"phase":"commentary"}})",
       true},
      {"an assistant step of another phase",
       R"({"seq":1,"kind":"assistant.message","data":{"phase":"final"}})", false},
      {"an assistant step without a phase", R"({"seq":1,"kind":"assistant.message"})", false},
      {"another kind", R"({"seq":1,"kind":"tool","data":{"phase":"commentary"}})", false},
      {"no seq", R"({"kind":"activity"})", false},
      {"a seq that is a fraction", R"({"seq":1.5,"kind":"activity"})", false},
      {"no kind", R"({"seq":1})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(entry(c.json).has_value(), c.shown);
  }
  // A seq sent as the string "7" is read as the number 7, and the phase is compared after
  // trimming.
  const auto commentary =
      entry(R"({"seq":"7","kind":"assistant.note","data":{"phase":" commentary "}})");
  ASSERT_TRUE(commentary);
  EXPECT_EQ(commentary->seq, 7);
  EXPECT_EQ(commentary->id(), "7");
  EXPECT_TRUE(commentary->commentary());
}

TEST(ThreadActivityEntry, ReadsItsFieldsFromData) {
  // The blank summary gives way to the trimmed title, and observedAt is preferred to created_at.
  // Text keeps its surrounding spaces.
  const auto full = entry(
      R"({"seq":3,"kind":"activity","created_at":"2024-05-01T10:00:00Z","data":{)"
      R"("summary":"  ","title":" Ran tests ","lifecycle":"done","tool_name":"bash",)"
      R"("text":"  padded ","delta":"d","observedAt":"2024-05-01T10:00:05.5Z"}})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->summary, "Ran tests");
  EXPECT_EQ(full->lifecycle, "done");
  EXPECT_EQ(full->toolName, "bash");
  EXPECT_EQ(full->text, "  padded ");
  EXPECT_EQ(full->at, testing::at("2024-05-01T10:00:05.500Z"));

  struct Case {
    const char* name;
    const char* data;
    std::optional<std::string> text;
    std::optional<Date> at;
    std::string summary;
  };
  // Fallback differs by field. A text of 42 is no string, so delta is used, but an empty text
  // counts as present and hides delta. An observedAt of "soon" leaves the time empty instead of
  // returning to createdAt.
  const Case cases[] = {
      {"nothing", "{}", std::nullopt, testing::at("2024-05-01T10:00:00Z"), "Assistant update"},
      {"a number as text falls back to the delta", R"({"text":42,"delta":"d"})", "d",
       testing::at("2024-05-01T10:00:00Z"), "Assistant update"},
      {"an empty text is a text", R"({"text":"","delta":"d"})", "",
       testing::at("2024-05-01T10:00:00Z"), "Assistant update"},
      {"an observation that does not read has no time", R"({"observedAt":"soon"})",
       std::nullopt, std::nullopt, "Assistant update"},
      {"a summary wins over a title", R"({"summary":"S","title":"T"})", std::nullopt,
       testing::at("2024-05-01T10:00:00Z"), "S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto read = entry(std::string(R"({"seq":1,"kind":"activity","createdAt":)"
                                        R"("2024-05-01T10:00:00Z","data":)") +
                            c.data + "}");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, c.text);
    EXPECT_EQ(read->at, c.at);
    EXPECT_EQ(read->summary, c.summary);
  }
}

TEST(ThreadActivityPage, KeepsTheFirstOfEachSeqOldestFirst) {
  ScopedContractRecorder contracts;
  const auto items = testing::blocks(
      R"([{"seq":5,"kind":"activity","data":{"summary":"first five"}},)"
      R"({"seq":3,"kind":"activity"},{"seq":5,"kind":"activity","data":{"summary":"second five"}},)"
      R"({"seq":4,"kind":"activity"},{"kind":"activity"},"x"])");
  // Of the six items, the one without a seq and the bare string make no entry, leaving 5, 3, 5, 4.
  // The later 5 is discarded, which gives 3, 4, 5 with "first five" last. The second argument
  // comes back unchanged as before.
  const ThreadActivityPage page = ThreadActivityPage::read(items, "c-9");
  ASSERT_EQ(page.entries.size(), 3U);
  EXPECT_EQ(page.entries[0].seq, 3);
  EXPECT_EQ(page.entries[1].seq, 4);
  EXPECT_EQ(page.entries[2].summary, "first five");
  EXPECT_EQ(page.before, "c-9");
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace velto
