/*
 * Exercises the directory list from its smallest parts up: section keys and their wire names,
 * title folding, rows, sections read from JSON, and finally the ordering and arranging that use
 * them all. Each test opens a contract recorder before it calls anything, so that broken
 * preconditions are collected and can be compared at the end instead of going unnoticed. The
 * ordering and arranging tests build their input through small row helpers and state the expected
 * result as plain lists of keys. Rows are matched to layouts purely by key, so the key strings
 * carry the meaning of each case.
 */
#include "client/directory/directory_arrange.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/directory/directory_layout.h"
#include "client/directory/directory_section.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = DirectoryArrangeRow::Kind;
using Key = DirectorySectionKey;

// The source name that every expected violation below must carry; rows, sections and list states
// all report under this one name.
constexpr const char* kFile = "VeltoClient/DirectoryArrange";

// Wire names match exactly, with no trimming and no case folding at this level. A group id needs 1
// to 40 characters, and the hyphen and the accented letter show that not every character is
// allowed.
TEST(DirectorySectionKey, ReadsWireNames) {
  ScopedContractRecorder contracts;
  const struct {
    std::string wire;
    std::optional<Key> key;
  } cases[] = {
      {"pinned", Key::pinned()},
      {"spaces", Key::spaces()},
      {"people_and_agents", Key::peopleAndAgents()},
      {"people", Key::people()},
      {"agents", Key::agents()},
      {"group:a1B", Key::group("a1B")},
      {"group:" + std::string(40, 'z'), Key::group(std::string(40, 'z'))},
      {"group:" + std::string(41, 'z'), std::nullopt},
      {"group:", std::nullopt},
      {"group:a-b", std::nullopt},
      {"group:caf\u00e9", std::nullopt},
      {"Group:abc", std::nullopt},
      {" pinned", std::nullopt},
      {"peopleAndAgents", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wire);
    const std::optional<Key> key = Key::fromWire(c.wire);
    EXPECT_EQ(key, c.key);
    // A name that was accepted must be written back unchanged, so that a key survives the trip to
    // the wire and back. Refused names have no key to dereference.
    if (key) {
      EXPECT_EQ(key->wire(), c.wire);
    }
  }
  EXPECT_TRUE(Key::spaces().isList());
  EXPECT_TRUE(Key::agents().isList());
  EXPECT_FALSE(Key::pinned().isList());
  EXPECT_FALSE(Key::group("a").isList());
  EXPECT_EQ(Key::group("a").groupID(), "a");
  EXPECT_EQ(Key::pinned().groupID(), std::nullopt);
  // Group ids are case-sensitive, so "a" and "A" are two different groups.
  EXPECT_NE(Key::group("a"), Key::group("A"));
  EXPECT_EQ(fromRawValue<DirectorySort>("az"), DirectorySort::az);
  EXPECT_EQ(fromRawValue<DirectorySort>("AZ"), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// fits answers whether a row key may be stored in a section, homeOf where a kind of row lands when
// nothing else claims it. Guests show the difference: they have a home among people, yet a group
// does not take them. The flag chooses between separate people and agents lists (true) and the
// joined one (false).
TEST(DirectoryArrange, FitsAndHomes) {
  ScopedContractRecorder contracts;
  EXPECT_FALSE(DirectoryArrange::fits(Key::pinned(), "space:a"));
  EXPECT_TRUE(DirectoryArrange::fits(Key::group("g"), "agent:a"));
  EXPECT_FALSE(DirectoryArrange::fits(Key::group("g"), "guest:a"));
  EXPECT_FALSE(DirectoryArrange::fits(Key::spaces(), "guest:a"));
  EXPECT_TRUE(DirectoryArrange::fits(Key::spaces(), "space:a"));
  EXPECT_TRUE(DirectoryArrange::fits(Key::peopleAndAgents(), "agent:a"));
  EXPECT_FALSE(DirectoryArrange::fits(Key::people(), "agent:a"));
  EXPECT_TRUE(DirectoryArrange::fits(Key::agents(), "agent:a"));
  EXPECT_FALSE(DirectoryArrange::fits(Key::group("g"), "space:"));

  EXPECT_EQ(DirectoryArrange::homeOf(Kind::guest, true), Key::people());
  EXPECT_EQ(DirectoryArrange::homeOf(Kind::guest, false), Key::peopleAndAgents());
  EXPECT_EQ(DirectoryArrange::homeOf(Kind::agent, true), Key::agents());
  EXPECT_EQ(DirectoryArrange::homeOf(Kind::space, true), Key::spaces());
  // homeOfKey is stricter than homeOf for guests, giving nullopt though the kind itself has a
  // home. It looks at the prefix alone, so the bare "person:" still finds a home, while fits above
  // refuses the equally bare "space:".
  EXPECT_EQ(DirectoryArrange::homeOfKey("guest:a", true), std::nullopt);
  EXPECT_EQ(DirectoryArrange::homeOfKey("velto", false), std::nullopt);
  EXPECT_EQ(DirectoryArrange::homeOfKey("person:", true), Key::people());
  EXPECT_EQ(DirectoryArrange::homeOfKey("agent:x", false), Key::peopleAndAgents());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A single leading @ is dropped before white space is trimmed, and the order shows: "  @anna"
// begins with a space, so its @ stays. Case and accents then go, whether the accent is precomposed
// or a separate mark, so both spellings of the same word fold to "eleve". White space inside the
// title is kept as it is.
TEST(DirectoryArrange, FoldsTitles) {
  ScopedContractRecorder contracts;
  const struct {
    const char* title;
    const char* folded;
  } cases[] = {
      {"", ""},
      {"@", ""},
      {"@Anna", "anna"},
      {"@@anna", "@anna"},
      {"  @anna", "@anna"},
      {"\u00c9l\u00e8ve", "eleve"},
      {"E\u0301LE\u0300VE", "eleve"},
      {"\u3000 Anna\u00a0Berg\u2029", "anna\u00a0berg"},
      {"\u03a3\u039f\u03a3", "\u03c3\u03bf\u03c3"},      // no final sigma
      {"\u0130", "i"},                                   // İ lower-cases to i + U+0307, a mark
      {"a\u20dd", "a\u20dd"},                            // an enclosing mark stays
      {"\u0645\u064e\u0631\u062d\u0628\u0627", "\u0645\u0631\u062d\u0628\u0627"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(DirectoryArrange::sortKey(c.title), c.folded);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryArrangeRow, ChecksTheKeyShapeAndReadsInstants) {
  ScopedContractRecorder contracts;
  const DirectoryArrangeRow fine("guest:x", Kind::guest, "X", std::nullopt, false);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // Three ways to break the key rule: nothing after the colon, a prefix that disagrees with the
  // kind, and a key of 81 characters (7 for "person:" plus 74). With the recorder in place the
  // constructor still finishes, and the row keeps the key it was given.
  const DirectoryArrangeRow bare("space:", Kind::space, "S", std::nullopt, false);
  const DirectoryArrangeRow wrongKind("space:a", Kind::agent, "S", std::nullopt, false);
  const DirectoryArrangeRow tooLong("person:" + std::string(74, 'a'), Kind::person, "P",
                                    std::nullopt, false);
  EXPECT_EQ(bare.key, "space:");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a row keyed by its kind", kFile),
                          IsViolation(ContractKind::precondition, "a row keyed by its kind", kFile),
                          IsViolation(ContractKind::precondition, "a row keyed by its kind", kFile)));

  using std::chrono::milliseconds;
  using std::chrono::microseconds;
  // Instants are whole milliseconds rounded down, not towards zero: 1999900 microseconds give
  // 1999, and -500 give -1, where truncation would give 0. The extreme dates check that the
  // conversion neither overflows nor flips its sign.
  EXPECT_EQ(DirectoryArrangeRow::instant(std::nullopt), std::nullopt);
  EXPECT_EQ(DirectoryArrangeRow::instant(Date(microseconds(1999900))), 1999);
  EXPECT_EQ(DirectoryArrangeRow::instant(Date(microseconds(-500))), -1);
  EXPECT_EQ(DirectoryArrangeRow::instant(Date::max()).value() / 1000,
            std::chrono::floor<std::chrono::seconds>(Date::max().time_since_epoch()).count());
  EXPECT_LT(DirectoryArrangeRow::instant(Date::min()).value(), 0);
}

TEST(DirectorySection, ReadsWhatTheServerSends) {
  ScopedContractRecorder contracts;
  // Builds a JSON array of 2001 distinct keys, space:s0 to space:s2000, one more than a section
  // keeps. The comma is written before each element but the first, as JSON allows no trailing one.
  std::string many = "[";
  for (int i = 0; i < 2001; ++i) many += (i ? ",\"space:s" : "\"space:s") + std::to_string(i) + "\"";
  many += "]";
  // An absent id means that read must return nullopt; otherwise damaged fields are repaired or
  // dropped and the section survives. The section name is trimmed, but row keys are not, so "
  // space:b" is skipped. Unplaced is held between 0 and the number of rows kept: 10 with one row
  // becomes 1, and -3 becomes 0. An unknown sort string falls back to recent, whereas a sort that
  // is not a string leaves none.
  const struct {
    const char* name;
    std::string json;
    std::optional<std::string> id;
    std::vector<std::string> rows;
    std::optional<std::string> title;
    std::optional<DirectorySort> sort;
    std::int64_t unplaced;
    bool velto;
  } cases[] = {
      {"not an object", "[1]", std::nullopt, {}, std::nullopt, std::nullopt, 0, false},
      {"unknown section", R"({"section":"others"})", std::nullopt, {}, std::nullopt, std::nullopt, 0, false},
      {"trimmed wire", R"({"section":" spaces\n"})", "spaces", {}, std::nullopt, std::nullopt, 0, false},
      {"rows kept once, bad ones skipped",
       R"({"section":"group:g1","rows":["space:a",5,"space:a"," space:b","guest:x","velto","agent:c"],
           "sort":"manual","unplaced":"2","velto":true,"name":"  Work  "})",
       "group:g1", {"space:a", "guest:x", "agent:c"}, "Work", DirectorySort::manual, 2, true},
      {"unplaced beyond the rows", R"({"section":"spaces","rows":["space:a"],"unplaced":10})",
       "spaces", {"space:a"}, std::nullopt, std::nullopt, 1, false},
      {"negative unplaced, unknown sort", R"({"section":"spaces","unplaced":-3,"sort":"newest"})",
       "spaces", {}, std::nullopt, DirectorySort::recent, 0, false},
      {"numeric sort, string velto", R"({"section":"pinned","sort":1,"velto":"true","rows":"x"})",
       "pinned", {}, std::nullopt, std::nullopt, 0, false},
      {"long name", R"({"section":"pinned","name":")" + std::string(50, 'n') + "\"}", "pinned", {},
       std::string(40, 'n'), std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue value = JSONValue::parse(c.json);
    const std::optional<DirectorySection> section = DirectorySection::read(value);
    ASSERT_EQ(section.has_value(), c.id.has_value());
    if (!section) continue;
    EXPECT_EQ(section->id(), *c.id);
    EXPECT_EQ(section->rows, c.rows);
    EXPECT_EQ(section->name, c.title);
    EXPECT_EQ(section->sort, c.sort);
    EXPECT_EQ(section->unplaced, c.unplaced);
    EXPECT_EQ(section->leadsWithVelto, c.velto);
  }
  const JSONValue big = JSONValue::parse(R"({"section":"spaces","rows":)" + many + "}");
  const auto section = DirectorySection::read(big);
  ASSERT_TRUE(section);
  // Rows past the limit are cut from the end: the first 2000 stay, so the last one is s1999.
  EXPECT_EQ(section->rows.size(), DirectoryArrange::maxOrder);
  EXPECT_EQ(section->rows.back(), "space:s1999");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectorySection, ReportsBrokenRules) {
  ScopedContractRecorder contracts;
  // Breaks two rules at once: a repeated row, and 3 unplaced among only 2 rows. The state after it
  // breaks three more, with a key that is no list, a guest as a placed key, and a version with
  // leading zeros.
  const DirectorySection section(Key::spaces(), std::nullopt, DirectorySort::recent,
                                 {"space:a", "space:a"}, 3, false);
  const DirectoryListState state(Key::pinned(), DirectorySort::manual, {"guest:a"},
                                 {{"space:a", "007"}});
  // Adds no violation: "0" and the largest signed 64-bit value are both proper versions, and
  // agent:b may have a version without being placed.
  const DirectoryListState fine(Key::agents(), DirectorySort::manual, {"agent:a"},
                                {{"agent:a", "0"}, {"agent:b", "9223372036854775807"}});
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "each row once", kFile),
                          IsViolation(ContractKind::precondition, "unplaced rows among its rows", kFile),
                          IsViolation(ContractKind::precondition, "a built-in list", kFile),
                          IsViolation(ContractKind::precondition, "each placed key once, a row key", kFile),
                          IsViolation(ContractKind::precondition, "versions by row key, in their digits",
                                      kFile)));
  EXPECT_EQ(DirectoryListState::defaultFor(Key::people()),
            DirectoryListState(Key::people(), DirectorySort::recent, {}, {}));
}

