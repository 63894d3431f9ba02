/*
 * Checks a thread page built in memory, with no JSON: the rules `make` reports on, receipts taken
 * from the read map, the latest turn of a message, and how far the viewer's own message has got
 * with its recipients. The helpers go through `make`, so their values pass its rules; some tests
 * then assign fields directly to reach states `make` would not leave behind. Where contracts
 * matter, a `ScopedContractRecorder` gathers the violations for the test to compare.
 */
#include "client/conversations/thread_page.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/conversations/internal/id_set.h"
#include "tests/client/conversations/reader_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::at;

// The file each expected violation must name; it has to match what the contract check reports.
constexpr const char* kFile = "VeltoClient/thread_page.cpp";

ThreadMessage message(std::string id, std::optional<std::string> clientKey = std::nullopt) {
  ThreadMessage::Parts parts;
  parts.id = std::move(id);
  parts.clientKey = std::move(clientKey);
  return ThreadMessage::make(std::move(parts));
}

// The varying arguments are the ones `latestTurn` matches and ranks by. Mind the order: this
// helper takes the user message before the client key, while `ThreadTurn::make` takes the key
// first.
ThreadTurn turn(std::string id, std::optional<std::string> userMessage,
                std::optional<std::string> clientKey = std::nullopt) {
  return ThreadTurn::make(std::move(id), "completed", std::move(clientKey), std::move(userMessage),
                          std::nullopt, std::nullopt, std::nullopt, false, {}, std::nullopt,
                          std::nullopt, "", ThreadTurnRecord{}, std::nullopt, std::nullopt);
}

// Shared by default, because an own page gives no receipt details and reports no stage beyond
// `sent`.
ThreadPage page(bool shared = true) {
  ThreadPage::Parts parts;
  parts.conversationID = "c1";
  parts.shared = shared;
  return ThreadPage::make(std::move(parts));
}

// The id set behind the page's repeat checks keeps telling repeats apart when it holds more
// ids than it was sized for, and an empty id is an id like any other.
TEST(ThreadPage, IDSetTellsRepeatsApartPastItsSize) {
  std::vector<std::string> ids = {""};
  for (int i = 0; i < 200; ++i) ids.push_back("m" + std::to_string(i));
  // Sized for 2 and then given 201 ids, so it has to grow many times over without losing or
  // doubling one.
  conversations_internal::IDSet set(2);
  for (const auto& id : ids) EXPECT_TRUE(set.insert(id)) << id;
  for (const auto& id : ids) {
    // The lookup uses a fresh copy of the text, so an id has to be found by its content and not by
    // its address.
    EXPECT_TRUE(set.contains(std::string(id))) << id;
    EXPECT_FALSE(set.insert(std::string(id))) << id;
  }
  EXPECT_EQ(set.size(), ids.size());
  // "m200" is one past the last id stored, and "m" is the beginning of nearly all of them; neither
  // may be found through a partial match.
  EXPECT_FALSE(set.contains("m200"));
  EXPECT_FALSE(set.contains("m"));
}

