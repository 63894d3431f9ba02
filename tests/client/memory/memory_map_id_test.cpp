/*
 * Checks which strings MemoryMapID accepts as a place, a selection and a decision scope. Each test
 * walks a table of rows and compares the check's answer with the row's flag, so a new rule needs
 * only a new row. The three grammars overlap: a selection or a decision scope carries a place
 * behind "place:", while a bare place is no selection.
 */
#include "client/memory/memory_map_id.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

const std::string kUUID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kULID = "01ARZ3NDEKTSV4RRFFQ69G5FAV";

// `count` different canonical UUIDs joined by ",".
std::string uuids(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    std::string id = kUUID;
    // The index picks one hexadecimal digit, so count must stay at 16 or below. The first id
    // equals kUUID, because that already begins with 0.
    id[0] = "0123456789abcdef"[i];
    out += (i ? "," : "") + id;
  }
  return out;
}

// The text is the whole string handed to the check, prefix included; the name only labels a
// failure through SCOPED_TRACE.
struct Case {
  const char* name;
  std::string text;
  bool accepted;
};

TEST(MemoryMapID, Places) {
  // The row of 36 hyphens shows that a discussion's id is tested by length and alphabet, not by
  // where its hyphens stand. Letter case matters in both directions: a ULID must be upper case, a
  // UUID lower case.
  const Case cases[] = {
      {"own", "own", true},
      {"own and a colon", "own:", false},
      {"capitalised own", "Own", false},
      {"a selection is not a place", "place:own", false},
      {"space", "space:" + kULID, true},
      {"space in lower case", "space:01arz3ndektsv4rrffq69g5fav", false},
      {"upper-case prefix", "SPACE:" + kULID, false},
      {"discussion", "discussion:" + kUUID, true},
      {"discussion of 36 hyphens", "discussion:" + std::string(36, '-'), true},
      {"discussion in upper case", "discussion:0F8FAD5B-D9CB-469F-A165-70867728950E", false},
      {"shared project of 35", "shared-project:" + kUUID.substr(1), false},
      {"project", "project:alpha-2", true},
      {"project of 200", "project:" + std::string(200, 'a'), true},
      {"project without a name", "project:", false},
      {"project of 201", "project:" + std::string(201, 'a'), false},
      {"project with an upper-case letter", "project:Alpha", false},
      {"project with an underscore", "project:a_b", false},
      {"project with a combining mark", "project:a\u0301", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemoryMapID::place(c.text), c.accepted);
  }
}

TEST(MemoryMapID, Selections) {
  // A lane's key may hold a colon but no space or bar, and only "you" or "agents" may follow the
  // bar. Its limit counts the key alone: 220 characters pass although the whole text has 229.
  const Case cases[] = {
      {"self", "self", true},
      {"list", "list", true},
      {"a place", "place:own", true},
      {"a place that is not one", "place:own:", false},
      {"a bare place", "own", false},
      {"line", "line:" + kUUID, true},
      {"decision", "decision:" + kUUID, true},
      {"agent of hyphens", "agent:" + std::string(36, '-'), true},
      {"correction", "correction:notes/2024_05.txt", true},
      {"correction of 120", "correction:" + std::string(120, 'a'), true},
      {"correction of 121", "correction:" + std::string(121, 'a'), false},
      {"correction with a space", "correction:a b", false},
      {"lane for you", "lane:team-a|you", true},
      {"lane for agents", "lane:x:y|agents", true},
      {"lane without a key", "lane:|you", false},
      {"lane for me", "lane:a|me", false},
      {"lane key with a space", "lane:a b|you", false},
      {"lane with a second bar", "lane:a|you|x", false},
      {"lane without a bar", "lane:a", false},
      {"lane of 220", "lane:" + std::string(220, 'k') + "|you", true},
      {"lane key of 221", "lane:" + std::string(221, 'k') + "|you", false},
      {"261 characters of a matching form", "correction:" + std::string(250, 'a'), false},
      {"unknown form", "thing:x", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemoryMapID::selection(c.text), c.accepted);
  }
}

TEST(MemoryMapID, DecisionScopes) {
  // Ids in a list are held to a stricter rule than an agent's id in a selection: 36 hyphens fail
  // here. Repeated ids and empty list items fail too.
  const Case cases[] = {
      {"own place", "place:own", true},
      {"the longest place", "place:project:" + std::string(200, 'p'), true},
      {"a place that is not one", "place:x", false},
      {"agent", "agent:" + kUUID, true},
      {"one id", "ids:" + kUUID, true},
      {"fourteen ids", "ids:" + uuids(14), true},
      {"fifteen ids", "ids:" + uuids(15), false},
      {"the same id twice", "ids:" + kUUID + "," + kUUID, false},
      {"a trailing comma", "ids:" + kUUID + ",", false},
      {"no ids", "ids:", false},
      {"36 hyphens", "ids:" + std::string(36, '-'), false},
      {"an upper-case id", "ids:0F8FAD5B-D9CB-469F-A165-70867728950E", false},
      {"a selection form", "self", false},
      {"a line", "line:" + kUUID, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemoryMapID::decisionScope(c.text), c.accepted);
  }
  // The longest list is 4 characters of prefix, 14 ids of 36 and 13 commas: 4 + 504 + 13 = 521.
  EXPECT_EQ(("ids:" + uuids(14)).size(), 521u);
}

}  // namespace
}  // namespace velto
