/*
 * Checks how JSON answers become directory sessions and pages, and how queries are built. A
 * session is readable once it has a factKey that is not blank; its display name, role, waiting
 * words and recipient are then derived from whatever else was there, with fallbacks for what was
 * not. A page is stricter: a broken count, version or identity makes the whole read throw. A query
 * goes the other way, reporting arguments outside its bounds to the contract recorder and keeping
 * them. Tests that look at contracts create the recorder before the calls whose reports they
 * check.
 */
#include "client/collaboration/session_directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include "tests/client/collaboration/collaboration_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::unreadableAs;
using testing::with;
using testing::without;

// An unreadable text is recorded as a failure that prints the JSON, and the default session
// returned in its place lets the calling test run on without dereferencing an empty optional.
SessionDirectorySession session(const std::string& json) {
  const auto read = SessionDirectorySession::read(JSONValue::parse(json));
  EXPECT_TRUE(read.has_value()) << json;
  return read.value_or(SessionDirectorySession{});
}

TEST(SessionDirectorySession, ReadsNamesPresenceAndActivity) {
  // With no name given, displayName falls back to the trimmed factKey. Presence and freshness have
  // words for "not there", while activity stays empty.
  const SessionDirectorySession bare = session(R"({"factKey":" fk-1 ","harness":"  ","provider":"codex"})");
  EXPECT_EQ(bare.factKey, "fk-1");
  EXPECT_EQ(bare.displayName, "fk-1");
  EXPECT_EQ(bare.provider, "codex");
  EXPECT_EQ(bare.presence, "unknown");
  EXPECT_EQ(bare.presenceFreshness, "unobserved");
  EXPECT_EQ(bare.activity, std::nullopt);
  EXPECT_EQ(session(R"({"factKey":"f"})").provider, "Unknown provider");
  // State words are matched with their case, so "Observed" counts as no known state.
  EXPECT_EQ(session(R"({"factKey":"f","presence":{"state":"Observed"}})").presence, "unknown");
  // Freshness keeps its surrounding spaces, unlike factKey, which is trimmed.
  const SessionDirectorySession seen =
      session(R"({"factKey":"f","name":"Fixer","cwd":"/w","presence":{"state":"observed","freshness":" live ",)"
              R"("activity":{"state":"needs_input"}}})");
  EXPECT_EQ(seen.displayName, "Fixer");
  EXPECT_EQ(seen.workspace, "/w");
  EXPECT_EQ(seen.presence, "observed");
  EXPECT_EQ(seen.presenceFreshness, " live ");
  EXPECT_EQ(seen.activity, SessionActivity::needsInput);
  EXPECT_EQ(sessionActivityLine(*seen.activity), "Has a question where it runs");
  // An activity object without a known state reads as unknown, which differs from the nullopt
  // given when there is no activity object.
  EXPECT_EQ(session(R"({"factKey":"f","presence":{"activity":{}}})").activity, SessionActivity::unknown);
  EXPECT_EQ(session(R"({"factKey":"f","presence":{"activity":{"state":"napping"}}})").activity, SessionActivity::unknown);
  // A session is refused when its key is missing or blank, even if it has a name, and so is a
  // value that is not an object.
  for (const char* refused : {"{}", R"({"factKey":"  "})", R"({"name":"x"})", "[]"}) {
    EXPECT_EQ(SessionDirectorySession::read(JSONValue::parse(refused)), std::nullopt) << refused;
  }
}

