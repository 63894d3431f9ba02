/*
 * Runs literal JSON through CardAbout and compares the words and link that come out. One path
 * joins a card's items with a separate sender value to get a name, a subject and a Gmail link. The
 * other walks a card's sender facts in a fixed order and stops at the first that yields a line.
 * Day words are built with the current locale and time zone, so the expected text follows the
 * machine running the tests.
 */
#include "client/agents/card_about.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "client/agents/result_words.h"
#include "client/core/json_value.h"
#include "client/core/localized_date.h"

namespace velto {
namespace {

// The sender defaults to JSON null, so a test that passes items alone shows what the items give by
// themselves.
std::optional<CardAbout> aboutOf(const std::string& items, const std::string& sender = "null") {
  return CardAbout::read(JSONValue::parse(items), JSONValue::parse(sender));
}

TEST(CardAbout, ReadsTheFirstObjectAmongEightItems) {
  // The string "x" is passed over and the object after it is read, with the spaces around Ada
  // trimmed.
  const auto about = aboutOf(R"(["x", {"from":" Ada ","subject":"Invoice",
    "gmail":"ada@gmail.com:f1","threadId":"18c2"}])");
  ASSERT_TRUE(about.has_value());
  EXPECT_EQ(about->line(), "From Ada \u00B7 Invoice");
  // The link takes the account from the part of "gmail" before the colon, with @ written as %40,
  // and the thread from "threadId".
  EXPECT_EQ(about->gmailLink, "https://mail.google.com/mail/u/ada%40gmail.com/#all/18c2");
  // Eight numbers come first, so the object is ninth and out of reach.
  EXPECT_EQ(aboutOf(R"([1,2,3,4,5,6,7,8,{"from":"Ada"}])"), std::nullopt);
  EXPECT_EQ(aboutOf(R"({"from":"Ada"})"), std::nullopt);

  // An empty item still counts as an object, so the sender fills the gap: a blank name gives way
  // to the address.
  EXPECT_EQ(aboutOf(R"([{}])", R"({"name":"  ","address":"ada@x.org"})")->from, "ada@x.org");
  EXPECT_EQ(aboutOf(R"([{}])", R"({"name":"Ada","address":"ada@x.org"})")->from, "Ada");
  EXPECT_EQ(aboutOf(R"([{}])", R"("Ada")")->from, std::nullopt);
}

TEST(CardAbout, LineOfWhatIsThere) {
  EXPECT_EQ(aboutOf(R"([{"from":"Ada"}])")->line(), "From Ada");
  EXPECT_EQ(aboutOf(R"([{"subject":"Invoice"}])")->line(), "Invoice");
  EXPECT_EQ(aboutOf(R"([{"thread_id":"18c2"}])")->line(), "Open in Gmail");
  // Reading succeeds here; it is the line that is missing, because no field was found.
  EXPECT_EQ(aboutOf(R"([{}])")->line(), std::nullopt);
}

std::optional<std::string> senderLineOf(const std::string& card) {
  return CardAbout::senderLine(JSONValue::parse(card));
}

TEST(CardAbout, SenderLineTakesTheFirstStepThatReads) {
  // This is the same instant as the 2026-03-05T10:00:00Z timestamps in the rows below.
  const Date tenAM =
      Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 5}) + std::chrono::hours(10);
  const std::string day =
      ResultWords::day(tenAM, LocalizedDate::currentLocale(), LocalizedDate::currentTimeZone());
  const std::string unavailable(CardAbout::memoryUnavailableLine);
  // Many rows hold a second usable fact to pin the order. An answer of "not useful" cannot be
  // read, so "own" speaks instead, and a youWrote of 0 moves on to sharedThreads. A step can also
  // end the search without a line: an empty senders list hides "timed_out", and senders_unread
  // decides over sendersUnread even when its value is unknown.
  const struct {
    const char* name;
    std::string card;
    std::optional<std::string> line;
  } cases[] = {
      {"own line", R"({"sender_line":" Known sender ","senders":[{"own":true}]})", "Known sender"},
      {"301-character line passed over",
       R"({"senderLine":")" + std::string(301, 'x') + R"(","senders":[{"own":true}]})",
       "From one of your own addresses"},
      {"timed out", R"({"senders_unread":"timed_out"})", std::string(CardAbout::timedOutLine)},
      {"snake case decides", R"({"senders_unread":"late","sendersUnread":"timed_out"})",
       std::nullopt},
      {"empty senders", R"({"senders":[],"senders_unread":"timed_out"})", std::nullopt},
      {"senders not a list", R"({"senders":{"own":true}})", std::nullopt},
      {"sender's line", R"({"senders":[{"line":" Met at a fair ","own":true}]})", "Met at a fair"},
      {"memory unavailable", R"({"senders":[{"memoryAvailable":false,"own":true}]})", unavailable},
      {"unavailable code",
       R"({"senders":[{"memory_available":true,"code":"memory_unavailable"}]})", unavailable},
      {"sender not an object", R"({"senders":["Ada"]})", std::nullopt},
      {"answer with a reason",
       R"({"senders":[{"answers":[{"answer":"not_useful","reason":"not_urgent","at":"2026-03-05T10:00:00Z"}]}]})",
       "You said Not useful: not urgent, " + day},
      {"reason only for not useful",
       R"({"senders":[{"answers":[{"answer":"done","reason":"not_urgent"}]}]})", "You said Done"},
      {"answer with a space goes on",
       R"({"senders":[{"answers":[{"answer":"not useful"}],"own":true}]})",
       "From one of your own addresses"},
      {"first contact", R"({"senders":[{"first_contact":true}]})", "First email from this sender"},
      {"wrote once", R"({"senders":[{"youWrote":1}]})", "You've written to them once"},
      {"wrote three times",
       R"({"senders":[{"you_wrote":3,"youLastWrote":"2026-03-05T10:00:00Z"}]})",
       "You've written to them 3 times, last " + day},
      {"wrote, without a count", R"({"senders":[{"youWrote":true}]})", "You've written to them"},
      {"wrote zero goes on", R"({"senders":[{"youWrote":0,"sharedThreads":1}]})",
       "You've both written in 1 thread"},
      {"shared threads", R"({"senders":[{"shared_threads":2}]})", "You've both written in 2 threads"},
      {"they wrote", R"({"senders":[{"theyWroteThreads":2}]})",
       "They've written in 2 threads; you haven't written to them"},
      {"nothing known", R"({"senders":[{}]})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(senderLineOf(c.card), c.line);
  }
}

}  // namespace
}  // namespace velto