// Takes the kind from the text before the colon, so the prefix must name a known kind, or an empty
// optional is dereferenced. The kind is worked out in its own statement because the key is moved
// from in the next one.
DirectoryArrangeRow row(std::string key, std::string title, std::optional<std::int64_t> at) {
  const auto kind = *fromRawValue<Kind>(std::string_view(key).substr(0, key.find(':')));
  return DirectoryArrangeRow(std::move(key), kind, std::move(title), at, false);
}

TEST(DirectoryArrange, OrdersRows) {
  ScopedContractRecorder contracts;
  // Keys and titles in several scripts; U+1F600 sorts before U+FF21 in UTF-16 although its
  // scalar is larger, and after "z" although its bytes start 0xF0.
  const std::vector<DirectoryArrangeRow> rows{
      row("space:b", "\xF0\x9F\x98\x80 smile", std::nullopt),
      row("space:a", "\uFF21 wide", std::nullopt),
      row("person:c", "@\u00c9mile", 20),
      row("person:d", "emile", 20),
      row("agent:e", "\u0416\u0443\u043a", 5),
      row("space:f", "zeta", 30),
  };
  // Positions count only for the manual sort. There, space:gone has no row and is ignored, and the
  // second space:b is dropped in favour of the first. The three rows without a position go in
  // front, newest first, and are counted as unplaced. For az, the emoji's leading surrogate 0xD83D
  // is below 0xFF21, so it comes first, while UTF-8 bytes would put it last.
  const struct {
    const char* name;
    DirectorySort sort;
    std::vector<std::string> positioned;
    std::vector<std::string> order;
    std::int64_t unplaced;
  } cases[] = {
      {"recent: newest first, then key order", DirectorySort::recent, {"space:a"},
       {"space:f", "person:c", "person:d", "agent:e", "space:a", "space:b"}, 0},
      {"az: folded titles in UTF-16 order, equal folds by key", DirectorySort::az, {},
       {"person:c", "person:d", "space:f", "agent:e", "space:b", "space:a"}, 0},
      {"manual: unplaced lead in recent order", DirectorySort::manual,
       {"space:b", "space:gone", "agent:e", "space:b", "space:a"},
       {"space:f", "person:c", "person:d", "space:b", "agent:e", "space:a"}, 3},
      {"manual without positions", DirectorySort::manual, {},
       {"space:f", "person:c", "person:d", "agent:e", "space:a", "space:b"}, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = DirectoryArrange::ordered(rows, c.sort, c.positioned);
    EXPECT_EQ(result.rows, c.order);
    EXPECT_EQ(result.unplaced, c.unplaced);
  }
  // Without rows the result is empty for every sort, and a position whose row is absent does not
  // count as unplaced.
  for (const DirectorySort sort : {DirectorySort::recent, DirectorySort::az, DirectorySort::manual}) {
    EXPECT_EQ(DirectoryArrange::ordered({}, sort, {"space:a"}), DirectoryArrange::Ordered{});
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
  (void)DirectoryArrange::ordered({row("space:a", "", 1), row("space:a", "", 2)},
                                  DirectorySort::recent, {});
  EXPECT_THAT(contracts.violations(),
              ::testing::Contains(IsViolation(ContractKind::precondition, "each row once", kFile)));
}


// Sets the flag after construction, since row() offers no parameter for it. Such rows must vanish
// from arranged sections even when a pin or a group names them.
DirectoryArrangeRow hiddenRow(std::string key) {
  DirectoryArrangeRow r = row(std::move(key), "H", 1);
  r.hidden = true;
  return r;
}

// The part of a section that is compared as a whole; name and sort are left out and checked
// separately. PrintTo makes a failed comparison readable.
struct Shown {
  std::string id;
  std::vector<std::string> rows;
  std::int64_t unplaced;
  bool velto;
  friend bool operator==(const Shown&, const Shown&) = default;
  friend void PrintTo(const Shown& s, std::ostream* os) {
    *os << s.id << " [" << ::testing::PrintToString(s.rows) << "] " << s.unplaced << (s.velto ? " velto" : "");
  }
};

std::vector<Shown> shown(const std::vector<DirectorySection>& sections) {
  std::vector<Shown> out;
  for (const auto& s : sections) out.push_back({s.id(), s.rows, s.unplaced, s.leadsWithVelto});
  return out;
}

TEST(DirectoryArrange, ArrangesSections) {
  ScopedContractRecorder contracts;
  const std::vector<DirectoryArrangeRow> rows{
      row("space:a", "A", 10),  row("space:b", "B", 30),   row("person:c", "C", 5),
      row("agent:d", "D", 50),  row("guest:e", "E", 40),   row("person:f", "F", std::nullopt),
      hiddenRow("space:h"),     hiddenRow("person:i"),
  };
  // Names space:x, which has no row, and stores person:f before person:c. Sorting by title turns
  // the two that remain into C, F, so the stored order must not show in the arranged section.
  const DirectoryGroup work("w", "Work", {"person:f", "space:x", "person:c"}, std::nullopt,
                            DirectorySort::az, {}, {});
  const DirectoryGroup hidden("h", "Hidden", {"person:i"}, std::nullopt, DirectorySort::manual,
                              {}, {});
  const DirectoryListState spaces(Key::spaces(), DirectorySort::manual, {"space:a"}, {});
  const DirectoryLayout together({"space:h", "agent:d", "space:gone"}, {work, hidden}, {},
                                 {spaces}, false, false);
  // Reuses the pins, groups and list state of the other layout, so any difference in the result
  // comes from the two flags.
  const DirectoryLayout apartLayout(together.pinned, together.groups, {}, {spaces}, true, true);

  // A row appears once: agent:d is pinned and the work group holds both visible people, which
  // leaves only guest:e for the joined list. In spaces, space:b has no stored position, so it
  // leads space:a and counts as 1 unplaced. The group whose only member is hidden stays as an
  // empty section.
  EXPECT_EQ(shown(DirectoryArrange::arranged(rows, together)),
            (std::vector<Shown>{{"pinned", {"agent:d"}, 0, false},
                                {"group:w", {"person:c", "person:f"}, 0, false},
                                {"group:h", {}, 0, false},
                                {"spaces", {"space:b", "space:a"}, 1, false},
                                {"people_and_agents", {"guest:e"}, 0, true}}));
  EXPECT_EQ(shown(DirectoryArrange::arranged(rows, apartLayout)),
            (std::vector<Shown>{{"pinned", {"agent:d"}, 0, false},
                                {"group:w", {"person:c", "person:f"}, 0, false},
                                {"group:h", {}, 0, false},
                                {"spaces", {"space:b", "space:a"}, 1, false},
                                {"people", {"guest:e"}, 0, false},
                                {"agents", {}, 0, true}}));
  const auto sections = DirectoryArrange::arranged(rows, together);
  EXPECT_EQ(sections[1].name, "Work");
  EXPECT_EQ(sections[1].sort, DirectorySort::az);
  EXPECT_EQ(sections[2].sort, DirectorySort::manual);
  EXPECT_EQ(sections[0].sort, std::nullopt);
  EXPECT_EQ(sections[4].sort, DirectorySort::recent);  // no stored state

  // With no rows the sections all remain, in the same order. Unplaced falls to 0 in spaces, as
  // there is no row left to lack a position.
  EXPECT_EQ(shown(DirectoryArrange::arranged({}, apartLayout)),
            (std::vector<Shown>{{"pinned", {}, 0, false},
                                {"group:w", {}, 0, false},
                                {"group:h", {}, 0, false},
                                {"spaces", {}, 0, false},
                                {"people", {}, 0, false},
                                {"agents", {}, 0, true}}));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Filtering drops keys whose row is hidden or absent but keeps the stored order: the work group
  // stays person:f, person:c, although arranging it by title shows the reverse. Emptied groups and
  // the list states are carried over.
  const DirectoryLayout filtered = DirectoryArrange::filteredTo(rows, together);
  EXPECT_EQ(filtered.pinned, (std::vector<std::string>{"agent:d"}));
  EXPECT_EQ(filtered.groups[0].rows, (std::vector<std::string>{"person:f", "person:c"}));
  EXPECT_THAT(filtered.groups[1].rows, IsEmpty());
  EXPECT_EQ(filtered.lists, together.lists);
}

}  // namespace
}  // namespace velto
