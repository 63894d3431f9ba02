/*
 * Tests a ThreadRepository, a remote with an optional commit: the display name derived from the
 * remote, equality and hashing, the contract on an empty remote, and the stored form. An absent
 * commit is kept distinct from an empty one.
 */
#include "client/conversations/thread_repository.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unordered_set>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(ThreadRepository, NameIsTheLastPieceOfTheRemote) {
  struct Case {
    const char* remote;
    const char* name;
  };
  const Case cases[] = {
      {"https://github.com/team/app.git", "app"},
      {"https://example.com/team/app/?tab=code#readme", "app"},
      {"git@github.com:team/app.git", "app"},
      {"git@github.com:app.git", "app"},
      {"ssh://host:2222/", "2222"},
      {"app.GIT", "app.GIT"},
      {"/", "Repository context"},
      {".git", "Repository context"},
      {"?only=query", "Repository context"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.remote);
    EXPECT_EQ((ThreadRepository{c.remote, std::nullopt}.name()), c.name);
  }
}

TEST(ThreadRepository, AnAbsentCommitDiffersFromEveryCommit) {
  const ThreadRepository bare{"r", std::nullopt};
  const ThreadRepository empty{"r", ""};
  EXPECT_NE(bare, empty);
  EXPECT_EQ(empty, (ThreadRepository{"r", ""}));
  // Four values go in but bare appears twice, so three remain; equality and hash must agree for
  // that.
  const std::unordered_set<ThreadRepository> set{bare, empty, ThreadRepository{"r", "abc"}, bare};
  EXPECT_EQ(set.size(), 3u);
}

TEST(ThreadRepository, MakeReportsAnEmptyRemote) {
  ScopedContractRecorder contracts;
  const auto repository = ThreadRepository::make("", "c");
  // The broken rule does not stop construction, so the commit is still stored.
  EXPECT_EQ(repository.commit, "c");
  EXPECT_THAT(contracts.violations(), ::testing::ElementsAre(IsViolation(
                                          ContractKind::precondition, "a repository has a remote",
                                          "VeltoClient/thread_repository.cpp")));
}

TEST(ThreadRepository, StoredForm) {
  testing::expectRoundTrip(ThreadRepository{"r", std::nullopt});
  testing::expectRoundTrip(ThreadRepository{"r", "c"});
  // An absent commit is omitted, not written as null, while a missing remote fails to decode.
  EXPECT_EQ(StoredForm::encodeJSON(ThreadRepository{"r", std::nullopt}), R"({"remote":"r"})");
  testing::expectDecodingError<ThreadRepository>(R"({"commit":"c"})",
                                                 DecodingError::Kind::keyNotFound, "",
                                                 "No value associated with key \"remote\".");
}

}  // namespace
}  // namespace velto
