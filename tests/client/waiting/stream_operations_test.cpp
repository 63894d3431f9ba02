/*
 * Calls the stream's page, follow and event operations against a core that gives prepared answers
 * and records requests. Accepted calls are checked by the exact body sent and by the decoded
 * result. A call with a broken argument must be refused before a request leaves, while an unusable
 * answer must surface as an unreadable VeltoError and not as a contract violation. An overlong
 * filter id sits between the two: it is reported, yet still sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/core/velto_error.h"
#include "client/waiting/stream_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/waiting/waiting_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::failureOf;
using testing::toolPath;
using testing::WaitingAreaTest;

constexpr const char* kFile = "VeltoClient/stream_operations.cpp";
// e2 is done and e1 is waiting, so the tests can tell the two events apart by id and by state.
constexpr const char* kPage =
    R"({"events":[{"id":"e2","at":"2024-05-01T10:20:30Z","what":"Used","outcome":"done"},)"
    R"({"id":"e1","at":"2024-05-01T10:00:00Z","what":"Asked","outcome":"waiting"}],)"
    R"("cursor":"c-9","latest":"l-2"})";

// Matches the whole message, tool name included, so changing the wording or naming another tool
// fails the match.
MATCHER_P(IsUnreadable, tool, "") {
  return arg.code == VeltoError::Code::unreadable &&
         arg.message == "Velto's answer to " + std::string(tool) +
                            " couldn't be read. This app may need an update.";
}

TEST_F(WaitingAreaTest, PagesTheStreamWithTheFilterCursorAndLimit) {
  answer("velto_stream_list", kPage);
  StreamFilter spaceOnly;
  spaceOnly.spaceId = "s1";
  // The limits 1 and 200 are the ends of the accepted range. A page's cursor is sent as before,
  // and whatever isn't given is absent from the body, down to a plain {}.
  const struct {
    const char* name;
    std::function<StreamPage()> call;
    std::string body;
  } cases[] = {
      {"nothing given", [&] { return stream.page(StreamFilter{}); }, "{}"},
      {"a limit of 1", [&] { return stream.page(StreamFilter{}, std::nullopt, 1); },
       R"({"limit":1})"},
      {"a limit of 200 from a cursor", [&] { return stream.page(spaceOnly, "c-9", 200); },
       R"({"before":"c-9","limit":200,"spaceId":"s1"})"},
      {"only a kind",
       [&] {
         return stream.page(StreamFilter({.kind = "cap.used"}));
       },
       R"({"kind":"cap.used"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one core, so earlier requests must go before onlyRequest() can find this
    // case's alone.
    core.clearRequests();
    const StreamPage page = c.call();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, toolPath("velto_stream_list"));
    EXPECT_EQ(request.body, c.body);
    ASSERT_EQ(page.events.size(), 2u);
    EXPECT_EQ(page.events[0].id, "e2");
    EXPECT_TRUE(page.events[1].isWaiting());
    EXPECT_EQ(page.cursor, "c-9");
    EXPECT_EQ(page.latest, "l-2");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, FollowsFromACursorWithAWaitOfUpToFifteenSeconds) {
  answer("velto_stream_list", kPage);
  // Here the cursor is sent as after, where page sends it as before. A limit of 1000 is accepted
  // too, although page refuses 201.
  const StreamPage page = stream.follow("l-2", StreamFilter({.capId = "cap-1"}), 15000, 1000);
  EXPECT_EQ(onlyRequest().body, R"({"after":"l-2","capId":"cap-1","limit":1000,"waitMs":15000})");
  EXPECT_EQ(page.events.size(), 2u);

  core.clearRequests();
  (void)stream.follow("l-2", StreamFilter{}, 0);
  // A wait of 0 is a given value and is sent as such; only the limit, which was not given, is left
  // out.
  EXPECT_EQ(onlyRequest().body, R"({"after":"l-2","waitMs":0})");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, RefusesBrokenStreamPreconditionsWithoutSending) {
  // Both tools have a readable answer ready, so a call that got past its check would not fail for
  // want of one.
  answer("velto_stream_list", kPage);
  answer("velto_stream_show", R"({"event":{"id":"e","at":"t","what":"w","outcome":"o"}})");
  // Each value lies just outside its range: 0 and 201 for a page, -1 and 15001 for a wait, and
  // lengths 0 and 211 for an event id.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"a page of 0", [&] { (void)stream.page(StreamFilter{}, std::nullopt, 0); },
       "a page of 1 to 200"},
      {"a page of 201", [&] { (void)stream.page(StreamFilter{}, std::nullopt, 201); },
       "a page of 1 to 200"},
      {"an empty cursor", [&] { (void)stream.follow("", StreamFilter{}, 100); },
       "a cursor to follow from"},
      {"a wait of 15001", [&] { (void)stream.follow("l", StreamFilter{}, 15001); },
       "a wait of at most 15 seconds"},
      {"a negative wait", [&] { (void)stream.follow("l", StreamFilter{}, -1); },
       "a wait of at most 15 seconds"},
      {"an empty event id", [&] { (void)stream.event(""); }, "an event is named by its id"},
      {"an event id of 211", [&] { (void)stream.event(std::string(211, 'e')); },
       "an event is named by its id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(WaitingAreaTest, SendsAFilterWithAnOverlongIDForTheServerToJudge) {
  answer("velto_stream_list", kPage);
  const std::string id41(41, 'c');
  (void)stream.page(StreamFilter({.capId = id41}));
  EXPECT_EQ(onlyRequest().body, R"({"capId":")" + id41 + R"("})");
  // One violation, from the filter's own file: the report doesn't stop the call, and page adds
  // none of its own.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a filter names an id of up to 40 characters",
                                      "VeltoClient/stream_filter.cpp")));
}

TEST_F(WaitingAreaTest, RefusesAPageWithAnEventWithoutAnIDButFollowsIt) {
  // The second event decodes, since its id is present though empty. It is page that then refuses
  // the whole answer, while follow returns both events from the same text.
  answer("velto_stream_list",
         R"({"events":[{"id":"e1","at":"t","what":"w","outcome":"o"},)"
         R"({"id":"","at":"t","what":"w","outcome":"o"}]})");
  EXPECT_THAT([&] { (void)stream.page(StreamFilter{}); },
              Throws<VeltoError>(IsUnreadable("velto_stream_list")));
  EXPECT_EQ(stream.follow("l", StreamFilter{}, 10).events.size(), 2u);

  // An answer without events is unreadable; it doesn't count as an empty page.
  answer("velto_stream_list", R"({"cursor":"c"})");
  EXPECT_THAT([&] { (void)stream.page(StreamFilter{}); },
              Throws<VeltoError>(IsUnreadable("velto_stream_list")));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, ShowsTheEventAskedForWithItsContext) {
  // 210 characters is the longest id accepted; 211 is refused before sending.
  const std::string id210(210, 'e');
  answer("velto_stream_show",
         R"({"event":{"id":")" + id210 +
             R"(","at":"t","what":"w","outcome":"o"},"cap":{"title":"Deploys"},"run":[1]})");
  const StreamDetail detail = stream.event(id210);
  EXPECT_EQ(onlyRequest().body, R"({"eventId":")" + id210 + R"("})");
  EXPECT_EQ(detail.event.id, id210);
  EXPECT_EQ(detail.cap, JSONValue::parse(R"({"title":"Deploys"})"));
  EXPECT_EQ(detail.run, JSONValue::parse("[1]"));
  // Context that the answer leaves out stays nullopt and doesn't make the answer unreadable.
  EXPECT_EQ(detail.agent, std::nullopt);
  EXPECT_EQ(detail.conversation, std::nullopt);

  // The event returned must have exactly the id asked for. "E1" for "e1" is refused just as "e2"
  // is, so the comparison respects case.
  for (const char* other : {"E1", "e2"}) {
    SCOPED_TRACE(other);
    answer("velto_stream_show",
           R"({"event":{"id":")" + std::string(other) + R"(","at":"t","what":"w","outcome":"o"}})");
    EXPECT_THAT([&] { (void)stream.event("e1"); },
                Throws<VeltoError>(IsUnreadable("velto_stream_show")));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
