/*
 * Drives WorldAPI against canned tool answers and checks both the request body sent and the value
 * read back. A test sets an answer, makes a call and then inspects the result, the recorded body
 * or the error. Failures come in two strengths: a scene or focus that breaks a rule makes the call
 * throw as unreadable, while a bad edition or lease only leaves the map empty and keeps the scene.
 * Bad arguments must be refused before a request goes out.
 */
#include "client/world/world_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/velto_error.h"
#include "tests/client/world/world_test_support.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using testing::admittedHead;
using testing::admittedScene;
using testing::failureOf;
using testing::kEditionRevision;

constexpr const char* kFile = "VeltoClient/world_api.cpp";
constexpr const char* kRead = "velto_world_read";
const std::string kSpace = "01ARZ3NDEKTSV4RRFFQ69G5FAV";

// The canned answer stays in force until the next one is set, so several calls can be tried
// against the same answer.
class WorldAPITest : public testing::ToolAPITest<WorldAPI> {
 protected:
  // Whether `call` fails as unreadable naming `tool`.
  static bool unreadable(const std::function<void()>& call, const std::string& tool = kRead) {
    // Code and full text must both match. The text names the tool, so an unreadable answer blamed
    // on another tool doesn't pass.
    const auto error = failureOf<VeltoError>(call);
    return error && error->code == VeltoError::Code::unreadable &&
           error->message ==
               "Velto's answer to " + tool + " couldn't be read. This app may need an update.";
  }
};

// Changes nothing but the scope of an admitted scene, so a refusal can be put down to the
// audience.
JSONValue sceneJSON(const std::string& kind, const std::optional<std::string>& id) {
  WorldScene scene = admittedScene();
  scene.scope.kind = kind;
  scene.scope.id = id;
  return StoredForm::encode(scene);
}

std::string sceneAnswer(const std::string& kind, const std::optional<std::string>& id) {
  return JSONValue(JSONValue::Object{{"scene", sceneJSON(kind, id)}}).encoded();
}

TEST_F(WorldAPITest, ReadsTheSceneOfTheAudienceAskedFor) {
  answer(kRead, sceneAnswer("private", std::nullopt));
  EXPECT_EQ(api.read(), admittedScene());
  EXPECT_EQ(onlyBody(kRead), "{}");
  // The answer is still the private one. It is a valid scene, but for another audience than the
  // one asked for, so it is refused and not shown as the space's.
  EXPECT_TRUE(unreadable([&] { (void)api.read(kSpace); })) << "a private answer to a space";
  EXPECT_EQ(lastBody(kRead), R"({"spaceId":")" + kSpace + R"("})");

  // The same answer now serves three reads: the space itself, another space, and the private
  // scene. Only the first matches.
  answer(kRead, sceneAnswer("space", kSpace));
  EXPECT_EQ(api.read(kSpace).scope.id, kSpace);
  EXPECT_TRUE(unreadable([&] { (void)api.read("01BX5ZZKBKACTAV9WEVGEMMVRZ"); }));
  EXPECT_TRUE(unreadable([&] { (void)api.read(); }));

  // A space scene without an id can't be tied to a space, and it isn't private either, so it fits
  // neither read.
  answer(kRead, sceneAnswer("space", std::nullopt));
  EXPECT_TRUE(unreadable([&] { (void)api.read(kSpace); }));
  EXPECT_TRUE(unreadable([&] { (void)api.read(); }));

  // A scene that encodes well but carries another schema version is refused just like one with no
  // members.
  WorldScene broken = admittedScene();
  broken.schemaVersion = 2;
  answer(kRead, JSONValue(JSONValue::Object{{"scene", StoredForm::encode(broken)}}).encoded());
  EXPECT_TRUE(unreadable([&] { (void)api.read(); }));
  answer(kRead, R"({"scene":{}})");
  EXPECT_TRUE(unreadable([&] { (void)api.read(); }));
}

// A map answer: the private scene and the given members.
std::string mapAnswer(JSONValue::Object members) {
  members.insertOrAssign("scene", sceneJSON("private", std::nullopt));
  return JSONValue(std::move(members)).encoded();
}

// The three text layers an edition needs, each with the least text that passes. The cases below
// drop or empty a layer to make the text fail.
const JSONValue kText = JSONValue::parse(R"({"changes":"c","waits":"w","week":"k"})");

