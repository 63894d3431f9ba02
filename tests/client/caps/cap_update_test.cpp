// Changing a cap one setting at a time, against the loopback fake Core server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "client/caps/caps_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::CapsAPITest;
using testing::failureOf;
using testing::repeated;

// The check on the cap id is reported under this file name too, not only the checks on the
// changes.
constexpr const char* kFile = "VeltoClient/cap_update.cpp";

TEST(CapChange, ReadsItsRawValuesExactly) {
  EXPECT_EQ(fromRawValue<CapChange::Span>("month"), CapChange::Span::month);
  // Raw values are matched with their case, so "Week" names no span.
  EXPECT_EQ(fromRawValue<CapChange::Span>("Week"), std::nullopt);
  EXPECT_EQ(fromRawValue<CapChange::AskBefore>("changes"), CapChange::AskBefore::changes);
  EXPECT_EQ(CapChange::turns(3), CapChange::turns(3));
  // Both hold no number, but they change different settings. Equality therefore has to compare the
  // kind of change as well as its value.
  EXPECT_NE(CapChange::turns(std::nullopt), CapChange::runsPerHour(std::nullopt));
}

TEST_F(CapsAPITest, SendsEachChangeAsOneKey) {
  answer("velto_cap_update", R"({"ok":true,"cap":{}})");
  // Bodies are compared as text, so the expected keys have to stand in alphabetical order, which
  // puts askBefore ahead of capId. A spend limit of 0 is sent as a real limit, while no amount
  // sends null and drops the currency and period. For turns, null asks for the usual number and
  // the text "unlimited" lifts it. The handle of 60, the 1,000 runs and the 10,000 turns are the
  // largest values accepted.
  const struct {
    const char* name;
    CapChange change;
    std::string body;
  } cases[] = {
      {"rename of 60", CapChange::rename(repeated("h", 60)),
       R"({"capId":"c1","handle":")" + repeated("h", 60) + R"("})"},
      {"rename of a space", CapChange::rename(" "), R"({"capId":"c1","handle":" "})"},
      {"ask before", CapChange::askBefore(CapChange::AskBefore::always),
       R"({"askBefore":"always","capId":"c1"})"},
      {"first message", CapChange::firstMessage(false), R"({"askFirstMessage":false,"capId":"c1"})"},
      {"spend 0", CapChange::spendLimit(0, "EUR", "task"),
       R"({"capId":"c1","spendLimit":{"amount":0,"currency":"EUR","period":"task"}})"},
      {"spend 12.5", CapChange::spendLimit(12.5, "usd", "month"),
       R"({"capId":"c1","spendLimit":{"amount":12.5,"currency":"usd","period":"month"}})"},
      {"no spend limit", CapChange::spendLimit(std::nullopt, "EUR", "day"),
       R"({"capId":"c1","spendLimit":null})"},
      {"runs 1,000", CapChange::runsPerHour(1000), R"({"capId":"c1","runsPerHour":1000})"},
      {"usual runs", CapChange::runsPerHour(std::nullopt), R"({"capId":"c1","runsPerHour":null})"},
      {"turns 10,000", CapChange::turns(10000), R"({"capId":"c1","turns":10000})"},
      {"usual turns", CapChange::turns(std::nullopt), R"({"capId":"c1","turns":null})"},
      {"unlimited turns", CapChange::unlimitedTurns(), R"({"capId":"c1","turns":"unlimited"})"},
      {"extend a month", CapChange::extend(CapChange::Span::month),
       R"({"capId":"c1","extend":"month"})"},
      {"no end", CapChange::noEnd(), R"({"capId":"c1","expiresAt":null})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue answered = api.update("c1", c.change);
    EXPECT_EQ(lastBody("velto_cap_update"), c.body);
    // The answer is handed back as it came; the empty cap in it is not refused.
    EXPECT_EQ(answered["ok"].boolValue(), true);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// This change goes to a different tool, as a new rule on the cap, instead of to velto_cap_update.
TEST_F(CapsAPITest, SendsARuleForEachUseAsARule) {
  answer("velto_rule_set", R"("made")");
  const JSONValue answered =
      api.update("c1", CapChange::tellEachUse(" tell me ", repeated("s", 300)));
  // The person's words keep their outer spaces, and a summary of 300 characters is the longest
  // accepted.
  EXPECT_EQ(lastBody("velto_rule_set"),
            R"({"action":"create","capId":"c1","effect":"watch","summary":")" +
                repeated("s", 300) + R"(","words":" tell me "})");
  EXPECT_EQ(answered.string(), "made");
  // One request in all shows that no velto_cap_update goes out beside the rule.
  EXPECT_EQ(core.requestCount(), 1u);
}

TEST_F(CapsAPITest, RefusesChangesThatBreakTheirRuleBeforeSending) {
  // Comparisons with NaN are false, so a plain test for a negative amount would let it through,
  // and infinity is not negative either. JSON has no number for either of them, so both have to be
  // refused before the body is written.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double inf = std::numeric_limits<double>::infinity();
  const char* spend = "an amount or none, a currency and a period";
  // Several cases sit one step past a limit that the tests above accept: a handle of 61, 1,001
  // runs, 10,001 turns and a summary of 301. Currency and period are checked even when there is no
  // amount, although neither would then be sent. The changes can be built with bad values, since
  // it is the update call that refuses them.
  const struct {
    const char* name;
    std::string capId;
    CapChange change;
    const char* phrase;
  } cases[] = {
      {"cap of 41", repeated("c", 41), CapChange::noEnd(), "a cap is named by its id"},
      {"empty handle", "c1", CapChange::rename(""), "a handle of 1 to 60 characters"},
      {"handle of 61", "c1", CapChange::rename(repeated("h", 61)),
       "a handle of 1 to 60 characters"},
      {"negative", "c1", CapChange::spendLimit(-0.01, "EUR", "day"), spend},
      {"not a number", "c1", CapChange::spendLimit(nan, "EUR", "day"), spend},
      {"infinite", "c1", CapChange::spendLimit(inf, "EUR", "day"), spend},
      {"currency of 2", "c1", CapChange::spendLimit(1, "EU", "day"), spend},
      {"currency of 4", "c1", CapChange::spendLimit(1, "EURO", "day"), spend},
      {"a year", "c1", CapChange::spendLimit(1, "EUR", "year"), spend},
      {"Week", "c1", CapChange::spendLimit(std::nullopt, "EUR", "Week"), spend},
      {"no amount, bad currency", "c1", CapChange::spendLimit(std::nullopt, "E", "day"), spend},
      {"runs 0", "c1", CapChange::runsPerHour(0), "1 to 1,000 runs an hour, or the usual"},
      {"runs 1,001", "c1", CapChange::runsPerHour(1001), "1 to 1,000 runs an hour, or the usual"},
      {"turns 0", "c1", CapChange::turns(0), "1 to 10,000 turns, or the usual"},
      {"turns 10,001", "c1", CapChange::turns(10001), "1 to 10,000 turns, or the usual"},
      {"summary of 301", "c1", CapChange::tellEachUse("w", repeated("s", 301)),
       "the person's words and the rule in a few words"},
      {"no words", "c1", CapChange::tellEachUse("", "s"),
       "the person's words and the rule in a few words"},
      {"words of 2,001", "c1", CapChange::tellEachUse(repeated("w", 2001), "s"),
       "the person's words and the rule in a few words"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder gathers reports across the whole loop, so each case looks only at those added
    // after this count.
    const std::size_t before = contracts.violations().size();
    EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.update(c.capId, c.change); }));
    // Exactly one new report is expected, so a refused change must not trip a second check on its
    // way out.
    EXPECT_THAT(testing::violationsSince(contracts, before),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  // Counted after the whole loop: not one of the refused changes reached the server.
  EXPECT_EQ(core.requestCount(), 0u);
}

}  // namespace
}  // namespace velto
