/*
 * Checks that AccessSpace::read needs a name and an id within its bound, and that its two flags
 * fall back to false.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/access/access_space.h"
#include "client/core/json_value.h"

namespace velto {
namespace {

TEST(AccessSpace, ReadsASpaceWithAnIdOfAtMostTwoHundred) {
  const std::string id200(200, 's');
  // An id of 200 is kept whole and one of 201 refuses the space instead of being cut. Only a JSON
  // boolean sets a flag: the text "true" and the number 1 both give false, and the space is still
  // read.
  const struct {
    const char* name;
    JSONValue json;
    std::optional<AccessSpace> expected;
  } cases[] = {
      {"flags as sent",
       JSONValue::Object{{"id", "s1"}, {"name", "Team"}, {"canAsk", true}, {"switchable", true}},
       AccessSpace{"s1", "Team", true, true}},
      {"no flags", JSONValue::Object{{"id", id200}, {"name", "Team"}},
       AccessSpace{id200, "Team", false, false}},
      {"flags that are not booleans",
       JSONValue::Object{{"id", "s1"}, {"name", "Team"}, {"canAsk", "true"}, {"switchable", 1}},
       AccessSpace{"s1", "Team", false, false}},
      {"id of 201", JSONValue::Object{{"id", id200 + "s"}, {"name", "Team"}}, std::nullopt},
      {"no name", JSONValue::Object{{"id", "s1"}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccessSpace::read(c.json), c.expected);
  }
}

}  // namespace
}  // namespace velto
