/*
 * Checks which strings are accepted as ids of items and spaces and as zoom levels. The three
 * checks are plain predicates on text, and they differ in strictness, so a string that one refuses
 * can pass inside another.
 */
#include "client/world/working_id.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

const std::string kUUID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kULID = "01ARZ3NDEKTSV4RRFFQ69G5FAV";

struct Case {
  const char* name;
  std::string text;
  bool accepted;
};

TEST(WorkingID, ItemsAndSpaces) {
  // The misplaced hyphen keeps the length at 36, so length and characters alone don't decide. The
  // context prefix may stand once, before a UUID.
  const Case items[] = {
      {"a UUID", kUUID, true},
      {"a context", "context:" + kUUID, true},
      {"upper case", "context:0F8FAD5B-D9CB-469F-A165-70867728950E", false},
      {"36 hyphens", std::string(36, '-'), false},
      {"hyphens out of place", "0f8fad5bd-9cb-469f-a165-70867728950e", false},
      {"a context twice", "context:context:" + kUUID, false},
      {"a ULID", kULID, false},
  };
  for (const auto& c : items) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkingID::item(c.text), c.accepted);
  }
  EXPECT_TRUE(WorkingID::space(kULID));
  EXPECT_FALSE(WorkingID::space("01arz3ndektsv4rrffq69g5fav"));
}

TEST(WorkingID, ZoomLevels) {
  // A day is checked for its shape and not against the calendar, so month 13 passes. A band has
  // one piece or three, and the third must be agent or session. Its pieces are checked more
  // loosely than items: 36 hyphens pass here but fail as an item.
  const Case cases[] = {
      {"a day", "day:2026-12-18", true},
      {"an impossible day", "day:2026-13-40", true},
      {"a day with slashes", "day:2026/12/18", false},
      {"a short day", "day:2026-12-1", false},
      {"a space", "space:" + kULID, true},
      {"a band of a space", "band:" + kULID, true},
      {"a band of one piece", "band:" + kUUID, true},
      {"a band of hyphens", "band:" + std::string(36, '-'), true},
      {"a band of an agent", "band:" + kUUID + "/" + kUUID + "/agent", true},
      {"a band of a session", "band:" + kUUID + "/" + kUUID + "/session", true},
      {"a band of something else", "band:" + kUUID + "/" + kUUID + "/person", false},
      {"a band of four pieces", "band:" + kUUID + "/" + kUUID + "/agent/x", false},
      {"a band with an empty piece", "band:" + kUUID + "//agent", false},
      {"a band of two pieces", "band:" + kUUID + "/" + kUUID, false},
      {"unknown", "week:1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkingID::zoom(c.text), c.accepted);
  }
}

}  // namespace
}  // namespace velto
