/*
 * Checks how a search answer over originals is decoded from JSON and then spread out into
 * passages. The decoding tests compare whole structs, so a field that should stay unset is checked
 * along with the ones that are read. The later tests follow hits through passages(), where
 * excerpts of one hit become separate passages under a shared handle.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/originals_page.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A hit of `id`, with `version` and `excerpts`, and nothing else.
OriginalHit hitOf(std::string id, std::optional<std::string> version = std::nullopt,
                  std::vector<std::string> excerpts = {}) {
  OriginalHit hit;
  hit.artifactId = std::move(id);
  hit.artifactVersionId = std::move(version);
  hit.excerpts = std::move(excerpts);
  return hit;
}

TEST(OriginalHit, NamesItsOriginalWithTheVersionWhenThereIsOne) {
  // The version follows "@" when it is present and not empty, so an empty string gives the same
  // handle as no version.
  EXPECT_EQ(hitOf("x", "v1").handle(), "a/x@v1");
  EXPECT_EQ(hitOf("x", "").handle(), "a/x");
  EXPECT_EQ(hitOf("x").handle(), "a/x");
}

TEST(OriginalHit, ReadsItsSourceEnvelopeAndExcerpts) {
  // Optional fields of another kind are dropped instead of failing the hit: the version 5 and the
  // sourceModifiedAt 12 read as absent, and the date then comes from sourceCreatedAt. Of the six
  // excerpts, "bare", {} and {"text":2} are skipped, while an empty text is kept, which leaves
  // "one", "" and "two".
  const auto hit = StoredForm::decodeJSON<OriginalHit>(
      R"({"artifactId":"x","artifactVersionId":5,"sourceEnvelope":{"source":{"sourceType":"drive",
          "title":"Plan","uri":"https://d/x","sourceModifiedAt":12,"sourceCreatedAt":"2024-05-01"}},
          "excerpts":[{"text":"one"},"bare",{},{"text":2},{"text":""},{"text":"two"}]})");
  EXPECT_EQ(
      hit,
      (OriginalHit{
          "x", std::nullopt, "drive", "Plan", "https://d/x", "2024-05-01", {"one", "", "two"}}));

  // An envelope without a source object sets no source fields. The artifactId is strict by
  // contrast, so the number 7 below fails the hit.
  const auto plain =
      StoredForm::decodeJSON<OriginalHit>(R"({"artifactId":"y","sourceEnvelope":{"id":1}})");
  EXPECT_EQ(plain, hitOf("y"));
  EXPECT_THROW((void)StoredForm::decodeJSON<OriginalHit>(R"({"artifactId":7})"), DecodingError);
}

TEST(OriginalHit, GivesOnePassagePerExcerptUnderOneHandle) {
  ScopedContractRecorder contracts;
  const OriginalHit hit{
      "x", "v", "drive", "Plan", "https://d/x", "2024-05-01T10:00:00Z", {"one", "two", "three"}};
  const auto passages = hit.passages();
  ASSERT_EQ(passages.size(), 3u);
  const JSONValue provenance = JSONValue::parse(
      R"({"kind":"original","source":"drive","title":"Plan","uri":"https://d/x",
          "at":"2024-05-01T10:00:00Z"})");
  EXPECT_EQ(passages[2], (Passage{"a/x@v", "three", "drive", provenance, std::nullopt, std::nullopt,
                                  std::nullopt}));
  // The pin title is unset here, so the title, link and time have to come out of the provenance
  // built from the hit.
  EXPECT_EQ(passages[0].title(), "Plan");
  EXPECT_EQ(passages[0].link(), "https://d/x");
  EXPECT_TRUE(passages[0].at().has_value());
  EXPECT_EQ(passages[0].authorship(), Authorship::of(Authorship::Kind::original));

  // A hit without excerpts still gives one passage. Its text is empty rather than missing, because
  // a passage with no text counts as gone.
  const auto bare = hitOf("y").passages();
  EXPECT_EQ(bare, (std::vector<Passage>{Passage{"a/y", "", std::nullopt,
                                                JSONValue::parse(R"({"kind":"original"})"),
                                                std::nullopt, std::nullopt, std::nullopt}}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(OriginalsPage, ReadsPassagesBeforeResults) {
  const auto both = StoredForm::decodeJSON<OriginalsPage>(
      R"({"passages":[{"artifactId":"p"}],"results":[{"artifactId":"r"}]})");
  // When both lists are there, passages wins and the two are not merged.
  EXPECT_EQ(both.hits, std::vector<OriginalHit>{hitOf("p")});
  // A null list counts as absent and lets results take over.
  const auto results =
      StoredForm::decodeJSON<OriginalsPage>(R"({"passages":null,"results":[{"artifactId":"r"}]})");
  EXPECT_EQ(results.hits, std::vector<OriginalHit>{hitOf("r")});

  // The results list is decoded even though passages would win, so a bad entry in it fails the
  // answer.
  EXPECT_THROW((void)StoredForm::decodeJSON<OriginalsPage>(
                   R"({"passages":[{"artifactId":"p"}],"results":[{"id":"r"}]})"),
               DecodingError);
  try {
    (void)StoredForm::decodeJSON<OriginalsPage>(R"({"results":null})");
    ADD_FAILURE() << "a search answer without hits was read";
  } catch (const DecodingError& error) {
    EXPECT_EQ(error.debugDescription(), "a search answers its passages");
    // The error names passages as the missing key, even though the input held a null results.
    EXPECT_EQ(error.codingPath(), (std::vector<CodingKey>{{"passages", std::nullopt}}));
  }
}

TEST(OriginalsPage, ListsThePassagesOfEveryHitInOrder) {
  const OriginalsPage page{{hitOf("x", std::nullopt, {"1", "2"}), hitOf("y")}};
  std::vector<std::string> handles;
  for (const Passage& passage : page.passages()) handles.push_back(passage.handle);
  // Two hits give three handles: "x" appears once for each of its two excerpts, and "y" once
  // although it has none.
  EXPECT_THAT(handles, ElementsAre("a/x", "a/x", "a/y"));
}

}  // namespace
}  // namespace velto
