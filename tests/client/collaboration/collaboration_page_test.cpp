/*
 * Exercises the value types behind the collaboration view: scopes with their validity and wire
 * forms, and pages read from JSON against the scope that was asked for. Builders produce a valid
 * page, and the tests replace single members to reach one check at a time. The expected failure
 * texts also show the order of the checks, because some inputs break several rules and only the
 * first one is reported. Snapshot and changes pages follow different rules, and the cases cover
 * what each of them may carry.
 */
#include "client/collaboration/collaboration_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "tests/client/collaboration/collaboration_test_support.h"

namespace velto {
namespace {

using testing::kCapID;
using testing::kContextID;
using testing::kSpaceID;
using testing::participantJSON;
using testing::unreadableAs;
using testing::with;
using testing::without;

// A valid UUID that differs from the participant's own context, so a mismatch is refused as an
// identity failure and not as a malformed id.
constexpr const char* kOtherContext = "b3bb0b3e-3d35-4c7b-8bde-7c5a7a3a2e11";

// A space needs a UUID in either letter case, while a cap needs 26 upper-case characters of the
// ULID alphabet, which has no I, L, O or U. The five cap rows with those letters or in lower case
// keep the length at 26, so only the characters can fail them.
TEST(CollaborationScope, ValidityAndWireForms) {
  struct Case {
    const char* name;
    CollaborationScope scope;
    bool valid;
    // A valid space id is written in lower case on the wire. An invalid one such as "general" is
    // still encoded, unchanged, so wire does not check validity and callers have to ask valid
    // first.
    const char* wire;
  } const cases[] = {
      {"a space", CollaborationScope::space(kSpaceID), true,
       R"({"kind":"space","sharedId":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})"},
      {"a space in upper case", CollaborationScope::space("7C9E6679-7425-40DE-944B-E07FC1F90AE7"), true,
       R"({"kind":"space","sharedId":"7c9e6679-7425-40de-944b-e07fc1f90ae7"})"},
      {"a space that is no UUID", CollaborationScope::space("general"), false,
       R"({"kind":"space","sharedId":"general"})"},
      {"a cap", CollaborationScope::cap(kCapID), true, R"({"capId":"01ARZ3NDEKTSV4RRFFQ69G5FAV","kind":"cap"})"},
      {"a cap in lower case", CollaborationScope::cap("01arz3ndektsv4rrffq69g5fav"), false, nullptr},
      {"a cap with an I", CollaborationScope::cap("01ARZ3NDEKTSV4RRFFQ69G5FAI"), false, nullptr},
      {"a cap with an L", CollaborationScope::cap("01ARZ3NDEKTSV4RRFFQ69G5FAL"), false, nullptr},
      {"a cap with an O", CollaborationScope::cap("01ARZ3NDEKTSV4RRFFQ69G5FAO"), false, nullptr},
      {"a cap with a U", CollaborationScope::cap("01ARZ3NDEKTSV4RRFFQ69G5FAU"), false, nullptr},
      {"a cap of 25", CollaborationScope::cap("01ARZ3NDEKTSV4RRFFQ69G5FA"), false, nullptr},
      {"a cap of 27", CollaborationScope::cap("01ARZ3NDEKTSV4RRFFQ69G5FAVV"), false, nullptr},
      {"the fleet", CollaborationScope::fleet(), true, R"({"kind":"fleet"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.scope.valid(), c.valid);
    // A null wire marks the rows that look at validity alone.
    if (c.wire != nullptr) {
      EXPECT_EQ(c.scope.wire().encoded(), c.wire);
    }
  }
  // A person can be asked in the fleet or in a space but not in a cap, which is the rule behind
  // the refused cap question of personAsk.
  EXPECT_TRUE(CollaborationScope::fleet().personAskable());
  EXPECT_TRUE(CollaborationScope::space(kSpaceID).personAskable());
  EXPECT_FALSE(CollaborationScope::cap(kCapID).personAskable());
  // The fleet goes in twice, so three elements remain only if equal scopes hash and compare alike
  // and the three kinds stay distinct.
  const std::unordered_set<CollaborationScope> scopes{CollaborationScope::fleet(), CollaborationScope::space(kSpaceID),
                                                     CollaborationScope::cap(kCapID), CollaborationScope::fleet()};
  EXPECT_EQ(scopes.size(), 3u);
}

// Reading is stricter than encoding: a scope that would not be valid is refused here. The space in
// upper case reads as equal to the one built from kSpaceID.
TEST(CollaborationScope, ReadsWireForms) {
  EXPECT_EQ(CollaborationScope::read(JSONValue::parse(
                R"({"kind":"space","sharedId":"7C9E6679-7425-40DE-944B-E07FC1F90AE7"})")),
            CollaborationScope::space(kSpaceID));
  EXPECT_EQ(CollaborationScope::read(JSONValue::parse(R"({"kind":"fleet"})")), CollaborationScope::fleet());
  // A wrong kind, a missing id, a kind that is no string and a null in place of the object all
  // give the same failure text.
  for (const char* refused : {R"({"kind":"cap","capId":"01arz3ndektsv4rrffq69g5fav"})", R"({"kind":"team"})",
                              R"({"kind":"space","sharedId":"general"})", R"({"kind":"space"})", R"({"kind":1})",
                              "null"}) {
    SCOPED_TRACE(refused);
    EXPECT_THAT([&] { (void)CollaborationScope::read(JSONValue::parse(refused)); },
                unreadableAs("collaboration scope"));
  }
}

// A complete snapshot page of the fleet with `participants` (JSON texts).
JSONValue pageJSON(const std::vector<std::string>& participants = {}, const std::string& scope = R"({"kind":"fleet"})") {
  // The participants arrive as JSON texts and are joined with commas. The "returned" count follows
  // from the size of the vector, so a page built here is consistent until a test replaces a
  // member.
  std::string list;
  for (const std::string& participant : participants) list += (list.empty() ? "" : ",") + participant;
  return JSONValue::parse(R"({"schema":"velto-collaboration/v1","asOf":"2024-05-01T10:20:30Z","cursor":"c1",)"
                          R"("mode":"snapshot","participants":[)" + list + R"(],"changes":[],)"
                          R"("read":{"complete":true,"returned":)" + std::to_string(participants.size()) +
                          R"(},"coverage":{},"scope":)" + scope + "}");
}

// The changes come as one JSON text, so their number has to be passed separately. It goes into
// "returned", and a wrong count would fail the page before its changes are looked at.
JSONValue changesJSON(const std::string& changes, int count) {
  JSONValue page = with(with(pageJSON(), "mode", R"("changes")"), "changes", changes);
  return with(page, "read", R"({"complete":true,"returned":)" + std::to_string(count) + "}");
}

// The participant reports the same asOf as the page. A page with empty coverage sets none of the
// view flags.
TEST(CollaborationPage, ReadsASnapshot) {
  const std::string participant = participantJSON().encoded();
  const CollaborationPage page = CollaborationPage::read(pageJSON({participant}), CollaborationScope::fleet());
  EXPECT_EQ(page.mode, "snapshot");
  EXPECT_EQ(page.cursor, "c1");
  ASSERT_EQ(page.participants.size(), 1u);
  EXPECT_EQ(page.participants[0].asOf, page.asOf);
  EXPECT_TRUE(page.complete);
  EXPECT_FALSE(page.narrowed || page.olderContexts || page.olderWordless || page.olderIncluded);
}

// Each row names the first check that must fail. "collaboration view" covers the frame,
// "collaboration page continuation" the agreement of mode, completeness and cursors, and the later
// texts single changes and participants.
TEST(CollaborationPage, RefusesBrokenPages) {
  const std::string participant = participantJSON().encoded();
  std::string many;
  for (int i = 0; i < 60; ++i) many += (i ? "," : "") + participant;
  std::string changes41;
  for (int i = 0; i < 41; ++i) changes41 += (i ? "," : "") + std::string(R"({"kind":"withdraw","contextId":")") + kContextID + "\"}";
  // 60 participants and 41 changes are each below 100 but make 101 together, so the limit holds
  // for the sum. The page also repeats one context and mixes changes into a snapshot, yet it must
  // fail as "collaboration view", which places the size check before those two.
  JSONValue tooMany = with(with(pageJSON(), "participants", "[" + many + "]"), "changes", "[" + changes41 + "]");
  // The count matches the 101 entries, so a wrong "returned" cannot be what refuses the page.
  tooMany = with(tooMany, "read", R"({"complete":true,"returned":101})");
  // An incomplete page has to carry a nextCursor equal to its own cursor, here c1. This value is
  // valid: it is the base of the watch cursor rows and is read successfully at the end of the
  // test.
  const JSONValue incomplete = with(pageJSON(), "read", R"({"complete":false,"returned":0,"nextCursor":"c1"})");
  const std::string upsert = std::string(R"({"kind":"upsert","contextId":")") + kContextID + R"(","participant":)" + participant + "}";
  struct Case {
    const char* name;
    JSONValue value;
    const char* failure;
  } const cases[] = {
      {"another schema", with(pageJSON(), "schema", R"("velto-collaboration/v2")"), "collaboration view"},
      {"an unreadable asOf", with(pageJSON(), "asOf", R"("soon")"), "collaboration view"},
      {"an empty cursor", with(pageJSON(), "cursor", R"("")"), "collaboration view"},
      {"a cursor one byte too long",
       with(pageJSON(), "cursor", JSONValue(std::string(CollaborationPage::longestCursor + 1, 'c')).encoded()),
       "collaboration view"},
      {"another mode", with(pageJSON(), "mode", R"("delta")"), "collaboration view"},
      {"no changes", without(pageJSON(), "changes"), "collaboration view"},
      {"101 entries", tooMany, "collaboration view"},
      {"returned one off", with(pageJSON({participant}), "read", R"({"complete":true,"returned":2})"),
       "collaboration view"},
      {"no coverage", without(pageJSON(), "coverage"), "collaboration view"},
      {"another space", pageJSON({}, std::string(R"({"kind":"space","sharedId":")") + kSpaceID + "\"}"),
       "collaboration view scope"},
      {"a complete page with a next cursor", with(pageJSON(), "read", R"({"complete":true,"returned":0,"nextCursor":"c1"})"),
       "collaboration page continuation"},
      {"an incomplete page without one", with(pageJSON(), "read", R"({"complete":false,"returned":0})"),
       "collaboration page continuation"},
      {"a next cursor other than the cursor", with(pageJSON(), "read", R"({"complete":false,"returned":0,"nextCursor":"c2"})"),
       "collaboration page continuation"},
      {"a snapshot with a change", with(with(pageJSON(), "changes", "[" + upsert + "]"), "read", R"({"complete":true,"returned":1})"),
       "collaboration page continuation"},
      {"a changes page with a participant", with(pageJSON({participant}), "mode", R"("changes")"),
       "collaboration page continuation"},
      {"a watch cursor on a complete page", with(pageJSON(), "read", R"({"complete":true,"returned":0,"watchCursor":"w"})"),
       "collaboration page continuation"},
      {"a watch cursor on a changes page",
       with(with(incomplete, "mode", R"("changes")"), "read", R"({"complete":false,"returned":0,"nextCursor":"c1","watchCursor":"w"})"),
       "collaboration page continuation"},
      {"an empty watch cursor", with(pageJSON(), "read", R"({"complete":false,"returned":0,"nextCursor":"c1","watchCursor":""})"),
       "collaboration page continuation"},
      {"a change of another kind", changesJSON(std::string(R"([{"kind":"move","contextId":")") + kContextID + R"(","participant":)" + participant + "}]", 1),
       "collaboration change kind"},
      {"an upsert without participant", changesJSON(std::string(R"([{"kind":"upsert","contextId":")") + kContextID + "\"}]", 1),
       "collaboration change kind"},
      {"a change without a UUID", changesJSON(R"([{"kind":"withdraw","contextId":"c"}])", 1), "collaboration change"},
      {"an upsert of another context", changesJSON(std::string(R"([{"kind":"bound","contextId":")") + kOtherContext + R"(","participant":)" + participant + "}]", 1),
       "collaboration change identity"},
      {"two contexts differing in case",
       pageJSON({participant, participantJSON("6F9619FF-8B86-D011-B42D-00C04FC964FF").encoded()}),
       "duplicate collaboration snapshot context"},
      {"a participant that does not read", pageJSON({with(participantJSON(), "generation", "0").encoded()}),
       "collaboration participant"},
  };
  testing::expectEachUnreadable(cases, [](const JSONValue& value) {
    return CollaborationPage::read(value, CollaborationScope::fleet());
  });
  // The accepted counterparts of the refused rows: without them, a reader that refused every
  // incomplete page or every watch cursor would pass the table.
  EXPECT_EQ(CollaborationPage::read(incomplete, CollaborationScope::fleet()).nextCursor, "c1");
  EXPECT_EQ(CollaborationPage::read(with(incomplete, "read", R"({"complete":false,"returned":0,"nextCursor":"c1","watchCursor":"w"})"),
                                    CollaborationScope::fleet())
                .watchCursor,
            "w");
}

// The wire kind "bound" is read as an upsert, and "restart" carries a participant in the same way.
// One context may appear several times in a changes page, here three times, whereas a snapshot
// refuses a repeat.
TEST(CollaborationPage, ReadsChanges) {
  const std::string participant = participantJSON().encoded();
  // The change spells its context in upper case while the participant inside uses its own
  // spelling. The identity check has to accept the pair.
  const auto upsert = [&](const char* kind) {
    return std::string(R"({"kind":")") + kind + R"(","contextId":"6F9619FF-8B86-D011-B42D-00C04FC964FF","participant":)" + participant + "}";
  };
  const CollaborationPage page = CollaborationPage::read(
      changesJSON("[" + upsert("bound") + "," + upsert("restart") + R"(,{"kind":"withdraw","contextId":"6F9619FF-8B86-D011-B42D-00C04FC964FF"}])", 3),
      CollaborationScope::fleet());
  ASSERT_EQ(page.changes.size(), 3u);
  EXPECT_EQ(page.changes[0].kind, CollaborationChange::Kind::upsert);
  EXPECT_EQ(page.changes[1].participant->id, kContextID);
  EXPECT_EQ(page.changes[2].kind, CollaborationChange::Kind::withdraw);
  // The id comes back in the spelling of kContextID although the answer had it in upper case, so
  // contexts can be compared as plain strings afterwards.
  EXPECT_EQ(page.changes[2].contextID, kContextID);
}

// An upper-case space id must survive the round trip: the page's scope equals the one asked for
// and is not refused for its spelling. The same answer still fails for the fleet, so the
// comparison is lenient about case only.
TEST(CollaborationPage, KeepsAnUpperCaseSpaceScope) {
  const CollaborationScope asked = CollaborationScope::space("7C9E6679-7425-40DE-944B-E07FC1F90AE7");
  const JSONValue echoed = pageJSON({}, R"({"kind":"space","sharedId":"7C9E6679-7425-40DE-944B-E07FC1F90AE7"})");
  EXPECT_EQ(CollaborationPage::read(echoed, asked).scope, asked);
  EXPECT_THAT([&] { (void)CollaborationPage::read(echoed, CollaborationScope::fleet()); },
              unreadableAs("collaboration view scope"));
}

// A page counts as narrowed when olderIncluded is explicitly false or describedOnly is true. In
// the fourth row both flags are true, and describedOnly narrows the page even though older entries
// are included.
TEST(CollaborationPage, ReadsViewFlags) {
  struct Case {
    const char* coverage;
    bool olderIncluded;
    bool narrowed;
  } const cases[] = {
      {"{}", false, false},
      {R"({"view":{"olderIncluded":true}})", true, false},
      {R"({"view":{"olderIncluded":false}})", false, true},
      {R"({"view":{"describedOnly":true,"olderIncluded":true}})", true, true},
      {R"({"view":{"olderIncluded":"no"}})", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coverage);
    const CollaborationPage page = CollaborationPage::read(with(pageJSON(), "coverage", c.coverage), CollaborationScope::fleet());
    EXPECT_EQ(page.olderIncluded, c.olderIncluded);
    EXPECT_EQ(page.narrowed, c.narrowed);
  }
  // These two flags are read from the view on their own, and the wire name olderWordlessContexts
  // ends up in olderWordless.
  const CollaborationPage older = CollaborationPage::read(
      with(pageJSON(), "coverage", R"({"view":{"olderContexts":true,"olderWordlessContexts":true}})"), CollaborationScope::fleet());
  EXPECT_TRUE(older.olderContexts && older.olderWordless);
}

}  // namespace
}  // namespace velto
