/*
 * Feeds literal JSON straight to the read functions of the security records and compares the
 * results, with no api or transport involved. The readers share one attitude: a broken item in a
 * list is dropped and a missing optional field gets a default, but a catalog without its entries
 * list or a verdict without its essentials throws a VeltoError that names the tool. The preview
 * builds on the draft record, so the draft rules tested first hold there as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/velto_error.h"
#include "client/spaces/space_security_records.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

using Declined = SpaceSecurityDraft::Declined;
using Said = SpaceSecurityDraft::Said;

// Duplicates are judged within one list, and the first one wins: "open" appears once in entries
// and once more in yours. An entry without plain is dropped.
TEST(SpaceSecurityCatalog, KeepsTheFirstEntryOfEachIDInEachListAndReadsKinds) {
  const auto catalog = SpaceSecurityCatalog::read(JSONValue::parse(R"({
    "entries":[
      {"id":"open","name":"Open","plain":"Anyone","joins":"Joins","acts":"Acts","sets":{"beyond":true},
       "offers":[3,"full-computer-access"]},
      {"id":"open","name":"Again","plain":"x"},
      {"id":"closed","name":"Closed","plain":"No one","pitch":"Quiet","kind":"team",
       "offers":["Full-Computer-Access"," full-computer-access"]},
      {"id":"noplain","name":"N"}],
    "yours":[{"id":"open","name":"Mine","plain":"p"},{"id":"open","name":"Mine again","plain":"p"}],
    "kinds":[{"id":"k","name":"K"},{"id":"k","name":"K"},{"id":"k2"},"k3"]})"));
  // Four entries go in; the second "open" and "noplain" fall out.
  ASSERT_EQ(catalog.entries.size(), 2u);
  const auto& open = catalog.entries[0];
  EXPECT_EQ(open.name, "Open");
  // An entry that states no kind is filed under "yours", even in the entries list.
  EXPECT_EQ(open.kind, "yours");
  EXPECT_TRUE(open.setsBeyond);
  // The number 3 in offers is skipped and the exact string after it counts. The closed entry has
  // the same words in other case or with a leading space, and neither matches.
  EXPECT_TRUE(open.offersFullAccess);
  EXPECT_THAT(open.facts(), ElementsAre("Joins", "Acts"));
  // The pitch is preferred for the short words; this entry has none, so plain steps in.
  EXPECT_EQ(open.shortWords(), "Anyone");
  const auto& closed = catalog.entries[1];
  EXPECT_EQ(closed.kind, "team");
  EXPECT_FALSE(closed.offersFullAccess);
  EXPECT_EQ(closed.shortWords(), "Quiet");
  ASSERT_EQ(catalog.yours.size(), 1u);
  EXPECT_EQ(catalog.yours[0].name, "Mine");
  // Kinds aren't deduplicated, unlike entries, so both copies of "k" stay. The one without a name
  // and the bare string are dropped.
  EXPECT_THAT(catalog.kinds, ElementsAre(SpaceSecurityCatalog::Kind{"k", "K"}, SpaceSecurityCatalog::Kind{"k", "K"}));
  EXPECT_TRUE(catalog.knowsNewSpace());

  // An empty entries list still counts as knowing new spaces, but a list with one bare entry and
  // nothing else beside it doesn't.
  const struct {
    const char* answer;
    bool knowsNewSpace;
  } newSpace[] = {
      {R"({"entries":[]})", true},
      {R"({"entries":[{"id":"a","name":"A","plain":"P"}]})", false},
  };
  for (const auto& c : newSpace) {
    SCOPED_TRACE(c.answer);
    EXPECT_EQ(SpaceSecurityCatalog::read(JSONValue::parse(c.answer)).knowsNewSpace(), c.knowsNewSpace);
  }
  // A list under entries is the one thing a catalog can't do without; having yours doesn't make up
  // for it.
  for (const char* answer : {"{}", R"({"entries":{}})", R"({"yours":[]})"}) {
    SCOPED_TRACE(answer);
    EXPECT_THAT([&] { (void)SpaceSecurityCatalog::read(JSONValue::parse(answer)); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_security_catalog")));
  }
}

// Versions run from 1 to 1000. Anything outside that, or not a whole number, reads as no version
// instead of failing the draft.
TEST(SpaceSecurityDraft, ReadsAVersionAsANumberOrADecimalString) {
  const struct {
    const char* version;
    std::optional<std::int64_t> read;
  } cases[] = {
      {"1", 1},          {"1000", 1000},         {R"("12")", 12},    {R"("+7")", 7},
      {"0", std::nullopt}, {"1001", std::nullopt}, {"-3", std::nullopt}, {"2.5", std::nullopt},
      {R"("1 ")", std::nullopt}, {"true", std::nullopt},
  };
  // The version text is spliced in raw, so a quoted case becomes a JSON string. "+7" gives 7, but
  // "1 " gives nothing because the string isn't trimmed first.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    const auto draft = SpaceSecurityDraft::read(JSONValue::parse(std::string(R"({"version":)") + c.version + "}"), "d1");
    EXPECT_EQ(draft.version, c.read);
  }
}

// The answer has no id or title, so the id comes from the second argument of read and the title,
// status and summary from defaults.
TEST(SpaceSecurityDraft, KeepsEachMessagePositionAndTheWordsAsSent) {
  const auto draft = SpaceSecurityDraft::read(JSONValue::parse(R"({
    "spaceId":"s 1","lines":"not a list","words":[" a ",2],
    "said":[{"words":" "},{"words":""},{"words":"hi","by":"agent","agent":" a1 "},"x",{"words":"end"}],
    "declined":[{"asked":"mail","why":" no "},{"why":"no ask"},{"asked":"files"}],
    "question":{"ask":" Which? ","choices":[" yes ",")" + std::string(4001, 'c') + R"(",7]}})"), "d1");
  EXPECT_EQ(draft.id, "d1");
  EXPECT_EQ(draft.version, std::nullopt);
  // "s 1" contains a space and so isn't a usable space id; it is dropped, not repaired.
  EXPECT_EQ(draft.spaceID, std::nullopt);
  EXPECT_EQ(draft.status, "draft");
  EXPECT_EQ(draft.title, "Your own settings");
  EXPECT_EQ(draft.summary, "");
  // Positions are those in the sent list, counting dropped items: the empty message at 1 and the
  // string at 3 are gone, which leaves 0, 2 and 4. Words stay as sent, so " " survives, while the
  // agent id is trimmed.
  EXPECT_THAT(draft.said, ElementsAre(Said{0, "person", std::nullopt, " "}, Said{2, "agent", "a1", "hi"},
                                      Said{4, "person", std::nullopt, "end"}));
  // Since lines isn't a list, words takes its place, trimmed and with the number 2 as text. When
  // both are lists, as in the second draft below, lines wins.
  EXPECT_THAT(draft.lines, ElementsAre("a", "2"));
  EXPECT_THAT(draft.declined, ElementsAre(Declined{"mail", "no"}, Declined{"files", ""}));
  EXPECT_THAT(draft.question, Optional(std::string("Which?")));
  // The choice of 4,001 characters is dropped, and the number 7 becomes "7".
  EXPECT_THAT(draft.choices, ElementsAre("yes", "7"));

  const auto lines = SpaceSecurityDraft::read(JSONValue::parse(R"({"lines":["l"],"words":["w"],"spaceId":"s1"})"), "d");
  EXPECT_THAT(lines.lines, ElementsAre("l"));
  EXPECT_THAT(lines.spaceID, Optional(std::string("s1")));
}

// The nested draft is used when it has an id; otherwise the whole answer is read as the draft,
// provided it has a draftId.
TEST(SpaceSecurityPreview, TakesItsDraftFromTheDraftObjectOrTheWholeAnswer) {
  const auto preview = SpaceSecurityPreview::read(JSONValue::parse(R"({
    "entry":{"name":"Open","plain":"Anyone"},"needsYou":true,"blocked":" Admins only ","leftToAdmins":"true",
    "changes":[{"label":"Mail","to":true,"opens":true,"words":"w"},{"to":true},{"label":"Files"}],
    "panel":{"title":"T","cant":["x"]},
    "facts":{"joins":"J"},
    "noAccount":[{"label":"Mail","words":"Connect it"},{"words":"no label"},{"label":"Files"}],
    "draft":{"id":"d1","version":"4","title":"Draft"},"draftId":"d2","version":9})"));
  EXPECT_THAT(preview.entryName, Optional(std::string("Open")));
  EXPECT_THAT(preview.plain, Optional(std::string("Anyone")));
  // A change needs a label. "Files" has nothing else, so its flags become false and its words
  // empty.
  EXPECT_THAT(preview.changes, ElementsAre(SpaceSecurityChange{"Mail", true, true, "w"},
                                           SpaceSecurityChange{"Files", false, false, ""}));
  EXPECT_TRUE(preview.needsYou);
  EXPECT_THAT(preview.blocked, Optional(std::string("Admins only")));
  // The string "true" isn't a JSON boolean and counts as false.
  EXPECT_FALSE(preview.leftToAdmins);
  EXPECT_EQ(preview.panel.title, "T");
  EXPECT_THAT(preview.panel.cant, ElementsAre("x"));
  EXPECT_THAT(preview.facts, ElementsAre(SpaceSecurityFact{"Joins in", "J"}));
  EXPECT_THAT(preview.noAccount, ElementsAre(Declined{"Mail", "Connect it"}, Declined{"Files", ""}));
  ASSERT_TRUE(preview.draft);
  // The nested draft supplies everything here, so the outer draftId "d2" and version 9 are ignored
  // and its version "4" reads as 4.
  EXPECT_EQ(preview.draft->id, "d1");
  EXPECT_EQ(preview.draft->version, 4);
  EXPECT_EQ(preview.draft->title, "Draft");

  // The nested draft lacks an id, so its version 2 is passed over for the outer 9, and the outer
  // draftId is trimmed to "d2".
  const auto whole = SpaceSecurityPreview::read(
      JSONValue::parse(R"({"draft":{"version":2},"draftId":" d2 ","version":9,"summary":"S"})"));
  ASSERT_TRUE(whole.draft);
  EXPECT_EQ(whole.draft->id, "d2");
  EXPECT_EQ(whole.draft->version, 9);
  EXPECT_EQ(whole.draft->summary, "S");

  // A string under draft and no draftId leave no draft at all.
  const auto none = SpaceSecurityPreview::read(JSONValue::parse(R"({"draft":"d3","groups":[]})"));
  EXPECT_EQ(none.draft, std::nullopt);
  EXPECT_THAT(none.facts, IsEmpty());  // never derived
  EXPECT_EQ(none.panel.title, "What people here can do with your Velto");
}

// Label and message are joined with a colon for what wasn't applied, label and words with a full
// stop for missing accounts. Blank words leave the label alone, and items without a label are
// dropped.
TEST(SpaceSecurityApplied, SaysWhatDidNotHappen) {
  const auto applied = SpaceSecurityApplied::read(JSONValue::parse(R"({
    "notApplied":[{"label":"Mail"},{"label":"Files","message":" No key "},{"message":"no label"},"x"],
    "noAccount":[{"label":"Mail","words":"Connect it"},{"label":"Files","words":" "}]})"));
  EXPECT_THAT(applied.notApplied, ElementsAre("Mail: It didn't happen.", "Files: No key"));
  EXPECT_THAT(applied.noAccount, ElementsAre("Mail. Connect it", "Files"));
  // An answer that isn't an object reads as nothing to report, equal to a default record, and
  // doesn't throw.
  EXPECT_EQ(SpaceSecurityApplied::read(JSONValue::parse("[]")), SpaceSecurityApplied{});
}

// Verdict and words must both be there, and the verdict is trimmed. Only why is optional: the
// number 3 becomes "3", and a missing one becomes empty.
TEST(SpaceSecurityVerdict, NeedsAVerdictAndWords) {
  EXPECT_EQ(SpaceSecurityVerdict::read(JSONValue::parse(R"({"verdict":" ask ","words":"Asks you","why":3})")),
            (SpaceSecurityVerdict{"ask", "Asks you", "3"}));
  EXPECT_EQ(SpaceSecurityVerdict::read(JSONValue::parse(R"({"verdict":"no","words":"W"})")).why, "");
  // Three ways to fail: no verdict, words that are blank once trimmed, and a verdict that is a
  // boolean instead of text.
  for (const char* answer : {R"({"words":"W"})", R"({"verdict":"no","words":" "})", R"({"verdict":true,"words":"W"})"}) {
    SCOPED_TRACE(answer);
    EXPECT_THAT([&] { (void)SpaceSecurityVerdict::read(JSONValue::parse(answer)); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_security_check")));
  }
}

}  // namespace
}  // namespace velto
