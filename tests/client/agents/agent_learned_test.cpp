/*
 * Checks what an agent has learned (lessons and facts) and its weekly usefulness counts, all read
 * leniently from JSON. An unusable entry is dropped without failing its list, repeats keep the
 * first entry, and long lists are capped. Small builders produce valid JSON, so that a test states
 * only the members it cares about. The usefulness tests go through AgentDetail, where the weeks
 * are read from the agent member.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agent_detail.h"
#include "client/agents/agent_learned.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFeedback = "6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f";
constexpr const char* kHandle = "o/0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

JSONValue json(const std::string& text) { return JSONValue::parse(text); }

// Builds a lesson that is valid by itself, with currentRevision equal to revision. Extra members
// are raw JSON without a leading comma, which is added here.
std::string lesson(const std::string& members = "", const std::string& id = kFeedback, int revision = 1) {
  return R"({"feedbackId":")" + id + R"(","revision":)" + std::to_string(revision) +
         R"(,"currentRevision":)" + std::to_string(revision) + R"(,"lesson":"Be brief","feedback":"Too long")" +
         (members.empty() ? "" : "," + members) + "}";
}

// Snake_case spellings are accepted beside camelCase. The id joins the lower-cased feedback id and
// the revision, giving a text that ends in ":2" here.
TEST(AgentLearnedTest, LessonsKeepTheirRulesAndDropWhatBreaksThem) {
  const auto full = AgentLesson::read(json(lesson(
      R"("feedback_state":"active","state":"kept","for_all_agents":true,"answeredAt":"2026-03-01T10:15:30Z","handle":")" +
          std::string(kHandle) + R"(","interpretation":"shorter")",
      "6F1C2B7E-8D4A-4C3B-9E2F-1A2B3C4D5E6F", 2)));
  ASSERT_TRUE(full);
  EXPECT_EQ(full->id(), std::string(kFeedback) + ":2");
  EXPECT_TRUE(full->feedbackActive);
  EXPECT_TRUE(full->forAllAgents);
  EXPECT_EQ(full->state, "kept");
  EXPECT_TRUE(full->answeredAt.has_value());
  EXPECT_EQ(full->handle, kHandle);
  // A malformed handle is dropped alone and the lesson stays; a missing state reads as "live".
  const auto plain = AgentLesson::read(json(lesson(R"("handle":"o/nothex")")));
  EXPECT_EQ(plain->state, "live");
  EXPECT_EQ(plain->handle, std::nullopt);
  // The lesson text is not trimmed, an empty feedback text is allowed, and revision 1 may lag
  // behind current revision 3.
  EXPECT_EQ(AgentLesson::read(json(R"({"feedback_id":")" + std::string(kFeedback) +
                                   R"(","revision":1,"current_revision":3,"lesson":"  x ","feedback":""})"))
                ->lesson,
            "  x ");

  const std::string id = kFeedback;
  // These break a rule the lesson cannot do without: a proper id, a whole revision from 1 up to
  // the current one, a lesson that is not blank, and a feedback text. In the second, the numeric
  // feedbackId wins over the valid feedback_id, so there is no fallback.
  const char* dropped[] = {
      R"({"feedbackId":"x","revision":1,"currentRevision":1,"lesson":"a","feedback":"b"})",
      R"({"feedbackId":7,"feedback_id":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","revision":1,"currentRevision":1,"lesson":"a","feedback":"b"})",
      R"({"feedbackId":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","revision":0,"currentRevision":1,"lesson":"a","feedback":"b"})",
      R"({"feedbackId":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","revision":2.5,"currentRevision":3,"lesson":"a","feedback":"b"})",
      R"({"feedbackId":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","revision":2,"currentRevision":1,"lesson":"a","feedback":"b"})",
      R"({"feedbackId":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","revision":1,"lesson":"a","feedback":"b"})",
      R"({"feedbackId":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","revision":1,"currentRevision":1,"lesson":" \n ","feedback":"b"})",
      R"({"feedbackId":"6f1c2b7e-8d4a-4c3b-9e2f-1a2b3c4d5e6f","revision":1,"currentRevision":1,"lesson":"a"})",
  };
  for (const char* each : dropped) {
    SCOPED_TRACE(each);
    EXPECT_FALSE(AgentLesson::read(json(each)));
  }
}

// Anything without usable members reads as an empty value, not as an error.
TEST(AgentLearnedTest, ReadsLessonsOnceAndFactsOnlyFromAvailableMemory) {
  EXPECT_EQ(AgentLearned::read(json("[]")), AgentLearned{});
  EXPECT_EQ(AgentLearned::read(json("{}")), AgentLearned{});

  std::string sixty;
  // The revision differs in each of the 60, so none is a repeat and the cap of 50 alone shortens
  // the list.
  for (int i = 0; i < 60; ++i) sixty += (i ? "," : "") + lesson("", kFeedback, i + 1);
  EXPECT_EQ(AgentLearned::read(json(R"({"lessons":[)" + sixty + "]}")).lessons.size(), 50u);
  // The first two name the same feedback and revision in different letter case, so the second is a
  // repeat; revision 2 makes the third a lesson of its own.
  const AgentLearned twice = AgentLearned::read(json(R"({"lessons":[)" + lesson(R"("state":"first")") + "," +
                                                     lesson(R"("state":"second")", "6F1C2B7E-8D4A-4C3B-9E2F-1A2B3C4D5E6F") +
                                                     "," + lesson("", kFeedback, 2) + "]}"));
  ASSERT_EQ(twice.lessons.size(), 2u);
  EXPECT_EQ(twice.lessons[0].state, "first");

  const std::string fact = R"({"handle":")" + std::string(kHandle) + R"(","text":"Likes tea","by":"person"})";
  struct Case {
    std::string facts;
    std::size_t count;
    bool unavailable;
    bool more;
  };
  // Memory must be the boolean true: false and the text "true" both drop the items and the more
  // flag. Available memory without items is an empty list, not an unavailable one. In the last
  // case the repeated fact counts once and the entry with a bad handle is dropped.
  const Case cases[] = {
      {R"({"memoryAvailable":false,"items":[)" + fact + R"(],"more":true})", 0, true, false},
      {R"({"memoryAvailable":"true","items":[)" + fact + "]}", 0, true, false},
      {R"({"memory_available":true})", 0, false, false},
      {R"({"memoryAvailable":true,"items":[)" + fact + "," + fact + R"(,{"handle":"O/x"}],"more":true})", 1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facts);
    const AgentLearned read = AgentLearned::read(json(R"({"facts":)" + c.facts + "}"));
    // The list is present even when memory is unavailable, so factsUnavailable is what tells that
    // apart from having no facts.
    ASSERT_TRUE(read.facts.has_value());
    EXPECT_EQ(read.facts->size(), c.count);
    EXPECT_EQ(read.factsUnavailable, c.unavailable);
    EXPECT_EQ(read.more, c.more);
  }
  const auto read = AgentFact::read(json(fact));
  EXPECT_TRUE(read->byPerson);
  EXPECT_EQ(read->text, "Likes tea");
}

AgentDetail detail(const std::string& agent) {
  return StoredForm::decodeJSON<AgentDetail>(R"({"agent":)" + agent + "}");
}

// Builds one week with just its start unless further members are given; like lesson, it adds the
// comma itself.
std::string week(const std::string& start, const std::string& members = "") {
  return R"({"weekStart":")" + start + R"(")" + (members.empty() ? "" : "," + members) + "}";
}

// Without a list of weeks there is no value at all, which differs from the empty list further
// down.
TEST(AgentUsefulnessTest, ReadsTheFirstWeeksNewestFirstWithSoundCounts) {
  EXPECT_EQ(detail("[]").usefulness(), std::nullopt);
  EXPECT_EQ(detail(R"({"usefulness":[]})").usefulness(), std::nullopt);
  EXPECT_EQ(detail(R"({"usefulness":{"weeks":{}}})").usefulness(), std::nullopt);

  const auto weeks = detail(R"({"usefulness":{"weeks":[)" + week("2026-05-04", R"("filed":2,"handled":5)") + "," +
                            week("2026-05-18", R"("asked":3,"actedOn":7,"corrections":-4)") + "," +
                            week("2026-05-11", R"("filed":1.5,"handled":1e16,"asked":4,"acted_on":2)") + "," +
                            week("2026-05-04", R"("filed":9)") + "," + week("2026-5-4") + "," + week("2026-99-99") +
                            R"(,{"week_start":"2026-01-05"},"x"]}})")
                         .usefulness();
  ASSERT_TRUE(weeks);
  std::vector<std::string> starts;
  for (const auto& each : *weeks) starts.push_back(each.weekStart);
  // Starts are checked by shape, not by calendar: "2026-99-99" stays and sorts first, while
  // "2026-5-4" is dropped. The week sent as week_start is accepted too.
  EXPECT_THAT(starts, ElementsAre("2026-99-99", "2026-05-18", "2026-05-11", "2026-05-04", "2026-01-05"));
  // actedOn cannot exceed asked, so 7 becomes 3; the negative corrections next to it become 0.
  EXPECT_EQ((*weeks)[1].actedOn, 3);
  EXPECT_EQ((*weeks)[1].corrections, 0);
  // The fraction 1.5 and the huge 1e16 both count as 0, and acted_on is read as actedOn.
  EXPECT_EQ((*weeks)[2], (AgentUsefulnessWeek{"2026-05-11", 0, 0, 4, 2, 0}));
  // 2 filed plus 5 handled make 7; had the repeated week with 9 filed replaced the first, this
  // would be 9.
  EXPECT_EQ((*weeks)[3].did(), 7);

  std::string list;
  // The cap of 52 applies to the entries as sent, before bad ones are dropped. The 52 bad ones use
  // it up, so the eight valid weeks behind them are not reached and the list is empty.
  for (int i = 0; i < 52; ++i) list += R"("bad",)";
  for (int i = 0; i < 8; ++i) list += week("2026-01-0" + std::to_string(i + 1)) + (i < 7 ? "," : "");
  EXPECT_THAT(*detail(R"({"usefulness":{"weeks":[)" + list + "]}}").usefulness(), IsEmpty());
  std::string sixty;
  // Gives 60 distinct starts, from 2026-10-10 to 2026-12-13. Some days run past 31, up to 37,
  // which passes because only the shape is checked; the cap then leaves 52.
  for (int i = 0; i < 60; ++i) sixty += (i ? "," : "") + week("2026-" + std::to_string(10 + i / 28) + "-" + std::to_string(10 + i % 28));
  EXPECT_EQ(detail(R"({"usefulness":{"weeks":[)" + sixty + "]}}").usefulness()->size(), 52u);
}

}  // namespace
}  // namespace velto