// Observed at 10:00:00, so the default expiry gives a lease of 30 seconds, the longest one
// accepted in these tests.
JSONValue lease(const std::string& expiresAt = "2026-12-18T10:00:30Z") {
  return JSONValue::parse(R"({"revision":")" + kEditionRevision +
                          R"(","observedAt":"2026-12-18T10:00:00Z","expiresAt":")" + expiresAt +
                          R"("})");
}

TEST_F(WorldAPITest, ReadsTheMapWithItsEdition) {
  const JSONValue land = JSONValue::parse(R"({"coast":[1,2]})");
  answer(kRead, mapAnswer({{"edition", admittedHead()}, {"text", kText}, {"land", land}}));
  const WorldMapRead read = api.readMap(std::nullopt, "2026-12-17T00:00:00Z", "Europe/Paris");
  // Members are in alphabetical order, and a known revision that isn't held is left out instead of
  // sent as null.
  EXPECT_EQ(onlyBody(kRead), R"({"land":true,"since":"2026-12-17T00:00:00Z","tz":"Europe/Paris"})");
  EXPECT_EQ(read.scene, admittedScene());
  ASSERT_TRUE(read.map && std::holds_alternative<WorldEdition>(*read.map));
  const auto& edition = std::get<WorldEdition>(*read.map);
  EXPECT_EQ(edition.head.revision, kEditionRevision);
  // The edition is kept as JSON text, so it is parsed again to compare it by value. The next check
  // looks at the text itself, because escaped slashes would parse to the same value.
  EXPECT_EQ(JSONValue::parse(edition.edition), admittedHead());
  EXPECT_NE(edition.edition.find(R"("a/b")"), std::string::npos) << "slashes as they are";
  EXPECT_EQ(JSONValue::parse(edition.text), kText);
  EXPECT_EQ(edition.land, land.encoded());
}

