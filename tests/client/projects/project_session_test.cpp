/*
 * Checks how JSON about a person's sessions becomes SessionFiling, ProjectSession, SessionsPage,
 * SessionFiled and FoldersNote values. Single values are parsed with JSONValue::parse and handed
 * to a read function, while whole answers go through StoredForm::decodeJSON. Most malformed fields
 * fall back to a default or drop just their own entry. A DecodingError is expected only where the
 * answer as a whole cannot be used, such as an array for a page or a folders answer with no note.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/velto_instant.h"
#include "client/projects/project_session.h"
#include "client/projects/sessions_page.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

SessionFiling filingOf(const std::string& json) { return SessionFiling::read(JSONValue::parse(json)); }

TEST(SessionFiling, ReadsTheDefaultsWhenMissingOrNotAnObject) {
  const SessionFiling defaults;
  EXPECT_EQ(SessionFiling::read(std::nullopt), defaults);
  EXPECT_EQ(filingOf("[1]"), defaults);
  EXPECT_EQ(defaults.status, "unknown");
  EXPECT_EQ(defaults.withdrawalsPending, 0);
  EXPECT_FALSE(defaults.closest());
}

// Three entries survive: a score sent as text, an empty project and a bare number are dropped. The
// projects b and c tie at 0.9, and the earlier one must win, so a later equal score may not
// replace the closest found so far.
TEST(SessionFiling, KeepsWellFormedScoresAndFindsTheClosest) {
  const SessionFiling filing = filingOf(R"({"by":"","status":3,"project":"","score":"0.5",
      "scores":[{"project":"a","score":0.5},{"project":"b","score":0.9},
                {"project":"c","score":0.9},{"project":"d","score":"0.99"},
                {"project":"","score":1},7]})");
  EXPECT_EQ(filing.by, "");
  EXPECT_EQ(filing.status, "unknown");
  EXPECT_FALSE(filing.project);
  EXPECT_FALSE(filing.score);
  ASSERT_EQ(filing.scores.size(), 3u);
  EXPECT_EQ(filing.closest(), (SessionFiling::Score{"b", 0.9}));
}

// A list counts by its length, so three items give 3, while a number is taken as it stands except
// that a negative one becomes 0.
TEST(SessionFiling, CountsPendingWithdrawalsFromAListOrANumber) {
  EXPECT_EQ(filingOf(R"({"withdrawalsPending":[1,2,3]})").withdrawalsPending, 3);
  EXPECT_EQ(filingOf(R"({"withdrawalsPending":-4})").withdrawalsPending, 0);
  EXPECT_EQ(filingOf(R"({"withdrawalsPending":2})").withdrawalsPending, 2);
}

// The match on "person" is case-sensitive, and a project beside it cancels the state.
TEST(SessionFiling, IsKeptOutOnlyByThePersonWithoutAProject) {
  EXPECT_TRUE(filingOf(R"({"by":"person"})").keptOut());
  EXPECT_FALSE(filingOf(R"({"by":"person","project":"p"})").keptOut());
  EXPECT_FALSE(filingOf(R"({"by":"Person"})").keptOut());
}

// An empty machine becomes absent, but an empty first prompt is kept as an empty string. The count
// -3 and the text "7" both read as 0. With no later time in the input, lastActive() falls back to
// firstAt.
TEST(ProjectSession, ReadsEveryFieldAndItsDefaults) {
  const auto session = ProjectSession::fromJSON(JSONValue::parse(R"({"readingKey":"rk",
      "sessionId":"42","harness":"cli","machine":"","day":"2024-05-01",
      "firstAt":"2024-05-01T10:00:00Z","firstPrompt":"","turns":-3,"lines":"7",
      "reading":{"status":"read"}})"));
  ASSERT_TRUE(session);
  EXPECT_EQ(session->sessionScope(), "session:cli:42");
  EXPECT_FALSE(session->machine);
  EXPECT_EQ(session->day, "2024-05-01");
  EXPECT_EQ(session->firstPrompt, "");
  EXPECT_EQ(session->turns, 0);
  EXPECT_EQ(session->lines, 0);
  EXPECT_EQ(session->read, "read");
  EXPECT_EQ(session->lastActive(), VeltoInstant::parse("2024-05-01T10:00:00Z"));
  EXPECT_EQ(session->filing, SessionFiling{});
}

TEST(ProjectSession, DropsASessionWithoutItsCore) {
  const char* cases[] = {
      R"({"sessionId":"1","harness":"h"})",
      R"({"readingKey":"","sessionId":"1","harness":"h"})",
      R"({"readingKey":"k","sessionId":"","harness":"h"})",
      R"({"readingKey":"k","sessionId":"1"})",
      R"("k")",
  };
  for (const char* json : cases) EXPECT_FALSE(ProjectSession::fromJSON(JSONValue::parse(json))) << json;
  const std::string long621 = R"({"readingKey":")" + std::string(621, 'k') +
                              R"(","sessionId":"1","harness":"h"})";
  EXPECT_FALSE(ProjectSession::fromJSON(JSONValue::parse(long621)));
}

// The entry b has no session id and the second a repeats a key, so only the first a is left. Among
// the projects, "p 2" goes for the space in its key and p3 for its empty name.
TEST(SessionsPage, KeepsTheFirstOfEachReadingKeyAndReadsCursorAndProjects) {
  ScopedContractRecorder contracts;
  const auto page = StoredForm::decodeJSON<SessionsPage>(R"({"sessions":[
      {"readingKey":"a","sessionId":"1","harness":"h"},
      {"readingKey":"b","harness":"h"},
      {"readingKey":"a","sessionId":"2","harness":"h"}],
      "cursor":"","projects":[{"key":"p-1","name":"One"},{"key":"p 2","name":"Two"},
      {"key":"p3","name":""},{"key":"p4","name":"Four"}]})");
  ASSERT_EQ(page.sessions.size(), 1u);
  EXPECT_EQ(page.sessions[0].sessionID, "1");
  EXPECT_FALSE(page.cursor);
  EXPECT_EQ(page.projects, (std::vector<NamedProject>{{"p-1", "One"}, {"p4", "Four"}}));
  // The cursor limit is 2048 characters. One more drops the cursor but not the page, and these
  // answers also show that the list of sessions may be absent.
  EXPECT_FALSE(
      StoredForm::decodeJSON<SessionsPage>(R"({"cursor":")" + std::string(2049, 'c') + R"("})")
          .cursor);
  EXPECT_EQ(
      StoredForm::decodeJSON<SessionsPage>(R"({"cursor":")" + std::string(2048, 'c') + R"("})")
          .cursor->size(),
      2048u);
  EXPECT_THROW((void)StoredForm::decodeJSON<SessionsPage>("[]"), DecodingError);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SessionFiled, ReadsTheReceiptLeniently) {
  EXPECT_EQ(StoredForm::decodeJSON<SessionFiled>("{}"), SessionFiled{});
  EXPECT_FALSE(StoredForm::decodeJSON<SessionFiled>(R"({"duplicate":"true"})").duplicate);
  const auto filed = StoredForm::decodeJSON<SessionFiled>(R"({"duplicate":true,"readings":[
      {"readingKey":"a","moved":true,"withdrawalsPending":[1,2]},
      {"readingKey":"b","moved":"yes","withdrawalsPending":2.5},{"readingKey":""}]})");
  // A list of two pending withdrawals counts as 2, the fraction 2.5 as 0, and the text "yes" is
  // not a true flag. The entry with an empty reading key is dropped.
  EXPECT_EQ(filed, (SessionFiled{true, {{"a", true, 2}, {"b", false, 0}}}));
}

// Null and blank both mean no note, and other text keeps its outer spaces. A note member that is
// absent is refused, so it must not be treated like null.
TEST(FoldersNote, ReadsNullBlankOrTheNoteAsSentAndRefusesTheRest) {
  EXPECT_EQ(StoredForm::decodeJSON<FoldersNote>(R"({"note":null})"), FoldersNote{});
  EXPECT_EQ(StoredForm::decodeJSON<FoldersNote>(R"({"note":"  "})"), FoldersNote{});
  EXPECT_EQ(StoredForm::decodeJSON<FoldersNote>(R"({"note":" x "})").note, " x ");
  for (const char* json : {"{}", R"({"note":3})", "[]"}) {
    try {
      (void)StoredForm::decodeJSON<FoldersNote>(json);
      // Reached only when decoding did not throw, so an input accepted by mistake fails the test
      // instead of passing silently.
      ADD_FAILURE() << json;
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.debugDescription(), "an answer about the folders note names the note, or null");
    }
  }
}

}  // namespace
}  // namespace velto
