/*
 * Runs the memory operations against a fake core server and follows a call through its stages.
 * Arguments are tested first, and a broken rule is recorded as a contract violation with nothing
 * sent; accepted arguments become one JSON body posted to the operation's tool. The answer is then
 * tested before it is returned as a record, and a continuation the next call would refuse is
 * dropped. Most tests use the fixture's shared api, core and contracts, so an answer has to be
 * installed before the call that needs it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/memory/memory_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/memory/memory_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::failureOf;
using ::testing::IsEmpty;
using testing::MemoryAPITest;

// Contract violations are expected to name this source path, so it has to change together with the
// path the checks report.
constexpr const char* kFile = "VeltoClient/memory_operations.cpp";
// The prefix and a 36-character id make 38 characters. Forgetting demands this full shape, while
// reading accepts shorter handles. The letters are lower case so that other rows can test an
// upper-case form against it.
constexpr const char* kObservation = "o/12345678-1234-1234-1234-123456789abc";

// n copies of `piece`.
std::string repeated(std::string_view piece, std::size_t n) {
  // Copies are counted, not characters: 1,000 copies of a four-byte emoji give 4,000 bytes but
  // 2,000 UTF-16 code units. A count of 0 gives an empty string.
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// An answer each tool accepts for the arguments the tests below send.
void answerEveryTool(FakeCoreServer& core) {
  // These answers hold little beyond what the answer tests require. The one for showing names a/x,
  // so a test that shows another handle must install its own answer, as the bounds test does.
  core.on("POST", testing::toolPath("velto_recall"),
          Reply::json(R"({"passages":[{"handle":"o/1","text":""}]})"));
  core.on("POST", testing::toolPath("velto_show"), Reply::json(R"({"handle":"a/x","text":"t"})"));
  core.on("POST", testing::toolPath("velto_search"), Reply::json(R"({"results":[]})"));
  core.on("POST", testing::toolPath("velto_source_browse"), Reply::json(R"({"entries":[]})"));
  core.on("POST", testing::toolPath("velto_view_list"), Reply::json(R"({"views":[]})"));
  core.on("POST", testing::toolPath("velto_remember"),
          Reply::json(R"({"observation":{"handle":"o/1"}})"));
  // No target is given here, so this answer suits a withdrawal of whichever observation a test
  // names.
  core.on("POST", testing::toolPath("velto_forget"), Reply::json(R"({"withdrawn":true})"));
}

TEST_F(MemoryAPITest, SendsEachOperationsInputObjectAsGiven) {
  answerEveryTool(core);
  // One space, 3,998 letters and a line feed make exactly 4,000 characters. The blanks at both
  // ends count towards the limit and must arrive untrimmed, the line feed as a JSON escape.
  const std::string query4000 = " " + std::string(3998, 'q') + "\n";
  // Bodies are compared as text, so member order counts: the expected members stand in
  // alphabetical order. An optional argument that was not given is left out, whereas an empty
  // context is sent as an empty string. Browsing adds "order":"newest" even when called without
  // arguments, and remembering adds "fromUser":true.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"recall, query only, spaces kept", [&] { (void)api.recall({.query = "  plans  "}); }, "velto_recall",
       R"({"query":"  plans  "})"},
      {"recall, every argument", [&] { (void)api.recall({.query = "q", .source = " s",
                                                         .cursor = "c1", .limit = 50}); }, "velto_recall",
       R"({"cursor":"c1","limit":50,"query":"q","source":" s"})"},
      {"recall, 4,000 characters and a page of 1", [&] { (void)api.recall({.query = query4000,
                                                                           .source = {},
                                                                           .cursor = {},
                                                                           .limit = 1}); },
       "velto_recall",
       R"({"limit":1,"query":")" + std::string(" ") + std::string(3998, 'q') + R"(\n"})"},
      {"show, handle only", [&] { (void)api.show("a/x"); }, "velto_show", R"({"handle":"a/x"})"},
      {"show, start and a page of 200,000", [&] { (void)api.show("a/x", "n1", 200'000); },
       "velto_show", R"({"chars":200000,"handle":"a/x","start":"n1"})"},
      {"search", [&] { (void)api.searchOriginals("q ", "drive", 100); }, "velto_search",
       R"({"limit":100,"query":"q ","source":"drive"})"},
      {"browse, nothing given", [&] { (void)api.browse(); }, "velto_source_browse",
       R"({"order":"newest"})"},
      {"browse, every argument", [&] { (void)api.browse({.source = "s", .cursor = "c", .limit = 1}); }, "velto_source_browse",
       R"({"cursor":"c","limit":1,"order":"newest","source":"s"})"},
      {"views, nothing given", [&] { (void)api.views(); }, "velto_view_list", "{}"},
      {"views, every argument at its bound",
       [&] { (void)api.views({.query = std::string(8000, 'w'), .cursor = std::string(2048, 'c'),
                              .limit = 200}); },
       "velto_view_list",
       R"({"cursor":")" + std::string(2048, 'c') + R"(","limit":200,"query":")" +
           std::string(8000, 'w') + R"("})"},
      {"remember, empty context, a correction",
       [&] { (void)api.remember(" I moved \n", "", kObservation, "k"); }, "velto_remember",
       R"({"context":"","fromUser":true,"idempotencyKey":"k","supersedes":")" +
           std::string(kObservation) + R"(","text":" I moved \n"})"},
      {"remember, nothing optional", [&] { (void)api.remember("t", {}, {}, "key 1/é"); },
       "velto_remember", R"({"fromUser":true,"idempotencyKey":"key 1/é","text":"t"})"},
      {"forget, with a reason", [&] { (void)api.forget(kObservation, " wrong ", "w:1.a_b-c"); },
       "velto_forget",
       R"({"handle":")" + std::string(kObservation) +
           R"(","idempotencyKey":"w:1.a_b-c","why":" wrong "})"},
      {"forget, no reason", [&] { (void)api.forget(kObservation, {}, "w1"); }, "velto_forget",
       R"({"handle":")" + std::string(kObservation) + R"(","idempotencyKey":"w1"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the count of 1 below would fail from the second row on, since the fake server
    // keeps requests from earlier rows.
    core.clearRequests();
    // A fatal assertion ends the whole test, so the rows after a failing one do not run. That
    // keeps the body comparison below from reading a request that was never made.
    ASSERT_NO_THROW(c.call());
    ASSERT_EQ(core.requestCount(), 1u);
    EXPECT_EQ(lastBody(c.tool), c.body);
  }
  // Several rows sit exactly on a limit, such as a page of 50 for recall or 200,000 characters for
  // show, so this also proves that the limits themselves are allowed.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MemoryAPITest, RefusesBrokenPreconditionsWithoutSending) {
  // With an answer ready for each tool, a call that slipped past its argument check could
  // complete, so a refusal cannot be mistaken for a missing answer.
  answerEveryTool(core);
  const std::string astral = "\U0001F600";  // one character, two UTF-16 code units
  // The phrase identifies the rule that must be reported, and one rule can cover several breaches:
  // an empty cursor and one of 1,001 characters share a phrase. Limits differ by operation, so a
  // page of 51 is too large for recall but fine for search, and a views cursor may reach 2,048
  // characters where recall stops at 1,000. Lengths include the prefix: "a/" and 199 letters make
  // a handle of 201. The withdrawal reason is measured in UTF-16 code units, so 1,001 emoji count
  // as 2,002 and exceed 2,000.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"recall, blank query", [&] { (void)api.recall({.query = " \n\t "}); }, "something to recall"},
      {"recall, 4,001 characters", [&] { (void)api.recall({.query = std::string(4001, 'q')}); },
       "something to recall"},
      {"recall, empty source", [&] { (void)api.recall({.query = "q", .source = ""}); }, "a source is named"},
      {"recall, source of 201", [&] { (void)api.recall({.query = "q",
                                                        .source = std::string(201, 's')}); },
       "a source is named"},
      {"recall, empty cursor", [&] { (void)api.recall({.query = "q", .source = {}, .cursor = ""}); },
       "a cursor the last page gave"},
      {"recall, cursor of 1,001", [&] { (void)api.recall({.query = "q", .source = {},
                                                          .cursor = std::string(1001, 'c')}); },
       "a cursor the last page gave"},
      {"recall, page of 0", [&] { (void)api.recall({.query = "q", .source = {}, .cursor = {},
                                                    .limit = 0}); }, "a page of 1 to 50"},
      {"recall, page of 51", [&] { (void)api.recall({.query = "q", .source = {}, .cursor = {},
                                                     .limit = 51}); }, "a page of 1 to 50"},
      {"show, prefix alone", [&] { (void)api.show("a/"); },
       "a handle to read: a/, o/ or v/ and its id"},
      {"show, upper-case prefix", [&] { (void)api.show("A/x"); },
       "a handle to read: a/, o/ or v/ and its id"},
      {"show, other prefix", [&] { (void)api.show("x/abc"); },
       "a handle to read: a/, o/ or v/ and its id"},
      {"show, handle of 201", [&] { (void)api.show("a/" + std::string(199, 'x')); },
       "a handle to read: a/, o/ or v/ and its id"},
      {"show, start of 201", [&] { (void)api.show("a/x", std::string(201, 's')); },
       "a start an earlier page gave"},
      {"show, page of 200,001", [&] { (void)api.show("a/x", {}, 200'001); },
       "a page of 1 to 200,000 characters"},
      {"search, blank query", [&] { (void)api.searchOriginals("  "); }, "something to search for"},
      {"search, empty source", [&] { (void)api.searchOriginals("q", ""); }, "a source is named"},
      {"search, page of 101", [&] { (void)api.searchOriginals("q", {}, 101); },
       "a page of 1 to 100"},
      {"browse, empty source", [&] { (void)api.browse({.source = ""}); }, "a source is named"},
      {"browse, empty cursor", [&] { (void)api.browse({.source = {}, .cursor = ""}); }, "a cursor the last page gave"},
      {"browse, page of 0", [&] { (void)api.browse({.source = {}, .cursor = {}, .limit = 0}); }, "a page of 1 to 100"},
      {"views, blank query", [&] { (void)api.views({.query = " "}); }, "words to find views by"},
      {"views, query of 8,001", [&] { (void)api.views({.query = std::string(8001, 'w')}); },
       "words to find views by"},
      {"views, cursor of 2,049", [&] { (void)api.views({.query = {},
                                                        .cursor = std::string(2049, 'c')}); },
       "a cursor the last page gave"},
      {"views, page of 201", [&] { (void)api.views({.query = {}, .cursor = {}, .limit = 201}); }, "a page of 1 to 200"},
      {"remember, blank text", [&] { (void)api.remember(" \n", {}, {}, "k"); },
       "words to remember, at most 20,000 characters"},
      {"remember, 20,001 characters",
       [&] { (void)api.remember(std::string(20'001, 't'), {}, {}, "k"); },
       "words to remember, at most 20,000 characters"},
      {"remember, context of 4,001",
       [&] { (void)api.remember("t", std::string(4001, 'c'), {}, "k"); },
       "a context of at most 4,000 characters"},
      {"remember, correction of two characters", [&] { (void)api.remember("t", {}, "o/", "k"); },
       "a correction names a handle"},
      {"remember, correction with another prefix",
       [&] { (void)api.remember("t", {}, "x/12345", "k"); }, "a correction names a handle"},
      {"remember, empty key", [&] { (void)api.remember("t", {}, {}, ""); },
       "one key per text sent"},
      {"remember, key of 201", [&] { (void)api.remember("t", {}, {}, std::string(201, 'k')); },
       "one key per text sent"},
      {"forget, 35 after o/", [&] { (void)api.forget("o/" + std::string(35, 'a'), {}, "k"); },
       "an observation's handle, o/ and its id"},
      {"forget, 37 after o/", [&] { (void)api.forget("o/" + std::string(37, 'a'), {}, "k"); },
       "an observation's handle, o/ and its id"},
      {"forget, not hexadecimal",
       [&] { (void)api.forget("o/" + std::string(35, 'a') + "g", {}, "k"); },
       "an observation's handle, o/ and its id"},
      {"forget, trailing line break",
       [&] { (void)api.forget(std::string(kObservation) + "\n", {}, "k"); },
       "an observation's handle, o/ and its id"},
      {"forget, blank reason", [&] { (void)api.forget(kObservation, "   ", "k"); },
       "a reason of up to 2,000 characters"},
      {"forget, reason of 2,002 code units",
       [&] { (void)api.forget(kObservation, repeated(astral, 1001), "k"); },
       "a reason of up to 2,000 characters"},
      {"forget, key with a space", [&] { (void)api.forget(kObservation, {}, "a b"); },
       "one key per withdrawal"},
      {"forget, key with a slash", [&] { (void)api.forget(kObservation, {}, "a/b"); },
       "one key per withdrawal"},
      {"forget, key of 201", [&] { (void)api.forget(kObservation, {}, std::string(201, 'k')); },
       "one key per withdrawal"},
  };
  // The helper receives the whole table together with the path that each reported violation must
  // carry.
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(MemoryAPITest, TestsArgumentsInOrderAndReportsOnlyTheFirstBrokenRule) {
  // All four arguments break a rule here, yet only the query's may be reported. Testing must
  // therefore stop at the first breach, and the query must be tested before source, cursor and
  // limit.
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.recall({.query = "", .source = "",
                                                                   .cursor = "", .limit = 0}); }));
  // ElementsAre with a single matcher demands exactly one violation, so a second report would fail
  // the test as surely as a wrong phrase.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "something to recall", kFile)));
  EXPECT_EQ(core.requestCount(), 0u);
}

TEST_F(MemoryAPITest, AcceptsArgumentsAtTheirBounds) {
  // Counterpart to the refusals above: each value here is the last one allowed, so the two tests
  // together fix where a limit lies.
  answerEveryTool(core);
  const std::string astral = "\U0001F600";
  // The ten characters take both ends of the ranges A to Z, a to z and 0 to 9 and the four
  // punctuation marks; 20 copies reach the limit of 200.
  const std::string allowedKey =
      repeated("AZaz09_.:-", 20);  // 200 characters of the withdrawal key's alphabet
  // Two characters of prefix and 198 letters make 200, one fewer than the handle refused above.
  const std::string handle200 = "a/" + std::string(198, 'x');
  // Replaces the general answer for a/x. Showing compares the answered handle with the requested
  // one, so the general answer would make the next call throw.
  answer("velto_show", R"({"handle":")" + handle200 + R"(","text":"t"})");
  EXPECT_NO_THROW((void)api.show(handle200));
  // The correction "a/1" shows that remembering accepts an original's handle as the thing
  // corrected, not just an observation's. Text, context and key are each at their maximum: 20,000,
  // 4,000 and 200 characters.
  EXPECT_NO_THROW((void)api.remember(std::string(20'000, 't'), std::string(4000, 'c'), "a/1",
                                     std::string(200, 'k')));
  // Hexadecimal digits may be upper case as long as the prefix is lower case. The reason holds
  // 1,000 emoji of two code units each, exactly 2,000.
  EXPECT_NO_THROW((void)api.forget("o/ABCDEF78-1234-1234-1234-123456789ABC", repeated(astral, 1000),
                                   allowedKey));
  EXPECT_EQ(core.requestCount(), 3u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MemoryAPITest, ReadsEachAnswerIntoItsRecord) {
  // The line break inside the raw string falls between two JSON members, where it is plain
  // whitespace and does not alter a value.
  answer("velto_recall", R"({"passages":[{"handle":"o/1","text":"Moved to Lyon","source":"chat",
    "title":"Move"}],"cursor":"c2","coverage":{"mail":{"status":"unavailable"}}})");
  const RecallPage page = api.recall({.query = "where do I live"});
  // Fatal on purpose: the checks below index the first passage, which would be undefined behaviour
  // on an empty vector.
  ASSERT_EQ(page.passages.size(), 1u);
  EXPECT_EQ(page.passages[0].handle, "o/1");
  EXPECT_EQ(page.passages[0].text, "Moved to Lyon");
  EXPECT_EQ(page.passages[0].source, "chat");
  EXPECT_EQ(page.passages[0].title(), "Move");
  EXPECT_EQ(page.cursor, "c2");
  // A single source whose coverage status is "unavailable" is enough to mark the page as partly
  // unavailable, even though passages were found.
  EXPECT_TRUE(page.partlyUnavailable());

  // The target repeats the handle being withdrawn; an answer that names another observation is
  // refused, as the next test shows.
  answer("velto_forget", R"({"withdrawn":true,"duplicate":true,"target":")" +
                             std::string(kObservation) + R"(","authoredBy":"you"})");
  const Forgotten forgotten = api.forget(kObservation, {}, "k");
  EXPECT_EQ(forgotten, (Forgotten{true, true, kObservation, "you"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MemoryAPITest, TestsEachAnswerBeforeItIsReturned) {
  // The prefix is upper case too. An answer's target is matched without regard to case, although
  // the same text given as an argument would fail the lower-case prefix rule.
  const std::string upperObservation = "O/12345678-1234-1234-1234-123456789ABC";
  // The closing flag is true where the answer must be refused and false where it must be accepted.
  // Showing a/x accepts a/x@v2, another version of the same original, but not a/y. Search builds a
  // handle from the artifact id, so 199 characters and the prefix make 201 and fail. An empty id
  // passes when a version id is present. One bad entry spoils a whole browse page, while an entry
  // without a handle does not. Flags must be real JSON booleans: neither "true" nor 1 will do.
  const testing::AnswerCase cases[] = {
      {"recall, a passage without text", "velto_recall", R"({"passages":[{"handle":"o/1"}]})",
       [&] { (void)api.recall({.query = "q"}); }, true},
      {"recall, a passage with an empty handle", "velto_recall",
       R"({"passages":[{"handle":"","text":"t"}]})", [&] { (void)api.recall({.query = "q"}); }, true},
      {"recall, a passage lacking its handle", "velto_recall", R"({"passages":[{"text":"t"}]})",
       [&] { (void)api.recall({.query = "q"}); }, true},
      {"recall, a cursor that is a number", "velto_recall", R"({"passages":[],"cursor":3})",
       [&] { (void)api.recall({.query = "q"}); }, true},
      {"recall, a passage with an empty text", "velto_recall",
       R"({"passages":[{"handle":"o/1","text":""}]})", [&] { (void)api.recall({.query = "q"}); }, false},
      {"show, another version of the original", "velto_show", R"({"handle":"a/x@v2","text":"t"})",
       [&] { (void)api.show("a/x"); }, false},
      {"show, another item", "velto_show", R"({"handle":"a/y","text":"t"})",
       [&] { (void)api.show("a/x"); }, true},
      {"show, an empty handle", "velto_show", R"({"handle":"","text":"t"})",
       [&] { (void)api.show("a/x"); }, true},
      {"show, no text", "velto_show", R"({"handle":"a/x"})", [&] { (void)api.show("a/x"); }, true},
      {"search, a hit without id or version", "velto_search", R"({"passages":[{"artifactId":""}]})",
       [&] { (void)api.searchOriginals("q"); }, true},
      {"search, a hit without id but with a version", "velto_search",
       R"({"passages":[{"artifactId":"","artifactVersionId":"v"}]})",
       [&] { (void)api.searchOriginals("q"); }, false},
      {"search, a handle of 201 characters", "velto_search",
       R"({"passages":[{"artifactId":")" + std::string(199, 'x') + R"("}]})",
       [&] { (void)api.searchOriginals("q"); }, true},
      {"search, an id that begins with a combining mark", "velto_search",
       R"({"passages":[{"artifactId":"\u0301x"}]})", [&] { (void)api.searchOriginals("q"); }, true},
      {"browse, an entry handle without a prefix", "velto_source_browse",
       R"({"entries":[{"handle":"x/1"},{"title":"no handle"}]})", [&] { (void)api.browse(); },
       true},
      {"browse, entries with and without handles", "velto_source_browse",
       R"({"entries":[{"handle":"a/1"},{"title":"no handle"}]})", [&] { (void)api.browse(); },
       false},
      {"views, one id twice", "velto_view_list",
       R"({"views":[{"view":{"viewKey":"k1","id":"same"}},{"view":{"viewKey":"k2","id":"same"}}]})",
       [&] { (void)api.views(); }, true},
      {"remember, an original's handle", "velto_remember", R"({"observation":{"handle":"a/1"}})",
       [&] { (void)api.remember("t", {}, {}, "k"); }, true},
      {"remember, a duplicate given as a string", "velto_remember",
       R"({"observation":{"handle":"o/1"},"duplicate":"true"})",
       [&] { (void)api.remember("t", {}, {}, "k"); }, true},
      {"forget, not withdrawn", "velto_forget", R"({"withdrawn":false})",
       [&] { (void)api.forget(kObservation, {}, "k"); }, true},
      {"forget, the target in upper case", "velto_forget",
       R"({"withdrawn":true,"target":")" + upperObservation + R"("})",
       [&] { (void)api.forget(kObservation, {}, "k"); }, false},
      {"forget, another target", "velto_forget",
       R"({"withdrawn":true,"target":"o/00000000-1234-1234-1234-123456789abc"})",
       [&] { (void)api.forget(kObservation, {}, "k"); }, true},
      {"forget, withdrawn given as 1", "velto_forget", R"({"withdrawn":1})",
       [&] { (void)api.forget(kObservation, {}, "k"); }, true},
  };
  expectAnswerTests(cases);
  // A bad answer makes the call fail but is not recorded as a contract violation; those are kept
  // for broken rules on the caller's side.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MemoryAPITest, KeepsOnlyContinuationsTheNextCallAccepts) {
  // The accented letter takes two bytes in UTF-8, so this is 1,000 characters in 1,001 bytes. A
  // limit counted in bytes would wrongly drop the cursor.
  const std::string cursor1000 = std::string(999, 'c') + "\u00e9";
  answer("velto_recall", R"({"passages":[],"cursor":")" + cursor1000 + R"("})");
  const RecallPage page = api.recall({.query = "q"});
  // Must hold before the cursor is sent back, since the next call is meant to prove that a kept
  // cursor is a valid argument.
  ASSERT_EQ(page.cursor, cursor1000);
  (void)api.recall({.query = "q", .source = {}, .cursor = page.cursor});
  EXPECT_EQ(lastBody("velto_recall"), R"({"cursor":")" + cursor1000 + R"(","query":"q"})");

  // A continuation that is too long costs only itself: the page is still returned, without a
  // cursor. Passing it on would make the following call break its own precondition.
  answer("velto_recall", R"({"passages":[],"cursor":")" + std::string(1001, 'c') + R"("})");
  EXPECT_EQ(api.recall({.query = "q"}).cursor, std::nullopt);
  // An empty cursor is treated as no cursor, because recall refuses an empty one as an argument.
  answer("velto_recall", R"({"passages":[],"cursor":""})");
  EXPECT_EQ(api.recall({.query = "q"}).cursor, std::nullopt);

  // The limit is 200 here, matching the limit on the start argument that the value is handed back
  // as.
  answer("velto_show", R"({"handle":"a/x","text":"t","next":")" + std::string(201, 'n') + R"("})");
  EXPECT_EQ(api.show("a/x").next, std::nullopt);
  answer("velto_show", R"({"handle":"a/x","text":"t","next":")" + std::string(200, 'n') + R"("})");
  const ShownOriginal shown = api.show("a/x");
  EXPECT_EQ(shown.next, std::string(200, 'n'));
  (void)api.show("a/x", shown.next);

  // Browse answers carry the continuation as nextCursor, while the returned page exposes it as
  // cursor.
  answer("velto_source_browse",
         R"({"entries":[],"nextCursor":")" + std::string(1001, 'c') + R"("})");
  EXPECT_EQ(api.browse().cursor, std::nullopt);
  answer("velto_source_browse", R"({"entries":[],"nextCursor":"n2"})");
  EXPECT_EQ(api.browse().cursor, "n2");

  answer("velto_view_list", R"({"views":[],"next":")" + std::string(2049, 'n') + R"("})");
  EXPECT_EQ(api.views().next, std::nullopt);
  answer("velto_view_list", R"({"views":[],"next":")" + std::string(2048, 'n') + R"("})");
  // The views page calls its continuation next, and the following request takes it as cursor.
  // Since nothing else is given, the body checked below holds that one member.
  const ViewsPage views = api.views();
  (void)api.views({.query = {}, .cursor = views.next});
  EXPECT_EQ(lastBody("velto_view_list"), R"({"cursor":")" + std::string(2048, 'n') + R"("})");
  // Covers the continuations handed back above as well: had one been kept beyond its limit, the
  // call that reused it would have recorded a violation.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(MemoryAPIRules, TellsHandlesAndObservations) {
  // An observation needs "o/" and exactly 36 characters from hexadecimal digits and hyphens;
  // hyphen positions are not tested, so 36 hyphens pass. A trailing line feed leaves a handle but
  // no observation. This rule is wider than the argument check: a handle of 500 characters passes
  // here, though show refuses 201. A combining mark straight after the slash makes the text no
  // handle.
  const struct {
    std::string text;
    bool handle;
    bool observation;
  } cases[] = {
      {"o/", false, false},
      {"a/x", true, false},
      {"v/card:self@7", true, false},
      {"a/" + std::string(498, 'x'), true, false},
      {"A/x", false, false},
      {"a/\u0301x", false, false},
      {"o/12345678-1234-1234-1234-123456789abc", true, true},
      {"o/ABCDEF78-1234-1234-1234-123456789ABC", true, true},
      {"o/------------------------------------", true, true},
      {"o/12345678-1234-1234-1234-123456789abc\n", true, false},
      {"o/12345678-1234-1234-1234-123456789ab", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MemoryAPI::isHandle(c.text), c.handle);
    EXPECT_EQ(MemoryAPI::isObservation(c.text), c.observation);
  }
}

TEST(MemoryAPIRoot, HandsOutTheRootsToolClient) {
  FakeCoreServer core;
  core.on("POST", testing::toolPath("velto_view_list"), Reply::json(R"({"views":[]})"));
  // Built by hand instead of through the fixture, because the subject is the path from the root
  // through inOrg and memory to a request.
  const VeltoAPI root({.server = VeltoServer::fromOrigin(core.origin()),
                       .tokens = std::make_shared<FakeTokenProvider>("t1"),
                       .http = VeltoHTTP(VeltoHTTP::Options{})});
  (void)root.inOrg("org-1").memory().views();
  // The token and the organisation are set at different steps, so finding both headers on one
  // request shows that the memory client inherits each of them.
  const RecordedRequest request = core.lastRequest();
  EXPECT_EQ(request.header("authorization"), "Bearer t1");
  EXPECT_EQ(request.header("x-velto-org"), "org-1");
}

}  // namespace
}  // namespace velto