TEST_F(WorldAPITest, ChoosesTheMapByItsRules) {
  // Without its time zone the head is no longer admitted, though the rest of it is intact.
  JSONValue failedHead = admittedHead();
  (void)failedHead.object()->erase("tz");
  // One second longer than the default lease, so 31 seconds against the 30 that pass.
  JSONValue farLease = lease("2026-12-18T10:00:31Z");
  struct Case {
    const char* name;
    JSONValue::Object members;
    std::optional<std::string> known;
    const char* map;  // "edition", "unchanged" or "none"
  };
  // An edition that fails is not replaced by a lease beside it, even when the lease names the
  // revision held. A lease counts only if it decodes, lasts no more than 30 seconds and names the
  // known revision. A land of the wrong type costs only the land, not the edition.
  const Case cases[] = {
      {"an edition without text", {{"edition", admittedHead()}}, std::nullopt, "none"},
      {"an edition whose text fails", {{"edition", admittedHead()}, {"text", JSONValue::parse(R"({"changes":"c"})")}}, std::nullopt, "none"},
      {"an empty text layer", {{"edition", admittedHead()}, {"text", JSONValue::parse(R"({"changes":"","waits":"w","week":"k"})")}}, std::nullopt, "none"},
      {"a land that is an array", {{"edition", admittedHead()}, {"text", kText}, {"land", JSONValue::parse("[1]")}}, std::nullopt, "edition"},
      {"an edition that fails beside a lease", {{"edition", failedHead}, {"editionUnchanged", lease()}}, kEditionRevision, "none"},
      {"a lease for the revision held", {{"editionUnchanged", lease()}}, kEditionRevision, "unchanged"},
      {"a lease without a revision held", {{"editionUnchanged", lease()}}, std::nullopt, "none"},
      {"a lease for another revision", {{"editionUnchanged", lease()}}, std::string(64, 'f'), "none"},
      {"a lease of 31 seconds", {{"editionUnchanged", farLease}}, kEditionRevision, "none"},
      {"a lease that does not decode", {{"editionUnchanged", JSONValue::parse("[]")}}, kEditionRevision, "none"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(kRead, mapAnswer(c.members));
    // The call must not throw in these cases, because a map that can't be used still comes with a
    // readable scene.
    const WorldMapRead read = api.readMap(c.known, std::nullopt, "UTC");
    const std::string map = !read.map ? "none"
                            : std::holds_alternative<WorldEdition>(*read.map) ? "edition"
                                                                               : "unchanged";
    EXPECT_EQ(map, c.map);
    // The only row that expects an edition sends its land as an array, so the land must have been
    // dropped.
    if (map == "edition") {
      EXPECT_EQ(std::get<WorldEdition>(*read.map).land, std::nullopt);
    }
    if (map == "unchanged") {
      EXPECT_EQ(std::get<WorldLease>(*read.map).revision, kEditionRevision);
    }
  }
}

TEST_F(WorldAPITest, BoundsTheEditionBytes) {
  JSONValue head = admittedHead();
  (*head.object())["pad"] = "";
  // Size with an empty pad. Each p adds one byte, so a pad of 1,500,000 minus this size lands
  // exactly on the limit, and one letter more goes past it.
  const std::size_t size = head.encoded().size();
  (*head.object())["pad"] = std::string(1'500'000 - size, 'p');
  ASSERT_EQ(head.encoded().size(), 1'500'000u);
  answer(kRead, mapAnswer({{"edition", head}, {"text", kText}}));
  EXPECT_TRUE(api.readMap(std::nullopt, std::nullopt, "UTC").map);
  (*head.object())["pad"] = std::string(1'500'001 - size, 'p');
  answer(kRead, mapAnswer({{"edition", head}, {"text", kText}}));
  const WorldMapRead read = api.readMap(std::nullopt, std::nullopt, "UTC");
  // One byte too many drops the map alone; the scene still arrives.
  EXPECT_FALSE(read.map);
  EXPECT_EQ(read.scene, admittedScene());
}

TEST_F(WorldAPITest, RefusesASpaceSceneForTheMap) {
  // Edition and text would pass on their own. The scope of the scene makes the whole read fail,
  // where a bad edition would only empty the map.
  answer(kRead, JSONValue(JSONValue::Object{{"scene", sceneJSON("space", kSpace)},
                                            {"edition", admittedHead()},
                                            {"text", kText}})
                    .encoded());
  EXPECT_TRUE(unreadable([&] { (void)api.readMap(std::nullopt, std::nullopt, "UTC"); }));
}

TEST_F(WorldAPITest, RefusesBadArgumentsBeforeSending) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  };
  // The calls are wrapped in lambdas, so nothing runs while the table is built. The upper-case
  // revision has the right length of 64 and fails by its case alone. The 302 positions are one
  // more than the 301 accepted in the test for seen.
  const Case cases[] = {
      {"tz of 65", [&] { (void)api.readMap(std::nullopt, std::nullopt, std::string(65, 'z')); }, "an IANA zone"},
      {"empty tz", [&] { (void)api.readMap(std::nullopt, std::nullopt, ""); }, "an IANA zone"},
      {"upper-case known", [&] { (void)api.readMap(std::string(64, 'A'), std::nullopt, "UTC"); }, "a revision the map holds"},
      {"since of no time", [&] { (void)api.readMap(std::nullopt, "yesterday", "UTC"); }, "the since layer's instant"},
      {"a card as subject", [&] { (void)api.focus("card:1", std::nullopt, "UTC"); }, "a focus subject"},
      {"an empty cursor", [&] { (void)api.focus("capital", "", "UTC"); }, "a cursor from a focus page"},
      {"focus without tz", [&] { (void)api.focus("capital", std::nullopt, ""); }, "an IANA zone"},
      {"seen of no revision", [&] { (void)api.seen("abc", std::nullopt); }, "the revision the page drew"},
      {"302 positions",
       [&] { (void)api.seen(kEditionRevision, WorldPositions{std::nullopt, std::vector<WorldPosition>(302, {"capital", 0, 0, 1})}); },
       "at most the positions a map holds"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

// The rest is appended after the focus object, as a sibling of it, so it must begin with its own
// comma.
std::string focusAnswer(const std::string& head, const std::string& rest = "") {
  return R"({"focus":)" + head + rest + "}";
}

TEST_F(WorldAPITest, ReadsAFocus) {
  const std::string head =
      R"({"schema":"velto.world.focus/1","subject":"project:a","kind":"project","label":"A","bursts":{"rows":[]}})";
  answer(kRead, focusAnswer(head, R"(,"text":{"about":"About A"})"));
  const WorldFocusRead read = api.focus("project:a", "c2", "UTC");
  EXPECT_EQ(onlyBody(kRead), R"({"cursor":"c2","subject":"project:a","tz":"UTC"})");
  EXPECT_EQ(read.subject, "project:a");
  EXPECT_EQ(read.kind, "project");
  EXPECT_EQ(read.label, "A");
  EXPECT_EQ(JSONValue::parse(read.focus), JSONValue::parse(head));
  EXPECT_EQ(read.about, "About A");

  // An answer without text is fine and gives no about. Text that is there but lacks about is
  // refused further down.
  answer(kRead, focusAnswer(head));
  EXPECT_EQ(api.focus("project:a", std::nullopt, "UTC").about, std::nullopt);

  // Always asks for project:a, so an answer about another subject has to fail.
  const auto refused = [&](const std::string& answerText) {
    answer(kRead, answerText);
    return unreadable([&] { (void)api.focus("project:a", std::nullopt, "UTC"); });
  };
  // Ends in a comma and leaves out the kind, so each use must go on with at least one member.
  const std::string fields = R"("schema":"velto.world.focus/1","subject":"project:a",)";
  EXPECT_TRUE(refused(focusAnswer(R"({"schema":"velto.world.focus/1","subject":"project:b","kind":"project"})")));
  EXPECT_TRUE(refused(focusAnswer("{" + fields + R"("kind":"wait"})")));
  EXPECT_TRUE(refused(focusAnswer("{" + fields + R"("kind":"project","label":""})")));
  EXPECT_TRUE(refused(focusAnswer("{" + fields + R"("kind":"project"})", R"(,"text":{}})")));

  // Sized like the edition above, here to 1,000,000 bytes. It has no label and still passes, so a
  // label may be missing but not empty. One byte more makes the call throw, since a focus has no
  // scene to fall back on.
  JSONValue big = JSONValue::parse("{" + fields + R"("kind":"project","pad":""})");
  const std::size_t size = big.encoded().size();
  (*big.object())["pad"] = std::string(1'000'000 - size, 'p');
  answer(kRead, focusAnswer(big.encoded()));
  EXPECT_NO_THROW((void)api.focus("project:a", std::nullopt, "UTC"));
  (*big.object())["pad"] = std::string(1'000'001 - size, 'p');
  EXPECT_TRUE(refused(focusAnswer(big.encoded())));
}

TEST_F(WorldAPITest, ReportsWhatThePageDrew) {
  const char* tool = "velto_world_seen";
  answer(tool, R"({"seenAt":"2026-12-18T10:00:00Z","stored":true,"positionsStored":301,"positionsDropped":0})");
  // 301 positions is the largest number accepted. The unset layout must be left out of the
  // request, as checked below.
  const WorldPositions positions{std::nullopt,
                                 std::vector<WorldPosition>(301, {"capital", 0.5, 0, 1})};
  EXPECT_EQ(api.seen(kEditionRevision, positions),
            (WorldSeen{"2026-12-18T10:00:00Z", true, 301, 0}));
  const JSONValue sent = JSONValue::parse(onlyBody(tool));
  EXPECT_EQ(sent["positions"]["places"].array()->size(), 301u);
  EXPECT_FALSE(sent["positions"]["layout"].has_value());

  // Drops the first request, so that the body read next belongs to the call without positions.
  core.clearRequests();
  (void)api.seen(kEditionRevision, std::nullopt);
  EXPECT_EQ(onlyBody(tool), R"({"revision":")" + kEditionRevision + R"("})");

  // Counts can't be negative and seenAt must be a timestamp. The tool is passed along because the
  // error has to name this one and not the read tool.
  answer(tool, R"({"seenAt":"2026-12-18T10:00:00Z","stored":true,"positionsStored":0,"positionsDropped":-1})");
  EXPECT_TRUE(unreadable([&] { (void)api.seen(kEditionRevision, std::nullopt); }, tool));
  answer(tool, R"({"seenAt":"now","stored":true,"positionsStored":0,"positionsDropped":0})");
  EXPECT_TRUE(unreadable([&] { (void)api.seen(kEditionRevision, std::nullopt); }, tool));
}

}  // namespace
}  // namespace velto
