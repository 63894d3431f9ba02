/*
 * Checks how the nested JSON of a memory view is flattened into one summary, and how a page of
 * such views is read. Details of another kind are left out, while a view without its key fails the
 * page. The review can sit in two places, under the coverage or under the version's insufficiency,
 * and several summary fields depend on which one is used.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/views_page.h"

namespace velto {
namespace {

MemoryViewSummary readView(const std::string& json) {
  return StoredForm::decodeJSON<MemoryViewSummary>(json);
}

TEST(MemoryViewSummary, ReadsAPublishedViewWhole) {
  const auto view = readView(
      R"({"view":{"viewKey":"k","id":"v1","purpose":"own"},"freshness":"fresh",
          "version":{"version":7,"body":"Body","publishedAt":"2024-05-01"},"workOpen":true,
          "originalRefs":[1,2,3],
          "coverage":{"pendingChanges":{"count":4},
                      "review":{"request":{"purpose":"asked"},"membership":"explicit",
                                "reviewedCount":3,"nextEligibleAt":"2024-06-01",
                                "wakeConditions":[{"kind":"time"},{"kind":"response"}]}}})");
  // The purpose of the review's request, "asked", goes before the view's own. The three
  // originalRefs are kept as a count, the reviewed count is taken because the membership is
  // "explicit", and one "response" among the wake conditions is enough to make the view wait.
  EXPECT_EQ(view, (MemoryViewSummary{"v1", "k", "asked", "fresh", 7, "Body", "2024-05-01", true, 3,
                                     3, 4, "2024-06-01", true}));
  EXPECT_EQ(view.handle(), "v/k@7");
}

TEST(MemoryViewSummary, LeavesOutWhatIsOfAnotherKind) {
  const auto view = readView(
      R"({"view":{"viewKey":"k","id":3},"originalRefs":{"a":1},"workOpen":1,"freshness":2,
          "version":{"version":-2,"body":5},
          "coverage":{"pendingChanges":{"count":-1},
                      "review":{"membership":"implicit","reviewedCount":3,
                                "wakeConditions":"response"}}})");
  // The numeric id falls back to the view key. A version may be negative, but a pending count may
  // not, so -2 stays and -1 is dropped. The reviewed count of 3 is ignored because the membership
  // is not "explicit", and wakeConditions given as a bare string is not read as a list.
  MemoryViewSummary expected;
  expected.id = "k";
  expected.viewKey = "k";
  expected.version = -2;
  EXPECT_EQ(view, expected);
  EXPECT_EQ(view.handle(), "v/k@-2");
  // Without a version there is nothing to put after "@", so the view has no handle at all.
  EXPECT_EQ(readView(R"({"view":{"viewKey":"k"}})").handle(), std::nullopt);
}

TEST(MemoryViewSummary, FindsItsReview) {
  // The coverage is asked first, and the version's insufficiency is used when the coverage holds
  // no review key. A key with null still counts as present: in the second case the purpose "p"
  // stays hidden and the view's "own" is used. The last two cases mark the lower bound of the
  // reviewed count, where 0 is kept and -1 dropped.
  const struct {
    const char* name;
    std::string json;
    std::optional<std::string> purpose;
    std::optional<std::int64_t> reviewed;
    bool waits;
  } cases[] = {
      {"only under the version's insufficiency",
       R"({"view":{"viewKey":"k"},"version":{"insufficiency":{"review":{"request":{"purpose":"p"},
           "nextEligibleAt":"t","wakeConditions":[{"kind":"response"}]}}}})",
       "p", std::nullopt, true},
      {"a null coverage review hides the version's",
       R"({"view":{"viewKey":"k","purpose":"own"},"coverage":{"review":null},
           "version":{"insufficiency":{"review":{"request":{"purpose":"p"}}}}})",
       "own", std::nullopt, false},
      {"a reviewed count of -1", R"({"view":{"viewKey":"k"},"coverage":{"review":{
           "membership":"explicit","reviewedCount":-1}}})",
       std::nullopt, std::nullopt, false},
      {"a reviewed count of 0", R"({"view":{"viewKey":"k"},"coverage":{"review":{
           "membership":"explicit","reviewedCount":0}}})",
       std::nullopt, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto view = readView(c.json);
    EXPECT_EQ(view.purpose, c.purpose);
    EXPECT_EQ(view.reviewedInputs, c.reviewed);
    EXPECT_EQ(view.waitsForResponse, c.waits);
  }
  // The next review time follows the same fallback to the version's insufficiency.
  EXPECT_EQ(readView(R"({"view":{"viewKey":"k"},"version":{"insufficiency":{"review":{
                        "nextEligibleAt":"t"}}}})")
                .nextReviewAt,
            "t");
}

TEST(ViewsPage, FailsOnAViewWithoutItsKey) {
  // An empty key is refused just like a missing one or one of another kind, and the five inputs
  // end in the same message.
  for (const char* view : {R"({})", R"({"view":{}})", R"({"view":{"viewKey":""}})",
                           R"({"view":{"viewKey":3}})", R"({"view":"k"})"}) {
    SCOPED_TRACE(view);
    try {
      (void)StoredForm::decodeJSON<ViewsPage>(std::string(R"({"views":[)") + view + "]}");
      // Reached when nothing was thrown. The plain try block is there so that the error's message
      // can be looked at.
      ADD_FAILURE() << "read";
    } catch (const DecodingError& error) {
      EXPECT_EQ(error.debugDescription(), "a view is named by its key");
    }
  }
  // The next cursor may be null but not a number, while the list of views may be neither missing
  // nor null.
  for (const char* json : {R"({"next":"n"})", R"({"views":[],"next":4})", R"({"views":null})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<ViewsPage>(json), DecodingError);
  }
  EXPECT_EQ(StoredForm::decodeJSON<ViewsPage>(R"({"views":[],"next":null})"), ViewsPage{});
}

}  // namespace
}  // namespace velto
