/*
 * Checks what ThreadMessageEvidence gathers from hand-written message JSON: references, projects,
 * repositories, the carried report and the marks for cloud and private sources. readOwn goes
 * through read with the session that the message belongs to, which decides whether an original
 * message ID is kept. readShared goes through readSources, which takes its sources and marks from
 * the top level of the message and leaves a carried report in the tool trace unread. Input of the
 * wrong shape is expected to give empty parts, not an error.
 */
#include "client/conversations/thread_message_evidence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kA = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
constexpr const char* kB = "3f2504e0-4f89-41d3-9a0c-0305e82c3302";
constexpr const char* kSession = "aaaaaaaa-4f89-41d3-9a0c-0305e82c3301";

// The version is kB for each artifact, so two made from the same id differ in their title alone
// and count as duplicates. The id and title go in unescaped and must not hold quotes or
// backslashes.
std::string artifactJSON(const char* id, const char* title) {
  return std::string(R"({"kind":"artifact","artifactId":")") + id + R"(","artifactVersionId":")" +
         kB + R"(","title":")" + title + "\"}";
}

// The parsed message lives just for this call, so the evidence returned must not refer to it.
// Tests pass another session, or none, to see the original message ID withheld.
ThreadMessageEvidence readOwn(const std::string& json,
                              std::optional<std::string> session = kSession) {
  const JSONValue message = JSONValue::parse(json);
  return ThreadMessageEvidence::read(message, session);
}

ThreadMessageEvidence readShared(const std::string& json) {
  const JSONValue message = JSONValue::parse(json);
  return ThreadMessageEvidence::readSources(message);
}

// Compares references by label, which is the title for an artifact and a fixed text for kinds
// without one, such as "Open job and result" for a job.
std::vector<std::string> titles(const std::vector<ThreadReference>& references) {
  std::vector<std::string> out;
  for (const auto& reference : references) out.push_back(reference.label());
  return out;
}

TEST(ThreadMessageEvidence, ArtifactsComeBeforeSourcesAndProjectsStandApart) {
  ScopedContractRecorder contracts;
  const auto evidence = readOwn(
      R"({"referenced_artifacts":{"artifacts":[)" + artifactJSON(kA, "artifact") +
      R"(]},"toolTrace":{"sourceReferences":[)" + artifactJSON(kA, "source") +
      R"(,{"kind":"project","proposalKey":"p"},{"kind":"job","postId":")" + kB + R"("}]}})");
  // Four items go in and two references come out. Both artifacts have the id kA and version kB, so
  // the one titled "source" is dropped as a repeat of the one read before it, and the project goes
  // to its own list.
  EXPECT_THAT(titles(evidence.references), ElementsAre("artifact", "Open job and result"));
  EXPECT_THAT(titles(evidence.projects), ElementsAre("Project context"));
  EXPECT_EQ(evidence.report, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadMessageEvidence, WithoutAToolTraceOnlyArtifactsAreRead) {
  const auto evidence = readOwn(R"({"referencedArtifacts":{"artifacts":[)" + artifactJSON(kA, "x") +
                                R"(]},"carriedReport":{"slug":"s"},"fromCloud":true})");
  // The carried report and the cloud mark lie at the top level here, where read does not look for
  // them. readSources does take fromCloud from there.
  EXPECT_EQ(evidence.references.size(), 1u);
  EXPECT_EQ(evidence.agentSlug, std::nullopt);
  EXPECT_FALSE(evidence.fromCloud);

  // An object in place of the artifact list, or an array in place of the message, reads as no
  // evidence.
  EXPECT_TRUE(readOwn(R"({"referencedArtifacts":{"artifacts":{}}})").isEmpty());
  EXPECT_TRUE(readOwn("[]").isEmpty());
}

TEST(ThreadMessageEvidence, ReadsTheCarriedReport) {
  const auto evidence = readOwn(R"({"tool_trace":{
      "said_by":{"agentSessionId":"sess-1","slug":"said"},
      "carried_report":{
        "workspace_context":{"name":"  Main  "},
        "repository_context":{"repositories":[
          {"remote":"git@h:a/app.git","commit":"c1"},
          {"remote":"git@h:a/app.git","commit":"c1"},
          {"remote":"git@h:a/app.git"},
          {"commit":"c2"},
          {"remote":"   "}]},
        "author":"ann","execution_id":12,"postId":"p-1","slug":"reporter"}}})");
  EXPECT_EQ(evidence.workspace, "Main");
  // Five rows give two repositories. A repeat of the same remote and commit is dropped, the same
  // remote without a commit counts as another repository, and rows with no remote or a blank one
  // are left out.
  EXPECT_THAT(evidence.repositories,
              ElementsAre(ThreadRepository{"git@h:a/app.git", "c1"},
                          ThreadRepository{"git@h:a/app.git", std::nullopt}));
  // The number 12 becomes the text "12", and the session comes from said_by, since the report
  // itself names none.
  EXPECT_EQ(evidence.report, (ThreadReportIdentity{"ann", "12", "sess-1", "p-1"}));
  // The report's own slug wins over "said" from said_by, which serves as the fallback in the next
  // test.
  EXPECT_EQ(evidence.agentSlug, "reporter");
}

