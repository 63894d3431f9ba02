/*
 * Checks the session reads of the agents API: the directory of sessions, the messages of a group
 * or a session, and a session's latest output. Each call is followed from its arguments to the
 * JSON body sent to its tool, and for the directory also back into a page. A directory answer must
 * repeat the view that was asked for, and its oversized or negative values are brought into
 * bounds. Arguments out of bounds must be refused with the phrase of the broken rule before
 * anything is sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/agents/agents_api.h"
#include "client/collaboration/session_directory.h"
#include "client/collaboration/session_messages.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::AgentsAPITest;

// The source file whose rules the refused calls break.
constexpr const char* kFile = "VeltoClient/agents_api_sessions.cpp";

// The scope is spliced in as JSON text, so a test can also pass null or another view. The default
// fits a query for history; any other query needs its own scope.
std::string directoryAnswer(const std::string& scope = R"({"view":"history"})") {
  return R"({"schema":"velto-session-directory/v1","schemaVersion":1,"sessions":[{"factKey":"f1"}],)"
         R"("read":{"matched":7,"nextCursor":"n2"},"scope":)" + scope + "}";
}

// All three tools get an answer first, since the calls below read what comes back as well as
// sending.
TEST_F(AgentsAPITest, SendsEachSessionReadsInput) {
  answer("velto_session_list", directoryAnswer());
  answer("velto_inbox_list", R"({"messages":[]})");
  answer("velto_session_ask", R"({"state":"idle"})");
  // The only query here with every filter set; the row after it leaves them empty and they vanish
  // from the body.
  const SessionDirectoryQuery history{SessionDirectoryView::history, "fix tests", "Studio", "app", 40};
  // Absent values are left out of the body, not sent as null or empty text. "mode" is added to
  // each directory read and "waitMs" to the latest output, without the caller giving them. The
  // limit of 200 is the largest that passes, as 201 is refused below, and the session "s 1" is
  // sent with its space.
  const testing::SendCase cases[] = {
      {"sessions", [&] { (void)api.sessions(history, std::nullopt); }, "velto_session_list",
       R"({"limit":40,"machine":"Studio","mode":"directory","query":"fix tests","repo":"app","view":"history"})"},
      {"more sessions", [&] { (void)api.sessions({SessionDirectoryView::history, {}, {}, {}, 200}, "n2"); },
       "velto_session_list", R"({"cursor":"n2","limit":200,"mode":"directory","view":"history"})"},
      {"a group", [&] { (void)api.messages(SessionMessageGroup::veltoReminders, std::nullopt, std::nullopt, 20); },
       "velto_inbox_list", R"({"group":"velto_reminders","limit":20})"},
      {"a session", [&] { (void)api.messages(std::nullopt, "s1", "c", 5); }, "velto_inbox_list",
       R"({"cursor":"c","limit":5,"sessionId":"s1"})"},
      {"latest output", [&] { (void)api.latestOutput("s 1"); }, "velto_session_ask",
       R"({"session":"s 1","waitMs":10000})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The count of matches is the server's, so it can be larger than the page: 7 matched while one
// session is listed, and the cursor leads to the rest.
TEST_F(AgentsAPITest, ReadsADirectoryPage) {
  answer("velto_session_list", directoryAnswer());
  const SessionDirectoryPage page = api.sessions({SessionDirectoryView::history, {}, {}, {}, 40}, std::nullopt);
  EXPECT_EQ(page.matched, 7);
  EXPECT_EQ(page.nextCursor, "n2");
  ASSERT_EQ(page.sessions.size(), 1u);
  // The query asks for history, so an answer for the observed view, or one that names no view, is
  // unreadable. Accepting it would show sessions of one view under the heading of another.
  for (const std::string& scope : {std::string(R"({"view":"observed"})"), std::string("null")}) {
    answer("velto_session_list", directoryAnswer(scope));
    EXPECT_THAT([&] { (void)api.sessions({SessionDirectoryView::history, {}, {}, {}, 40}, std::nullopt); },
                testing::throwsUnreadable("session directory view"));
  }
}

// One answer carries both faults, a list that is too long and counts below zero. They are
// corrected without failing the read, and no contract violation is recorded.
TEST_F(AgentsAPITest, ASessionsWorkIsCutToTheHouseBoundAndItsHookCountIsNeverNegative) {
  std::string work = "[";
  // Each entry equals its own index, so the last one kept tells which part of the list survived.
  for (int i = 0; i < 20'000; ++i) work += (i ? "," : "") + std::to_string(i);
  work += "]";
  answer("velto_session_list",
         R"({"schema":"velto-session-directory/v1","schemaVersion":1,"sessions":[{"factKey":"f1","work":)" + work +
             R"(,"delivery":{"leftForHook":-3,"passiveExpired":-2,"open":-1}}],"read":{"matched":1},)"
             R"("scope":{"view":"history"}})");
  const SessionDirectoryPage page = api.sessions({SessionDirectoryView::history, {}, {}, {}, 40}, std::nullopt);
  // The limit of 40 is for sessions; the bound on a session's work isn't part of the request and
  // is applied while reading.
  EXPECT_EQ(onlyBody("velto_session_list"), R"({"limit":40,"mode":"directory","view":"history"})");
  ASSERT_EQ(page.sessions.size(), 1u);
  const SessionDirectorySession& session = page.sessions.front();
  ASSERT_EQ(session.work.size(), 10'000u);
  // The cut keeps the front of the list: 10,000 entries from 0 end at 9,999.
  EXPECT_EQ(session.work.back(), JSONValue(9'999));
  ASSERT_TRUE(session.delivery.has_value());
  // The sent counts were -3, -2 and -1, each raised to 0.
  EXPECT_EQ(session.delivery->leftForHook, 0);
  EXPECT_EQ(session.delivery->passiveExpired, 0);
  EXPECT_EQ(session.delivery->open, 0);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each row breaks one rule and keeps the other arguments valid, so the expected phrase can come
// from that rule alone.
TEST_F(AgentsAPITest, RefusesBrokenSessionReadsWithoutSending) {
  // Both ends of the limits are tried: 0 and 201 for the directory, 0 and 51 for messages. An
  // empty cursor or session is refused, since a missing one is written as nullopt. Messages need a
  // group or a session; either alone passes in the first test, and with neither the call would ask
  // for everything.
  const testing::RefusedCase cases[] = {
      {"limit 0", [&] { (void)api.sessions({SessionDirectoryView::observed, {}, {}, {}, 0}, std::nullopt); },
       "bounded directory lookup"},
      {"limit 201", [&] { (void)api.sessions({SessionDirectoryView::observed, {}, {}, {}, 201}, std::nullopt); },
       "bounded directory lookup"},
      {"a long machine",
       [&] { (void)api.sessions({SessionDirectoryView::observed, {}, std::string(1001, 'm'), {}, 1}, std::nullopt); },
       "bounded directory filters"},
      {"an empty directory cursor", [&] { (void)api.sessions({SessionDirectoryView::observed, {}, {}, {}, 1}, ""); },
       "a bounded opaque directory cursor"},
      {"neither group nor session", [&] { (void)api.messages(std::nullopt, std::nullopt, std::nullopt, 5); },
       "every group only for one session's page"},
      {"an empty session", [&] { (void)api.messages(std::nullopt, "", std::nullopt, 5); },
       "one exact session, or all of them"},
      {"an empty cursor", [&] { (void)api.messages(SessionMessageGroup::fromYou, std::nullopt, "", 5); },
       "an opaque bounded cursor"},
      {"limit 51", [&] { (void)api.messages(SessionMessageGroup::fromYou, std::nullopt, std::nullopt, 51); },
       "a page the tool gives"},
      {"limit 0", [&] { (void)api.messages(SessionMessageGroup::fromYou, std::nullopt, std::nullopt, 0); },
       "a page the tool gives"},
      {"no session", [&] { (void)api.latestOutput(""); }, "one exact session"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
