#include "contract/contract.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "contract/check.h"
#include "contract/internal/contract_testing.h"
#include "tests/contract/production_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Contract, ConstantsAndModeWords) {
  EXPECT_EQ(Contract::exitStatus, 70);
  EXPECT_EQ(Contract::keepingWait, 2.0);
  EXPECT_EQ(Contract::foldFor, 3600.0);

  struct Case {
    const char* value;
    Contract::Mode mode;
  };
  const Case cases[] = {
      {nullptr, Contract::Mode::production},   {"stop", Contract::Mode::development},
      {"panic", Contract::Mode::development},  {"STOP", Contract::Mode::production},
      {"Panic", Contract::Mode::production},   {"stop ", Contract::Mode::production},
      {" panic", Contract::Mode::production},  {"", Contract::Mode::production},
      {"1", Contract::Mode::production},       {"development", Contract::Mode::production},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "(unset)" : c.value);
    EXPECT_EQ(contract_internal::modeFor(c.value), c.mode);
  }
}

TEST(Contract, PlaceIsKindFileAndLine) {
  const ContractViolation v(ContractKind::postcondition, "a rule", "VeltoClient/a.cpp", 42);
  EXPECT_EQ(contract_internal::placeOf(v), "postcondition VeltoClient/a.cpp:42");
}

using ContractProduction = ProductionTest;

// A check made by the macro at one fixed line; `messages` counts its message evaluations.
int sitedMessages = 0;
bool sitedCheck(bool holds) {
  return VELTO_PRE(holds, (++sitedMessages, std::string("a sited rule")));
}

// One check in a template: each instantiation has a site of its own, all at one place.
template <typename T>
bool templatedCheck(T value) {
  return VELTO_POST(value > T{0}, "a positive value");
}

std::string placeAt(const char* kind, std::uint32_t line) {
  return std::string(kind) + " VeltoTests/contract_test.cpp:" + std::to_string(line);
}

TEST_F(ContractProduction, HandlerTakesEveryViolationAndNothingElseHappens) {
  const auto reports = installReport();
  std::vector<ContractViolation> handled;
  Contract::onFailure([&](const ContractViolation& v) { handled.push_back(v); });
  failAt(1);
  failAt(1);
  EXPECT_EQ(handled.size(), 2u);
  EXPECT_THAT(reports->seen(), IsEmpty());
  EXPECT_THAT(contract_testing::capturedLog(), IsEmpty());
  EXPECT_THAT(contract_testing::reporting().reported, IsEmpty());

  // Cleared, violations take the production path again.
  Contract::onFailure(nullptr);
  failAt(1);
  EXPECT_EQ(handled.size(), 2u);
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}));
}

TEST_F(ContractProduction, FoldsOnePlaceForAnHour) {
  const auto reports = installReport();
  failAt(1, ContractKind::precondition, "first words");
  failAt(1, ContractKind::precondition, "other words, same place");
  failAt(1);
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}));
  EXPECT_THAT(contract_testing::capturedLog(),
              ElementsAre("precondition failed: first words (VeltoTests/places.cpp:1)"));

  // Just inside the hour: still folded, silently.
  contract_testing::advanceUptime(Contract::foldFor - 0.001);
  failAt(1);
  EXPECT_EQ(reports->seen().size(), 1u);
  EXPECT_EQ(logLines(), 1u);

  // The hour has passed: reported again with what was folded in between.
  contract_testing::advanceUptime(0.001);
  failAt(1);
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}, Reported{1, {3, 0}}));
  EXPECT_EQ(logLines(), 2u);
}

TEST_F(ContractProduction, KindFileAndLineMakeThePlace) {
  const auto reports = installReport();
  failAt(1, ContractKind::precondition);
  failAt(1, ContractKind::postcondition);
  failAt(2, ContractKind::precondition);
  EXPECT_FALSE(check(ContractKind::precondition, false, "a rule", "VeltoTests/other.cpp", 1));
  EXPECT_EQ(reports->seen().size(), 4u);
  EXPECT_EQ(contract_testing::reporting().reported.size(), 4u);
}

