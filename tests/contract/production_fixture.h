// Test fixture of the production path: fresh process-wide contract state, a replaced uptime
// clock, captured log lines, and a report closure that remembers what it was handed.
#ifndef VELTO_TESTS_CONTRACT_PRODUCTION_FIXTURE_H_
#define VELTO_TESTS_CONTRACT_PRODUCTION_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "contract/check.h"
#include "contract/contract.h"
#include "contract/internal/contract_testing.h"

namespace velto {

// The file every violation of these tests names; a place is told apart by its line.
inline constexpr std::string_view kPlacesFile = "VeltoTests/places.cpp";

// One report handed to the report closure.
struct Reported {
  std::uint32_t line = 0;
  ContractCounts counts;
  friend bool operator==(const Reported&, const Reported&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Reported& r) {
    return out << "line " << r.line << " " << r.counts;
  }
};

// What a report closure installed by `ProductionTest::installReport` saw.
class ReportLog {
 public:
  std::vector<Reported> seen() const {
    std::lock_guard guard(lock_);
    return seen_;
  }
  void add(Reported r) {
    std::lock_guard guard(lock_);
    seen_.push_back(r);
  }

 private:
  mutable std::mutex lock_;
  std::vector<Reported> seen_;
};

class ProductionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Contract::mode() != Contract::Mode::production) {
      GTEST_SKIP() << "VELTO_CONTRACTS asks for development mode";
    }
    contract_testing::resetForTesting();
    contract_testing::setUptime(1000);
    contract_testing::captureLog();
  }
  void TearDown() override { contract_testing::resetForTesting(); }

  // Fails a precondition at `line` of kPlacesFile.
  static void failAt(std::uint32_t line, ContractKind kind = ContractKind::precondition,
                     const std::string& message = "a rule") {
    EXPECT_FALSE(check(kind, false, message, kPlacesFile, line));
  }

  // Installs a report closure that records each report and then answers `answer` (run
  // after recording, so it may fail checks of its own). Returns the record.
  static std::shared_ptr<ReportLog> installReport(
      std::function<bool(const ContractViolation&)> answer = nullptr) {
    auto log = std::make_shared<ReportLog>();
    Contract::reportWhileRunning(
        [log, answer = std::move(answer)](const ContractViolation& v, ContractCounts counts) {
          log->add({v.line(), counts});
          return answer ? answer(v) : true;
        });
    return log;
  }

  static std::size_t logLines() { return contract_testing::capturedLog().size(); }
};

}  // namespace velto

#endif  // VELTO_TESTS_CONTRACT_PRODUCTION_FIXTURE_H_