TEST(ThreadPage, MakeReportsEachBrokenRuleAndStillBuilds) {
  struct Case {
    const char* phrase;
    // Spoils one thing in otherwise sound parts. The table can hold plain function pointers
    // because none of the lambdas captures anything.
    void (*breakIt)(ThreadPage::Parts&);
  };
  const Case cases[] = {
      {"a page is of a conversation", [](ThreadPage::Parts& p) { p.conversationID.clear(); }},
      {"at most twenty agents at work, each in words",
       [](ThreadPage::Parts& p) { p.agentsWorking = std::vector<std::string>(21, "busy"); }},
      {"at most twenty agents at work, each in words",
       [](ThreadPage::Parts& p) { p.agentsWorking = {"busy", ""}; }},
      {"every message once",
       [](ThreadPage::Parts& p) { p.messages = {message("m1"), message("m1")}; }},
      {"a cards revision of at most 200 characters",
       [](ThreadPage::Parts& p) { p.cardsRevision = ""; }},
      {"a cards revision of at most 200 characters",
       [](ThreadPage::Parts& p) { p.cardsRevision = std::string(201, 'r'); }},
  };
  for (const auto& c : cases) {
    // A recorder for each case, so that a violation from one does not count in the next.
    ScopedContractRecorder contracts;
    ThreadPage::Parts parts;
    parts.conversationID = "c1";
    c.breakIt(parts);
    // Counted before the parts are moved away. For the repeated message the count is 2 before and
    // after: `make` reports the repeat but does not remove it.
    const auto messages = parts.messages.size();
    const auto built = ThreadPage::make(std::move(parts));
    EXPECT_EQ(built.messages.size(), messages);
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)))
        << c.phrase;
  }
  // The greatest values allowed, 20 agents and a revision of 200 characters, must pass without a
  // violation. Optional members that were not given stay empty.
  ScopedContractRecorder contracts;
  ThreadPage::Parts sound;
  sound.conversationID = "c1";
  sound.agentsWorking = std::vector<std::string>(20, "busy");
  sound.cardsRevision = std::string(200, 'r');
  const auto built = ThreadPage::make(std::move(sound));
  EXPECT_TRUE(built.agentApprovalLinks.empty());
  EXPECT_EQ(built.historyAuthority, std::nullopt);
  EXPECT_FALSE(built.confirmedHistory);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(ThreadPage, ReceiptsComeFromTheReadMapOnlyWhenNoneAreGiven) {
  ThreadPage::Parts parts;
  parts.conversationID = "c1";
  parts.read = {{"Ann", "m1"}, {"bob", "m2"}};
  // The parts are copied in, not moved, because they are used again below with a receipt list
  // added.
  const auto fromMap = ThreadPage::make(parts);
  EXPECT_THAT(fromMap.receipts,
              ElementsAre(ThreadReceipt{"ann", "m1", std::nullopt, std::nullopt, std::nullopt},
                          ThreadReceipt{"bob", "m2", std::nullopt, std::nullopt, std::nullopt}));
  // An empty list is still a list that was given, so the read map is no longer consulted.
  parts.receipts = std::vector<ThreadReceipt>{};
  EXPECT_THAT(ThreadPage::make(parts).receipts, IsEmpty());
}

TEST(ThreadPage, ReadMapTakesTheLaterReceiptOfOnePerson) {
  auto built = page();
  // Alice appears twice and her later entry, m5, wins by its place in the list. Bob has a sequence
  // but no message id, so the map has nothing to hold for him.
  built.receipts = {ThreadReceipt{"alice", "m1", std::nullopt, std::nullopt, std::nullopt},
                    ThreadReceipt{"bob", std::nullopt, 3, std::nullopt, std::nullopt},
                    ThreadReceipt{"alice", "m5", std::nullopt, std::nullopt, std::nullopt}};
  EXPECT_EQ(built.read(), (std::map<std::string, std::string>{{"alice", "m5"}}));
}

TEST(ThreadPage, LatestTurnPrefersTheGreatestNumberedTurn) {
  auto built = page(false);
  // Three turns belong to the message: 7 and "abc" by its id, 12 by its key. Compared as numbers
  // 12 is greatest, whereas compared as text "7" would win. Turn 5 belongs to another message.
  built.turns = {turn("7", "m"), turn("12", std::nullopt, "k"), turn("abc", "m"),
                 turn("5", "other")};
  EXPECT_EQ(built.latestTurn(message("m", "k"))->id, "12");
  // Zero and negative ids do not count as numbers here, or 0 would beat -3. With no numbered turn
  // left, the last matching one in the list is chosen.
  built.turns = {turn("abc", "m"), turn("0", "m"), turn("-3", "m")};
  EXPECT_EQ(built.latestTurn(message("m", "k"))->id, "-3");
  // "+4" is read as 4 and ties with "4". The last id is too large for 64 bits, so it does not
  // count as a number and cannot win.
  built.turns = {turn("+4", "m"), turn("4", "m"), turn("99999999999999999999", "m")};
  EXPECT_EQ(built.latestTurn(message("m"))->id, "+4");  // equal numbers: the first
  // Keys match only when both are set.
  built.turns = {turn("1", std::nullopt, "k"), turn("2", std::nullopt, std::nullopt)};
  EXPECT_EQ(built.latestTurn(message("m")), std::nullopt);
  EXPECT_EQ(built.latestTurn(message("m", "k"))->id, "1");
}

