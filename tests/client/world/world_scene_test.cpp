/*
 * Checks which scenes validated() admits and how a scene passes through its stored form. One table
 * test takes a fresh fixture per case, applies a small edit and expects either an equal scene back
 * or the unreadable error with a fixed text. The later tests encode a scene, sometimes damage the
 * JSON, and decode it again. Decoding and validating are separate steps there: a scene can decode
 * without an error and still be refused by validated().
 */
#include "client/world/world_scene.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/stored_form.h"
#include "client/core/velto_error.h"
#include "tests/client/world/world_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

// The refused cases in the table share this one text, so the error does not tell which rule
// failed; the case name in the trace does.
const char* const kUnreadable =
    "Velto's answer to velto_world_read couldn't be read. This app may need an update.";

// Copies the first fixture item, so its context "c1" and its other fields stay admissible and the
// id alone differs. The scene it goes into must still hold context "c1".
WorldItem item(std::string id) {
  WorldItem out = testing::admittedScene().items[0];
  out.id = std::move(id);
  return out;
}

// Both ends must name items present in the scene and must differ, or the scene is refused.
WorldConnection link(std::string id, std::string from, std::string to) {
  return WorldConnection{std::move(id), std::move(from), std::move(to), "leads to", "recorded",
                         "", {}};
}

WorldScene scene() { return testing::admittedScene(); }

// Replaces the items with i0 up to i(count - 1) and brings the rest of the scene into line, so
// that the number of items is what a case tests. The links go because the fixture's link ends at
// i2, which does not exist when count is below 3. With 200 items the coverage becomes 200 mapped,
// 200 displayed, 0 remaining.
void setItems(WorldScene& s, int count) {
  s.items.clear();
  for (int i = 0; i < count; ++i) s.items.push_back(item("i" + std::to_string(i)));
  s.links.clear();
  s.coverage.mapped = s.coverage.displayed = count;
  s.coverage.remaining = 0;
}

// The change edits a scene in place. It is a std::function and not a plain function pointer
// because two of the cases capture a handle.
struct SceneCase {
  const char* name;
  std::function<void(WorldScene&)> change;
  bool admitted;
};

