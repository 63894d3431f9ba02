/*
 * Checks how a directory layout is read from JSON, what edits to it preserve, and how version
 * texts, tokens and placeable rows are recognised. Reading is lenient: malformed, repeated or
 * surplus entries disappear without a contract violation. Building the same kind of mistake
 * directly in code is treated differently and reports a precondition, which the edit test provokes
 * on purpose at its end.
 */
#include "client/directory/directory_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/directory/directory_arrange.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Key = DirectorySectionKey;
using Strings = std::vector<std::string>;

// Keeps the stored sequence, so a comparison checks the order of the lists as well as which ones
// exist.
std::vector<Key> listKeys(const DirectoryLayout& layout) {
  std::vector<Key> keys;
  for (const auto& state : layout.lists) keys.push_back(state.list);
  return keys;
}

// An absent, null or wrong-typed layout equals a default one. That default is not bare: it still
// holds four list states in a fixed order, which other tests rely on when they index into lists.
TEST(DirectoryLayout, ReadsAMissingOrWrongLayoutAsEmpty) {
  ScopedContractRecorder contracts;
  for (const char* json : {"{}", R"({"layout":null})", R"({"layout":[1]})"}) {
    SCOPED_TRACE(json);
    const JSONValue value = JSONValue::parse(json);
    const DirectoryLayout layout = DirectoryLayout::read(value["layout"]);
    EXPECT_EQ(layout, DirectoryLayout());
    EXPECT_THAT(listKeys(layout),
                ElementsAre(Key::spaces(), Key::peopleAndAgents(), Key::people(), Key::agents()));
    EXPECT_EQ(layout.lists[0], DirectoryListState::defaultFor(Key::spaces()));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryLayout, ReadsPlacesOnceAndBoundsItsMaps) {
  ScopedContractRecorder contracts;
  // Builds 1,503 entries against a limit of 1,000. The comma is put before each entry but the
  // first, and the three added last try leading zeros and a plain "0".
  std::string versions = "{";
  for (int i = 0; i < 1500; ++i) versions += (i ? ",\"space:v" : "\"space:v") + std::to_string(i) + "\":\"1\"";
  versions += R"(,"space:z1":"007","space:z2":"00","space:z3":"0"})";
  std::string orderVersions = "{";
  for (int i = 0; i < 2500; ++i) orderVersions += (i ? ",\"agent:o" : "\"agent:o") + std::to_string(i) + "\":\"2\"";
  orderVersions += "}";
  // One space followed by 3,000 agents, for a list that takes agents only.
  std::string positioned = "[\"space:p\"";
  for (int i = 0; i < 3000; ++i) positioned += ",\"agent:q" + std::to_string(i) + "\"";
  positioned += "]";
  // The groups mix several refusals. The second g1 repeats an id, the unnamed g2 is dropped
  // without the later named g2 taking its place, the 41-character id is too long, and the empty
  // object has nothing to read. That leaves g1 and the group whose id is the number 77.
  const JSONValue value = JSONValue::parse(R"({
    "pinned": ["space:a", " space:b ", "space:a", 7, "guest:x"],
    "groups": [
      {"groupId": "g1", "name": "One", "rows": ["space:b", "person:c", 1, 2, " agent:d "],
       "version": "12", "sort": "manual", "positioned": ["person:c", "space:zz", "person:c"],
       "orderVersions": {"person:c": "3", "bad key": "4", "agent:d": "05"}},
      {"groupId": "g1", "name": "Again", "rows": ["person:e"]},
      {"groupId": "g2", "rows": ["person:f"]},
      {"groupId": "g2", "name": "Late", "rows": ["person:f"]},
      {"groupId": ")" + std::string(41, 'x') + R"(", "name": "Long"},
      {"groupId": 77, "name": ")" + std::string(50, 'n') + R"(", "rows": ["person:c", "person:g"],
       "version": "007", "sort": "AZ"},
      {}
    ],
    "versions": )" + versions + R"(,
    "lists": [
      {"list": "pinned", "sort": "az"},
      {"list": "group:g1", "sort": "az"},
      {"list": "agents", "sort": "manual", "positioned": )" + positioned + R"(,
       "orderVersions": )" + orderVersions + R"(},
      {"list": "spaces", "sort": "az"},
      {"list": "spaces", "sort": "manual"},
      {"list": "people", "sort": 3}
    ],
    "agentsApart": true, "orgsApart": "yes"})");
  const DirectoryLayout layout = DirectoryLayout::read(value);
  // Keys are trimmed before they are compared; the repeat, the number and the guest key are
  // dropped.
  EXPECT_EQ(layout.pinned, (Strings{"space:a", "space:b"}));
  ASSERT_EQ(layout.groups.size(), 2u);
  const DirectoryGroup& one = layout.groups[0];
  EXPECT_EQ(one.groupID, "g1");
  // space:b is missing because it is already pinned, and a row may have one place. Pins therefore
  // win over groups, and earlier groups win over later ones, as person:c shows in group 77.
  EXPECT_EQ(one.rows, (Strings{"person:c", "agent:d"}));
  EXPECT_EQ(one.version, "12");
  EXPECT_EQ(one.sort, DirectorySort::manual);
  // Positions are not limited to the group's current rows: space:zz stays although it is no row of
  // g1. Only the repeat goes.
  EXPECT_EQ(one.positioned, (Strings{"person:c", "space:zz"}));
  // "bad key" is not a row key and "05" has a leading zero, so one of the three pairs remains.
  EXPECT_EQ(one.orderVersions, (std::map<std::string, std::string>{{"person:c", "3"}}));
  const DirectoryGroup& numbered = layout.groups[1];
  EXPECT_EQ(numbered.groupID, "77");
  // A name that is too long is cut to 40 characters, unlike an id that is too long, which loses
  // the whole group.
  EXPECT_EQ(numbered.name, std::string(40, 'n'));
  EXPECT_EQ(numbered.rows, (Strings{"person:g"}));
  // "007" is no version and "AZ" does not match "az" in case, so both members fall back while the
  // group itself stays.
  EXPECT_EQ(numbered.version, std::nullopt);
  EXPECT_EQ(numbered.sort, DirectorySort::recent);

  EXPECT_EQ(layout.versions.size(), 1000u);
  for (const auto& [key, version] : layout.versions) EXPECT_TRUE(DirectoryLayout::isVersion(version)) << key;
  EXPECT_FALSE(layout.versions.contains("space:z1"));

  // The entries for pinned and group:g1 add no list state, and the input order does not matter:
  // the same four lists come back in their fixed order.
  EXPECT_THAT(listKeys(layout),
              ElementsAre(Key::spaces(), Key::peopleAndAgents(), Key::people(), Key::agents()));
  // The first of the two entries for spaces wins; the sort given as the number 3 for people falls
  // back to recent.
  EXPECT_EQ(layout.lists[0].sort, DirectorySort::az);
  EXPECT_EQ(layout.lists[2].sort, DirectorySort::recent);
  const DirectoryListState& agents = layout.lists[3];
  EXPECT_EQ(agents.sort, DirectorySort::manual);
  EXPECT_EQ(agents.positioned.size(), 1999u);  // the first 2,000 looked at, the space dropped
  EXPECT_EQ(agents.positioned.front(), "agent:q0");
  EXPECT_EQ(agents.orderVersions.size(), 2000u);
  EXPECT_TRUE(layout.agentsApart);
  EXPECT_FALSE(layout.orgsApart);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A version is "0" or up to 19 digits without a leading zero. A token is looser: two parts around
// a single colon, each a dash or 1 to 20 digits. The place part is returned only if it is also a
// version, so "12:-" gives "12", while "007:1" is a token without a place. Nineteen nines pass
// although they exceed a signed 64-bit integer, so the limit is on digits, not on value.
TEST(DirectoryLayout, TellsVersionsAndTokens) {
  const struct {
    std::string text;
    bool version;
    bool token;
    std::optional<std::string> place;
  } cases[] = {
      {"0", true, false, std::nullopt},
      {"12", true, false, std::nullopt},
      {"007", false, false, std::nullopt},
      {"00", false, false, std::nullopt},
      {std::string(19, '9'), true, false, std::nullopt},
      {std::string(20, '9'), false, false, std::nullopt},
      {"12:-", false, true, "12"},
      {"-:7", false, true, std::nullopt},
      {"-:-", false, true, std::nullopt},
      {"007:1", false, true, std::nullopt},  // digits, but no version
      {"0:1", false, true, "0"},
      {"1:2:3", false, false, std::nullopt},
      {":1", false, false, std::nullopt},
      {std::string(21, '1') + ":1", false, false, std::nullopt},
      {std::string(20, '1') + ":" + std::string(20, '2'), false, true, std::nullopt},
      {std::string(20, '1') + ":" + std::string(21, '2'), false, false, std::nullopt},
  };
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DirectoryLayout::isVersion(c.text), c.version);
    EXPECT_EQ(DirectoryLayout::isToken(c.text), c.token);
    EXPECT_EQ(DirectoryLayout::placePart(c.text), c.place);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

DirectoryGroup group(std::string id, Strings rows, DirectorySort sort = DirectorySort::recent,
                     Strings positioned = {}) {
  std::map<std::string, std::string> versions;
  // Has to run before positioned is moved from below, or the version map would come out empty.
  for (const auto& key : positioned) versions.emplace(key, "1");
  return DirectoryGroup(std::move(id), "Name", std::move(rows), "5", sort, std::move(positioned),
                        std::move(versions));
}

TEST(DirectoryLayout, EditsKeepWhatTheyDoNotChange) {
  ScopedContractRecorder contracts;
  // One list state is passed in, yet agents is found at index 3: the constructor fills in the
  // other three and restores the fixed order.
  const DirectoryLayout layout({"space:a"}, {group("g1", {"person:b", "agent:c"}), group("g2", {})},
                               {{"space:a", "4"}},
                               {DirectoryListState(Key::agents(), DirectorySort::az, {}, {})}, true,
                               true);
  EXPECT_EQ(layout.lists[3].sort, DirectorySort::az);
  // Refusing each key empties the pins and the group rows, but the groups themselves, the
  // versions, the list states and both flags must come through unchanged.
  const DirectoryLayout none = layout.keeping([](std::string_view) { return false; });
  EXPECT_THAT(none.pinned, IsEmpty());
  ASSERT_EQ(none.groups.size(), 2u);
  EXPECT_THAT(none.groups[0].rows, IsEmpty());
  EXPECT_EQ(none.groups[0].version, "5");
  EXPECT_EQ(none.versions, layout.versions);
  EXPECT_EQ(none.lists, layout.lists);
  EXPECT_TRUE(none.agentsApart && none.orgsApart);
  EXPECT_EQ(layout.placed(), (std::set<std::string>{"space:a", "person:b", "agent:c"}));
  EXPECT_EQ(layout.groupOf("agent:c")->groupID, "g1");
  // A pinned row is placed, yet it belongs to no group.
  EXPECT_EQ(layout.groupOf("space:a"), std::nullopt);

  // holding replaces the rows and trims the rest to match. person:a loses its position and order
  // version along with its row, while the newcomer person:c gets neither.
  const DirectoryGroup held =
      group("g", {"person:a", "person:b"}, DirectorySort::manual, {"person:a", "person:b"})
          .holding({"person:b", "person:c"});
  EXPECT_EQ(held.rows, (Strings{"person:b", "person:c"}));
  EXPECT_EQ(held.positioned, (Strings{"person:b"}));
  EXPECT_EQ(held.orderVersions, (std::map<std::string, std::string>{{"person:b", "1"}}));
  EXPECT_EQ(held.named("New").name, "New");
  // Has to come before the deliberate mistakes below, because the recorder gathers violations for
  // the whole test.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)DirectoryLayout({"space:a"}, {group("g", {"space:a"}), group("g", {})}, {}, {}, false,
                        false);
  (void)held.named("");
  // The layout reports the first two: group g given twice, then space:a both pinned and in a
  // group. The single empty name accounts for the last two, so the name rule is listed twice.
  const char* file = "VeltoClient/DirectoryLayout";
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "each group once", file),
                          IsViolation(ContractKind::precondition, "each row placed once", file),
                          IsViolation(ContractKind::precondition, "a name of 1 to 40 characters", file),
                          IsViolation(ContractKind::precondition, "a name of 1 to 40 characters", file)));
}