ThreadMessage own(std::string author, std::vector<std::string> recipients,
                  std::vector<ThreadHumanReceipt> receipts) {
  ThreadMessage::Parts parts;
  parts.id = "m1";
  parts.authorID = std::move(author);
  parts.intendedHumanRecipients = std::move(recipients);
  parts.humanReceipts = std::move(receipts);
  return ThreadMessage::make(std::move(parts));
}

TEST(ThreadPage, ReceiptStage) {
  const Date t = at("2024-05-01T10:00:00Z");
  // The second field is the delivery time and the third the reading time. These first two receipts
  // have a reading time without a delivery time, and still count as read.
  const ThreadHumanReceipt bRead{"b", std::nullopt, t};
  const ThreadHumanReceipt cRead{"c", std::nullopt, t};
  const ThreadHumanReceipt cDelivered{"c", t, std::nullopt};
  struct Case {
    const char* name;
    bool shared;
    std::optional<std::string> viewer;
    ThreadMessage message;
    ChatReceiptStage stage;
  };
  // The recipient who is furthest behind sets the stage: b has read and c has just been delivered
  // to, so the message is `delivered`; with no receipt from c it is only `sent`. `sent` is also
  // the answer when there is no viewer, no recipient, an own page or someone else's message. The
  // viewer's id is matched in lower case.
  const Case cases[] = {
      {"all read", true, "a", own("a", {"b", "c"}, {bRead, cRead}), ChatReceiptStage::read},
      {"one delivered", true, "a", own("a", {"b", "c"}, {bRead, cDelivered}),
       ChatReceiptStage::delivered},
      {"one missing", true, "a", own("a", {"b", "c"}, {bRead}), ChatReceiptStage::sent},
      {"upper-case viewer", true, "A", own("a", {"b", "c"}, {bRead, cRead}), ChatReceiptStage::read},
      {"own page", false, "a", own("a", {"b", "c"}, {bRead, cRead}), ChatReceiptStage::sent},
      {"no viewer", true, std::nullopt, own("a", {"b", "c"}, {bRead, cRead}),
       ChatReceiptStage::sent},
      {"someone else's", true, "z", own("a", {"b", "c"}, {bRead, cRead}), ChatReceiptStage::sent},
      {"no recipients", true, "a", own("a", {}, {bRead}), ChatReceiptStage::sent},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(page(c.shared).receiptStage(c.message, c.viewer), c.stage) << c.name;
  }
  EXPECT_EQ(fromRawValue<ChatReceiptStage>("delivered"), ChatReceiptStage::delivered);
  // Raw values are matched with their case, so "Read" is no stage.
  EXPECT_EQ(fromRawValue<ChatReceiptStage>("Read"), std::nullopt);
}

using Recipient = ThreadMessageReceiptInfo::Recipient;

