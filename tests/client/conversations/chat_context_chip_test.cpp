/*
 * Checks how a ChatContextChip comes to be and what it turns into. The original factory reports
 * unusable arguments through the contract recorder yet still hands back a chip, about answers with
 * no chip for a reference it cannot use, and decoding throws. The tests hold these three ways side
 * by side, with the recorder showing that only the factory's failures count as contract
 * violations. The last test covers ids, the titleless wire form and use as a set element.
 */
#include "client/conversations/chat_context_chip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kArtifact = "0a0a0a0a-0000-4000-8000-00000000000a";
constexpr const char* kVersion = "0b0b0b0b-0000-4000-8000-00000000000b";
// A usable manifest hash is 64 hexadecimal digits, and 'e' is one. The tests spoil it by length
// (63 or 65) or by a letter outside the range (g).
const std::string kHash(64, 'e');

// Keeps the order in which violations were recorded, which the ElementsAre check on the broken
// chip relies on.
std::vector<std::string> phrases(const ScopedContractRecorder& contracts) {
  std::vector<std::string> out;
  for (const auto& violation : contracts.violations()) out.push_back(violation.message());
  return out;
}

// The target is fixed, so a test varies only title, revision and hash, the parts that decide
// whether about can make an original from an artifact.
ThreadReference artifactReference(std::optional<std::string> title,
                                  std::optional<std::int64_t> revision,
                                  std::optional<std::string> hash) {
  return ThreadReference{ThreadReference::Artifact{kArtifact, kVersion}, std::move(title),
                         std::nullopt, revision, std::move(hash), false};
}

TEST(ChatContextChip, OriginalFactoryReportsAndStillBuilds) {
  ScopedContractRecorder contracts;
  const auto chip = ChatContextChip::original(kArtifact, kVersion, 3, kHash, " Plan ");
  // The spaces around the title survive: a title is tested for being blank but is not trimmed.
  EXPECT_EQ(chip.title, " Plan ");
  EXPECT_EQ(chip.id(), std::string("original:") + kArtifact + ":" + kVersion);
  EXPECT_TRUE(chip.isWellFormed());
  EXPECT_THAT(phrases(contracts), IsEmpty());

  // Two rules break here. The title is only white space, and the empty artifact id, revision 0 and
  // short hash together give a single second report. The chip still comes back carrying the
  // revision as passed.
  const auto broken = ChatContextChip::original("", kVersion, 0, "abc", " \n");
  EXPECT_EQ(broken.manifestRevision, 0);
  EXPECT_THAT(phrases(contracts),
              ElementsAre("a chip is named", "a project, or an original named exactly"));
}

TEST(ChatContextChip, AboutAReference) {
  ScopedContractRecorder contracts;
  const auto titled = ChatContextChip::about(artifactReference("Plan", 2, kHash));
  ASSERT_TRUE(titled);
  EXPECT_EQ(*titled, ChatContextChip::original(kArtifact, kVersion, 2, kHash, "Plan"));
  // A blank title does not cost the reference its chip; the word "Original" stands in for it.
  EXPECT_EQ(ChatContextChip::about(artifactReference("   ", 2, kHash))->title, "Original");
  EXPECT_EQ(ChatContextChip::about(artifactReference(std::nullopt, 2, std::nullopt)),
            std::nullopt);
  EXPECT_EQ(ChatContextChip::about(artifactReference("Plan", 0, kHash)), std::nullopt);
  // One digit too many, 65 in all, is refused just as a missing hash or revision 0 is.
  EXPECT_EQ(ChatContextChip::about(artifactReference("Plan", 2, kHash + "e")), std::nullopt);
  EXPECT_EQ(ChatContextChip::about(ThreadReference{ThreadReference::Job{kArtifact}, "Job",
                                                   std::nullopt, 2, kHash, false}),
            std::nullopt);
  EXPECT_EQ(ChatContextChip::about(ThreadReference{ThreadReference::Project{"p1", kVersion},
                                                   "Project", std::nullopt, 2, kHash, false}),
            std::nullopt);
  // The unusable references above must be turned down before the reporting factory sees them, or
  // its violations would show up here.
  EXPECT_THAT(phrases(contracts), IsEmpty());
}

