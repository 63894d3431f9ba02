/*
 * Drives WorkingActivityAPI with prepared tool answers and compares both the result and the exact
 * JSON body that was sent. A read asks the board activity tool first and turns to the older-named
 * working tool when the server says the first is unknown; takeNext goes to the claim tool. An
 * answer outside the agreed frame must surface as an unreadable VeltoError, and bad arguments must
 * be refused before a request leaves. The closing test covers the names and words of WorkingView.
 */
#include "client/world/working_activity_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/world/working_view.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using testing::failureOf;
using testing::toolPath;

constexpr const char* kFile = "VeltoClient/working_activity_api.cpp";
constexpr const char* kActivity = "velto_board_activity";
constexpr const char* kFallback = "velto_working_activity";
const std::string kSpace = "01ARZ3NDEKTSV4RRFFQ69G5FAV";

// The defaults make a valid answer, so a test can change one part at a time. The pad enlarges the
// activity without touching a checked field. Arguments are pasted in unescaped and must not
// contain quotes or backslashes.
std::string activityAnswer(const std::string& schema = "velto.working.activity/1",
                           const std::string& observedAt = "2026-12-18T10:00:00.5+01:00",
                           const std::string& text = "Two items moved.",
                           const std::string& pad = "") {
  return R"({"activity":{"schema":")" + schema + R"(","observedAt":")" + observedAt +
         R"(","lanes":["a/b"],"pad":")" + pad + R"("},"text":")" + text + R"("})";
}

class WorkingActivityAPITest : public testing::ToolAPITest<WorkingActivityAPI> {
 protected:
  // Compares code and full message. The message names the first tool even when the fallback gave
  // the answer, so one helper serves both paths. A call that throws no VeltoError counts as false.
  bool unreadable(const std::function<void()>& call) {
    const auto error = failureOf<VeltoError>(call);
    return error && error->code == VeltoError::Code::unreadable &&
           error->message == "Velto's answer to velto_board_activity couldn't be read. This "
                             "app may need an update.";
  }
  // The smallest valid read: with no space given, spaceId is left out of the body instead of being
  // sent as null.
  WorkingActivityRead readNow() { return api.read("now", std::nullopt, "UTC"); }
};

TEST_F(WorkingActivityAPITest, ReadsTheActivityAsTheServerWroteIt) {
  answer(kActivity, activityAnswer());
  const WorkingActivityRead read = api.read("7d", kSpace, "Europe/Paris");
  EXPECT_EQ(onlyBody(kActivity), R"({"spaceId":")" + kSpace + R"(","span":"7d","tz":"Europe/Paris"})");
  EXPECT_EQ(read.observedAt, "2026-12-18T10:00:00.5+01:00");
  // The activity is encoded again from the parsed value, so its keys come back sorted (lanes,
  // observedAt, pad, schema) although the answer had schema first. The values stay as sent: the
  // slash is not escaped and the time keeps its +01:00 offset.
  EXPECT_EQ(read.activity,
            R"({"lanes":["a/b"],"observedAt":"2026-12-18T10:00:00.5+01:00","pad":"",)"
            R"("schema":"velto.working.activity/1"})");
  EXPECT_EQ(read.text, "Two items moved.");
  core.clearRequests();
  (void)readNow();
  EXPECT_EQ(onlyBody(kActivity), R"({"span":"now","tz":"UTC"})");
}

