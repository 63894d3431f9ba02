/*
 * Pins the wording shown for board items, down to punctuation and plurals. Some tests call
 * BoardWords helpers with plain text, kinds or ids; others build items through item() and
 * BoardItem::read, then ask them for their section, holder, face, idle words or summary line. The
 * current time is passed in as an argument, measured from kSince, so results do not depend on the
 * clock. Recorders in several tests confirm that odd input breaks no contract.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/velto_time.h"
#include "client/spaces/board_item.h"
#include "client/spaces/board_words.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using std::chrono::minutes;
using std::chrono::seconds;

// The base is an open item with no ready flag, holder or idle record, so a test adds just the
// members its result depends on.
BoardItem item(const JSONValue::Object& extra = {}) {
  JSONValue::Object object{{"id", "aaaaaaaa-0000-4000-8000-000000000001"},
                           {"number", 1},
                           {"title", "Fix the build"},
                           {"needs", "answer"},
                           {"state", "open"}};
  for (const auto& [key, value] : extra) object.insertOrAssign(key, value);
  auto read = BoardItem::read(JSONValue(std::move(object)));
  EXPECT_TRUE(read.has_value());
  return read.value_or(BoardItem{});
}

JSONValue named(const char* name) { return JSONValue::Object{{"name", name}}; }

// Equals the "since" strings in the items below, so kSince + minutes(5) is exactly five idle
// minutes.
const Date kSince = *VeltoTime::date("2026-01-01T00:00:00Z");

TEST(BoardWords, KeepsTheBoardsFixedTexts) {
  EXPECT_EQ(BoardWords::move, "Move to a space…");
  EXPECT_EQ(BoardWords::empty,
            "Put work here. Your Velto, your agents and the people in this space take it.");
  EXPECT_THAT(BoardWords::sections, ElementsAre("Waiting on a person", "Now",
                                                "Ready for someone to take", "Done"));
  EXPECT_EQ(BoardWords::put, "Put work on the board");
  EXPECT_EQ(BoardWords::open, "Open");
  EXPECT_EQ(BoardWords::comment, "Comment…");
  EXPECT_EQ(BoardWords::giveBack, "Give it back");
  EXPECT_EQ(BoardWords::giveTo, "Give it to…");
  EXPECT_EQ(BoardWords::takeBack, "Take it back");
  EXPECT_EQ(BoardWords::stop, "Stop");
  EXPECT_EQ(BoardWords::take, "Take it");
  EXPECT_EQ(BoardWords::veltoTake, "Have my Velto take it");
  EXPECT_EQ(BoardWords::putBack, "Put it back");
  EXPECT_EQ(BoardWords::next, "Have my Velto take the next one");
  EXPECT_EQ(BoardWords::commentHint,
            "It goes in the item's log. Whoever holds it reads it at its next step; nothing "
            "new starts.");
}

// An unknown kind serves as its own label, as "paint" shows, and gets no further words. needsWords
// and fact are optional extras, and no kind in the table has both.
TEST(BoardWords, DescribesEachKindOfWork) {
  const struct {
    const char* kind;
    const char* label;
    std::optional<std::string> needsWords;
    std::optional<std::string> fact;
  } cases[] = {
      {"answer", "Answer", std::nullopt, std::nullopt},
      {"memory", "From memory", "needs Memory", std::nullopt},
      {"start_work", "Repository work", "needs Folders", std::nullopt},
      {"sends_as_you", "Sends as you", std::nullopt,
       "Whoever takes it, their agent asks them first: it sends as them."},
      {"spends_or_deletes", "Spends or deletes", std::nullopt,
       "Whoever takes it, their agent asks them first: it spends money or deletes something."},
      {"gives_access", "Gives access", std::nullopt,
       "Whoever takes it, their agent asks them first: it gives someone access."},
      {"paint", "paint", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(BoardWords::label(c.kind), c.label);
    EXPECT_EQ(BoardWords::needsWords(c.kind), c.needsWords);
    EXPECT_EQ(BoardWords::fact(c.kind), c.fact);
  }
}

TEST(BoardWords, ShortensTextToOneLine) {
  ScopedContractRecorder contracts;
  const std::string sentence = "ab cd ef gh ij kl mn op qr st uv wx yz ab cd ef gh ij kl mn op qr st uv wx";
  ASSERT_GT(sentence.size(), 60u);
  // The sentence is made of two-letter words with a space between them, so its 60th character is a
  // space: the cut drops it and leaves 59 characters ending on a whole word. A single 70-letter
  // word has no space to cut at and is split at 60. The ellipsis comes on top of the limit, and
  // text of exactly 60 is left alone. Folding covers the Unicode line separator U+2028 as well as
  // ASCII white space.
  const struct {
    const char* name;
    std::string text;
    std::size_t limit;
    std::string expected;
  } cases[] = {
      {"white space folded", "  a \n\n b   c\t", 60, "a b c"},
      {"only white space", " \n\t ", 60, ""},
      {"cut at the last word", sentence, 60, sentence.substr(0, 59) + "…"},
      {"one long word", std::string(70, 'w'), 60, std::string(60, 'w') + "…"},
      {"exactly the limit", std::string(60, 'w'), 60, std::string(60, 'w')},
      {"line separator", "a\u2028b", 60, "a b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoardWords::oneLine(c.text, c.limit), c.expected);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(BoardWords, MoveLinkEncodesTheSpaceAndTheItem) {
  ScopedContractRecorder contracts;
  // A raw # would start the URL fragment and cut move=1 off the query, so it becomes %23.
  EXPECT_EQ(BoardWords::moveHref("01HSPACE", "#12"), "/spaces/01HSPACE/board?item=%2312&move=1");
  // Unencoded, this item would put its own move=0 ahead of the real move=1; %26 and %3D keep it
  // one value.
  EXPECT_EQ(BoardWords::moveHref("s1", "1&move=0"), "/spaces/s1/board?item=1%26move%3D0&move=1");
  EXPECT_EQ(BoardWords::moveHref("../x?y", "3"), "/spaces/..%2Fx%3Fy/board?item=3&move=1");
  EXPECT_THAT(contracts.violations(), IsEmpty());
  (void)BoardWords::moveHref("", "3");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a space and an item",
                                      "VeltoClient/board_words.cpp")));
}

TEST(BoardWords, MakesFreshUpperCaseKeys) {
  const std::string first = BoardWords::key();
  // "app:" and an upper-case random (version 4) UUID.
  ASSERT_TRUE(first.starts_with("app:")) << first;
  // The fatal check above has to come first, because substr(4) throws on a string shorter than
  // four characters. The view points into first, which must stay alive while it is used.
  const std::string_view uuid = std::string_view(first).substr(4);
  EXPECT_TRUE(isUUIDString(uuid)) << first;
  EXPECT_TRUE(uuid.find_first_of("abcdef") == std::string_view::npos) << first;
  // In the 8-4-4-4-12 layout, counting dashes, index 14 opens the third group and holds the
  // version digit. Index 19 opens the fourth, where the variant bits leave just 8, 9, A or B.
  EXPECT_EQ(uuid[14], '4') << first;
  EXPECT_NE(std::string_view("89AB").find(uuid[19]), std::string_view::npos) << first;
  EXPECT_NE(first, BoardWords::key());
}

// needs_person is the state meant by "put back"; an item that somebody is asking for can still be
// moved.
TEST(BoardWords, MovableUnlessDoneOrPutBack) {
  EXPECT_TRUE(BoardWords::movable(item({{"state", "asking"}})));
  EXPECT_FALSE(BoardWords::movable(item({{"state", "done"}})));
  EXPECT_FALSE(BoardWords::movable(item({{"state", "needs_person"}})));
}

// Time is rounded down: 59 min 59 s stays 59 min, and 2879 minutes is 47 h. Hours run on past one
// day, and 2880 minutes, exactly 48 hours, reads 2 days. Less than a minute, or a since later than
// now, reads "just now".
TEST(BoardItemWords, IdleWordsCountWholeMinutes) {
  ScopedContractRecorder contracts;
  const BoardItem idle = item({{"state", "held"},
                               {"idle", JSONValue::Object{{"state", "idle"},
                                                          {"since", "2026-01-01T00:00:00Z"}}}});
  const struct {
    const char* name;
    Date now;
    const char* words;
  } cases[] = {
      {"in the future", kSince - minutes(5), "Idle · just now"},
      {"59 seconds", kSince + seconds(59), "Idle · just now"},
      {"5 minutes", kSince + minutes(5), "Idle · 5 min"},
      {"59:59", kSince + minutes(59) + seconds(59), "Idle · 59 min"},
      {"60 minutes", kSince + minutes(60), "Idle · 1 h"},
      {"2879 minutes", kSince + minutes(2879), "Idle · 47 h"},
      {"2880 minutes", kSince + minutes(2880), "Idle · 2 days"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(idle.idleWords(c.now), c.words);
  }
  auto idleAs = [&](const char* state, const char* idleState) {
    JSONValue::Object idleObject{{"since", "2026-01-01T00:00:00Z"}};
    if (idleState) idleObject.insertOrAssign("state", idleState);
    return item({{"state", state}, {"idle", idleObject}}).idleWords(kSince + minutes(3));
  };
  // A question or a needed approval replaces the elapsed time: three minutes have passed, but the
  // words do not mention them.
  EXPECT_EQ(idleAs("held", "needs_input"), "Has a question where it runs");
  EXPECT_EQ(idleAs("held", "needs_approval"), "Needs your approval where it runs");
  EXPECT_EQ(idleAs("held", nullptr), std::nullopt);
  // The same idle record that gives words on a held item gives none on an open one.
  EXPECT_EQ(idleAs("open", "needs_input"), std::nullopt);
  // Even needs_input, whose words show no time, gives nothing without a since.
  EXPECT_EQ(item({{"state", "held"}, {"idle", JSONValue::Object{{"state", "needs_input"}}}})
                .idleWords(kSince),
            std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(BoardItemWords, StreamLeadNamesTheParent) {
  const JSONValue::Object parent{{"ref", "#3"}, {"title", "Ship   the\nrelease"}};
  const BoardItem stream =
      item({{"work", JSONValue::Object{{"stream", true}, {"parent", parent}}}});
  EXPECT_EQ(stream.streamLead(false), "Agent of #3 Ship the release");
  EXPECT_EQ(stream.streamLead(true), "Agent of #3");
  // A stream with no parent still gets a lead in general words, while an item that is no stream
  // gets nullopt.
  EXPECT_EQ(item({{"work", JSONValue::Object{{"stream", true}}}}).streamLead(false),
            "Agent of a session");
  EXPECT_EQ(item().streamLead(false), std::nullopt);
  const JSONValue::Object brokenRef{{"ref", "#3\nx"}};
  EXPECT_EQ(item({{"work", JSONValue::Object{{"stream", true}, {"parent", brokenRef}}}})
                .streamLead(true),
            "Agent of #3 x");
}

TEST(BoardItemWords, SectionsWaitsOnHolderAndFlags) {
  EXPECT_EQ(item({{"state", "done"}}).section(), "Done");
  EXPECT_EQ(item({{"state", "needs_person"}}).section(), "Waiting on a person");
  EXPECT_EQ(item({{"state", "asking"}}).section(), "Waiting on a person");
  EXPECT_EQ(item({{"state", "held"}}).section(), "Now");
  // "paused" has no section of its own and falls through to the ready one, so the item still has a
  // place on the board.
  EXPECT_EQ(item({{"state", "paused"}}).section(), "Ready for someone to take");

  EXPECT_EQ(item({{"state", "needs_person"}}).waitsOn(), "a person");
  EXPECT_EQ(item({{"state", "needs_person"}, {"accountable", named("Ada Lovelace")}}).waitsOn(),
            "Ada");
  // When the item waits on the reader, no name is given, even with an accountable person set.
  EXPECT_EQ(item({{"state", "needs_person"}, {"accountable", named("Ada")}, {"waitsOnYou", true}})
                .waitsOn(),
            std::nullopt);
  EXPECT_EQ(item({{"state", "asking"}, {"holder", named("Grace Hopper")}}).waitsOn(), "Grace");
  EXPECT_EQ(item({{"accountable", named("Ada")}}).waitsOn(), std::nullopt);

  const JSONValue both = JSONValue::Object{{"name", "Ada Lovelace"}, {"agentName", "Scout"}};
  const JSONValue agentOnly = JSONValue::Object{{"agentName", "Scout"}};
  // The agent comes first and the person follows by first name; if just one is known, that name
  // stands alone. A done item reports no holder even though its data still has one.
  EXPECT_EQ(item({{"state", "held"}, {"holder", both}}).holder(), "Scout · for Ada");
  EXPECT_EQ(item({{"state", "asking"}, {"holder", agentOnly}}).holder(), "Scout");
  EXPECT_EQ(item({{"state", "held"}, {"holder", named("Ada")}}).holder(), "Ada");
  EXPECT_EQ(item({{"state", "done"}, {"holder", both}}).holder(), std::nullopt);

  // held() needs a holder and not just the state: an asking item with a holder counts, while a
  // held item without one does not.
  EXPECT_TRUE(item({{"state", "asking"}, {"holder", agentOnly}}).held());
  EXPECT_FALSE(item({{"state", "held"}}).held());
  EXPECT_FALSE(item({{"state", "open"}, {"ready", false}}).takeable());
  EXPECT_TRUE(item({{"state", "open"}, {"ready", true}}).takeable());
  EXPECT_FALSE(item({{"state", "held"}, {"ready", true}}).takeable());
}

// The item's own face wins over its holder. A holder known only by an agent's name supplies no
// person, so that row falls through to whoever put the item and, with nobody recorded, to
// "Someone". Where an agent acts for a named person, the person's name stays and the kind becomes
// "agent". For the accountable person, waitsOnYou sets the face's you flag.
TEST(BoardItemWords, RowFaceFallsBackToWhoeverPutTheItem) {
  ScopedContractRecorder contracts;
  const JSONValue agentOnly = JSONValue::Object{{"agentName", "Scout"}};
  const JSONValue both = JSONValue::Object{{"name", "Ada"}, {"agentName", "Scout"}};
  const struct {
    const char* name;
    BoardItem item;
    BoardFace face;
  } cases[] = {
      {"own face", item({{"face", named("Zed")}, {"state", "held"}, {"holder", both}}),
       {std::nullopt, "Zed", false, std::nullopt, std::nullopt}},
      {"holder with agent", item({{"state", "held"}, {"holder", both}}),
       {std::nullopt, "Ada", false, "agent", std::nullopt}},
      {"agent only: who put it", item({{"state", "held"}, {"holder", agentOnly}}),
       {std::nullopt, "Someone", false, std::nullopt, std::nullopt}},
      {"accountable", item({{"state", "needs_person"}, {"accountable", named("Alan")},
                            {"waitsOnYou", true}}),
       {std::nullopt, "Alan", true, std::nullopt, std::nullopt}},
      {"put by an agent", item({{"putBy", named("Grace")}, {"putByAgent", named("Pilot")}}),
       {std::nullopt, "Grace", false, "agent", std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.item.rowFace(), c.face);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(BoardItemWords, LineSaysHowTheItemStands) {
  ScopedContractRecorder contracts;
  const JSONValue scoutPut = named("Scout");
  // Just the first two lines are shown, each folded to single spaces, so "third" is left out, and
  // so is the outcome set beside them.
  JSONValue::Array threeLines{"first  line", "second\nline", "third"};
  // Parts are joined with " · ", and an absent part leaves no separator. A held item gives idle
  // time, holder and progress in that order, but a blocker hides the progress. For needs_person
  // the blocker text follows "Asked:" or "Blocked:" depending on the asked flag; with no blocker,
  // 2 lapses are counted out and 1 gives the general put-back words.
  const struct {
    const char* name;
    BoardItem item;
    // An open item with lapses reports the drop and the tries left, "1 try" but "0 tries", then
    // the last progress. Without lapses, a blocked item waits on others, and one neither blocked
    // nor ready is for someone else.
    std::string line;
  } cases[] = {
      {"held with nothing to say", item({{"state", "held"}}), "Ready for someone to take"},
      {"held, idle, holder, progress",
       item({{"state", "held"},
             {"idle", JSONValue::Object{{"state", "idle"}, {"since", "2026-01-01T00:00:00Z"}}},
             {"holder", JSONValue::Object{{"name", "Ada L"}, {"agentName", "Scout"}}},
             {"progress", "half\nway"}}),
       "Idle · 5 min · Scout · for Ada · half way"},
      {"held and blocked hides progress",
       item({{"state", "held"}, {"blocker", "no keys"}, {"progress", "half"}}),
       "Blocked: no keys"},
      {"asking", item({{"state", "asking"}, {"needs", "memory"}}),
       "Someone wants to take it · needs Memory"},
      {"asking by an agent", item({{"state", "asking"}, {"holder", JSONValue::Object{
                                       {"name", "Ada"}, {"agentName", "Scout"}}}}),
       "Scout wants to take it"},
      {"asked question",
       item({{"state", "needs_person"}, {"asked", true}, {"blocker", "Which repo?"},
             {"needs", "start_work"}}),
       "Asked: Which repo? · needs Folders"},
      {"blocked", item({{"state", "needs_person"}, {"blocker", "No access"}}),
       "Blocked: No access"},
      {"dropped twice", item({{"state", "needs_person"}, {"lapses", 2}}),
       "Agents dropped it 2 times"},
      {"put back once", item({{"state", "needs_person"}, {"lapses", 1}}),
       "Put back for a person to look at"},
      {"done with evidence",
       item({{"state", "done"}, {"evidence", threeLines}, {"outcome", "merged"},
             {"lastEvent", JSONValue::Object{{"what", "completed"}, {"agentName", "Scout"}}}}),
       "Scout · first line · second line"},
      {"done with outcome", item({{"state", "done"}, {"outcome", "merged"}}), "merged"},
      {"done with nothing",
       item({{"state", "done"},
             {"lastEvent", JSONValue::Object{{"what", "completed"}, {"agentName", "Scout"}}}}),
       "Scout · Done"},
      {"dropped by an agent",
       item({{"lapses", 2}, {"triesLeft", 1},
             {"lastEvent", JSONValue::Object{{"what", "lapsed"}, {"agentName", "Scout"}}}}),
       "Dropped by Scout · 1 try left"},
      {"dropped, no tries", item({{"lapses", 1}, {"progress", "tests"}}),
       "Dropped · 0 tries left · last: tests"},
      {"open ready", item({{"ready", true}, {"needs", "memory"}, {"putByAgent", scoutPut}}),
       "needs Memory · Put here by Scout"},
      {"open for someone else", item({{"putBy", named("Grace Hopper")}}),
       "For someone else in this space · Put here by Grace"},
      {"open blocked", item({{"isBlocked", true}}), "Waits on other items first"},
      {"unknown state", item({{"state", "paused"}, {"ready", true}}), "Ready for someone to take"},
      {"names with line breaks stay on one line",
       item({{"state", "asking"}, {"holder", JSONValue::Object{{"agentName", "Scout\r\nBot\n"}}}}),
       "Scout Bot  wants to take it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The clock stands five minutes past kSince, which gives "5 min" in the idle case. The last
    // case expects two spaces before "wants": in the agent's name the \r\n pair becomes one space
    // and the closing \n another, which is kept ahead of the sentence's own space.
    EXPECT_EQ(c.item.line(kSince + minutes(5)), c.line);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