// The number of messages comes from the state counts: queued 2 and unknown 1 give "3 messages",
// and the unknown one turns the ending into "delivery unconfirmed". An open count beside the
// states is not added on top: open 1 with queued 1 is still "1 message". Expired context messages
// form a separate last part, which can also stand alone.
TEST(SessionDirectorySession, SaysWhatWaits) {
  struct Case {
    const char* delivery;
    std::optional<std::string> words;
  } const cases[] = {
      {R"({"states":[{"state":"queued","count":2},{"state":"unknown","count":1}]})",
       "3 messages waiting \u00B7 delivery unconfirmed"},
      {R"({"open":1,"states":[{"state":"queued","count":1}],"passiveExpired":2})",
       "1 message waiting \u00B7 queued \u00B7 2 context messages expired before delivery"},
      {R"({"passiveExpired":1})", "1 context message expired before delivery"},
      {R"("soon")", std::nullopt},
      {R"({"passiveExpired":-3})", std::nullopt},
      {R"({"open":-2,"states":[{"state":"unknown","count":-1}]})", std::nullopt},
  };
  // Negative counts and a delivery that is not an object come from the wire, so they must read
  // without breaking a contract.
  ScopedContractRecorder contracts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delivery);
    const SessionDirectorySession read = session(std::string(R"({"factKey":"f","delivery":)") + c.delivery + "}");
    // Even the text "soon" gives a delivery value, just one with nothing to say; only the words
    // are absent.
    ASSERT_TRUE(read.delivery.has_value());
    EXPECT_EQ(read.waitingWords(), c.words);
    // A negative passiveExpired must not survive the read, whatever the words are.
    EXPECT_GE(read.delivery->passiveExpired, 0);
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
  // A null delivery is absent, while a value of the wrong type gives default facts. Callers can
  // therefore tell the two apart.
  EXPECT_EQ(session(R"({"factKey":"f","delivery":null})").delivery, std::nullopt);
  EXPECT_EQ(session(R"({"factKey":"f","delivery":"x"})").delivery, SessionDeliveryFacts{});
}

// The drive is taken from the first managed observation whose driveId is not blank. Here the blank
// one and the one without "managed" are passed over, and "d2" wins over the route owner "d9". The
// binding "lead:x" makes the role "Lead".
TEST(SessionDirectorySession, FindsItsManagedBinding) {
  const SessionDirectorySession lead = session(
      R"({"factKey":"f","nativeObservations":{"observations":[{"managed":{"driveId":"  "}},{"other":1},)"
      R"({"managed":{"driveId":"d2","bindingId":"lead:x"}}]},"route":{"owner":{"driveId":"d9"},"worker":"live"}})");
  EXPECT_EQ(lead.driveID, "d2");
  EXPECT_EQ(lead.roleWords(), "Lead \u00B7 d2");
  EXPECT_TRUE(lead.workerLive());
  // With no usable observation the route owner supplies the drive. There is then no binding, so
  // the role is the plain "Managed".
  const SessionDirectorySession routed = session(
      R"({"factKey":"f","nativeObservations":{"observations":[{"managed":{"driveId":""}}]},"route":{"owner":{"driveId":"d9"}}})");
  EXPECT_EQ(routed.driveID, "d9");
  EXPECT_EQ(routed.bindingID, std::nullopt);
  EXPECT_EQ(routed.roleWords(), "Managed \u00B7 d9");
  EXPECT_FALSE(routed.workerLive());
  EXPECT_EQ(session(R"({"factKey":"f"})").roleWords(), std::nullopt);
}

TEST(SessionDirectorySession, AddressesItselfAsARecipient) {
  // The detail joins the parts that are present with middle dots. The repository shows as its last
  // path component, so "/src/app/" gives "app" despite the trailing slash. The 20-character
  // session id is cut to its first 8 and last 4 characters around an ellipsis.
  const SessionDirectorySession full = session(
      R"({"factKey":"f","displayName":"Fixer","harness":"claude","machineLabel":"Studio","repoRoot":"/src/app/",)"
      R"("profile":"work","nativeSessionId":"0123456789abcdefghij"})");
  EXPECT_EQ(full.recipient(),
            ChatRecipient::make("f", "Fixer on Studio",
                                "claude \u00B7 Studio \u00B7 app \u00B7 work \u00B7 session 01234567\u2026ghij"));
  // An id of 16 characters is shown whole, and absent parts leave no stray separators.
  EXPECT_EQ(session(R"({"factKey":"f","nativeSessionId":"0123456789abcdef"})").recipient()->detail,
            "session 0123456789abcdef");
  EXPECT_EQ(session(R"({"factKey":"f"})").recipient(), ChatRecipient::make("f", "f", std::nullopt));
  // A key of 201 characters still reads as a session, but that session cannot be addressed.
  EXPECT_EQ(session(R"({"factKey":")" + std::string(201, 'k') + "\"}").recipient(), std::nullopt);
}

// A directory answer with `count` sessions.
JSONValue pageJSON(int count, const std::string& view = "observed") {
  // The keys f0, f1 and so on differ, and "matched" equals the count, so the answer passes the
  // identity and count checks until a test changes a member.
  std::string sessions;
  for (int i = 0; i < count; ++i) sessions += (i ? "," : "") + std::string(R"({"factKey":"f)") + std::to_string(i) + "\"}";
  return JSONValue::parse(R"({"schema":"velto-session-directory/v1","schemaVersion":1,"sessions":[)" + sessions +
                          R"(],"read":{"matched":)" + std::to_string(count) + R"(},"scope":{"view":")" + view + "\"}}");
}

