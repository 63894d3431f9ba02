/*
 * Checks which content blocks are kept as a message's files and how their keys are rewritten. The
 * helper here builds numbered attachment blocks, which the shared blocks function parses into the
 * list that readRetainedFiles filters.
 */
#include "client/conversations/retained_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

// The number goes into "n", to tell later which blocks were kept, and into the last two digits of
// the id, which keeps it a well-formed UUID for values from 0 to 99.
std::string attachment(int n, const std::string& key = "attachment_id") {
  char id[64];
  std::snprintf(id, sizeof id, "3f2504e0-4f89-41d3-9a0c-0305e82c33%02d", n);
  return R"({"type":"attachment","n":)" + std::to_string(n) + R"(,")" + key + R"(":")" + id + "\"}";
}

TEST(RetainedFiles, KeepsTheFirstFiveWithUUIDs) {
  ScopedContractRecorder contracts;
  // The block with a malformed id and the image come between the valid ones to show that skipped
  // blocks do not use up the five places.
  const std::string json = "[" + std::string(R"({"type":"attachment","attachment_id":"nope"},)") +
                           attachment(1) + "," + R"({"type":"image"},)" + attachment(2) + "," +
                           attachment(3) + "," + attachment(4) + "," + attachment(5) + "," +
                           attachment(6) + "]";
  const auto files = readRetainedFiles(testing::blocks(json));
  ASSERT_EQ(files.size(), 5U);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Files 1 to 5 remain in their original order, and the sixth is dropped.
    EXPECT_EQ(files[i]["n"].intValue(), static_cast<std::int64_t>(i + 1));
  }
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
}

TEST(RetainedFiles, RewritesKeysToSnakeCase) {
  const auto files = readRetainedFiles(testing::blocks(
      "[" + attachment(7, "attachmentId") +
      R"(,{"type":"attachment","attachment_id":"3F2504E0-4F89-41D3-9A0C-0305E82C3399","fileName":"A.pdf","meta":{"sizeBytes":3}}])"));
  ASSERT_EQ(files.size(), 2U);
  EXPECT_EQ(files[0]["attachment_id"].string(), "3f2504e0-4f89-41d3-9a0c-0305e82c3307");
  // The camel-case key is replaced, not kept beside the new one.
  EXPECT_FALSE(files[0]["attachmentId"]);
  // The id keeps its letter case; keys are rewritten at every depth, values never.
  EXPECT_EQ(files[1]["attachment_id"].string(), "3F2504E0-4F89-41D3-9A0C-0305E82C3399");
  EXPECT_EQ(files[1]["file_name"].string(), "A.pdf");
  EXPECT_EQ(files[1]["meta"]["size_bytes"].intValue(), 3);
}

}  // namespace
}  // namespace velto
