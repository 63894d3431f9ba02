/*
 * Exercises the life of a ThreadReference: reading it from loose JSON, deriving its id, handle and
 * label, removing duplicates from a list, matching a link back to it, and storing it. The builders
 * below make references directly, so the matching and storage tests do not depend on the JSON
 * reader. Most behaviours are checked through tables of named cases, and a ScopedContractRecorder
 * confirms that duplicates and links without a match are ordinary input, not contract violations.
 */
#include "client/conversations/thread_reference.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The ids differ in the last digit alone and are in lower case, the form that reading produces, so
// they can be compared directly with results read from upper-case input.
constexpr const char* kA = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kB = "3f2504e0-4f89-41d3-9a0c-0305e82c3302";
constexpr const char* kC = "3f2504e0-4f89-41d3-9a0c-0305e82c3303";

std::optional<ThreadReference> readJSON(const std::string& json) {
  const JSONValue value = JSONValue::parse(json);
  return ThreadReference::read(value);
}

// Starts with every optional field absent and no path conflict, so a test sets just the fields it
// is about.
ThreadReference reference(ThreadReference::Kind kind) {
  return ThreadReference{std::move(kind), std::nullopt, std::nullopt,
                         std::nullopt,    std::nullopt, false};
}

ThreadReference artifact(std::string id, std::string version) {
  return reference(ThreadReference::Artifact{std::move(id), std::move(version)});
}

// Revision 1 and 64 hexadecimal digits satisfy exactlyPublished, which a file match needs. The
// version is always kC, so two results with the same id argument share one id() whatever their
// paths are.
ThreadReference published(std::string id, std::string path, bool conflict = false) {
  ThreadReference out = artifact(std::move(id), kC);
  out.sourcePath = std::move(path);
  out.manifestRevision = 1;
  out.manifestHash = std::string(64, 'a');
  out.pathConflict = conflict;
  return out;
}

ThreadReference job(std::string post) { return reference(ThreadReference::Job{std::move(post)}); }

TEST(ThreadReference, ReadsEachKind) {
  // Mixes snake_case and camelCase keys, since both spellings are accepted. The upper-case UUID is
  // lower-cased, the title is trimmed and the revision string "3" becomes the number 3. The hash
  // "abc" is kept although it is far too short for exactlyPublished, because reading does not
  // check its form.
  const auto art =
      readJSON(std::string(R"({"kind":"artifact","artifact_id":")") +
               "3F2504E0-4F89-41D3-9A0C-0305E82C3301" + R"(","artifactVersionId":")" + kB +
               R"(","title":"  Plan  ","capture_identity":{"source_path":"/w/plan.md"},)"
               R"("manifest_revision":"3","manifestHash":"abc","capturePathConflict":true})");
  // An ASSERT ends the test here, before the lines below would dereference an empty optional.
  ASSERT_TRUE(art);
  EXPECT_EQ(art->kind, ThreadReference::Kind(ThreadReference::Artifact{kA, kB}));
  EXPECT_EQ(art->title, "Plan");
  EXPECT_EQ(art->sourcePath, "/w/plan.md");
  EXPECT_EQ(art->manifestRevision, 3);
  EXPECT_EQ(art->manifestHash, "abc");
  EXPECT_TRUE(art->pathConflict);
  EXPECT_EQ(art->id(), std::string("artifact:") + kA + ":" + kB);
  EXPECT_EQ(art->handle(), std::string("a/") + kA + "@" + kB);
  EXPECT_EQ(art->label(), "Plan");

  // The conflict flag must be a JSON boolean: the string "true" leaves it false, although a
  // revision may be given as a string. A job has no handle, and its label comes from its kind when
  // there is no title.
  const auto post = readJSON(std::string(R"({"kind":"job","post_id":")") + kA +
                             R"(","capturePathConflict":"true"})");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->id(), std::string("job:") + kA);
  EXPECT_EQ(post->handle(), std::nullopt);
  EXPECT_EQ(post->label(), "Open job and result");
  EXPECT_FALSE(post->pathConflict);

  // Without a view version the id ends in "review"; with one, as in the next case, that version
  // takes its place.
  const auto review = readJSON(R"({"kind":"project","proposalKey":"launch_plan-2"})");
  ASSERT_TRUE(review);
  EXPECT_EQ(review->id(), "project:launch_plan-2:review");
  EXPECT_EQ(review->label(), "Project context");

  const auto versioned = readJSON(
      std::string(R"({"kind":"project","proposal_key":"k","view_version_id":")") + kB + "\"}");
  ASSERT_TRUE(versioned);
  EXPECT_EQ(versioned->id(), std::string("project:k:") + kB);
}