TEST_F(ContractProduction, RefusedReportPutsItsCountsBack) {
  bool refuse = false;
  const auto reports = installReport([&](const ContractViolation&) { return !refuse; });
  failAt(1);  // reported
  failAt(1);
  failAt(1);  // two folded

  contract_testing::advanceUptime(Contract::foldFor);
  refuse = true;
  failAt(1);  // reported with repeats 2 and refused: place 1 keeps them, one more dropped
  refuse = false;
  ASSERT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}, Reported{1, {2, 0}}));
  EXPECT_EQ(contract_testing::reporting().dropped, 1);
  EXPECT_EQ(contract_testing::reporting().reported.at("precondition VeltoTests/places.cpp:1"),
            (Contract::Place{1000 + Contract::foldFor, 2}));

  failAt(2);  // the next report taken carries the refused one as dropped
  contract_testing::advanceUptime(Contract::foldFor);
  failAt(1);  // and place 1, after its hour, carries the refused repeats
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}, Reported{1, {2, 0}},
                                           Reported{2, {0, 1}}, Reported{1, {2, 0}}));
}

TEST_F(ContractProduction, ReportClosureThatThrowsHasRefused) {
  const auto reports = installReport();
  failAt(1);
  failAt(1);  // place 1: repeats 1
  contract_testing::advanceUptime(Contract::foldFor);
  Contract::reportWhileRunning([](const ContractViolation&, ContractCounts) -> bool {
    throw std::runtime_error("refused by throwing");
  });
  failAt(1);
  EXPECT_EQ(contract_testing::reporting().dropped, 1);
  EXPECT_EQ(contract_testing::reporting().reported.at("precondition VeltoTests/places.cpp:1")
                .repeats,
            1);
}

TEST_F(ContractProduction, WithoutReportClosureNewPlacesAreLoggedAndDropped) {
  for (std::uint32_t line = 1; line <= 4; ++line) failAt(line);
  failAt(4);  // a repeat is folded: no log line, not dropped
  EXPECT_EQ(logLines(), 4u);
  EXPECT_EQ(contract_testing::reporting().dropped, 4);
  EXPECT_EQ(contract_testing::reporting().reported.at("precondition VeltoTests/places.cpp:4")
                .repeats,
            1);

  const auto reports = installReport();
  failAt(5);
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{5, {0, 4}}));
  EXPECT_EQ(contract_testing::reporting().dropped, 0);

  // Place 4, after its hour, is reported with the repeat it folded.
  contract_testing::advanceUptime(Contract::foldFor);
  failAt(4);
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{5, {0, 4}}, Reported{4, {1, 0}}));
}

TEST_F(ContractProduction, ClearingTheReportClosureKeepsPlacesAndCounts) {
  installReport();
  failAt(1);
  Contract::reportWhileRunning(nullptr);
  failAt(2);
  const auto state = contract_testing::reporting();
  EXPECT_EQ(state.report, nullptr);
  EXPECT_EQ(state.reported.size(), 2u);
  EXPECT_EQ(state.dropped, 1);
}

TEST_F(ContractProduction, FullTableDropsNewPlacesAndLogsAtPowersOfTwo) {
  const auto reports = installReport();
  for (std::uint32_t line = 1; line <= 200; ++line) failAt(line);
  failAt(7);
  failAt(7);
  failAt(7);  // place 7 folds three repeats
  ASSERT_EQ(reports->seen().size(), 200u);
  ASSERT_EQ(logLines(), 200u);

  // Twelve new places within the hour: none recorded or reported; logged at 1, 2, 4, 8.
  contract_testing::advanceUptime(Contract::foldFor - 1);
  std::vector<std::size_t> logsAfter;
  for (std::uint32_t line = 1001; line <= 1012; ++line) {
    failAt(line);
    logsAfter.push_back(logLines() - 200);
  }
  EXPECT_THAT(logsAfter, ElementsAre(1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4));
  EXPECT_EQ(reports->seen().size(), 200u);
  EXPECT_EQ(contract_testing::reporting().reported.size(), 200u);
  EXPECT_EQ(contract_testing::reporting().dropped, 12);

  // Once the hour has passed, a new place sweeps the table: the folded repeats become
  // dropped and the place is reported.
  contract_testing::advanceUptime(1);
  failAt(2000);
  EXPECT_EQ(reports->seen().back(), (Reported{2000, {0, 12 + 3}}));
  EXPECT_EQ(contract_testing::reporting().reported.size(), 1u);
}