TEST(ThreadPage, HumanReceiptInfoOnlyForTheViewersOwnMessage) {
  const auto message = own("a", {"b"}, {});
  const Date now = at("2024-05-01T12:00:00Z");
  EXPECT_EQ(page().humanReceiptInfo(message, std::nullopt, now), std::nullopt);
  EXPECT_EQ(page(false).humanReceiptInfo(message, "a", now), std::nullopt);
  EXPECT_EQ(page().humanReceiptInfo(message, "z", now), std::nullopt);
  // The viewer's id is put in lower case before the comparison, while the message's author is
  // compared as it stands.
  EXPECT_NE(page().humanReceiptInfo(message, "A", now), std::nullopt);
  auto upperAuthor = message;
  upperAuthor.authorID = "A";  // set after make: an upper-case author never matches
  EXPECT_EQ(page().humanReceiptInfo(upperAuthor, "A", now), std::nullopt);
  // No recipients and no held details leave nothing to show. Held details alone are enough, as the
  // last part of the next test shows.
  EXPECT_EQ(page().humanReceiptInfo(own("a", {}, {}), "a", now), std::nullopt);

  const auto info = page().humanReceiptInfo(message, "a", now);
  EXPECT_EQ(info->observedAt, now);
  EXPECT_EQ(info->veltoDiagnosticsObservedAt, std::nullopt);
  EXPECT_EQ(info->coverageNote, std::string(ThreadMessageReceiptInfo::humanCoverageNote));
  // Without a receipt, b is listed as unconfirmed, and with no held name the id serves as the
  // name.
  EXPECT_THAT(info->recipients,
              ElementsAre(Recipient{"b", "b", {"Human client delivery unconfirmed"}}));
}

TEST(ThreadPage, HumanReceiptInfoLinesAndHeldRecipients) {
  ScopedContractRecorder contracts;
  const Date t = at("2024-05-01T10:00:00Z");
  auto message = own("a", {"b", "c", "d", "d"},
                     {{"b", t, t}, {"c", t, std::nullopt}, {"d", std::nullopt, std::nullopt}});
  // make() holds each id once; a list set afterwards may repeat one.
  message.intendedHumanRecipients = std::vector<std::string>{"b", "c", "d", "d"};
  // The first two lines of each held recipient are replaced by what the receipts say, and the rest
  // are kept under a "Velto/agent: " prefix. For Bea, "one" and "two" go, "Velto/agent: picked up"
  // stays as it is, and "working" becomes "Velto/agent: working".
  message.receiptInfo = ThreadMessageReceiptInfo{
      t, t,
      {Recipient{"b", "Bea", {"one", "two", "Velto/agent: picked up", "working"}},
       Recipient{"x", "Xan", {"one", "two", "Velto/agent: Velto/agent: twice"}},
       Recipient{"y", "Yul", {"one", "two"}},
       Recipient{"c", "Cy", {"one", "two", "velto/agent: lower"}}},
      "Server note"};
  // The time passed in lies years after the held one, which shows that held details keep their own
  // observation time.
  const auto info = page().humanReceiptInfo(message, "a", at("2030-01-01T00:00:00Z"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->observedAt, t);
  EXPECT_EQ(info->veltoDiagnosticsObservedAt, t);
  EXPECT_EQ(info->coverageNote,
            "Server note\n" + std::string(ThreadMessageReceiptInfo::humanCoverageNote));
  // Intended recipients come first in their own order, repeats included, followed by held ones
  // nobody intended. Yul had just the two replaced lines, so nothing is left to show and he is
  // omitted. A prefix in lower case is not recognised, so Cy's line gets a second one, while Xan's
  // doubled prefix is left alone.
  EXPECT_THAT(
      info->recipients,
      ElementsAre(Recipient{"b", "Bea",
                            {"Read on a visible human client", "Velto/agent: picked up",
                             "Velto/agent: working"}},
                  Recipient{"c", "Cy",
                            {"Delivered to a human client; reading unconfirmed",
                             "Velto/agent: velto/agent: lower"}},
                  Recipient{"d", "d", {"Human client delivery unconfirmed"}},
                  Recipient{"d", "d", {"Human client delivery unconfirmed"}},
                  Recipient{"x", "Xan", {"Velto/agent: Velto/agent: twice"}}));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Nobody intended and only short held recipients: details without recipients.
  auto bare = own("a", {}, {});
  bare.receiptInfo = ThreadMessageReceiptInfo{t, t, {Recipient{"y", "Yul", {"one"}}}, ""};
  const auto empty = page().humanReceiptInfo(bare, "a", t);
  ASSERT_TRUE(empty);
  EXPECT_THAT(empty->recipients, IsEmpty());
  EXPECT_EQ(empty->coverageNote,
            "\n" + std::string(ThreadMessageReceiptInfo::humanCoverageNote));
}

}  // namespace
}  // namespace velto
