/*
 * Checks how AccessCap::read turns JSON into a cap: without an id or a label there is no cap,
 * while a missing note or an unreadable time leaves only that field empty.
 */
#include <gtest/gtest.h>

#include <optional>

#include "client/access/access_cap.h"
#include "client/core/json_value.h"
#include "client/core/velto_time.h"

namespace velto {
namespace {

TEST(AccessCap, ReadsACapWithAnIdAndALabel) {
  // Outer spaces are trimmed from the label, and an id of spaces alone counts as missing. A number
  // is taken as an id, 7 becoming "7", but not as a time.
  const struct {
    const char* name;
    const char* json;
    std::optional<AccessCap> expected;
  } cases[] = {
      {"everything",
       R"({"id":"c1","label":" Calendar ","note":"For Ada","expiresAt":"2026-05-01T10:20:30Z"})",
       AccessCap{"c1", "Calendar", "For Ada", VeltoTime::date("2026-05-01T10:20:30Z")}},
      {"an unreadable time keeps the rest",
       R"({"id":"c1","label":"Calendar","note":"For Ada","expiresAt":"tomorrow"})",
       AccessCap{"c1", "Calendar", "For Ada", std::nullopt}},
      {"a time as a number", R"({"id":7,"label":"Calendar","expiresAt":1777630830})",
       AccessCap{"7", "Calendar", std::nullopt, std::nullopt}},
      {"no label", R"({"id":"c1","note":"For Ada"})", std::nullopt},
      {"no id", R"({"id":" ","label":"Calendar"})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AccessCap::read(JSONValue::parse(c.json)), c.expected);
  }
}

}  // namespace
}  // namespace velto