TEST(ThreadReference, RefusesObjectsThatDescribeNoReference) {
  const std::string key100(100, 'k');
  struct Case {
    const char* name;
    std::string json;
    bool read;
  };
  // Project keys may hold up to 100 characters; the underscore and hyphen pass, as launch_plan-2
  // shows above, but a dot or a non-ASCII letter does not. An unusable view version refuses the
  // whole object instead of being dropped, while null is the same as leaving it out.
  const Case cases[] = {
      {"project key of 100", R"({"kind":"project","proposalKey":")" + key100 + "\"}", true},
      {"project key of 101", R"({"kind":"project","proposalKey":")" + key100 + "k\"}", false},
      {"project key with a dot", R"({"kind":"project","proposalKey":"a.b"})", false},
      {"project key with a non-ASCII letter", R"({"kind":"project","proposalKey":"caf\u00e9"})",
       false},
      {"view version not a UUID", R"({"kind":"project","proposalKey":"k","viewVersionId":"v1"})",
       false},
      {"view version a number", R"({"kind":"project","proposalKey":"k","view_version_id":7})",
       false},
      {"view version null counts as none",
       R"({"kind":"project","proposalKey":"k","viewVersionId":null})", true},
      {"artifact without version", std::string(R"({"kind":"artifact","artifactId":")") + kA + "\"}",
       false},
      {"job without post UUID", R"({"kind":"job","postId":"p"})", false},
      {"kind in another case",
       std::string(R"({"kind":"Artifact","artifactId":")") + kA + R"(","artifactVersionId":")" +
           kB + "\"}",
       false},
      {"no kind", std::string(R"({"postId":")") + kA + "\"}", false},
      {"not an object", "[]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readJSON(c.json).has_value(), c.read);
  }
}

TEST(ThreadReference, LabelFallsBackForAnEmptyStoredTitle) {
  ThreadReference untitled = artifact(kA, kB);
  // Reading trims titles, but a title set directly can be empty, so label() must treat "" like an
  // absent title and use the wording for the kind.
  untitled.title = "";
  EXPECT_EQ(untitled.label(), "Read source");
}

TEST(ThreadReference, ExactlyPublished) {
  struct Case {
    const char* name;
    ThreadReference reference;
    std::optional<std::int64_t> revision;
    std::optional<std::string> hash;
    bool exact;
  };
  const std::string upper(64, 'F');
  // 63 zeros plus one full-width letter make 64 characters but 66 bytes in UTF-8. The case passes
  // only if the hash length is counted in characters, and if full-width forms are accepted as
  // hexadecimal digits.
  std::string fullWidth(63 * 1, '0');
  fullWidth += "\uff41";  // FULLWIDTH LATIN SMALL LETTER A
  const Case cases[] = {
      {"revision 1, 64 upper-case digits", artifact(kA, kB), 1, upper, true},
      {"a full-width digit counts", artifact(kA, kB), 1, fullWidth, true},
      {"revision 0", artifact(kA, kB), 0, upper, false},
      {"no revision", artifact(kA, kB), std::nullopt, upper, false},
      {"63 characters", artifact(kA, kB), 1, std::string(63, 'a'), false},
      {"65 characters", artifact(kA, kB), 1, std::string(65, 'a'), false},
      {"a g", artifact(kA, kB), 1, std::string(63, 'a') + "g", false},
      {"no hash", artifact(kA, kB), 1, std::nullopt, false},
      {"a job", job(kA), 1, upper, false},
  };
  // Each case is copied because the table is const and the loop writes the revision and hash into
  // the reference.
  for (auto c : cases) {
    SCOPED_TRACE(c.name);
    c.reference.manifestRevision = c.revision;
    c.reference.manifestHash = c.hash;
    EXPECT_EQ(c.reference.exactlyPublished(), c.exact);
  }
}

