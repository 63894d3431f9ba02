// The caps granted to the person, listed and run, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/caps/shared_api.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::failureOf;
using testing::repeated;
using SharedAPITest = testing::ToolAPITest<SharedAPI>;
using Code = VeltoError::Code;

// The source file that refused arguments are expected to be reported from.
constexpr const char* kFile = "VeltoClient/shared_operations.cpp";

// Running, sources, recall and show all go through velto_cap_run, so they share this message when
// an answer cannot be read.
const VeltoError kRunUnreadable = VeltoError::unreadable("velto_cap_run");

// What `call` throws as VeltoError; fails the test when it throws nothing or something else.
template <typename Call>
VeltoError veltoErrorOf(Call call) {
  const auto failure = failureOf<VeltoError>(call);
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. The test is marked as
  // failed here, and the fallback below gives the caller a value to go on with.
  EXPECT_TRUE(failure);
  return failure.value_or(VeltoError::unexpected());
}

// Four elements give two caps. The one for c2 has no run and is left out, " c3" is trimmed to
// "c3", and the second c1 is dropped in favour of the first, whose label stays. None of this
// counts as a contract violation.
TEST_F(SharedAPITest, ListsTheGrantedCapsEachIdOnce) {
  answer("velto_held_cap_list", R"({"held":[],"granted":[
      {"capId":"c1","label":"First","from":{"name":"Ana"},"run":{"tool":"velto_cap_run"}},
      {"capId":"c2","from":{"name":"Bo"}},
      {"capId":" c3","from":{"name":"Cy"},"run":{"tool":"velto_cap_run"}},
      {"capId":"c1","label":"Second","from":{"name":"Ana"},"run":{"tool":"velto_cap_run"}}]})");
  const auto caps = api.granted();
  EXPECT_EQ(onlyBody("velto_held_cap_list"), "{}");
  ASSERT_EQ(caps.size(), 2u);
  EXPECT_EQ(caps[0].label, "First");
  EXPECT_EQ(caps[1].capId, "c3");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A bad element is skipped, but the list itself must be there: a missing "granted", an object in
  // its place or a bare array makes the answer unreadable, so it cannot pass for a person with no
  // caps.
  for (const char* json : {R"({"held":[]})", R"({"granted":{}})", "[]"}) {
    SCOPED_TRACE(json);
    answer("velto_held_cap_list", json);
    EXPECT_THAT(veltoErrorOf([&] { (void)api.granted(); }),
                IsVeltoError(Code::unreadable, VeltoError::unreadable("velto_held_cap_list").message));
  }
}

// Both names are at their limit of 40 characters and go out. The caller gets the inner "result"
// alone, without the "ok" around it.
TEST_F(SharedAPITest, RunsAnOperationAndGivesItsResult) {
  answer("velto_cap_run", R"({"ok":true,"result":{"n":2,"words":["a"]}})");
  const JSONValue::Object result =
      api.run(repeated("c", 40), repeated("o", 40), {{"b", true}, {"a", JSONValue::Array{1}}});
  // The input was given as b then a, and is sent as a then b: object keys are written in
  // alphabetical order, which this text comparison relies on.
  EXPECT_EQ(onlyBody("velto_cap_run"), R"({"capId":")" + repeated("c", 40) +
                                           R"(","input":{"a":[1],"b":true},"operation":")" +
                                           repeated("o", 40) + R"("})");
  EXPECT_EQ(JSONValue(result), JSONValue::parse(R"({"n":2,"words":["a"]})"));

  // An empty result object is a good answer, unlike a missing one, which is unreadable.
  answer("velto_cap_run", R"({"ok":true,"result":{}})");
  EXPECT_TRUE(api.run("c1", "ping", {}).empty());
  EXPECT_EQ(lastBody("velto_cap_run"), R"({"capId":"c1","input":{},"operation":"ping"})");
}