TEST(ThreadMessageEvidence, ReportSessionAndSlugFallBacks) {
  // No said-by session: the native session of the owner update's author.
  const auto owner = readOwn(R"({"toolTrace":{"saidBy":{"slug":"said"},"carriedReport":{
      "ownerUpdate":{"author":{"native_session_id":"native-1"}}}}})");
  ASSERT_TRUE(owner.report);
  EXPECT_EQ(owner.report->session, "native-1");
  EXPECT_EQ(owner.agentSlug, "said");

  // A carried report with none of its keys still gives a report of four empty parts.
  const auto bare = readOwn(R"({"toolTrace":{"carriedReport":{}}})");
  EXPECT_EQ(bare.report, ThreadReportIdentity{});
  // A report counts as evidence by being there, even when none of its parts is filled.
  EXPECT_FALSE(bare.isEmpty());

  // A carried report of null gives none.
  EXPECT_EQ(readOwn(R"({"toolTrace":{"carriedReport":null,"carried_report":null}})").report,
            std::nullopt);
}

TEST(ThreadMessageEvidence, OriginalMessageOnlyForTheMessagesOwnSession) {
  ScopedContractRecorder contracts;
  const std::string upperSession = "AAAAAAAA-4F89-41D3-9A0C-0305E82C3301";
  const std::string trace =
      std::string(R"({"toolTrace":{"ownerDirectedResult":{"conversation_id":")") + upperSession +
      R"(","originalMessageId":"3F2504E0-4F89-41D3-9A0C-0305E82C3301"}}})";
  // Session and message ID are both matched without regard to case, and the ID is kept in lower
  // case: the trace spells both in capitals, yet the result equals kA.
  EXPECT_EQ(readOwn(trace).originalMessageID, kA);
  // With no session to compare, or a different one, the ID is withheld even though it is well
  // formed.
  EXPECT_EQ(readOwn(trace, std::nullopt).originalMessageID, std::nullopt);
  EXPECT_EQ(readOwn(trace, kA).originalMessageID, std::nullopt);
  // Here the session matches, but "m-1" is not a UUID, so it is dropped without a contract report.
  EXPECT_EQ(readOwn(std::string(R"({"toolTrace":{"ownerDirectedResult":{"conversationId":")") +
                    kSession + R"(","originalMessageId":"m-1"}}})")
                .originalMessageID,
            std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadMessageEvidence, ReadsAtMostTheBoundOfEachList) {
  std::string items;
  // The loop runs through maximumItems itself, which makes one item more than the bound.
  for (int i = 0; i <= ThreadMessageEvidence::maximumItems; ++i) {
    // Holds the 36 characters of a UUID and the closing zero. The number padded to twelve digits
    // makes each post differ, so the shorter list comes from the bound and not from the dropping
    // of duplicates.
    char post[37];
    std::snprintf(post, sizeof post, "3f2504e0-4f89-41d3-9a0c-%012d", i);
    items += std::string(i == 0 ? "" : ",") + R"({"kind":"job","postId":")" + post + "\"}";
  }
  const auto evidence = readShared(R"({"sourceReferences":[)" + items + "]}");
  EXPECT_EQ(evidence.references.size(),
            static_cast<std::size_t>(ThreadMessageEvidence::maximumItems));
}

