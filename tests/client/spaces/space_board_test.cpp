/*
 * Checks the board operations of the client from call to request and from answer to result. Each
 * test sets answers on the fixture by tool, calls the api, and then looks at the requests the
 * fixture's core recorded and at the contract violations. Broken input falls into two groups: most
 * rules stop the call before anything is sent, while an odd space or item is reported and sent
 * anyway. Writes carry a newly made key, so the helpers check its form and swap it for a fixed
 * word before bodies are compared. Taking an item back is a pair of requests, a release and then a
 * claim, and has its own failure tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/spaces/spaces_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::SpacesAPITest;
using testing::failureOf;
using testing::toolPath;

// The source path that contract reports from the board operations must carry; both the refusals
// and the reports below are matched against it.
constexpr const char* kFile = "VeltoClient/space_board.cpp";
constexpr const char* kSpace = "01HSPACE0000000000000000AB";
constexpr const char* kItemID = "aaaaaaaa-0000-4000-8000-000000000001";
// Upper case on purpose of the comparison: the stop case expects this id in the body exactly as
// written, with no change to lower case.
constexpr const char* kRun = "DDDDDDDD-0000-4000-8000-000000000004";
constexpr const char* kCard = "cccccccc-0000-4000-8000-000000000003";

const std::string kItemJSON =
    R"({"id":"aaaaaaaa-0000-4000-8000-000000000001","number":1,"title":"Fix","needs":"answer",)"
    R"("state":"held"})";
// One answer every board tool accepts.
const std::string kAnyAnswer =
    R"({"revision":3,"items":[)" + kItemJSON + R"(],"item":)" + kItemJSON +
    R"(,"outcome":"claimed"})";

// The key under "idempotencyKey" of a request body.
std::string keyOf(const std::string& body) {
  // A body without the key gives empty text. Two such bodies compare equal, so the tests that
  // require two different keys fail in that case too.
  const JSONValue value = JSONValue::parse(body);
  return std::string(value["idempotencyKey"].string().value_or(""));
}

// "app:" and an upper-case UUID.
bool isKey(std::string_view key) {
  // The prefix is cut off first, since the UUID check must see only the 36 characters after it.
  // That check alone isn't enough to demand upper case, so the search for a to f turns down a key
  // with any lower-case hex letter; digits pass either way.
  if (!key.starts_with("app:")) return false;
  key.remove_prefix(4);
  return isUUIDString(key) && key.find_first_of("abcdef") == std::string_view::npos;
}

// The body with its key under `keyName` checked and replaced by "KEY".
std::string keyed(const std::string& body, const char* keyName) {
  // A new key can't be known beforehand, so exact comparison works only once it is replaced. The
  // check is an EXPECT because gtest's ASSERT macros can't be used in a function that returns a
  // value; after a bad key the body is still returned and compared. Encoding the value again
  // yields the compact text with sorted keys that the tables expect.
  JSONValue value = JSONValue::parse(body);
  const auto key = value[keyName].string();
  EXPECT_TRUE(key && isKey(*key)) << body;
  if (auto* object = value.object()) object->insertOrAssign(keyName, "KEY");
  return value.encoded();
}

// TEST_F takes the suite name from the fixture class, so this empty subclass gives the board tests
// a suite of their own while keeping the shared api, core and contracts.
class SpaceBoardTest : public SpacesAPITest {};

TEST_F(SpaceBoardTest, SendsEachOperationsInput) {
  // One answer under the common path prefix serves all the tools called here. It holds a revision,
  // items, an item and an outcome, so no call fails on its answer and the test is about the
  // requests alone.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(kAnyAnswer));
  // 190 characters is the longest retry key a caller may give, and the eight of key-0001 the
  // shortest; 7 and 191 are refused in a later test.
  const std::string key190(190, 'k');
  // 4000 characters is the longest comment. The comment case wraps it in blanks and a line end, so
  // it passes only because trimming happens before the length is checked.
  const std::string words4000(4000, 'w');
  // A null keyName means the body is compared as sent, either because it has no key or because the
  // caller chose it, as with boardPut. Otherwise keyName says where the new key sits: stopping a
  // run uses controlKey, the other writes idempotencyKey. Optional parts are left out rather than
  // sent empty: the first put drops its blank why, and drops its repository because the kind is
  // "answer" and not "start_work". Evidence lines go out untrimmed, unlike the outcome beside
  // them.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
    const char* keyName;
  } cases[] = {
      {"list of Your space", [&] { (void)api.boardList(std::nullopt); }, "velto_board_list",
       R"({"limit":100,"view":"all"})", nullptr},
      {"list of a space", [&] { (void)api.boardList(kSpace); }, "velto_board_list",
       R"({"limit":100,"spaceId":"01HSPACE0000000000000000AB","view":"all"})", nullptr},
      {"held", [&] { (void)api.boardHeld(kSpace); }, "velto_board_list",
       R"({"limit":100,"spaceId":"01HSPACE0000000000000000AB","view":"held"})", nullptr},
      {"watch", [&] { (void)api.boardWatch(std::nullopt, 0); }, "velto_board_watch",
       R"({"since":0,"view":"all","waitSeconds":15})", nullptr},
      {"show", [&] { (void)api.boardShow(kSpace, "#12"); }, "velto_board_show",
       R"({"item":"#12","spaceId":"01HSPACE0000000000000000AB"})", nullptr},
      {"put trims and leaves out", [&] { (void)api.boardPut({.title = "  Fix it \n", .why = "   ",
                                                             .needs = "answer",
                                                             .repository = "velto/app",
                                                             .key = "key-0001"}); },
       "velto_board_put", R"({"idempotencyKey":"key-0001","needs":"answer","title":"Fix it"})",
       nullptr},
      {"put repository work", [&] { (void)api.boardPut({.spaceID = kSpace, .title = "Fix",
                                                        .why = " why ", .needs = "start_work",
                                                        .repository = " velto/app ", .key = key190}); },
       "velto_board_put",
       R"({"idempotencyKey":")" + key190 + R"(","needs":"start_work","repository":"velto/app",)"
       R"("spaceId":"01HSPACE0000000000000000AB","title":"Fix","why":"why"})",
       nullptr},
      {"claim", [&] { (void)api.boardClaim(std::nullopt, "12"); }, "velto_board_claim",
       R"({"idempotencyKey":"KEY","item":"12"})", "idempotencyKey"},
      {"velto takes", [&] { (void)api.boardVeltoTake(kSpace, kItemID); }, "velto_board_claim",
       R"({"item":"aaaaaaaa-0000-4000-8000-000000000001","run":true,"spaceId":"01HSPACE0000000000000000AB"})",
       nullptr},
      {"velto takes the next", [&] { (void)api.boardVeltoTakeNext(std::nullopt); },
       "velto_board_claim", R"({"run":true})", nullptr},
      {"stop run", [&] { api.boardStopRun(kRun); }, "velto_work_stop",
       R"({"controlKey":"KEY","conversationId":"DDDDDDDD-0000-4000-8000-000000000004"})",
       "controlKey"},
      {"complete", [&] { api.boardComplete({.item = "3", .outcome = "  merged  ",
                                            .evidence = {"  ", "ci"}}); },
       "velto_board_complete",
       R"({"evidence":["  ","ci"],"idempotencyKey":"KEY","item":"3","outcome":"merged"})",
       "idempotencyKey"},
      {"complete with epoch", [&] { api.boardComplete({.spaceID = kSpace, .item = "3", .epoch = 7,
                                                       .outcome = "ok", .evidence = {"ci"}}); },
       "velto_board_complete",
       R"({"epoch":7,"evidence":["ci"],"idempotencyKey":"KEY","item":"3","outcome":"ok",)"
       R"("spaceId":"01HSPACE0000000000000000AB"})",
       "idempotencyKey"},
      {"release", [&] { api.boardRelease(std::nullopt, "3", std::nullopt); },
       "velto_board_release", R"({"idempotencyKey":"KEY","item":"3"})", "idempotencyKey"},
      {"release to one person", [&] { api.boardRelease(std::nullopt, "3", "ada@x.org"); },
       "velto_board_release", R"({"idempotencyKey":"KEY","item":"3","whoMayTake":["ada@x.org"]})",
       "idempotencyKey"},
      {"comment", [&] { api.boardComment(std::nullopt, "3", "  " + words4000 + "\n"); },
       "velto_board_comment",
       R"({"idempotencyKey":"KEY","item":"3","text":")" + words4000 + R"("})", "idempotencyKey"},
      {"answer card", [&] { api.boardAnswerCard(kCard, "yes_please"); }, "velto_card_answer",
       R"({"cardId":"cccccccc-0000-4000-8000-000000000003","option":"yes_please"})", nullptr},
      {"reopen", [&] { api.boardReopen(kSpace, "#4"); }, "velto_board_reopen",
       R"({"idempotencyKey":"KEY","item":"#4","spaceId":"01HSPACE0000000000000000AB"})",
       "idempotencyKey"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Forgets the previous case's request, so that the body read below belongs to this call.
    core.clearRequests();
    ASSERT_NO_THROW(c.call());
    const std::string body = onlyBody(c.tool);
    EXPECT_EQ(c.keyName ? keyed(body, c.keyName) : body, c.body);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// An idempotency key marks repeats of one request. The two comments are the same in item and words
// but are separate calls, so a shared key would make the second look like a retry of the first.
TEST_F(SpaceBoardTest, EachWriteCarriesANewKey) {
  answer("velto_board_comment", "{}");
  api.boardComment(std::nullopt, "3", "one");
  api.boardComment(std::nullopt, "3", "one");
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(keyOf(requests[0].body), keyOf(requests[1].body));
}

TEST_F(SpaceBoardTest, RefusesBrokenRulesWithoutSending) {
  // A readable answer is ready for all the tools, so a call that wrongly goes out isn't hidden
  // behind a missing answer.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(kAnyAnswer));
  const std::vector<std::string> eleven(11, "line");
  // Each case breaks one rule and leaves the other fields good, so the phrase shows which check
  // stopped the call. Several lengths are one step outside the range: keys of 7 and 191, eleven
  // evidence lines, a comment of 4001. The address is 255 long, "a@" plus 253. A why that is too
  // long is reported under the title's phrase, and a start_work whose repository is only blanks
  // counts as having none. An evidence line fails when it is empty, though one made of blanks
  // passes.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"watch since -1", [&] { (void)api.boardWatch(kSpace, -1); }, "a revision"},
      {"blank title", [&] { (void)api.boardPut({.title = " \n", .why = "", .needs = "answer",
                                                .repository = "", .key = "key-0001"}); },
       "a title"},
      {"title of 301", [&] { (void)api.boardPut({.title = std::string(301, 't'), .why = "",
                                                 .needs = "answer", .repository = "",
                                                 .key = "key-0001"}); },
       "a title"},
      {"why of 4001", [&] { (void)api.boardPut({.title = "t", .why = std::string(4001, 'w'),
                                                .needs = "answer", .repository = "",
                                                .key = "key-0001"}); },
       "a title"},
      {"unknown kind", [&] { (void)api.boardPut({.title = "t", .why = "", .needs = "paint",
                                                 .repository = "", .key = "key-0001"}); },
       "a kind the board holds, with its repository for repository work"},
      {"repository of spaces", [&] { (void)api.boardPut({.title = "t", .why = "",
                                                         .needs = "start_work", .repository = "  ",
                                                         .key = "key-0001"}); },
       "a kind the board holds, with its repository for repository work"},
      {"key of 7", [&] { (void)api.boardPut({.title = "t", .why = "", .needs = "answer",
                                             .repository = "", .key = "key-001"}); },
       "a retry key"},
      {"key of 191", [&] { (void)api.boardPut({.title = "t", .why = "", .needs = "answer",
                                               .repository = "", .key = std::string(191, 'k')}); },
       "a retry key"},
      {"run not a UUID", [&] { api.boardStopRun("run-1"); }, "a run"},
      {"blank outcome", [&] { api.boardComplete({.item = "3", .outcome = "  ", .evidence = {"ci"}}); },
       "an outcome"},
      {"outcome of 8001", [&] { api.boardComplete({.item = "3", .outcome = std::string(8001, 'o'),
                                                   .evidence = {"ci"}}); },
       "an outcome"},
      {"no evidence", [&] { api.boardComplete({.item = "3", .outcome = "ok", .evidence = {}}); },
       "one to ten lines of evidence"},
      {"eleven lines", [&] { api.boardComplete({.item = "3", .outcome = "ok", .evidence = eleven}); },
       "one to ten lines of evidence"},
      {"empty line", [&] { api.boardComplete({.item = "3", .outcome = "ok", .evidence = {"ci", ""}}); },
       "one to ten lines of evidence"},
      {"line of 2001", [&] { api.boardComplete({.item = "3", .outcome = "ok",
                                                .evidence = {std::string(2001, 'e')}}); },
       "one to ten lines of evidence"},
      {"to without @", [&] { api.boardRelease(std::nullopt, "3", "ada.x.org"); }, "an email"},
      {"to of 255", [&] { api.boardRelease(std::nullopt, "3", "a@" + std::string(253, 'x')); },
       "an email"},
      {"blank comment", [&] { api.boardComment(std::nullopt, "3", " \n "); }, "words"},
      {"comment of 4001", [&] { api.boardComment(std::nullopt, "3", std::string(4001, 'w')); },
       "words"},
      {"card not a UUID", [&] { api.boardAnswerCard("card-1", "yes"); },
       "a card and one of its answers"},
      {"option of 41", [&] { api.boardAnswerCard(kCard, std::string(41, 'o')); },
       "a card and one of its answers"},
      {"empty option", [&] { api.boardAnswerCard(kCard, ""); }, "a card and one of its answers"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

// Unlike the rules above, these two don't stop the call: both requests go out and the answers are
// read as usual. The space id is one character short, and "item 12" has none of the forms used for
// items elsewhere, such as "12", "#12" or a UUID.
TEST_F(SpaceBoardTest, ReportsAnOddSpaceOrItemAndSendsAnyway) {
  answer("velto_board_list", kAnyAnswer);
  answer("velto_board_show", kAnyAnswer);
  const std::string space25 = std::string(kSpace).substr(1);
  // The prepared answer holds a single item in state held, hence the count of 1 despite the odd
  // id.
  EXPECT_EQ(api.boardHeld(space25).count, 1);
  (void)api.boardShow(std::nullopt, "item 12");
  EXPECT_EQ(core.requestCount(), 2u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a Space id, or none for Your space", kFile),
                          IsViolation(ContractKind::precondition, "an item", kFile)));
}

TEST_F(SpaceBoardTest, HeldCountsHeldItemsAndAFullRead) {
  // Builds a board answer of count elements, the first bad of which are plain text instead of
  // items. The comma depends on the text so far being non-empty, so it is left out only before the
  // first element. The ids differ because repeated ones would be dropped and spoil the counts.
  auto page = [](int count, int bad, const char* state) {
    std::string items;
    for (int n = 0; n < count; ++n) {
      if (!items.empty()) items += ",";
      char id[40];
      std::snprintf(id, sizeof id, "aaaaaaaa-0000-4000-8000-%012x", n);
      items += n < bad ? std::string(R"("bad")")
                       : R"({"id":")" + std::string(id) + R"(","number":1,"title":"t",)"
                         R"("needs":"answer","state":")" + state + R"("})";
    }
    return R"({"revision":9,"items":[)" + items + "]}";
  };
  // The middle value says whether the read was full, and it follows the number of elements, not of
  // usable items. With 100 elements, five of them unreadable, 95 are counted and the read is still
  // full, so there may be more. With 99 it is not full. Open items add nothing to the count.
  const struct {
    const char* name;
    std::string answer;
    BoardHeldCount held;
  } cases[] = {
      {"100 elements, some unreadable", page(100, 5, "held"), {95, true, 9}},
      {"99 elements", page(99, 0, "held"), {99, false, 9}},
      {"all open", page(3, 0, "open"), {0, false, 9}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_board_list", c.answer);
    EXPECT_EQ(api.boardHeld(kSpace), c.held);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpaceBoardTest, WatchReturnsAWholeRevisionOnly) {
  answer("velto_board_watch", R"({"revision":7})");
  EXPECT_EQ(api.boardWatch(kSpace, 6), 7);
  // The revision must be a whole number, not negative, and present; text is not converted. The
  // error speaks of the space's board, the same words a bad board page gives.
  for (const char* bad : {R"({"revision":"7"})", R"({"revision":7.5})", R"({"revision":-1})", "{}"}) {
    SCOPED_TRACE(bad);
    answer("velto_board_watch", bad);
    EXPECT_THAT([&] { (void)api.boardWatch(kSpace, 6); },
                Throws<VeltoError>(IsVeltoError(
                    VeltoError::Code::unreadable,
                    "Velto's answer to the space's board couldn't be read. This app may need an "
                    "update.")));
  }
}

TEST_F(SpaceBoardTest, ReadsTheAnswersOfShowPutAndClaims) {
  // Each of these answers lacks the part its reader needs: show has a history but no item, the
  // item from put has a bad id and nothing else, and the claim's outcome is empty.
  answer("velto_board_show", R"({"history":[{"at":"2026-01-01T00:00:00Z","what":"put"}]})");
  answer("velto_board_put", R"({"item":{"id":"x"}})");
  answer("velto_board_claim", R"({"outcome":"","words":"w"})");
  // The code and the frame of the message are shared, so only the words for the thing being read
  // vary between the checks.
  const auto unreadable = [](const char* name) {
    return Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                           std::string("Velto's answer to ") + name +
                                               " couldn't be read. This app may need an update."));
  };
  EXPECT_THAT([&] { (void)api.boardShow(kSpace, "1"); }, unreadable("the item"));
  EXPECT_THAT([&] { (void)api.boardPut({.spaceID = kSpace, .title = "t", .why = "",
                                        .needs = "answer", .repository = "", .key = "key-0001"}); },
              unreadable("the item"));
  // These three calls use the same tool and get the same answer, yet the words differ: a person's
  // claim is called "the claim", while both ways of letting the Velto take an item say "the
  // answer".
  EXPECT_THAT([&] { (void)api.boardClaim(kSpace, "1"); }, unreadable("the claim"));
  EXPECT_THAT([&] { (void)api.boardVeltoTake(kSpace, "1"); }, unreadable("the answer"));
  EXPECT_THAT([&] { (void)api.boardVeltoTakeNext(kSpace); }, unreadable("the answer"));

  // Setting an answer again for the same tool replaces the earlier one, so the same operations now
  // succeed.
  answer("velto_board_show", R"({"item":)" + kItemJSON +
                                 R"(,"history":[{"at":"2026-01-01T00:00:00Z","what":"put"}]})");
  answer("velto_board_put", R"({"item":)" + kItemJSON + "}");
  answer("velto_board_claim", R"({"outcome":"queued","words":"  Your Velto has it. "})");
  EXPECT_EQ(api.boardShow(kSpace, "1").history.size(), 1u);
  EXPECT_EQ(api.boardPut({.spaceID = kSpace, .title = "t", .why = "", .needs = "answer",
                          .repository = "", .key = "key-0001"}).id, kItemID);
  // The words come back with their outer blanks; anything that shows them has to trim them itself.
  EXPECT_EQ(api.boardVeltoTakeNext(std::nullopt), (BoardClaim{"queued", "  Your Velto has it. "}));
}

// The order matters: the release must be the first request and the claim the second. Only the
// release carries a why, with fixed text.
TEST_F(SpaceBoardTest, TakeBackReleasesThenClaims) {
  answer("velto_board_release", "{}");
  answer("velto_board_claim", R"({"outcome":"claimed"})");
  EXPECT_EQ(api.boardTakeBack(kSpace, "5"), (BoardClaim{"claimed", std::nullopt}));
  const auto requests = core.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, toolPath("velto_board_release"));
  EXPECT_EQ(keyed(requests[0].body, "idempotencyKey"),
            R"({"idempotencyKey":"KEY","item":"5","spaceId":"01HSPACE0000000000000000AB",)"
            R"("why":"Taken back by its person"})");
  EXPECT_EQ(requests[1].path, toolPath("velto_board_claim"));
  EXPECT_EQ(keyed(requests[1].body, "idempotencyKey"),
            R"({"idempotencyKey":"KEY","item":"5","spaceId":"01HSPACE0000000000000000AB"})");
  // Release and claim are two separate writes, so each needs its own key even though one call
  // sends both.
  EXPECT_NE(keyOf(requests[0].body), keyOf(requests[1].body));
}

TEST_F(SpaceBoardTest, TakeBackStopsWhenTheReleaseFails) {
  core.on("POST", toolPath("velto_board_release"),
          Reply::json(R"({"error":"not_found","message":"No such item."})", 404));
  // A good answer for the claim is ready, so the single request counted below shows that the
  // failed release ended the call, and not that the claim had nothing to answer it.
  answer("velto_board_claim", R"({"outcome":"claimed"})");
  const auto failure = failureOf<VeltoError>([&] { (void)api.boardTakeBack(kSpace, "5"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::notFound);
  EXPECT_EQ(core.requestCount(), 1u);
}

// By the time the claim fails, the release has already taken effect and is not undone. The caller
// therefore gets the claim's own code and status, 409 here, with a message that first says the
// item was released.
TEST_F(SpaceBoardTest, TakeBackSaysTheItemWasReleasedWhenTheClaimFails) {
  answer("velto_board_release", "{}");
  core.on("POST", toolPath("velto_board_claim"),
          Reply::json(R"({"error":"conflict","message":"Someone took it."})", 409));
  const auto failure = failureOf<VeltoError>([&] { (void)api.boardTakeBack(kSpace, "5"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::conflict);
  EXPECT_EQ(failure->status, 409);
  // Only the start is fixed, which leaves open how the claim's own failure is worded after it.
  EXPECT_THAT(failure->message, ::testing::StartsWith(
                                    "The item was released, but taking it back failed. "));
  EXPECT_EQ(core.requestCount(), 2u);
}

TEST(SpacesAPIEvidenceLines, SplitsAtEveryLineEnd) {
  // A line ends at LF, CR or CRLF. Lines are trimmed and blank ones dropped, so "a\r\nb\rc\n"
  // gives three lines and neither the CRLF pair nor the final line end adds an empty one. Trimming
  // covers the no-break space too, which a plain ASCII white space test would miss.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"blank line between", "first\n\n  second \t", {"first", "second"}},
      {"empty", "", {}},
      {"CRLF and CR", "a\r\nb\rc\n", {"a", "b", "c"}},
      {"only white space", " \t\n \r\n", {}},
      {"no-break spaces trimmed", "\u00A0x\u00A0", {"x"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SpacesAPI::evidenceLines(c.text), c.lines);
  }
  // One line of x and eleven numbers make twelve, and all twelve come back. Splitting sets no
  // limit; boardComplete is what refuses more than ten lines, so a caller has to check the count
  // before sending.
  EXPECT_EQ(SpacesAPI::evidenceLines(std::string(12, 'x') + "\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11").size(),
            12u);
}

}  // namespace
}  // namespace velto