// With a limit of 40, a page of 40 reads and one of 41 throws. Faults in the page's shape and
// faults in its keys carry different failure names, and one session without a factKey refuses the
// whole page instead of being skipped.
TEST(SessionDirectoryPage, RefusesBrokenPages) {
  const SessionDirectoryPage page = SessionDirectoryPage::read(pageJSON(40), 40);
  EXPECT_EQ(page.sessions.size(), 40u);
  EXPECT_TRUE(page.coverage.isNull());
  EXPECT_EQ(page.memoryNote, std::nullopt);
  struct Case {
    const char* name;
    JSONValue value;
    const char* failure;
  } const cases[] = {
      {"41 sessions", pageJSON(41), "session directory"},
      {"matched below the count", with(pageJSON(4), "read", R"({"matched":3})"), "session directory"},
      {"schemaVersion 2", with(pageJSON(1), "schemaVersion", "2"), "session directory"},
      {"no read", without(pageJSON(1), "read"), "session directory"},
      {"a repeated factKey", with(with(pageJSON(2), "sessions", R"([{"factKey":"a"},{"factKey":"a"}])"), "read", R"({"matched":2})"),
       "session directory identities"},
      {"a session without factKey", with(pageJSON(1), "sessions", R"([{"name":"a"}])"), "session directory identities"},
  };
  testing::expectEachUnreadable(cases, [](const JSONValue& value) { return SessionDirectoryPage::read(value, 40); });
}

// A note is wanted when memoryAvailable is false or when the code is "memory_unavailable", even
// beside memoryAvailable true. The answer's own note is used if it can be read; otherwise the
// built-in one stands in.
TEST(SessionDirectoryPage, ReadsTheMemoryNote) {
  const std::string builtIn(SessionDirectoryPage::builtInMemoryNote);
  EXPECT_EQ(builtIn.size(), 200u);
  struct Case {
    const char* memory;
    std::optional<std::string> note;
  } const cases[] = {
      {R"({"memoryAvailable":false})", builtIn},
      {R"({"memoryAvailable":true,"code":"memory_unavailable","note":"Back soon"})", "Back soon"},
      {R"({"memoryAvailable":"no","code":"memory_unavailable"})", builtIn},
      {R"({"memoryAvailable":true})", std::nullopt},
      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.memory);
    EXPECT_EQ(SessionDirectoryPage::read(with(pageJSON(0), "memory", c.memory), 1).memoryNote, c.note);
  }
  // A note of 601 characters is replaced by the built-in one, not cut short.
  const JSONValue longNote = with(pageJSON(0), "memory",
                                  R"({"memoryAvailable":false,"note":")" + std::string(601, 'n') + "\"}");
  EXPECT_EQ(SessionDirectoryPage::read(longNote, 1).memoryNote, builtIn);
}

TEST(SessionDirectoryQuery, ReportsBoundsButKeepsTheQuery) {
  ScopedContractRecorder contracts;
  const SessionDirectoryQuery query =
      SessionDirectoryQuery::make(SessionDirectoryView::history, std::string(201, 'q'), std::nullopt, std::nullopt, 0);
  // The limit is not clamped: 0 is reported and stays 0.
  EXPECT_EQ(query.limit, 0);
  // ElementsAre also fixes the order, so the limit must be checked before the search text.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a directory page holds 1 to 200 sessions",
                                               "session_directory.cpp"),
                          IsViolation(ContractKind::precondition, "a bounded search", "session_directory.cpp")));
}

// Four queries go in and three keys remain, because the two for "app" are equal. A query without a
// repository is a key of its own, not a match for one that names a repository.
TEST(SessionDirectoryQuery, EqualQueriesAreOneKey) {
  const auto query = [](std::optional<std::string> repo) {
    return SessionDirectoryQuery::make(SessionDirectoryView::observed, "build", "mac-1", std::move(repo), 20);
  };
  const std::unordered_set<SessionDirectoryQuery> keys{query("app"), query("app"), query("site"),
                                                       query(std::nullopt)};
  EXPECT_EQ(keys.size(), 3u);
  // Equal queries must hash alike, or the set could hold both copies in different buckets.
  EXPECT_EQ(std::hash<SessionDirectoryQuery>{}(query("app")), std::hash<SessionDirectoryQuery>{}(query("app")));
}

}  // namespace
}  // namespace velto
