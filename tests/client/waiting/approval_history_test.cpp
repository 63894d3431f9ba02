/*
 * Checks how a past approval is summed up in one line, which site paths it accepts, and how
 * history requests compare, hash and report bad fields. The first two tests run tables of cases
 * under a trace, so a failure names its row. Locale and time zone are passed in wherever a text is
 * compared literally, which keeps the results independent of the machine.
 */
#include "client/waiting/approval_history.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "client/core/localized_date.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

// Fills in a fixed id and title, so the cases differ only in the three parts that the summary is
// made of.
ApprovalHistoryEntry entry(std::string status, std::optional<std::string> decision,
                           std::string decidedAt) {
  ApprovalHistoryEntry entry;
  entry.id = "a1";
  entry.title = "Deploys";
  entry.status = std::move(status);
  entry.decision = std::move(decision);
  entry.decidedAt = std::move(decidedAt);
  return entry;
}

// The parts are joined by a middle dot, and a part that is absent, unreadable or a repeat is
// dropped: "allowed" twice gives one "Allowed", and the time "yesterday" gives none. Only the
// exact status "undone" turns into "Reversed". Capitalizing also lowers the remaining letters, so
// "DENIED by owner" becomes "Denied By Owner".
TEST(ApprovalHistoryEntry, SummaryIsDecisionStatusAndTime) {
  // ICU writes a narrow no-break space before the day period.
  const std::string time = "Jan 2, 2026, 9:00\u202fAM";
  const struct {
    const char* name;
    ApprovalHistoryEntry entry;
    std::string summary;
  } cases[] = {
      {"a reversed Allow", entry("undone", "allow", "2026-01-02T09:00:00Z"),
       "Allow \u00b7 Reversed \u00b7 " + time},
      {"a decision that is the status", entry("allowed", "allowed", "2026-01-02T09:00:00Z"),
       "Allowed \u00b7 " + time},
      {"capitalized word by word", entry("DENIED by owner", "deny", "2026-01-02T09:00:00Z"),
       "Deny \u00b7 Denied By Owner \u00b7 " + time},
      {"an unreadable time", entry("allowed", std::nullopt, "yesterday"), "Allowed"},
      {"Undone is not undone", entry("Undone", std::nullopt, "x"), "Undone"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.entry.summary("en_US", "Etc/UTC"), c.summary);
  }
  // Without a locale and zone, the device's own.
  const ApprovalHistoryEntry undone = entry("undone", "allow", "2026-01-02T09:00:00Z");
  // The device's settings are unknown here, so the short form is compared with the long one
  // instead of a fixed text.
  EXPECT_EQ(undone.summary(),
            undone.summary(LocalizedDate::currentLocale(), LocalizedDate::currentTimeZone()));
}

// Each pattern must cover the whole path, so one digit too few or too many, a trailing slash or a
// final newline is refused. UUIDs pass in either case, ULIDs only in capitals. A review needs its
// change query and may end in exactly "#first-run", a fragment that the cap page does not take.
TEST(ApprovalHistoryEntry, SitePathsAreTheFourPagesAsAWhole) {
  const std::string ulid = "01HZX3K9Q7V5M2N8P4R6T0W1YB";
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const struct {
    std::string path;
    bool accepted;
  } cases[] = {
      {"/chat/card/" + uuid, true},
      {"/chat/card/0F8FAD5B-D9CB-469F-A165-70867728950E", true},
      {"/chat/card/" + uuid.substr(1), false},
      {"/chat/card/" + uuid + "0", false},
      {"/agents/add/review/" + ulid + "?change=" + ulid, true},
      {"/agents/add/review/" + ulid + "?change=" + ulid + "#first-run", true},
      {"/agents/add/review/" + ulid + "?change=" + ulid + "#first", false},
      {"/agents/add/review/" + ulid, false},
      {"/caps/mine/" + ulid, true},
      {"/caps/mine/01hzx3k9q7v5m2n8p4r6t0w1yb", false},
      {"/caps/mine/" + ulid + "/", false},
      {"/caps/mine/" + ulid + "#first-run", false},
      {"/caps/mine/01HZX3K9Q7V5M2N8P4R6T0W1YI", false},  // I is no ULID letter
      {"/sharing/people/access#grant-" + uuid, true},
      {"/sharing/people/access#grant-" + uuid + "\n", false},
      {"chat/card/" + uuid, false},
      {"//chat/card/" + uuid, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ApprovalHistoryEntry::sitePath(c.path), c.accepted);
  }
}

TEST(ApprovalHistoryRequest, EqualAndHashedOverAllFields) {
  ScopedContractRecorder contracts;
  const ApprovalHistoryRequest first({.query = "mail", .before = "n1"});
  // Differs from first in the attempt alone, so a retry counts as a new request.
  ApprovalHistoryRequest retried = first;
  retried.attempt = 1;
  EXPECT_NE(first, retried);
  // The third request is built separately with the same fields as first, so it must hash and
  // compare equal to it: three go in, two stay.
  const std::unordered_set<ApprovalHistoryRequest> requests{first, retried,
                                                            ApprovalHistoryRequest({.query = "mail",
                                                                                    .before = "n1"})};
  EXPECT_EQ(requests.size(), 2u);
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)ApprovalHistoryRequest({.query = "", .attempt = -1});
  // A broken precondition is reported and the constructor still returns. The list was empty just
  // above, so the one report belongs to this request.
  EXPECT_EQ(contracts.violations().size(), 1u);
}

}  // namespace
}  // namespace velto