TEST(ThreadReference, AllKeepsTheFirstOfEachID) {
  ScopedContractRecorder contracts;
  // The first and third items share the id job:kA and differ in title, so the title shows which
  // one was kept. The unknown kind between them is skipped without ending the list.
  const auto items =
      testing::blocks(std::string(R"([{"kind":"job","postId":")") + kA +
                      R"(","title":"first"},{"kind":"nothing"},{"kind":"job","postId":")" + kA +
                      R"(","title":"second"},{"kind":"job","postId":")" + kB + "\"}]");
  const auto references = ThreadReference::all(items);
  ASSERT_EQ(references.size(), 2u);
  EXPECT_EQ(references[0].title, "first");
  EXPECT_EQ(references[1].id(), std::string("job:") + kB);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadReference, OriginalFindsTheReferenceALinkStandsFor) {
  ScopedContractRecorder contracts;
  const std::vector<ThreadReference> refs{published(kA, "/work/plan.md"), job(kB)};
  struct Case {
    const char* name;
    std::string url;
    std::optional<std::string> id;
  };
  const Case cases[] = {
      {"absolute path", "/work/plan.md", refs[0].id()},
      {"file URL", "file:///work/plan.md", refs[0].id()},
      {"encoded path", "file:///work/%70lan.md", refs[0].id()},
      {"file URL with a query", "file:///work/plan.md?x=1", std::nullopt},
      {"file URL with a fragment", "file:///work/plan.md#top", std::nullopt},
      {"file URL with a host", "file://host/work/plan.md", std::nullopt},
      {"relative path", "work/plan.md", std::nullopt},
      {"bad escape", "/work/pl%zzan.md", std::nullopt},
      {"job link with upper-case post", "velto://work?post=3F2504E0-4F89-41D3-9A0C-0305E82C3302",
       refs[1].id()},
      {"scheme in upper case", std::string("VELTO://work?post=") + kB, refs[1].id()},
      {"host in another case", std::string("velto://Work?post=") + kB, std::nullopt},
      {"two query items", std::string("velto://work?post=") + kB + "&x=1", std::nullopt},
      {"query item without value", "velto://work?post", std::nullopt},
      {"a path", std::string("velto://work/x?post=") + kB, std::nullopt},
      {"a fragment", std::string("velto://work?post=") + kB + "#f", std::nullopt},
      {"https link", std::string("https://work?post=") + kB, std::nullopt},
      {"not a URL", "/work/plan .md", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Comparing optional ids lets one expectation cover both a match and a refusal.
    const auto found = ThreadReference::original(c.url, refs);
    EXPECT_EQ(found ? std::optional(found->id()) : std::nullopt, c.id);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A matching path is not enough: every reference sharing the matched id is examined too. In the
// second case the /p record itself reports no conflict, yet the /q record with the same id blocks
// it.
TEST(ThreadReference, OriginalRefusesAmbiguousMatches) {
  // Two artifacts with the same source path but different ids.
  EXPECT_EQ(ThreadReference::original("/p", std::vector{published(kA, "/p"), published(kB, "/p")}),
            std::nullopt);
  // The match's id also belongs to a reference that reports a path conflict.
  EXPECT_EQ(
      ThreadReference::original("/p", std::vector{published(kA, "/p"), published(kA, "/q", true)}),
      std::nullopt);
  // References of the matched id carry two different source paths.
  EXPECT_EQ(ThreadReference::original("/p", std::vector{published(kA, "/p"), published(kA, "/q")}),
            std::nullopt);
  // A same-id reference without a source path does not count as a different path.
  ThreadReference pathless = artifact(kA, kC);
  // The pathless reference comes first and has the same id, since both use version kC. Checking
  // sourcePath proves that the reference that matched is returned, not the first one with its id.
  const auto found = ThreadReference::original("/p", std::vector{pathless, published(kA, "/p")});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->sourcePath, "/p");
  // Not exactly published: no file match.
  ThreadReference draft = published(kA, "/p");
  // The hash stays valid, so the revision alone causes the refusal.
  draft.manifestRevision = 0;
  EXPECT_EQ(ThreadReference::original("/p", std::vector{draft}), std::nullopt);
}

TEST(ThreadReference, StoredFormRoundTripsAndKeepsItsDecodeErrors) {
  ThreadReference full = published(kA, "/p", true);
  full.title = "T";
  testing::expectRoundTrip(full);
  testing::expectRoundTrip(job(kB));
  testing::expectRoundTrip(reference(ThreadReference::Project{"k", std::nullopt}));
  testing::expectRoundTrip(reference(ThreadReference::Project{"k", kC}));

  // The kind is stored as an object whose single key names the case. Absent optionals are left
  // out, while pathConflict is written even when false.
  EXPECT_EQ(StoredForm::encodeJSON(reference(ThreadReference::Project{"k", std::nullopt})),
            R"({"kind":{"project":{"key":"k"}},"pathConflict":false})");
  // The unknown key "other" is ignored, so the rule of exactly one key counts known cases only.
  // The post "p" is accepted as stored, although read() refuses it because it is not a UUID.
  const auto decoded = StoredForm::decodeJSON<ThreadReference>(
      R"({"kind":{"job":{"post":"p"},"other":1},"pathConflict":false})");
  EXPECT_EQ(decoded.kind, ThreadReference::Kind(ThreadReference::Job{"p"}));

  // No known key and two known keys give the same error, so a decoder must not simply take the
  // first case it finds.
  testing::expectDecodingError<ThreadReference>(R"({"kind":{},"pathConflict":false})",
                                                DecodingError::Kind::typeMismatch, "kind",
                                                "Invalid number of keys found, expected one.");
  testing::expectDecodingError<ThreadReference>(
      R"({"kind":{"job":{"post":"p"},"project":{"key":"k"}},"pathConflict":false})",
      DecodingError::Kind::typeMismatch, "kind", "Invalid number of keys found, expected one.");
  // Decoding has no default for pathConflict: omitting it fails instead of meaning false.
  testing::expectDecodingError<ThreadReference>(R"({"kind":{"job":{"post":"p"}}})",
                                                DecodingError::Kind::keyNotFound, "",
                                                "No value associated with key \"pathConflict\".");
  // The location is empty even though the key is missing inside the artifact object, unlike the
  // wrong key count above, which names "kind".
  testing::expectDecodingError<ThreadReference>(
      R"({"kind":{"artifact":{"id":"a"}},"pathConflict":false})", DecodingError::Kind::keyNotFound,
      "", "No value associated with key \"version\".");
}

}  // namespace
}  // namespace velto
