/*
 * Pins the wording of file sizes and of the message for a file over the limit, including the
 * points where the unit or the rounding changes.
 */
#include "client/conversations/chat_file_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

TEST(ChatFileWords, Size) {
  struct Case {
    std::int64_t bytes;
    const char* words;
  };
  // Units are decimal and the unit is picked before rounding, so 999,999 stays in KB and reads
  // 1000 KB. One decimal is kept below 10,000,000 bytes: 9,999,999 gives 10.0 MB, one byte more
  // gives 10 MB.
  const Case cases[] = {
      {0, "0 bytes"},           {999, "999 bytes"},         {1'000, "1 KB"},
      {1'499, "1 KB"},          {1'500, "2 KB"},            {999'999, "1000 KB"},
      {1'000'000, "1.0 MB"},    {9'949'999, "9.9 MB"},      {9'999'999, "10.0 MB"},
      {10'000'000, "10 MB"},    {31'000'000, "31 MB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(ChatFileWords::size(c.bytes), c.words);
  }
}

TEST(ChatFileWords, TooLarge) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(ChatFileWords::tooLarge("clip.mov", 31'000'000),
            "clip.mov is 31 MB; files can be up to 25 MB");
  EXPECT_EQ(ChatFileWords::tooLarge("", 30'000'000), "This file is 30 MB; files can be up to 25 MB");
  // The name is cut at 80 characters as a person sees them, never inside one.
  std::string accents;
  // An e with a combining accent takes 3 bytes but shows as one character, so 81 of them are cut
  // to 80, which is 240 bytes.
  for (int i = 0; i < 81; ++i) accents += "e\xCC\x81";
  EXPECT_EQ(ChatFileWords::tooLarge(accents, 30'000'000),
            accents.substr(0, 80 * 3) + " is 30 MB; files can be up to 25 MB");
  EXPECT_THAT(contracts.violations(), ::testing::IsEmpty());
  // Ten bytes breaks the precondition, which is recorded while the words still come back.
  EXPECT_EQ(ChatFileWords::tooLarge("a", 10), "a is 10 bytes; files can be up to 25 MB");
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                 "a file over the limit",
                                                 "VeltoClient/chat_file_words.cpp")));
}

}  // namespace
}  // namespace velto
