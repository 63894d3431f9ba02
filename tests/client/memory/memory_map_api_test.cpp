/*
 * Drives MemoryMapAPI against canned tool answers and checks both directions: the body sent for
 * given arguments, and what is made of the answer. Helpers build the map in the exact form in
 * which it is written again, so one string can serve as input and as expected output. Bad
 * arguments must be refused before anything is sent, while a bad answer must raise the unreadable
 * failure naming its tool. The last test calls MemoryMapRead::fromWire directly, without a tool
 * call.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "client/memory/memory_map_api.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using testing::failureOf;

constexpr const char* kFile = "VeltoClient/memory_map_operations.cpp";
constexpr const char* kMap = "velto_memory_map";
constexpr const char* kSeen = "velto_memory_map_seen";
// Revisions are 64 lower-case characters; the tests derive bad ones by using 63 or capitals.
const std::string kRevision(64, 'a');
const std::string kSpace = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
const std::string kScope = "place:own";

// A map object as Velto writes it again (keys sorted, no white space), with `pad` after its
// envelope.
std::string mapObject(const std::string& pad = R"("a/b")", const std::string& schema = "velto.memory.map/1",
                      const std::string& revision = kRevision,
                      const std::string& observedAt = "2026-12-18T10:00:00.25Z") {
  // The keys are already in sorted order, so writing the map again leaves it unchanged. `pad` is
  // raw JSON and must itself be sorted and free of white space where a test expects the same text
  // back.
  return R"({"observedAt":")" + observedAt + R"(","pad":)" + pad + R"(,"revision":")" + revision +
         R"(","schema":")" + schema + R"("})";
}

std::string mapAnswer(const std::string& map, const std::string& text = "Your memory.") {
  return R"({"map":)" + map + R"(,"text":")" + text + R"("})";
}

class MemoryMapAPITest : public testing::ToolAPITest<MemoryMapAPI> {
 protected:
  // Whether `call` fails as unreadable naming `tool`.
  static bool unreadable(const std::function<void()>& call, const std::string& tool = kMap) {
    // Gives false when nothing is thrown, and also when the failure has another code or names
    // another tool. Comparing with the message of VeltoError::unreadable avoids repeating its
    // wording here.
    const auto error = failureOf<VeltoError>(call);
    return error && error->code == VeltoError::Code::unreadable &&
           error->message == VeltoError::unreadable(tool).message;
  }
  MemoryMapRead readOwn() { return api.read("UTC", false, false, std::nullopt); }
};

TEST_F(MemoryMapAPITest, ReadsTheMapAndWritesItAgainWithSlashesAsTheyAre) {
  // The pad is sent with spaces, unsorted keys, an escaped slash, an escaped line separator and
  // 1.50. Written again it must be {"n":1.5,"z":...} with a plain slash and the separator as a
  // real character.
  answer(kMap, mapAnswer(mapObject(R"( { "z" : "<\/script>\u2028" , "n": 1.50 } )")));
  const MemoryMapRead read = api.read("Europe/Paris", true, true, kSpace);
  EXPECT_EQ(onlyBody(kMap), R"({"decisionActors":true,"overview":true,"spaceId":")" + kSpace +
                                R"(","tz":"Europe/Paris"})");
  EXPECT_EQ(read.revision, kRevision);
  EXPECT_EQ(read.observedAt, "2026-12-18T10:00:00.25Z");
  EXPECT_EQ(read.map, mapObject("{\"n\":1.5,\"z\":\"</script>\u2028\"}"));
  EXPECT_EQ(read.text, "Your memory.");

  // Without this the first request would still be on record when the body of the second is looked
  // at.
  core.clearRequests();
  (void)readOwn();
  // Flags that are false and a missing space are left out of the body, not sent as false or null.
  EXPECT_EQ(onlyBody(kMap), R"({"tz":"UTC"})");
}

TEST_F(MemoryMapAPITest, RefusesBadArgumentsBeforeSending) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  };
  // Each phrase is the rule that the call breaks. Ids are not folded to the right case: a
  // lower-case space and an upper-case revision are refused as they stand.
  const Case cases[] = {
      {"empty zone", [&] { (void)api.read("", false, false, std::nullopt); }, "an IANA zone"},
      {"zone of 65", [&] { (void)api.read(std::string(65, 'z'), false, false, std::nullopt); },
       "an IANA zone"},
      {"space in lower case",
       [&] { (void)api.read("UTC", false, false, std::string("01arz3ndektsv4rrffq69g5fav")); },
       "a space ULID when scoped"},
      {"decisions of no scope", [&] { (void)api.decisions("self", kRevision, std::nullopt); },
       "a scope at a map revision"},
      {"decisions at an upper-case revision",
       [&] { (void)api.decisions(kScope, std::string(64, 'A'), std::nullopt); },
       "a scope at a map revision"},
      {"decisions of a space that is no ULID",
       [&] { (void)api.decisions(kScope, kRevision, std::string("space")); },
       "a space ULID when scoped"},
      {"seen of 63", [&] { (void)api.seen(std::string(63, 'a')); }, "the revision the page drew"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(MemoryMapAPITest, RefusesAMapThatBreaksARule) {
  struct Case {
    const char* name;
    std::string answer;
  };
  const Case cases[] = {
      {"schema 2", mapAnswer(mapObject(R"("")", "velto.memory.map/2"))},
      {"upper-case revision", mapAnswer(mapObject(R"("")", "velto.memory.map/1", std::string(64, 'A')))},
      {"revision of 63", mapAnswer(mapObject(R"("")", "velto.memory.map/1", std::string(63, 'a')))},
      {"observedAt not a time", mapAnswer(mapObject(R"("")", "velto.memory.map/1", kRevision, "soon"))},
      {"empty map", mapAnswer("{}")},
      {"map as a list", mapAnswer("[]")},
      {"no text", R"({"map":)" + mapObject() + "}"},
      {"text of 64,001", mapAnswer(mapObject(), std::string(64'001, 't'))},
      {"not JSON", "{"},
  };
  // Each answer breaks one rule and must fail the whole read; nothing is repaired or cut on this
  // path.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(kMap, c.answer);
    EXPECT_TRUE(unreadable([&] { (void)readOwn(); }));
  }
  // The longest text that passes, one character under the refused case above.
  answer(kMap, mapAnswer(mapObject(), std::string(64'000, 't')));
  EXPECT_EQ(readOwn().text.size(), 64'000u);
}

TEST_F(MemoryMapAPITest, BoundsTheAnswerAndTheMapWrittenAgain) {
  // The map written again: exactly 3,000,000 bytes pass, one more fails.
  const std::size_t envelope = mapObject(R"("")").size();
  const std::string exact = mapObject('"' + std::string(3'000'000 - envelope, 'p') + '"');
  ASSERT_EQ(exact.size(), 3'000'000u);
  answer(kMap, mapAnswer(exact));
  EXPECT_EQ(readOwn().map, exact);
  answer(kMap, mapAnswer(mapObject('"' + std::string(3'000'001 - envelope, 'p') + '"')));
  EXPECT_TRUE(unreadable([&] { (void)readOwn(); }));

  // A map of 1,000,000 bytes as sent that grows past 3,000,000 when written again.
  std::string grows = "[";
  // Each number takes five bytes with its comma as sent, about 1,000,000 in all. Written out, 1e18
  // has 19 digits, which makes about 4,000,000. The bound must therefore be checked on the map as
  // written again, not as received.
  for (int i = 0; i < 200'000; ++i) grows += i ? ",1e18" : "1e18";
  grows += ']';
  answer(kMap, mapAnswer(mapObject(grows)));
  EXPECT_TRUE(unreadable([&] { (void)readOwn(); }));

  // The answer itself: 4,000,000 bytes pass, one more is refused by the tool call.
  const std::string small = mapAnswer(mapObject());
  // White space after a JSON value is allowed, so the spaces lengthen the answer without changing
  // what it says. The map stays small, which leaves the answer's own bound as the only one in
  // play.
  answer(kMap, small + std::string(4'000'000 - small.size(), ' '));
  EXPECT_EQ(readOwn().revision, kRevision);
  answer(kMap, small + std::string(4'000'001 - small.size(), ' '));
  EXPECT_TRUE(unreadable([&] { (void)readOwn(); }));
}

// The details have unsorted keys and a space after the brace, so a result that was merely copied
// from the answer differs from one written again.
std::string decisionsAnswer(int count, const std::string& revision = kRevision) {
  std::string list = "[";
  for (int i = 0; i < count; ++i) list += i ? ",{}" : "{}";
  list += ']';
  return R"({"details":{ "revision":")" + revision + R"(","decisions":)" + list +
         R"(,"note":"a/b"}})";
}

TEST_F(MemoryMapAPITest, ReadsDecisionDetailsOfTheRequestedRevision) {
  answer(kMap, decisionsAnswer(1));
  // The keys come back sorted as decisions, note and revision, with the slash in the note
  // unescaped.
  EXPECT_EQ(api.decisions(kScope, kRevision, kSpace),
            R"({"decisions":[{}],"note":"a/b","revision":")" + kRevision + R"("})");
  EXPECT_EQ(onlyBody(kMap), R"({"decisionScope":"place:own","revision":")" + kRevision +
                                R"(","spaceId":")" + kSpace + R"("})");

  answer(kMap, decisionsAnswer(2000));
  EXPECT_NO_THROW((void)api.decisions(kScope, kRevision, std::nullopt));
  // Refused are a list of 2,001, one over the bound; a well-formed revision that is not the one
  // asked for; details that are a list; and details without decisions. The revision check keeps
  // details of one map from being shown with another.
  for (const std::string& refused :
       {decisionsAnswer(2001), decisionsAnswer(1, std::string(64, 'b')),
        std::string(R"({"details":[]})"), std::string(R"({"details":{"revision":")") + kRevision + "\"}}"}) {
    SCOPED_TRACE(refused.substr(0, 80));
    answer(kMap, refused);
    EXPECT_TRUE(unreadable([&] { (void)api.decisions(kScope, kRevision, std::nullopt); }));
  }
}

TEST_F(MemoryMapAPITest, ReportsTheRevisionSeen) {
  answer(kSeen, R"({"seenAt":"2026-12-18T10:00:01.5+01:00"})");
  // The time is returned as sent, with its fraction and offset, and is not converted to UTC.
  EXPECT_EQ(api.seen(kRevision), "2026-12-18T10:00:01.5+01:00");
  EXPECT_EQ(onlyBody(kSeen), R"({"revision":")" + kRevision + R"("})");
  for (const char* refused : {R"({"seenAt":"later"})", R"({"seenAt":5})", "{}"}) {
    SCOPED_TRACE(refused);
    answer(kSeen, refused);
    EXPECT_TRUE(unreadable([&] { (void)api.seen(kRevision); }, kSeen));
  }
}

TEST(MemoryMapRead, FromWireCutsTheTextAndKeepsTheMapRules) {
  const JSONValue map = JSONValue::parse(mapObject(R"("x/y")"));
  // Here a text of 64,001 is cut to 64,000, whereas a read through the tool refuses it. The map
  // rules are the same on both paths.
  const auto read = MemoryMapRead::fromWire(*map.object(), std::string(64'001, 't'));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->text.size(), 64'000u);
  EXPECT_EQ(read->map, mapObject(R"("x/y")"));
  EXPECT_EQ(read->revision, kRevision);

  EXPECT_FALSE(MemoryMapRead::fromWire({}, "t"));
  const JSONValue other = JSONValue::parse(mapObject(R"("")", "velto.memory.map/2"));
  EXPECT_FALSE(MemoryMapRead::fromWire(*other.object(), "t"));
  // Works on a copy so that `map` keeps its valid pad. JSON has no form for infinity, so such a
  // map cannot be written again and gives no read, although its envelope is valid.
  JSONValue::Object infinite = *map.object();
  infinite["pad"] = JSONValue(std::numeric_limits<double>::infinity());
  EXPECT_FALSE(MemoryMapRead::fromWire(infinite, "t"));
}

}  // namespace
}  // namespace velto