TEST_F(WorkingActivityAPITest, FallsBackOnlyForAnUnknownTool) {
  // The fallback depends on the code unknown_tool in the error body, not on the 404 status. The
  // same arguments are then sent to the second tool, which makes two requests.
  core.on("POST", toolPath(kActivity),
          Reply::json(R"({"error":{"code":"unknown_tool","message":"No such tool."}})", 404));
  answer(kFallback, activityAnswer());
  EXPECT_EQ(readNow().text, "Two items moved.");
  ASSERT_EQ(core.requestCount(), 2u);
  EXPECT_EQ(core.lastRequest().path, toolPath(kFallback));
  EXPECT_EQ(core.lastRequest().body, R"({"span":"now","tz":"UTC"})");

  answer(kFallback, activityAnswer("velto.working.activity/2"));
  EXPECT_TRUE(unreadable([&] { (void)readNow(); })) << "named after the first tool";

  core.clearRequests();
  // Same status, but another error: it must reach the caller as notFound after a single request,
  // without trying the fallback.
  core.on("POST", toolPath(kActivity), Reply::json(R"({"error":"not_found"})", 404));
  const auto error = failureOf<VeltoError>([&] { (void)readNow(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, VeltoError::Code::notFound);
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_F(WorkingActivityAPITest, RefusesAnswersThatBreakTheFrame) {
  const JSONValue parsed = JSONValue::parse(activityAnswer());
  // Size of the encoded activity with an empty pad. Each added p is one byte, so a pad of
  // 4'000'000 - written lands exactly on the limit. That holds only while the size cases use the
  // default schema and time, as a shorter time would shift the total.
  const std::size_t written = parsed["activity"]->encoded().size();
  struct Case {
    const char* name;
    std::string answer;
    bool read;
  };
  // The text limit and the activity limit are separate, and each is tried at its last legal size
  // and one above it.
  const std::vector<Case> cases = {
      {"another schema", activityAnswer("velto.working.activity/2"), false},
      {"an observation that is no time", activityAnswer("velto.working.activity/1", "soon"), false},
      {"a text of 64,000", activityAnswer("velto.working.activity/1", "2026-12-18T10:00:00Z", std::string(64000, 't')), true},
      {"a text of 64,001", activityAnswer("velto.working.activity/1", "2026-12-18T10:00:00Z", std::string(64001, 't')), false},
      {"an activity of 4,000,000",
       activityAnswer("velto.working.activity/1", "2026-12-18T10:00:00.5+01:00", "x", std::string(4'000'000 - written, 'p')),
       true},
      {"an activity of 4,000,001",
       activityAnswer("velto.working.activity/1", "2026-12-18T10:00:00.5+01:00", "x", std::string(4'000'001 - written, 'p')),
       false},
      {"no text", R"({"activity":{"schema":"velto.working.activity/1","observedAt":"2026-12-18T10:00:00Z"}})", false},
      {"not an object", "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(kActivity, c.answer);
    if (c.read) {
      EXPECT_NO_THROW((void)readNow());
    } else {
      EXPECT_TRUE(unreadable([&] { (void)readNow(); }));
    }
  }
}

TEST_F(WorkingActivityAPITest, RefusesBadArgumentsBeforeSending) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  };
  // Each call breaks one rule and names the phrase that its refusal must carry. The lower-case
  // spaces have the right length of 26, so it is their letters that are refused.
  const std::vector<Case> cases = {
      {"a span outside the five", [&] { (void)api.read("2d", std::nullopt, "UTC"); }, "a span the read covers"},
      {"a lower-case space", [&] { (void)api.read("now", std::string(26, 'a'), "UTC"); }, "a space by its id, or every space"},
      {"an empty zone", [&] { (void)api.read("now", std::nullopt, ""); }, "an IANA zone"},
      {"a zone of 65", [&] { (void)api.read("now", std::nullopt, std::string(65, 'z')); }, "an IANA zone"},
      {"take next in a lower-case space", [&] { (void)api.takeNext(std::string(26, 'a')); }, "a space by its id, or Your space"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(WorkingActivityAPITest, TakesTheNextItem) {
  answer("velto_board_claim", R"({"outcome":"started","words":" On it "})");
  // The words keep their outer blanks, and with no space the body holds just the run flag.
  EXPECT_EQ(api.takeNext(std::nullopt), (BoardClaim{"started", " On it "}));
  EXPECT_EQ(onlyBody("velto_board_claim"), R"({"run":true})");
  // An outcome that is present but empty is refused like an unreadable answer.
  answer("velto_board_claim", R"({"outcome":""})");
  const auto error = failureOf<VeltoError>([&] { (void)api.takeNext(kSpace); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->message, "Velto's answer to the answer couldn't be read. This app may need an update.");
  // Two claims have been sent by now, so the last body is the one to look at; it gains the space
  // id.
  EXPECT_EQ(lastBody("velto_board_claim"), R"({"run":true,"spaceId":")" + kSpace + R"("})");
}

TEST(WorkingView, NamesItsLensesAndWords) {
  EXPECT_EQ(fromRawValue<WorkingView>("timetable"), WorkingView::timetable);
  EXPECT_EQ(fromRawValue<WorkingView>("Diary"), std::nullopt);
  EXPECT_EQ(words(WorkingView::river), "River");
  // The three escaped bytes are the UTF-8 form of the single ellipsis character, not three dots.
  EXPECT_EQ(WorkingViewsWords::drawing, "Drawing the Work board\xE2\x80\xA6");
}

}  // namespace
}  // namespace velto
