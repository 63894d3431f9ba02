/*
 * Checks the label an entry picks for itself and how a page of entries is decoded from JSON. The
 * label falls from title to path to handle to a fixed text, and the page's cursor can come from
 * either of two members.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/browse_page.h"

namespace velto {
namespace {

// A blank title is passed over, and a path gives its last part that isn't empty, so
// "/home/docs/plan.txt/" shows plan.txt. An empty handle still counts as a handle and shows as "".
TEST(BrowseEntry, NamesItselfByTitlePathOrHandle) {
  const std::optional<std::string> none;
  const struct {
    const char* name;
    std::optional<std::string> handle;
    std::optional<std::string> title;
    std::optional<std::string> path;
    std::string shown;
  } cases[] = {
      {"a title, untrimmed", "a/1", " Plan ", "/x/y", " Plan "},
      {"a blank title, then the path", "a/1", "  ", "/home/docs/plan.txt/", "plan.txt"},
      {"a path without slashes", none, none, "plan.txt", "plan.txt"},
      {"a path of slashes, then the handle", "a/1", none, "///", "a/1"},
      {"an empty handle", "", none, none, ""},
      {"nothing", none, none, none, "An original"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrowseEntry entry;
    entry.handle = c.handle;
    entry.title = c.title;
    entry.path = c.path;
    EXPECT_EQ(entry.name(), c.shown);
  }
}

// The title 2 is no string, so it reads as absent and the page still decodes.
TEST(BrowsePage, ReadsEntriesAndItsCursor) {
  const auto page = StoredForm::decodeJSON<BrowsePage>(
      R"({"entries":[{"handle":"a/1","title":2,"path":"/p","sourceType":"drive","at":"t"},{}],
          "nextCursor":"n2"})");
  EXPECT_EQ(page, (BrowsePage{{BrowseEntry{"a/1", std::nullopt, "/p", "drive", "t"}, BrowseEntry{}},
                              "n2"}));
  EXPECT_EQ(
      StoredForm::decodeJSON<BrowsePage>(R"({"entries":[],"cursor":"c","nextCursor":"n"})").cursor,
      "c");
  // A cursor of the wrong type is treated like a missing one and nextCursor is used.
  EXPECT_EQ(
      StoredForm::decodeJSON<BrowsePage>(R"({"entries":[],"cursor":1,"nextCursor":"n"})").cursor,
      "n");
  for (const char* json : {R"({"cursor":"c"})", R"({"entries":{}})", R"({"entries":["a/1"]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<BrowsePage>(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