TEST(DirectoryPlaceable, ReadsRows) {
  ScopedContractRecorder contracts;
  const JSONValue value = JSONValue::parse(R"([
    {"rowKey": " agent:a ", "pinned": true, "groupId": "g1", "home": "pinned",
     "conversationId": "c 1", "muted": true, "at": "2024-05-01T10:20:30Z"},
    {"rowKey": "person:b", "groupId": "g1", "home": "people", "title": "  Bea ",
     "conversationId": "c1", "unread": "true", "at": 5},
    {"rowKey": "guest:c"},
    {"rowKey": "space:"},
    {}
  ])");
  const auto* items = value.array();
  ASSERT_NE(items, nullptr);
  // A pinned row comes back without a group or a home although the JSON gives both. The
  // conversation id with a blank in it is dropped, and the missing title gets the fallback.
  const auto a = DirectoryPlaceable::read((*items)[0]);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->rowKey, "agent:a");
  EXPECT_EQ(a->kind, DirectoryRowKey::Kind::agent);
  EXPECT_EQ(a->title, "A conversation");
  EXPECT_EQ(a->conversationID, std::nullopt);
  EXPECT_EQ(a->groupID, std::nullopt);
  EXPECT_EQ(a->home, std::nullopt);
  EXPECT_TRUE(a->pinned && a->muted);
  EXPECT_TRUE(a->at.has_value());
  const auto b = DirectoryPlaceable::read((*items)[1]);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->title, "Bea");
  EXPECT_EQ(b->conversationID, "c1");
  EXPECT_EQ(b->groupID, "g1");
  EXPECT_EQ(b->home, Key::people());
  // The string "true" does not set a flag, just as the number 5 is no date.
  EXPECT_FALSE(b->unread);
  EXPECT_EQ(b->at, std::nullopt);
  // A guest key, a key with nothing after the colon and a missing key cannot be placed, so no row
  // is returned.
  for (std::size_t i = 2; i < items->size(); ++i) EXPECT_EQ(DirectoryPlaceable::read((*items)[i]), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
