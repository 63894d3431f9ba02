/*
 * Checks the calls behind the "about you" card: reading it, marking a version seen, and
 * withdrawing, correcting or adding a line. Replies are set with answer() before a call is made.
 * The three tests cover what a valid call sends, which broken preconditions stop a call before
 * anything is sent, and how replies are read, where one out of shape becomes a VeltoError that
 * names the tool.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/core/velto_error.h"
#include "client/memory/memory_api.h"
#include "tests/client/memory/memory_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::failureOf;
using testing::MemoryAPITest;
using ::testing::Optional;

constexpr const char* kFile = "VeltoClient/about_you_operations.cpp";
constexpr const char* kLine = "11111111-0000-4000-8000-000000000001";
constexpr const char* kKey = "22222222-0000-4000-8000-000000000002";
// Upper case on purpose: the key has to arrive exactly as given, not turned to lower case.
constexpr const char* kUpperKey = "ABCDEFAB-0000-4000-8000-00000000000F";

// Shared by all unreadable replies to this tool: the text depends on the tool's name, not on what
// was wrong with the reply.
const std::string kUnreadableSeen =
    "Velto's answer to velto_about_you_seen couldn't be read. This app may need an update.";

TEST_F(MemoryAPITest, SendsEachCardInput) {
  // All three tools need a readable reply, since each call reads what comes back; an unreadable
  // one would throw even though the right input was sent.
  answer("velto_about_you",
         R"({"waiting":"Soon","changes":{"first_look":false,"added":[],"reworded":[],"dropped":[]},
             "own_lines":0,"max_lines":1})");
  answer("velto_about_you_seen", R"({"seen":{"version":7}})");
  answer("velto_takeaway_review", R"({"applied":{"status":"done"}})");
  const std::string words200(200, 'w');
  // The calls wait in lambdas until expectSends runs them. A line or text that wasn't given is
  // left out of the body, not sent as null. The added text is one space, 198 letters and one
  // space: exactly 200 with the spaces counted, and they are sent untrimmed.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"read the card", [&] { (void)api.aboutYou(); }, "velto_about_you", "{}"},
      {"mark version 1 seen", [&] { api.markCardSeen(1); }, "velto_about_you_seen", R"({"version":1})"},
      {"withdraw", [&] { (void)api.reviewCard(CardChoice::withdraw, kLine, {}, kUpperKey); },
       "velto_takeaway_review",
       R"({"action":"withdraw","idempotencyKey":")" + std::string(kUpperKey) + R"(","lineId":")" +
           kLine + R"(","viewKey":"card:self"})"},
      {"add 200 code points, untrimmed",
       [&] { (void)api.reviewCard(CardChoice::add, {}, " " + std::string(198, 'w') + " ", kKey); },
       "velto_takeaway_review",
       R"({"action":"add","idempotencyKey":")" + std::string(kKey) + R"(","text":" )" +
           std::string(198, 'w') + R"( ","viewKey":"card:self"})"},
      {"correct an upper-case line",
       [&] { (void)api.reviewCard(CardChoice::correct, "AAAAAAAA-0000-4000-8000-000000000001", "Tea", kKey); },
       "velto_takeaway_review",
       R"({"action":"correct","idempotencyKey":")" + std::string(kKey) +
           R"(","lineId":"AAAAAAAA-0000-4000-8000-000000000001","text":"Tea","viewKey":"card:self"})"},
  };
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(MemoryAPITest, RefusesBrokenCardPreconditionsWithoutSending) {
  // The preconditions are about the version, the line, the words and the key. The correct with
  // "line-1" and a tab breaks two of them and expects the phrase about the line, which fixes the
  // order: the line is checked before the words. Versions start at 1, and the limit of 200 counts
  // code points, so 201 is the first length refused. The keys one digit short and one too long
  // have 35 and 37 characters where a UUID has 36.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"version 0", [&] { api.markCardSeen(0); }, "a version of the card"},
      {"a negative version", [&] { api.markCardSeen(-2); }, "a version of the card"},
      {"withdraw without a line", [&] { (void)api.reviewCard(CardChoice::withdraw, {}, {}, kKey); },
       "a withdraw and a correct name a line, an add none"},
      {"an add with a line", [&] { (void)api.reviewCard(CardChoice::add, kLine, "Tea", kKey); },
       "a withdraw and a correct name a line, an add none"},
      {"a correct whose line is no UUID, before its words",
       [&] { (void)api.reviewCard(CardChoice::correct, "line-1", "\t", kKey); },
       "a withdraw and a correct name a line, an add none"},
      {"a withdraw with words", [&] { (void)api.reviewCard(CardChoice::withdraw, kLine, "Tea", kKey); },
       "a correct and an add say one line of up to 200 characters"},
      {"an add of 201 code points",
       [&] { (void)api.reviewCard(CardChoice::add, {}, std::string(201, 'w'), kKey); },
       "a correct and an add say one line of up to 200 characters"},
      {"an add of white space", [&] { (void)api.reviewCard(CardChoice::add, {}, "  ", kKey); },
       "a correct and an add say one line of up to 200 characters"},
      {"an add with a newline", [&] { (void)api.reviewCard(CardChoice::add, {}, "Tea\nand", kKey); },
       "a correct and an add say one line of up to 200 characters"},
      {"a correct without words", [&] { (void)api.reviewCard(CardChoice::correct, kLine, {}, kKey); },
       "a correct and an add say one line of up to 200 characters"},
      {"a key that is no UUID", [&] { (void)api.reviewCard(CardChoice::withdraw, kLine, {}, "key-1"); },
       "one key per choice, a UUID"},
      {"a key one digit short of a UUID",
       [&] { (void)api.reviewCard(CardChoice::withdraw, kLine, {}, std::string(kKey).substr(1)); },
       "one key per choice, a UUID"},
      {"a key one digit past a UUID",
       [&] { (void)api.reviewCard(CardChoice::withdraw, kLine, {}, std::string(kKey) + "0"); },
       "one key per choice, a UUID"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(MemoryAPITest, ReadsTheSeenAnswerAndTheCard) {
  // The version must be there and be a whole number; "3" isn't parsed and 2.5 isn't rounded.
  const struct {
    const char* answer;
    bool readable;
  } cases[] = {
      {R"({"seen":{"version":7}})", true},
      {R"({"seen":{}})", false},
      {R"({"seen":{"version":"3"}})", false},
      {R"({"seen":{"version":2.5}})", false},
      {R"({"seen":3})", false},
      {R"({})", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Sets the reply for this pass, so it has to come before the call.
    answer("velto_about_you_seen", c.answer);
    // Marks version 3 while the readable reply says 7: the two needn't agree for the call to
    // succeed.
    const auto failure = failureOf<VeltoError>([&] { api.markCardSeen(3); });
    if (c.readable) {
      // Calls a second time, so that an exception is reported here as a failure of the readable
      // case.
      EXPECT_NO_THROW(api.markCardSeen(3));
    } else {
      EXPECT_THAT(failure, Optional(IsVeltoError(VeltoError::Code::unreadable, kUnreadableSeen)));
    }
  }

  // A null card with most of the other members missing can't be read, and no half-filled card is
  // returned.
  answer("velto_about_you", R"({"card":null,"changes":{"first_look":false}})");
  EXPECT_THAT(failureOf<VeltoError>([&] { (void)api.aboutYou(); }),
              Optional(IsVeltoError(VeltoError::Code::unreadable,
                                    "Velto's answer to velto_about_you couldn't be read. This app "
                                    "may need an update.")));
  answer("velto_takeaway_review", R"({"applied":{"status":"withdrawn"},"duplicate":true})");
  // The status is handed on as the word that was sent. A duplicate is a normal result with a flag,
  // not an error, so repeating a choice under the same key doesn't throw.
  const TakeawayReviewed reviewed = api.reviewCard(CardChoice::withdraw, kLine, {}, kKey);
  EXPECT_EQ(reviewed.status, "withdrawn");
  EXPECT_TRUE(reviewed.duplicate);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
