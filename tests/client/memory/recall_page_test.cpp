/*
 * Checks two answers: a page of recalled passages and a single original shown in full. The page is
 * strict about its list and cursor and looks into its coverage to tell whether a source was
 * unavailable. A shown original needs its handle and text, and can be turned into a passage that
 * joins its provenance with facts about the artifact.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/recall_page.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(RecallPage, ReadsEveryPassageOrFailsWhole) {
  // Inside the list the passage's own lenient rules hold, so the text 3 reads as absent. A null
  // cursor is the same as none.
  const RecallPage page = StoredForm::decodeJSON<RecallPage>(
      R"({"passages":[{"handle":"o/1","text":3},{"handle":"a/2","text":"t"}],"cursor":null,
          "coverage":{"mail":{"status":"ok"}}})");
  ASSERT_EQ(page.passages.size(), 2u);
  EXPECT_EQ(page.passages[0].text, std::nullopt);
  EXPECT_EQ(page.cursor, std::nullopt);
  EXPECT_FALSE(page.partlyUnavailable());

  // One passage without a handle fails the page; it is not skipped. A missing or null list is not
  // taken for an empty one, and a cursor of another kind is an error.
  for (const char* json :
       {R"({"passages":[{"handle":"o/1"},{"text":"no handle"}]})", R"({"passages":[],"cursor":7})",
        R"({"passages":{}})", R"({})", R"({"passages":null})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<RecallPage>(json), DecodingError);
  }
}

TEST(RecallPage, ReadsAtMostAThousandPassages) {
  // The entry after the thousand good ones is the number 7, which would throw if it were decoded
  // as a passage. Success therefore shows that reading stops at the limit instead of reading on
  // and cutting the list afterwards.
  std::string json = R"({"passages":[)";
  for (int i = 0; i < 1000; ++i) json += R"({"handle":"o/1"},)";
  json += R"(7]})";  // the 1,001st is never read
  EXPECT_EQ(StoredForm::decodeJSON<RecallPage>(json).passages.size(), 1000u);
}

TEST(RecallPage, IsPartlyUnavailableWhenACoveredSourceIs) {
  // One unavailable source is enough. The status has to match exactly, capitals included, and
  // coverage must be an object whose entries are objects; other shapes count as not unavailable
  // and do not fail the page.
  const struct {
    const char* coverage;
    bool partly;
  } cases[] = {
      {R"({"mail":{"status":"ok"},"drive":{"status":"unavailable"}})", true},
      {R"({"mail":{"status":"Unavailable"}})", false},
      {R"([{"status":"unavailable"}])", false},
      {R"({"mail":"unavailable"})", false},
      {"null", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coverage);
    const auto page = StoredForm::decodeJSON<RecallPage>(
        std::string(R"({"passages":[],"coverage":)") + c.coverage + "}");
    EXPECT_EQ(page.partlyUnavailable(), c.partly);
  }
}

TEST(ShownOriginal, ReadsItsTotalOnlyAsAWholeNumber) {
  // The total is optional, so a value that does not fit reads as absent. That includes 9e15,
  // although it is a whole number by value, while a negative total is kept.
  const struct {
    const char* total;
    std::optional<std::int64_t> read;
  } cases[] = {{"12", 12},
               {"12.5", std::nullopt},
               {R"("12")", std::nullopt},
               {"9e15", std::nullopt},
               {"-3", -3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.total);
    const auto shown = StoredForm::decodeJSON<ShownOriginal>(
        std::string(R"({"handle":"a/x","text":"t","totalChars":)") + c.total + "}");
    EXPECT_EQ(shown.totalChars, c.read);
  }
  // An original without its text is an error here, unlike a passage, where the text may be
  // missing.
  EXPECT_THROW((void)StoredForm::decodeJSON<ShownOriginal>(R"({"handle":"a/x"})"), DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<ShownOriginal>(R"({"handle":"a/x","text":null})"),
               DecodingError);
}

TEST(ShownOriginal, IsSeenAsAPassage) {
  ScopedContractRecorder contracts;
  const auto shown = StoredForm::decodeJSON<ShownOriginal>(
      R"({"handle":"a/x@2","text":"body","next":"n","provenance":{"kind":"original"},
          "artifact":{"sourceType":"drive","title":"Plan"}})");
  // The provenance names no source, so the artifact's sourceType fills in, and the artifact's
  // title becomes the pin title.
  EXPECT_EQ(shown.passage(),
            (Passage{"a/x@2", "body", "drive", JSONValue::parse(R"({"kind":"original"})"), "Plan",
                     std::nullopt, std::nullopt}));
  const auto sourced = StoredForm::decodeJSON<ShownOriginal>(
      R"({"handle":"a/x","text":"","provenance":{"source":"mail"},"artifact":{"sourceType":"d"}})");
  // A source in the provenance goes before the artifact's sourceType.
  EXPECT_EQ(sourced.passage().source, "mail");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)ShownOriginal{}.passage();
  // A default original has an empty handle, so passage() meets the same precondition that
  // Passage::make reports.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a passage has its handle",
                                      "VeltoClient/passage.cpp")));
}

}  // namespace
}  // namespace velto