TEST(ChatContextChip, DecodesOnlyWellFormedChips) {
  ScopedContractRecorder contracts;
  // A fragment of an object, ending in a comma so that each case can append its own manifestHash.
  const std::string original =
      std::string(R"("artifactId":"a1","artifactVersionId":"v1","manifestRevision":1,)");
  struct Case {
    const char* name;
    std::string json;
    bool decodes;
  };
  // The accepted and refused cases sit on either side of a limit: a view id of 100 characters
  // passes and 101 fails, a hash of 64 digits passes and 63 fails. Mixing the two kinds also
  // fails, such as a project with a revision or an original with a project view.
  const std::vector<Case> cases = {
      {"project", R"({"title":"P","projectId":"p1"})", true},
      {"project with a view of 100",
       R"({"title":"P","projectId":"p1","viewVersionId":")" + std::string(100, 'v') + R"("})",
       true},
      {"project with a view of 101",
       R"({"title":"P","projectId":"p1","viewVersionId":")" + std::string(101, 'v') + R"("})",
       false},
      {"project with a revision", R"({"title":"P","projectId":"p1","manifestRevision":1})", false},
      {"project of 201 characters",
       R"({"title":"P","projectId":")" + std::string(201, 'p') + R"("})", false},
      {"blank title", R"({"title":" \n","projectId":"p1"})", false},
      {"original", R"({"title":"O",)" + original + R"("manifestHash":")" + kHash + R"("})", true},
      {"original in upper case",
       R"({"title":"O",)" + original + R"("manifestHash":")" + std::string(64, 'F') + R"("})",
       true},
      {"original in fullwidth digits",
       R"({"title":"O",)" + original + R"("manifestHash":")" + std::string(32, 'a') +
           [] {
             std::string fullwidth;
             // Each of these digits takes three bytes in UTF-8, so 32 of them after 32 letters
             // make 128 bytes but 64 characters. The case passes only if the length is counted in
             // characters and fullwidth digits count as hexadecimal.
             for (int i = 0; i < 32; ++i) fullwidth += "\xEF\xBC\x91";  // U+FF11
             return fullwidth;
           }() +
           R"("})",
       true},
      {"original with a letter g",
       R"({"title":"O",)" + original + R"("manifestHash":")" + std::string(63, 'a') + R"(g"})",
       false},
      {"original of 63 digits",
       R"({"title":"O",)" + original + R"("manifestHash":")" + std::string(63, 'a') + R"("})",
       false},
      {"original with a project view",
       R"({"title":"O","viewVersionId":"v",)" + original + R"("manifestHash":")" + kHash +
           R"("})",
       false},
      {"nothing", R"({"title":"O"})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.decodes) {
      const auto chip = StoredForm::decodeJSON<ChatContextChip>(c.json);
      // The round trip must give back the same value, so an upper-case hash keeps its case and
      // absent fields are not written out.
      EXPECT_EQ(StoredForm::encode(chip), JSONValue::parse(c.json));
    } else {
      // The same error is expected whichever rule broke, with "title" in it even when the hash is
      // at fault.
      testing::expectDecodingError<ChatContextChip>(c.json, DecodingError::Kind::dataCorrupted,
                                                    "title",
                                                    "a chip is a project or an exact original");
    }
  }
  EXPECT_THAT(phrases(contracts), IsEmpty());
}

TEST(ChatContextChip, IdsAndWireForm) {
  const auto project =
      StoredForm::decodeJSON<ChatContextChip>(R"({"title":"P","projectId":"p1","viewVersionId":"v"})");
  EXPECT_EQ(project.id(), "project:p1");
  EXPECT_EQ(StoredForm::encodeJSON(ChatContextChip::Wire::of(project)),
            R"({"projectId":"p1","viewVersionId":"v"})");
  const auto original = ChatContextChip::original(kArtifact, kVersion, 4, kHash, "O");
  EXPECT_EQ(StoredForm::encode(ChatContextChip::Wire::of(original)),
            JSONValue::parse(std::string(R"({"artifactId":")") + kArtifact +
                             R"(","artifactVersionId":")" + kVersion +
                             R"(","manifestRevision":4,"manifestHash":")" + kHash + R"("})"));
  // A chip with neither a project nor an original takes the original form of id, with both parts
  // empty.
  EXPECT_EQ((ChatContextChip{"x", {}, {}, {}, {}, {}, {}}).id(), "original::");
  // Three elements go in and two remain, because equal chips must also hash alike.
  const std::unordered_set<ChatContextChip> set{project, project, original};
  EXPECT_EQ(set.size(), 2u);
}

}  // namespace
}  // namespace velto