TEST_F(ContractProduction, SweepKeepsPlacesYoungerThanAnHour) {
  for (std::uint32_t line = 1; line <= 100; ++line) failAt(line);
  contract_testing::advanceUptime(1800);
  for (std::uint32_t line = 101; line <= 200; ++line) failAt(line);
  contract_testing::advanceUptime(1800);  // places 1-100 are an hour old, 101-200 half
  const auto reports = installReport();
  failAt(201);
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{201, {0, 200}}));
  EXPECT_EQ(contract_testing::reporting().reported.size(), 101u);
}

TEST_F(ContractProduction, ViolationInsideItsOwnReportIsDroppedNotReported) {
  bool nested = false;
  const auto reports = installReport([&](const ContractViolation& v) {
    if (v.line() == 1) {
      failAt(2);
      nested = true;
    }
    return true;
  });
  failAt(1);
  ASSERT_TRUE(nested);
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}));
  EXPECT_EQ(logLines(), 2u);
  EXPECT_EQ(contract_testing::reporting().dropped, 1);
  EXPECT_THAT(contract_testing::reporting().threads, IsEmpty());

  failAt(3);
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}, Reported{3, {0, 1}}));
}

TEST_F(ContractProduction, ReportRunningSixtySecondsCountsAsRefused) {
  struct Case {
    double after;
    bool stale;
  };
  for (const Case c : {Case{59.5, false}, Case{60.0, true}}) {
    SCOPED_TRACE(c.after);
    contract_testing::resetForTesting();
    contract_testing::setUptime(1000);
    contract_testing::captureLog();
    // The report of place 1 is still running when place 2 fails on the same thread
    // `after` seconds later; the outer report's answer comes after that.
    const auto reports = installReport([&](const ContractViolation& v) {
      if (v.line() == 1) {
        contract_testing::advanceUptime(c.after);
        failAt(2);
        return false;
      }
      return true;
    });
    failAt(1);
    if (c.stale) {
      // Put back as refused (one dropped), so place 2 is reported; the outer report's late
      // refusal then changes nothing.
      EXPECT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}, Reported{2, {0, 1}}));
      EXPECT_EQ(contract_testing::reporting().dropped, 0);
    } else {
      // Still inside its own report: place 2 is dropped; the refusal adds one more.
      EXPECT_THAT(reports->seen(), ElementsAre(Reported{1, {0, 0}}));
      EXPECT_EQ(contract_testing::reporting().dropped, 2);
    }
    EXPECT_THAT(contract_testing::reporting().threads, IsEmpty());
  }
}

TEST_F(ContractProduction, SitedCheckFoldsWithoutItsMessageForAnHour) {
  const auto reports = installReport();
  sitedMessages = 0;
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(sitedCheck(false));
  EXPECT_TRUE(sitedCheck(true));
  ASSERT_EQ(reports->seen().size(), 1u);
  const std::uint32_t line = reports->seen()[0].line;
  EXPECT_EQ(sitedMessages, 1);
  EXPECT_EQ(logLines(), 1u);
  EXPECT_EQ(contract_testing::reporting().reported.at(placeAt("precondition", line)),
            (Contract::Place{1000, 4}));

  contract_testing::advanceUptime(Contract::foldFor - 0.001);
  EXPECT_FALSE(sitedCheck(false));
  EXPECT_EQ(reports->seen().size(), 1u);
  contract_testing::advanceUptime(0.001);
  EXPECT_FALSE(sitedCheck(false));
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{line, {0, 0}}, Reported{line, {5, 0}}));
  EXPECT_EQ(sitedMessages, 2);
  EXPECT_THAT(contract_testing::capturedLog(),
              ElementsAre("precondition failed: a sited rule (VeltoTests/contract_test.cpp:" +
                              std::to_string(line) + ")",
                          "precondition failed: a sited rule (VeltoTests/contract_test.cpp:" +
                              std::to_string(line) + ")"));
}