TEST(ThreadMessageEvidence, ReadSourcesOfASharedMessage) {
  struct Case {
    const char* name;
    std::string json;
    bool fromCloud;
    std::optional<std::string> memoryOf;
  };
  // A memory owner needs privateSources to be the boolean true and an author name that is a text
  // with more than spaces. The first name ends at a space, not at other white space: "  Ann Lee"
  // gives "Ann", while "Ann\tLee" stays whole.
  const Case cases[] = {
      {"first name after leading spaces",
       R"({"privateSources":true,"author":{"name":"  Ann Lee"},"from_cloud":true})", true, "Ann"},
      {"private sources as text", R"({"privateSources":"true","author":{"name":"Ann"}})", false,
       std::nullopt},
      {"a tab does not split", "{\"private_sources\":true,\"author\":{\"name\":\"Ann\\tLee\"}}",
       false, "Ann\tLee"},
      {"only spaces", R"({"privateSources":true,"author":{"name":"   "}})", false, std::nullopt},
      {"no author name", R"({"privateSources":true,"author":{"name":5}})", false, std::nullopt},
      {"from cloud as text", R"({"fromCloud":"yes"})", false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto evidence = readShared(c.json);
    EXPECT_EQ(evidence.fromCloud, c.fromCloud);
    EXPECT_EQ(evidence.memoryOf, c.memoryOf);
  }
  const auto sources =
      readShared(R"({"source_references":[)" + artifactJSON(kA, "s") +
                 R"(,{"kind":"project","proposalKey":"p"}],"toolTrace":{"carriedReport":{}}})");
  EXPECT_THAT(titles(sources.references), ElementsAre("s"));
  EXPECT_THAT(titles(sources.projects), ElementsAre("Project context"));
  // The tool trace does hold a carried report, which read would have turned into an empty report.
  EXPECT_EQ(sources.report, std::nullopt);
}

TEST(ThreadMessageEvidence, StoredFormRoundTrips) {
  EXPECT_TRUE(ThreadMessageEvidence::none().isEmpty());
  // Lists and the cloud mark are written even when empty or false, while absent optional parts
  // leave no key. The keys come in alphabetical order.
  EXPECT_EQ(StoredForm::encodeJSON(ThreadMessageEvidence::none()),
            R"({"fromCloud":false,"projects":[],"references":[],"repositories":[]})");
  testing::expectRoundTrip(ThreadMessageEvidence::none());
  const auto full = readOwn(R"({"referencedArtifacts":{"artifacts":[)" + artifactJSON(kA, "x") +
                            R"(]},"toolTrace":{"carriedReport":{"workspaceContext":{"label":"W"},
      "repositoryContext":{"repositories":[{"remote":"r"}]},"author":"a","slug":"s"},
      "ownerDirectedResult":{"conversationId":")" +
                            std::string(kSession) + R"(","originalMessageId":")" + kA + R"("}}})");
  ThreadMessageEvidence evidence = full;
  // The JSON above sets neither of these two fields, so they are filled by hand to take part in
  // the round trip.
  evidence.fromCloud = true;
  evidence.memoryOf = "Ann";
  testing::expectRoundTrip(evidence);
  // The readers take an absent cloud mark as false, but the stored form requires the key.
  testing::expectDecodingError<ThreadMessageEvidence>(
      R"({"references":[],"projects":[],"repositories":[]})", DecodingError::Kind::keyNotFound, "",
      "No value associated with key \"fromCloud\".");
}

}  // namespace
}  // namespace velto
