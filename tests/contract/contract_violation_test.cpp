/*
 * Checks the two texts a violation gives: the description, which includes the message and is also
 * what streaming prints, and the report words, which name only the kind, the place and an error
 * type if there is one.
 */
#include "contract/contract_violation.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velto {
namespace {

TEST(ContractViolation, DescriptionAndReportWords) {
  const ContractViolation plain(ContractKind::precondition, "a page of 1 to 100",
                                "VeltoClient/chat_api.cpp", 57);
  EXPECT_EQ(plain.description(),
            "precondition failed: a page of 1 to 100 (VeltoClient/chat_api.cpp:57)");
  EXPECT_EQ(plain.reportWords(), "precondition failed at VeltoClient/chat_api.cpp:57");
  std::ostringstream printed;
  printed << plain;
  EXPECT_EQ(printed.str(), plain.description());

  // The last argument is the error type; it reaches the report words, while the message does not.
  const ContractViolation afterError(ContractKind::invariant, "an unexpected error: Oops",
                                     "VeltoClient/x.cpp", 3, "Oops");
  EXPECT_EQ(afterError.reportWords(),
            "invariant failed at VeltoClient/x.cpp:3, after an unexpected Oops");
  EXPECT_EQ(afterError.reportWords().find("an unexpected error"), std::string::npos);
}

}  // namespace
}  // namespace velto