TEST_F(ContractProduction, SitesOfOnePlaceShareItsFold) {
  const auto reports = installReport();
  EXPECT_FALSE(templatedCheck(0));
  EXPECT_FALSE(templatedCheck(0.0));
  EXPECT_FALSE(templatedCheck(0.0));
  EXPECT_FALSE(templatedCheck(-1));
  ASSERT_EQ(reports->seen().size(), 1u);
  const std::uint32_t line = reports->seen()[0].line;
  // An unsited check at the same place folds into it too.
  EXPECT_FALSE(check(ContractKind::postcondition, false, "a positive value",
                     "VeltoTests/contract_test.cpp", line));
  EXPECT_EQ(contract_testing::reporting().reported.at(placeAt("postcondition", line)).repeats,
            4);

  contract_testing::advanceUptime(Contract::foldFor);
  EXPECT_FALSE(templatedCheck(0.0));
  EXPECT_THAT(reports->seen(), ElementsAre(Reported{line, {0, 0}}, Reported{line, {4, 0}}));
}

TEST_F(ContractProduction, SitedRepeatsGoBackOnARefusalAndIntoDroppedOnASweep) {
  bool refuse = false;
  const auto reports = installReport([&](const ContractViolation&) { return !refuse; });
  EXPECT_FALSE(sitedCheck(false));
  EXPECT_FALSE(sitedCheck(false));
  EXPECT_FALSE(sitedCheck(false));
  const std::uint32_t line = reports->seen().at(0).line;

  contract_testing::advanceUptime(Contract::foldFor);
  refuse = true;
  EXPECT_FALSE(sitedCheck(false));  // reported with repeats 2 and refused: they go back
  refuse = false;
  EXPECT_FALSE(sitedCheck(false));  // folded again, within the new hour
  EXPECT_EQ(contract_testing::reporting().reported.at(placeAt("precondition", line)).repeats,
            3);
  EXPECT_EQ(contract_testing::reporting().dropped, 1);

  // 199 more places fill the table (the first report carries the refused one as dropped);
  // an hour later a new place sweeps them all, the sited place's repeats with them, and
  // the sited check is reported afresh.
  for (std::uint32_t other = 1; other <= 199; ++other) failAt(other);
  EXPECT_EQ(reports->seen().at(2), (Reported{1, {0, 1}}));
  contract_testing::advanceUptime(Contract::foldFor);
  failAt(500);
  EXPECT_EQ(reports->seen().back(), (Reported{500, {0, 3}}));
  EXPECT_FALSE(sitedCheck(false));
  EXPECT_EQ(reports->seen().back(), (Reported{line, {0, 0}}));
}

TEST_F(ContractProduction, HandlerTakesEveryFailureOfASiteThatFolds) {
  const auto reports = installReport();
  sitedMessages = 0;
  EXPECT_FALSE(sitedCheck(false));
  EXPECT_FALSE(sitedCheck(false));  // folded
  std::vector<ContractViolation> handled;
  Contract::onFailure([&](const ContractViolation& v) { handled.push_back(v); });
  EXPECT_FALSE(sitedCheck(false));
  EXPECT_FALSE(sitedCheck(false));
  Contract::onFailure(nullptr);
  EXPECT_FALSE(sitedCheck(false));  // folded again
  EXPECT_EQ(handled.size(), 2u);
  EXPECT_EQ(sitedMessages, 3);
  EXPECT_EQ(reports->seen().size(), 1u);
  EXPECT_EQ(contract_testing::reporting()
                .reported.at(placeAt("precondition", reports->seen()[0].line))
                .repeats,
            2);
}

TEST_F(ContractProduction, LogLineIsTheDescription) {
  EXPECT_FALSE(check(ContractKind::invariant, false, "a balanced tree",
                     "VeltoClient/tree.cpp", 12, std::string("Oops")));
  EXPECT_THAT(contract_testing::capturedLog(),
              ElementsAre("invariant failed: a balanced tree (VeltoClient/tree.cpp:12)"));
}

}  // namespace
}  // namespace velto
