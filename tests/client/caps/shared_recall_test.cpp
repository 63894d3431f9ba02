// Joining the passages of a recall with the next ones, and the rules of the two records.
#include "client/caps/shared_recall.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Reported violations name the source file under test, not this test, so the text has to match
// that file's path.
constexpr const char* kFile = "VeltoClient/shared_recall.cpp";

// Every list is joined with the first recall's entries in front, which keeps handle and passage at
// the same index: "h3" and "three" both land at index 2.
TEST(SharedRecall, AppendsTheNextPassagesAndTakesTheirCursor) {
  ScopedContractRecorder contracts;
  const SharedRecall first({"h1", "h2"}, {"one", "two"}, {"notes"}, {"big"}, "k1");
  const SharedRecall more({"h3"}, {"three"}, {"mail"}, {}, std::nullopt);
  const SharedRecall joined = first.appending(more);
  EXPECT_THAT(joined.handles, ElementsAre("h1", "h2", "h3"));
  EXPECT_THAT(joined.passages, ElementsAre("one", "two", "three"));
  EXPECT_THAT(joined.sources, ElementsAre("notes", "mail"));
  EXPECT_THAT(joined.skipped, ElementsAre("big"));
  // The cursor comes from the later recall even when it has none. Keeping "k1" here would ask for
  // the same passages again.
  EXPECT_EQ(joined.next, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SharedRecall, ReportsRecordsMadeAgainstTheirRules) {
  ScopedContractRecorder contracts;
  // One handle against no passages breaks the pairing.
  const SharedRecall uneven({"h1"}, {}, {}, {}, std::nullopt);
  // The first argument says nothing was found, yet a cursor "k" is given.
  const SharedPage goesOn(false, "", "k");
  // A broken rule is recorded here while the values stay as passed in.
  EXPECT_EQ(uneven.handles.size(), 1u);
  EXPECT_EQ(goesOn.next, "k");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a handle for each passage",
                                      kFile),
                          IsViolation(ContractKind::precondition, "only a page found goes on",
                                      kFile)));
}

}  // namespace
}  // namespace velto
