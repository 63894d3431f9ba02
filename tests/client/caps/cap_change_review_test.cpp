// A proposed version as the person reviews it, and where a request to change a cap stands.
#include <gtest/gtest.h>

#include <string>

#include "client/caps/cap_change_review.h"
#include "client/caps/improve_step.h"

namespace velto {
namespace {

std::optional<CapChangeReview> review(const std::string& json) {
  const JSONValue change = JSONValue::parse(json);
  // Try forms are left out here, so changes read through this helper have none.
  return CapChangeReview::read(change);
}

ImproveStep step(const std::string& json) {
  const JSONValue answer = JSONValue::parse(json);
  return ImproveStep::read(answer);
}

TEST(CapChangeReview, ReadsEveryMemberLeniently) {
  // The answers list mixes what is kept with what is skipped: " a " is trimmed, 3 becomes "3", and
  // the empty text, 2.5, true and the object are dropped. "after" is missing on purpose and must
  // give an empty Allows, not a failed read.
  const JSONValue change = JSONValue::parse(R"({"versionId":"v1","title":"Shorter","request":"r",
      "byAgent":true,"answers":[" a ","",3,2.5,true,{}],"changes":"c",
      "before":{"summary":"s","does":["d"],"limits":["l"]},"uses":"u"})");
  const JSONValue forms = JSONValue::parse(R"([{"operation":"lookup","fields":[]}])");
  const auto read = CapChangeReview::read(change, forms);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->versionID, "v1");
  EXPECT_EQ(read->title, "Shorter");
  EXPECT_EQ(read->request, "r");
  EXPECT_TRUE(read->byAgent);
  EXPECT_EQ(read->answers, (std::vector<std::string>{"a", "3"}));
  EXPECT_EQ(read->changes, "c");
  EXPECT_EQ(read->before, (CapChangeReview::Allows{"s", {"d"}, {"l"}}));
  EXPECT_EQ(read->after, CapChangeReview::Allows{});
  EXPECT_EQ(read->uses, "u");
  // Compared with CapTryForm's own reading, so this test doesn't depend on the rules for a single
  // form.
  EXPECT_EQ(read->tryForms, CapTryForm::list(forms));
}

TEST(CapChangeReview, NeedsAVersionId) {
  // Only a missing version id makes the whole change unreadable. A blank id counts as missing, and
  // so does anything that isn't an object.
  EXPECT_EQ(CapChangeReview::read(std::nullopt), std::nullopt);
  EXPECT_EQ(review(R"({"versionId":"  ","title":"t"})"), std::nullopt);
  EXPECT_EQ(review(R"([])"), std::nullopt);
  // Everything but the id falls back instead of failing. The number 7 becomes "7", a blank title
  // becomes "A change", a list where an object belongs gives an empty Allows, and the text "yes"
  // is not true.
  const auto bare = review(R"({"versionId":7,"title":" ","after":["x"],"byAgent":"yes"})");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->versionID, "7");
  EXPECT_EQ(bare->title, "A change");
  EXPECT_FALSE(bare->byAgent);
  EXPECT_EQ(bare->after, CapChangeReview::Allows{});
  EXPECT_TRUE(bare->tryForms.empty());
}

TEST(ImproveStep, ReadsEachStatusExactly) {
  // The written step carries a whole review, so it is checked by its id here and not in the table.
  const auto written = step(R"({"status":"written","change":{"versionId":"v1"}})");
  ASSERT_TRUE(std::holds_alternative<ImproveStep::Written>(written.step));
  EXPECT_EQ(std::get<ImproveStep::Written>(written.step).review.versionID, "v1");

  using R = ImproveStep::Refused;
  // Statuses match by exact spelling, so "Written" and "needsKey" are refusals. A refusal takes
  // its words from "message", then from "next" when the message is blank, then from a fixed
  // sentence. A written change without a usable id also becomes a refusal, since there is nothing
  // to show. For needs_key, a file link is dropped but the step stays, with its default words and
  // no link.
  const struct {
    const char* json;
    ImproveStep expected;
  } cases[] = {
      {R"({"status":"written"})", {R{"Velto wrote a change it couldn't show."}}},
      {R"({"status":"written","change":{"versionId":""}})",
       {R{"Velto wrote a change it couldn't show."}}},
      {R"({"status":"Written","message":"m"})", {R{"m"}}},
      {R"({"status":"needsKey"})", {R{"Velto didn't change it."}}},
      {R"({"status":"question"})", {ImproveStep::Question{"", "Velto has a question.", {}}}},
      {R"({"status":"question","sessionId":"s1","question":"Which?","assumptions":["a",1]})",
       {ImproveStep::Question{"s1", "Which?", {"a", "1"}}}},
      {R"({"status":"needs_key"})", {ImproveStep::NeedsKey{"Add a connection it needs first.",
                                                            std::nullopt}}},
      {R"({"status":"needs_key","message":"Add Gmail","url":"https://v.app/keys/add"})",
       {ImproveStep::NeedsKey{"Add Gmail", "https://v.app/keys/add"}}},
      {R"({"status":"needs_key","url":"file:///etc/passwd"})",
       {ImproveStep::NeedsKey{"Add a connection it needs first.", std::nullopt}}},
      {R"([1,2])", {R{"Velto didn't change it."}}},
      {R"({"status":1,"message":"  ","next":"Try again later."})", {R{"Try again later."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(step(c.json), c.expected);
  }
}

}  // namespace
}  // namespace velto