TEST(WorldScene, AdmitsOrRefusesByEachRule) {
  // The prefix of 2 characters and 198 more make 200, the longest handle the cases admit. The
  // refused case adds one more for 201.
  const std::string handle64 = "a/" + std::string(198, 'h');
  const SceneCase cases[] = {
      {"the fixture", [](WorldScene&) {}, true},
      {"schema 2", [](WorldScene& s) { s.schemaVersion = 2; }, false},
      {"kind in other case", [](WorldScene& s) { s.scope.kind = "Private"; }, false},
      {"label of 160", [](WorldScene& s) { s.scope.label = std::string(160, 'l'); }, true},
      {"label of 161", [](WorldScene& s) { s.scope.label = std::string(161, 'l'); }, false},
      {"revision of 63", [](WorldScene& s) { s.revision.pop_back(); }, false},
      {"revision of 65", [](WorldScene& s) { s.revision += "z"; }, false},
      {"200 items", [](WorldScene& s) { setItems(s, 200); }, true},
      {"201 items", [](WorldScene& s) { setItems(s, 201); }, false},
      {"24 contexts",
       [](WorldScene& s) {
         // The fixture already holds c1, so adding c2 to c24 makes 1 + 23 = 24 contexts, the most
         // that is admitted.
         for (int i = 2; i <= 24; ++i) s.contexts.push_back({"c" + std::to_string(i), "T", "", "", {}});
       },
       true},
      {"25 contexts",
       [](WorldScene& s) {
         // Here c2 to c25 are added, 1 + 24 = 25, one past the bound.
         for (int i = 2; i <= 25; ++i) s.contexts.push_back({"c" + std::to_string(i), "T", "", "", {}});
       },
       false},
      {"400 links", [](WorldScene& s) { s.links.assign(400, link("", "i1", "i2")); for (int i = 0; i < 400; ++i) s.links[i].id = std::to_string(i); }, true},
      {"401 links", [](WorldScene& s) { s.links.assign(401, link("", "i1", "i2")); for (int i = 0; i < 401; ++i) s.links[i].id = std::to_string(i); }, false},
      {"two items of one id", [](WorldScene& s) { s.items[1].id = "i1"; s.links.clear(); }, false},
      {"two links of one id",
       [](WorldScene& s) { s.links.push_back(link("l1", "i2", "i1")); }, false},
      {"a link with an empty id", [](WorldScene& s) { s.links[0].id = ""; }, true},
      {"expiry before observation",
       [](WorldScene& s) { s.expiresAt = "2026-12-18T09:00:00Z"; }, true},
      {"observation that is no timestamp", [](WorldScene& s) { s.observedAt = "today"; }, false},
      {"3 of 10 mapped",
       [](WorldScene& s) {
         // The fixture's two items and this one make three, so displayed must be 3, and 10 mapped
         // less 3 displayed leaves 7 remaining.
         s.items.push_back(item("i3"));
         s.coverage.displayed = 3, s.coverage.mapped = 10, s.coverage.remaining = 7;
       },
       true},
      {"remaining that does not add up", [](WorldScene& s) { s.coverage.mapped = 10; s.coverage.remaining = 7; }, false},
      {"fewer mapped than shown", [](WorldScene& s) { s.coverage.mapped = 1; s.coverage.remaining = -1; }, false},
      {"displayed that is not the item count", [](WorldScene& s) { s.coverage.displayed = 1; }, false},
      {"no contexts and no items", [](WorldScene& s) { s.contexts.clear(); setItems(s, 0); }, true},
      {"an item without its context", [](WorldScene& s) { s.contexts.clear(); }, false},
      {"role in other case", [](WorldScene& s) { s.items[0].role = "Person"; }, false},
      {"provenance outside the three", [](WorldScene& s) { s.items[0].provenance = "guessed"; }, false},
      {"href of one slash", [](WorldScene& s) { s.items[0].href = "/agents/1"; }, true},
      {"href of two slashes", [](WorldScene& s) { s.items[0].href = "//evil.example"; }, false},
      {"href without the slash", [](WorldScene& s) { s.items[0].href = "agents"; }, false},
      {"href with a backslash", [](WorldScene& s) { s.items[0].href = "/a\\b"; }, false},
      {"href of slash backslash", [](WorldScene& s) { s.items[0].href = "/\\evil.example"; }, false},
      {"href with a tab", [](WorldScene& s) { s.items[0].href = "/\t/evil.example"; }, false},
      {"href with a control", [](WorldScene& s) { s.items[0].href = "/a\x7f"; }, false},
      {"href of 1,000", [](WorldScene& s) { s.items[0].href = "/" + std::string(999, 'a'); }, true},
      {"href of 1,001", [](WorldScene& s) { s.items[0].href = "/" + std::string(1000, 'a'); }, false},
      {"evidence a/ without range", [](WorldScene& s) { s.items[0].evidence = {{"a/1", {}, {}}}; }, true},
      {"evidence o/ from 0 to 0", [](WorldScene& s) { s.items[0].evidence = {{"o/1", 0, 0}}; }, true},
      {"evidence of another start", [](WorldScene& s) { s.items[0].evidence = {{"b/1", {}, {}}}; }, false},
      {"evidence start -1", [](WorldScene& s) { s.items[0].evidence = {{"a/1", -1, {}}}; }, false},
      {"evidence end -1 alone", [](WorldScene& s) { s.items[0].evidence = {{"a/1", {}, -1}}; }, false},
      {"evidence running backwards", [](WorldScene& s) { s.items[0].evidence = {{"a/1", 5, 4}}; }, false},
      {"evidence handle of 200", [handle64](WorldScene& s) { s.items[0].evidence = {{handle64, {}, {}}}; }, true},
      {"evidence handle of 201", [handle64](WorldScene& s) { s.items[0].evidence = {{handle64 + "h", {}, {}}}; }, false},
      {"64 evidence entries", [](WorldScene& s) { s.items[0].evidence.assign(64, {"a/1", {}, {}}); }, true},
      {"65 evidence entries", [](WorldScene& s) { s.items[0].evidence.assign(65, {"a/1", {}, {}}); }, false},
      {"bad evidence on a link", [](WorldScene& s) { s.links[0].evidence = {{"a/1", 2, 1}}; }, false},
      {"a link to itself", [](WorldScene& s) { s.links[0].to = "i1"; }, false},
      {"a link to an unknown item", [](WorldScene& s) { s.links[0].to = "i9"; }, false},
      {"100 coverage lines",
       [](WorldScene& s) {
         // The bound of 100 is on the three lists together: 50 + 30 + 20 = 100.
         s.coverage.acquired.assign(50, "a");
         s.coverage.interpreted.assign(30, "i");
         s.coverage.gaps.assign(20, "g");
       },
       true},
      {"101 coverage lines",
       [](WorldScene& s) {
         s.coverage.acquired.assign(50, "a");
         s.coverage.interpreted.assign(30, "i");
         // One more gap makes 50 + 30 + 21 = 101. Each list alone is well under 100, so the
         // refusal comes from the sum.
         s.coverage.gaps.assign(21, "g");
       },
       false},
      {"a coverage line of 4,001", [](WorldScene& s) { s.coverage.gaps = {std::string(4001, 'g')}; }, false},
      {"context title of 160 and summary of 1,000",
       [](WorldScene& s) {
         s.contexts[0].title = std::string(160, 't');
         s.contexts[0].summary = std::string(1000, 's');
       },
       true},
      {"context with an empty title", [](WorldScene& s) { s.contexts[0].title = ""; }, false},
      {"context evidence is not looked at",
       [](WorldScene& s) { s.contexts[0].evidence = {{"zz", -5, -9}}; s.contexts[0].provenance = "?"; },
       true},
      {"titles count characters, not bytes",
       [](WorldScene& s) {
         std::string title;
         // Each pass adds one character that takes two bytes in UTF-8, so the title has 160
         // characters in 320 bytes.
         for (int i = 0; i < 160; ++i) title += "\xC3\xA9";
         s.items[0].title = title;
       },
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene per case keeps one case's edit from reaching the next.
    WorldScene s = scene();
    c.change(s);
    if (c.admitted) {
      // The comparison sits inside the no-throw check, so a refusal is reported under the case's
      // name and the loop goes on. It also requires validated() to return the scene unchanged.
      EXPECT_NO_THROW(EXPECT_EQ(s.validated(), s));
    } else {
      // Caught by hand because the error's code and text are matched too, which EXPECT_THROW does
      // not offer. An exception of another type is not caught here and would end the test before
      // the later cases run.
      try {
        (void)s.validated();
        ADD_FAILURE() << "admitted";
      } catch (const VeltoError& error) {
        EXPECT_THAT(error, IsVeltoError(VeltoError::Code::unreadable, kUnreadable));
      }
    }
  }
}

TEST(WorldScene, StoredFormRoundTripsAndRequiresItsMembers) {
  WorldScene s = scene();
  // The fixture sets neither a range nor an href, so without these two edits the round trip would
  // not cover them.
  s.items[0].evidence = {{"a/1", 1, 2}};
  s.items[0].href = "/x";
  const JSONValue stored = StoredForm::encode(s);
  EXPECT_EQ(StoredForm::decode<WorldScene>(stored), s);
  EXPECT_FALSE(stored["scope"]["id"].has_value()) << "an absent optional is left out";

  JSONValue missing = stored;
  (void)missing.object()->erase("revision");
  // An absent required member already fails in decoding, with a DecodingError, before validated()
  // could be called.
  EXPECT_THROW((void)StoredForm::decode<WorldScene>(missing), DecodingError);
}

TEST(WorldScene, DecodingReadsAListOnlyToOnePastItsBound) {
  WorldScene s = scene();
  // 201 is one past the 200 items that validated() admits.
  setItems(s, 201);
  JSONValue stored = StoredForm::encode(s);
  JSONValue::Array& items = *(*stored.object())["items"].array();
  // These strings stand after the 201 real items, where items belong. The decode below gives 201
  // items and does not throw, which shows that it does not go on to them.
  for (int i = 0; i < 100; ++i) items.push_back(JSONValue("not an item"));
  const WorldScene decoded = StoredForm::decode<WorldScene>(stored);
  EXPECT_EQ(decoded.items.size(), 201u);
  // Keeping one entry past the bound lets validated() see that the list was too long. Cut to
  // exactly 200, the list would pass the length rule.
  EXPECT_THROW((void)decoded.validated(), VeltoError);
}

TEST(WorldScene, AContextKeepsAllItsEvidence) {
  WorldScene s = scene();
  // 100 entries are more than the 64 an item may have. Neither decoding nor validated() may cut or
  // refuse them on a context.
  s.contexts[0].evidence.assign(100, WorldEvidence{"a/1", std::nullopt, std::nullopt});
  const WorldScene decoded = StoredForm::decode<WorldScene>(StoredForm::encode(s));
  EXPECT_EQ(decoded.contexts[0].evidence.size(), 100u);
  EXPECT_EQ(decoded.validated(), s);
}

}  // namespace
}  // namespace velto