// The message shown is the first line, trimmed and cut to 300 characters. The line is taken before
// trimming: " \tGone away\nsecond line" gives "Gone away", while "\nlater" has a blank first line
// and gives the stock sentence, keeping its code. Codes match by exact case, so "Not_found" falls
// to upstream, as does an error given as bare text.
TEST_F(SharedAPITest, ARunTheCapReportsFailedIsItsFailure) {
  // 301 characters but 602 bytes in UTF-8; the expected 300 shows that the cut counts characters
  // and does not split one.
  const std::string long301 = repeated("é", 301);
  const struct {
    std::string answer;
    Code code;
    std::string message;
  } cases[] = {
      {R"({"ok":false})", Code::upstream, "It could not be read just now."},
      {R"({"ok":false,"error":{"code":"not_found","message":" \tGone away\nsecond line"}})",
       Code::notFound, "Gone away"},
      {R"({"ok":false,"error":"  Out of credits \n"})", Code::upstream, "Out of credits"},
      {R"({"ok":false,"error":{"code":"teapot","message":"No"}})", Code::upstream, "No"},
      {R"({"ok":false,"error":{"code":"Not_found","message":"No"}})", Code::upstream, "No"},
      {R"({"ok":false,"error":{"code":"rate_limited","message":"\nlater"}})", Code::rateLimited,
       "It could not be read just now."},
      {R"({"ok":false,"error":{"message":")" + long301 + R"("}})", Code::upstream,
       repeated("é", 300)},
      // The cap's owner refused, or their side needs them: the person's own session and app
      // are fine, so these never read as a sign-in that ended or an app to update.
      {R"({"ok":false,"error":{"code":"unauthorized","message":"Ana's key expired"}})",
       Code::upstream, "Ana's key expired"},
      {R"({"ok":false,"error":{"code":"needs_person","message":"Ana must allow it"}})",
       Code::upstream, "Ana must allow it"},
      {R"({"ok":false,"error":{"code":"offline","message":"Ana's machine is off"}})",
       Code::upstream, "Ana's machine is off"},
      {R"({"ok":false,"error":{"code":"unknown_tool"}})", Code::upstream,
       "It could not be read just now."},
      {R"({"ok":false,"error":{"code":"unreadable","message":"Bad file"}})", Code::upstream,
       "Bad file"},
      {R"({"ok":false,"error":{"code":"not_allowed","message":"Not for you"}})",
       Code::notAllowed, "Not for you"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer("velto_cap_run", c.answer);
    const VeltoError failure = veltoErrorOf([&] { (void)api.run("c1", "recall", {}); });
    EXPECT_THAT(failure, IsVeltoError(c.code, c.message));
    // This must hold for "unauthorized" as well: a failure on the owner's side may not sign the
    // person out.
    EXPECT_FALSE(failure.endsSession());
    EXPECT_EQ(failure.reason, std::nullopt);
    EXPECT_EQ(failure.status, std::nullopt);
  }
  // Unlike the cases above, these answers do not say clearly whether the run worked or what it
  // gave: "ok" is text or missing, or "result" is a list or missing. They are unreadable and not a
  // failure reported by the cap.
  for (const char* json : {R"({"ok":"false"})", R"({"result":{}})", R"({"ok":true,"result":[]})",
                           R"({"ok":true})"}) {
    SCOPED_TRACE(json);
    answer("velto_cap_run", json);
    EXPECT_THAT(veltoErrorOf([&] { (void)api.run("c1", "recall", {}); }),
                IsVeltoError(Code::unreadable, kRunUnreadable.message));
  }
}

// An empty cursor is refused although leaving the cursor out is fine. Callers who pass on what
// recall or show returned do not run into this, since an empty cursor in an answer is read as
// none. The two operations name their cursor in different phrases, so the cases also tell which
// check refused.
TEST_F(SharedAPITest, RefusesBadArgumentsBeforeSending) {
  // A good answer stands ready, so a call that wrongly got through would succeed and not fail for
  // some other reason.
  answer("velto_cap_run", R"({"ok":true,"result":{}})");
  const std::string cursor501 = repeated("k", 501);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"empty cap", [&] { (void)api.run("", "x", {}); }, "a cap is named by its id"},
      {"cap of 41", [&] { (void)api.sources(repeated("c", 41)); }, "a cap is named by its id"},
      {"operation of 41", [&] { (void)api.run("c1", repeated("o", 41), {}); },
       "an operation, by its name"},
      {"empty operation", [&] { (void)api.run("c1", "", {}); }, "an operation, by its name"},
      {"query of 2001", [&] { (void)api.recall("c1", repeated("q", 2001)); },
       "something to search for, of at most 2,000 characters"},
      {"blank query", [&] { (void)api.recall("c1", " \n "); },
       "something to search for, of at most 2,000 characters"},
      {"recall cursor of 501", [&] { (void)api.recall("c1", "q", cursor501); },
       "a cursor an earlier answer gave"},
      {"empty recall cursor", [&] { (void)api.recall("c1", "q", ""); },
       "a cursor an earlier answer gave"},
      {"recall of no cap", [&] { (void)api.recall("", "q"); }, "a cap is named by its id"},
      {"handle of 201", [&] { (void)api.show("c1", repeated("h", 201)); },
       "an original, by its handle"},
      {"empty handle", [&] { (void)api.show("c1", ""); }, "an original, by its handle"},
      {"show cursor of 501", [&] { (void)api.show("c1", "h", cursor501); },
       "a cursor the page before gave"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

// Asks through the "coverage" operation with an empty input. Entries that are not text are
// dropped, so 3 vanishes between notes and mail, but "sources" given as plain text is unreadable.
TEST_F(SharedAPITest, ReadsTheSourcesAMemoryCapCovers) {
  answer("velto_cap_run", R"({"ok":true,"result":{"sources":["notes",3,"mail"]}})");
  EXPECT_THAT(api.sources("c1"), ElementsAre("notes", "mail"));
  EXPECT_EQ(onlyBody("velto_cap_run"), R"({"capId":"c1","input":{},"operation":"coverage"})");

  answer("velto_cap_run", R"({"ok":true,"result":{"sources":"notes"}})");
  EXPECT_THAT(veltoErrorOf([&] { (void)api.sources("c1"); }),
              IsVeltoError(Code::unreadable, kRunUnreadable.message));
}

TEST_F(SharedAPITest, RecallsPassagesWithTheirHandles) {
  // The longest query and cursor allowed; one character more of either is refused before sending.
  const std::string query = repeated("q", 2000);
  const std::string cursor = repeated("k", 500);
  answer("velto_cap_run", R"({"ok":true,"result":{"handles":["h1","h2"],"passages":["one","two"],
      "sources":["notes",4],"skipped":["big file",")" +
                              repeated("s", 201) + R"(","",7],"cursor":"next"}})");
  const SharedRecall recall = api.recall("c1", query, cursor);
  EXPECT_EQ(onlyBody("velto_cap_run"), R"({"capId":"c1","input":{"cursor":")" + cursor +
                                           R"(","query":")" + query +
                                           R"("},"operation":"recall"})");
  // The two lists treat bad entries differently. In sources the number 4 becomes "" and keeps its
  // place, so the list stays in step with the passages. In skipped, the name of 201 characters,
  // the empty one and the 7 are simply dropped.
  EXPECT_EQ(recall, SharedRecall({"h1", "h2"}, {"one", "two"}, {"notes", ""}, {"big file"},
                                 "next"));

  // Sources and skipped may be missing and read as empty. The query " q " is sent with its blanks,
  // though one of blanks alone would be refused, and without a cursor the input has no cursor
  // member at all.
  answer("velto_cap_run", R"({"ok":true,"result":{"handles":[],"passages":[],"cursor":""}})");
  EXPECT_EQ(api.recall("c1", " q "), SharedRecall({}, {}, {}, {}, std::nullopt));
  EXPECT_EQ(lastBody("velto_cap_run"),
            R"({"capId":"c1","input":{"query":" q "},"operation":"recall"})");

  // Handles and passages must pair up one to one, so a missing list, unequal lengths or a passage
  // that is not text spoils the answer. So does an empty handle or one of 201 characters, which
  // show() would refuse if it were passed on.
  for (const std::string& json : std::vector<std::string>{
           R"({"handles":["h1"],"passages":[1]})",
           R"({"handles":["h1","h2"],"passages":["one"]})",
           R"({"handles":["h1"]})",
           R"({"handles":[""],"passages":["one"]})",
           R"({"handles":[")" + repeated("h", 201) + R"("],"passages":["one"]})",
       }) {
    SCOPED_TRACE(json);
    answer("velto_cap_run", R"({"ok":true,"result":)" + json + "}");
    EXPECT_THAT(veltoErrorOf([&] { (void)api.recall("c1", "q"); }),
                IsVeltoError(Code::unreadable, kRunUnreadable.message));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Only "found" is required. Text that is missing or not text reads as "", and an empty cursor as
// none. When found is false the text "x" is kept but the cursor p2 is dropped, so there is no next
// page to ask for.
TEST_F(SharedAPITest, ShowsOnePageOfAnOriginal) {
  const struct {
    const char* result;
    SharedPage page;
  } cases[] = {
      {R"({"found":true,"text":"page one","cursor":"p2"})", SharedPage(true, "page one", "p2")},
      {R"({"found":true})", SharedPage(true, "", std::nullopt)},
      {R"({"found":true,"text":5,"cursor":""})", SharedPage(true, "", std::nullopt)},
      {R"({"found":false,"text":"x","cursor":"p2"})", SharedPage(false, "x", std::nullopt)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    answer("velto_cap_run", std::string(R"({"ok":true,"result":)") + c.result + "}");
    EXPECT_EQ(api.show("c1", "h1", "p1"), c.page);
    EXPECT_EQ(lastBody("velto_cap_run"),
              R"({"capId":"c1","input":{"cursor":"p1","handle":"h1"},"operation":"show"})");
  }
  // The text "yes" is not taken for true; found has to be a boolean.
  answer("velto_cap_run", R"({"ok":true,"result":{"found":"yes"}})");
  EXPECT_THAT(veltoErrorOf([&] { (void)api.show("c1", "h1"); }),
              IsVeltoError(Code::unreadable, kRunUnreadable.message));
  // The request went out before its answer proved unreadable, and with no cursor given the input
  // holds the handle alone.
  EXPECT_EQ(lastBody("velto_cap_run"),
            R"({"capId":"c1","input":{"handle":"h1"},"operation":"show"})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
