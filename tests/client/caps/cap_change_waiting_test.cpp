/*
 * Turns a JSON list of proposed changes into the versions waiting for the person, and checks the
 * two ways of meeting a missing id. Reading a list is lenient and skips such an entry, while
 * building a change by hand reports a broken contract and still gives the object.
 */
#include "client/caps/cap_change_waiting.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CapChangeWaiting, ReadsEachVersionOnceWithItsDefaults) {
  const auto changes = JSONValue::parse(R"([
      {"versionId":"v1","title":"  Faster  ","request":"speed","byAgent":true},
      {"versionId":"v1","title":"Later duplicate"},
      {"versionId":7,"title":12,"byAgent":"true"},
      {"versionId":"   ","title":"blank id"},
      {"versionId":1.5},
      {"versionId":"v2","title":"   ","byAgent":1},
      "v3", null])");
  // The first "v1" wins and the later one is ignored, title included. Blank text and 1.5 are no
  // ids, but 7 is. Only a real true sets byAgent, so "true" and 1 give false.
  EXPECT_THAT(CapChangeWaiting::list(changes),
              ElementsAre(CapChangeWaiting("v1", "Faster", "speed", true),
                          CapChangeWaiting("7", "12", std::nullopt, false),
                          CapChangeWaiting("v2", "A change", std::nullopt, false)));
  // A single change outside a list is not read as a list of one.
  for (const char* json : {R"({"versionId":"v"})", R"("v")", "null"}) {
    SCOPED_TRACE(json);
    EXPECT_THAT(CapChangeWaiting::list(JSONValue::parse(json)), IsEmpty());
  }
  EXPECT_THAT(CapChangeWaiting::list(std::nullopt), IsEmpty());
}

TEST(CapChangeWaiting, ReportsAVersionWithoutAnIdAndKeepsIt) {
  ScopedContractRecorder contracts;
  // The recorder above has to exist first, since it catches the report made inside this
  // constructor.
  const CapChangeWaiting change("", "t", std::nullopt, false);
  EXPECT_EQ(change.title, "t");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a change is a version",
                                      "VeltoClient/cap_change_waiting.cpp")));
}

}  // namespace
}  // namespace velto
