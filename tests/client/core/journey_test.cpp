/*
 * Pins the fixed vocabulary of journeys: their words, time budgets, check words, outcomes and the
 * catalog's lists. The expected values are written out by hand, so a renamed word, a changed
 * budget or a reordered case fails here. Words are tested in both directions, from case to text
 * and back, and near misses must be refused.
 */
#include "client/core/journey.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(Journey, WordsBudgetsAndChecksFollowTheCatalogOrder) {
  struct Case {
    Journey journey;
    std::string_view word;
    std::int64_t budget;
  };
  // The rows stand in the declaration order of the enum, since the loop below pairs row i with
  // case i. A new journey needs a row at its own position, with its budget in milliseconds:
  // chat.live has 15000, which is 15 seconds.
  const Case cases[] = {
      {Journey::appLaunch, "app.launch", 10000},        {Journey::appRecovery, "app.recovery", 300000},
      {Journey::appUpdate, "app.update", 300000},       {Journey::signin, "signin", 120000},
      {Journey::chatList, "chat.list", 10000},          {Journey::chatOpen, "chat.open", 10000},
      {Journey::chatLive, "chat.live", 15000},          {Journey::chatSend, "chat.send", 45000},
      {Journey::voiceSend, "voice.send", 120000},       {Journey::voiceTranscribe, "voice.transcribe", 900000},
      {Journey::fileSend, "file.send", 120000},         {Journey::fileOpen, "file.open", 30000},
      {Journey::pushReceive, "push.receive", 300000},   {Journey::spaceOpen, "space.open", 10000},
      {Journey::agentTurn, "agent.turn", 600000},
  };
  const auto all = allCases<Journey>();
  // These sizes are asserted, not just expected, because the loop runs to all.size() and would
  // read past the end of cases if the enum had grown.
  ASSERT_EQ(all.size(), std::size(cases));
  ASSERT_EQ(JourneyCatalog::budgets().size(), std::size(cases));
  for (std::size_t i = 0; i < all.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.word);
    EXPECT_EQ(all[i], c.journey);
    EXPECT_EQ(rawValue(c.journey), c.word);
    EXPECT_EQ(fromRawValue<Journey>(c.word), c.journey);
    EXPECT_EQ(budgetMs(c.journey), c.budget);
    // These two journeys have check words, compared in full after the loop. The others must have
    // none, which agrees with the catalog holding two check lists.
    if (c.journey != Journey::appRecovery && c.journey != Journey::signin) {
      EXPECT_THAT(checks(c.journey), IsEmpty());
    }
  }
  EXPECT_THAT(checks(Journey::signin), ElementsAre("pending", "setup", "signed-in", "keychain", "saved"));
  EXPECT_THAT(checks(Journey::appRecovery),
              ElementsAre("blocked", "repeated", "renderer", "unresponsive"));
  EXPECT_EQ(JourneyCatalog::checks().size(), 2u);
}

TEST(Journey, WordsMatchExactly) {
  // Matching does not fold case, trim or accept a part: "push" is only the start of
  // "push.receive", and "chat_list" has the wrong separator.
  for (const char* text : {"Chat.list", "chat.list ", " signin", "SIGNIN", "push", "", "chat_list"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(fromRawValue<Journey>(text), std::nullopt);
  }
}

TEST(JourneyOutcome, WordsInCatalogOrder) {
  std::vector<std::string_view> words;
  for (const auto outcome : allCases<JourneyOutcome>()) {
    words.push_back(rawValue(outcome));
    // Each word must lead back to its own case, so two outcomes cannot share a word.
    EXPECT_EQ(fromRawValue<JourneyOutcome>(rawValue(outcome)), outcome);
  }
  EXPECT_THAT(words, ElementsAre("ok", "http", "timeout", "offline", "dns", "tls", "unreadable",
                                 "refused", "abandoned", "local"));
  EXPECT_EQ(fromRawValue<JourneyOutcome>("OK"), std::nullopt);
}

TEST(JourneyCatalog, FixedVocabulary) {
  EXPECT_EQ(JourneyCatalog::schema, "velto-journeys/v1");
  EXPECT_THAT(JourneyCatalog::surfaces, ElementsAre("iphone", "ipad", "mac", "android", "web",
                                                    "desktop", "daemon", "cli", "canary"));
  EXPECT_THAT(JourneyCatalog::networks, ElementsAre("wifi", "cellular", "wired", "none", "unknown"));
  EXPECT_THAT(JourneyCatalog::streamCloseReasons,
              ElementsAre("client_gone", "server_error", "reconnect", "deploy", "auth", "access"));
  EXPECT_TRUE(JourneyCatalog::isSurface("mac"));
  EXPECT_TRUE(JourneyCatalog::isSurface("canary"));
  // "macos" begins with a valid surface, and "Mac" and "mac " differ from it by one character.
  // Each is refused.
  for (const char* other : {"macos", "Mac", "mac ", ""}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(JourneyCatalog::isSurface(other));
  }
}

TEST(JourneyCatalog, CheckWordsAreAcceptedOnlyForTheirJourney) {
  struct Case {
    Journey journey;
    std::optional<std::string_view> check;
    bool accepted;
  };
  // A check word counts only for the journey that lists it: "pending" belongs to signin, so it is
  // refused for appRecovery and for chatOpen, which has no checks. Leaving the check out is
  // accepted either way.
  const Case cases[] = {
      {Journey::signin, "signed-in", true},      {Journey::signin, "signed_in", false},
      {Journey::signin, "Saved", false},         {Journey::appRecovery, "renderer", true},
      {Journey::appRecovery, "pending", false},  {Journey::chatOpen, "pending", false},
      {Journey::chatOpen, std::nullopt, true},   {Journey::signin, std::nullopt, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(rawValue(c.journey)) + " " + std::string(c.check.value_or("(none)")));
    EXPECT_EQ(JourneyCatalog::acceptsCheck(c.journey, c.check), c.accepted);
  }
}

}  // namespace
}  // namespace velto
