// The places, their links, the open-place intent, and the widget's provider and view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "client/assistant/assistant_keychain.h"
#include "client/core/clock.h"
#include "client/core/curl_transport.h"
#include "client/core/json_value.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/people/bundle.h"
#include "extensions/widgets/open_velto_intent.h"
#include "extensions/widgets/velto_intent_links.h"
#include "extensions/widgets/velto_place.h"
#include "extensions/widgets/whats_waiting_widget.h"
#include "tests/support/fake_secret_store.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sets the program's information for one test, and restores an empty one after it.
class LinksTest : public ContractRecorderTest {
 protected:
  // The pending link is shared by the whole process, not held by an intent, so it is cleared both
  // before and after a test. Otherwise a link recorded by one test could satisfy or break
  // another's check of pending().
  void SetUp() override { VeltoIntentLinks::resetPendingForTesting(); }
  void TearDown() override {
    // The main bundle is process-wide as well. Leaving a test's scheme in it would change the
    // links that later tests expect.
    Bundle::setMain(Bundle());
    VeltoIntentLinks::resetPendingForTesting();
  }
  // Takes a JSONValue instead of a string so that a test can also store a value of the wrong type,
  // such as true. Each call replaces the whole main bundle, so nothing from an earlier call
  // remains.
  static void useScheme(JSONValue value) {
    JSONValue::Object info;
    info.insertOrAssign("VeltoURLScheme", std::move(value));
    Bundle::setMain(Bundle(JSONValue(std::move(info))));
  }
};

// The table is compared with allCases() position by position, so a new place needs a row here at
// the same index. No scheme is set in this test, so the expected links rest on the "velto"
// fallback.
TEST_F(LinksTest, EveryPlaceHasItsTitleAndLink) {
  struct Case {
    VeltoPlace place;
    const char* raw;
    const char* title;
    std::vector<std::string_view> synonyms;
    const char* link;
  };
  const Case cases[] = {
      {VeltoPlace::askVelto, "askVelto", "Ask Velto", {}, "velto://message?target=velto"},
      {VeltoPlace::chat, "chat", "Conversations", {}, "velto://chat"},
      {VeltoPlace::waiting, "waiting", "Waiting", {}, "velto://waiting"},
      {VeltoPlace::underWay, "underWay", "Work board", {"Board", "Working"}, "velto://board"},
      {VeltoPlace::spaces, "spaces", "All spaces", {}, "velto://spaces"},
      {VeltoPlace::memory, "memory", "Memory", {}, "velto://memory"},
      {VeltoPlace::projects, "projects", "Projects", {}, "velto://projects"},
      {VeltoPlace::agents, "agents", "Agents", {}, "velto://agents"},
      {VeltoPlace::computers, "computers", "Computers", {}, "velto://computers"},
      {VeltoPlace::sessions, "sessions", "Sessions", {}, "velto://sessions"},
      {VeltoPlace::messages, "messages", "Messages",
       {"Agent messages", "Messages between agents"}, "velto://agents/messages"},
      {VeltoPlace::keys, "keys", "Connections", {}, "velto://keys"},
      {VeltoPlace::folders, "folders", "Synced folders", {}, "velto://folders"},
      {VeltoPlace::caps, "caps", "Caps", {}, "velto://caps"},
      {VeltoPlace::people, "people", "People", {}, "velto://people"},
      {VeltoPlace::activity, "activity", "Activity", {}, "velto://activity"},
      {VeltoPlace::world, "world", "World", {}, "velto://world"},
      {VeltoPlace::voiceAssistants, "voiceAssistants", "Voice assistants settings", {},
       "velto://settings/assistants"},
  };
  // This must be an ASSERT: the loop below indexes allCases() by the table's size, and a shorter
  // list would be read past its end.
  ASSERT_EQ(VeltoPlaces::allCases().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(VeltoPlaces::allCases()[i], c.place);
    EXPECT_EQ(rawValue(c.place), c.raw);
    // make() has to undo rawValue(), so each raw name is checked in both directions.
    EXPECT_EQ(VeltoPlaces::make(c.raw), c.place);
    EXPECT_EQ(VeltoPlaces::display(c.place), (PlaceDisplay{c.title, c.synonyms}));
    EXPECT_EQ(VeltoIntentLinks::link(c.place), c.link);
  }
  // Raw names match by exact case: "chat" is a place, "Chat" is none.
  EXPECT_EQ(VeltoPlaces::make("Chat"), std::nullopt);
  EXPECT_EQ(VeltoPlaces::make("underWay"), VeltoPlace::underWay);
  EXPECT_EQ(VeltoIntentLinks::askVelto(), "velto://message?target=velto");
  EXPECT_EQ(VeltoIntentLinks::voiceAssistantSettings(), "velto://settings/assistants");
  EXPECT_EQ(VeltoPlaces::typeDisplayName, "Place in Velto");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(LinksTest, OnlyTheTwoAppSchemesAreTaken) {
  useScheme(JSONValue("velto-debug"));
  EXPECT_EQ(VeltoIntentLinks::link(VeltoPlace::world), "velto-debug://world");
  // The scheme is also matched by exact case. An upper-case spelling, an unknown scheme and a
  // value that is not a string each fall back to "velto" instead of failing.
  for (const JSONValue& other : {JSONValue("VELTO"), JSONValue("other"), JSONValue(true)}) {
    useScheme(other);
    EXPECT_EQ(VeltoIntentLinks::link(VeltoPlace::world), "velto://world");
  }
  Bundle::setMain(Bundle());
  EXPECT_EQ(VeltoIntentLinks::scheme(), "velto");
}

TEST_F(LinksTest, LinksAreEncodedAndMalformedOnesAreNotFormed) {
  // In the path the space becomes %20 while the slashes stay. In the query value, & becomes %26
  // and = becomes %3D, so neither can be taken for a separator. A parameter without a value is
  // written as its bare name, "flag", with no equals sign.
  EXPECT_EQ(VeltoIntentLinks::link("chat", "/a b/c", {{"q", "x&y=z"}, {"flag", std::nullopt}}),
            "velto://chat/a%20b/c?q=x%26y%3Dz&flag");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // A path without a leading slash, and then an empty host, each break the precondition and
  // afterwards the invariant, giving two records per call. The third host passes the precondition,
  // since it is not empty and an empty path is allowed, and fails only at the invariant. That
  // makes 2 + 2 + 1 = 5 records, in call order.
  EXPECT_EQ(VeltoIntentLinks::link("chat", "relative", {}), std::nullopt);
  EXPECT_EQ(VeltoIntentLinks::link("", "", {}), std::nullopt);
  EXPECT_EQ(VeltoIntentLinks::link("evil.example@x", "", {}), std::nullopt);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a host and a path from its root", "velto_intent_links.cpp"),
                          IsViolationAt(ContractKind::invariant, "velto_intent_links.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a host and a path from its root", "velto_intent_links.cpp"),
                          IsViolationAt(ContractKind::invariant, "velto_intent_links.cpp"),
                          IsViolationAt(ContractKind::invariant, "velto_intent_links.cpp")));
}

TEST_F(LinksTest, TheIntentRecordsTheLinkOfItsPlace) {
  OpenVeltoIntent intent;  // no place chosen: the conversations
  intent.perform();
  EXPECT_EQ(VeltoIntentLinks::pending(), "velto://chat");
  // A second perform() replaces the pending link; links do not queue up.
  OpenVeltoIntent{VeltoPlace::messages}.perform();
  EXPECT_EQ(VeltoIntentLinks::pending(), "velto://agents/messages");

  // Nothing, or a link on another scheme, changes nothing.
  VeltoIntentLinks::open(std::nullopt);
  VeltoIntentLinks::open("velto-debug://world");
  VeltoIntentLinks::open("world");
  EXPECT_EQ(VeltoIntentLinks::pending(), "velto://agents/messages");
  // Three calls leave two records: a missing link is ignored silently, while a link on another
  // scheme and a text with no scheme each break the precondition.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a link on this build's scheme", "velto_intent_links.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "a link on this build's scheme", "velto_intent_links.cpp")));
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

constexpr std::string_view kNoSession = "no session";

// Runs a WaitingProvider on a fake server, a fake secret store and a hand-moved clock. Each test
// supplies the function that reads what is waiting, and so decides whether that read answers,
// throws or calls the server.
class WaitingProviderTest : public ContractRecorderTest {
 protected:
  void TearDown() override { Bundle::setMain(Bundle()); }

  // The keychain and http callbacks capture the fixture, so a provider made here must not outlive
  // the test. An empty function is acceptable only where the test never reaches the read.
  WaitingProvider provider(std::function<AssistantWaiting(const VeltoAPI&)> waiting) {
    WaitingProvider::Settings settings;
    settings.keychain = [this] { return keychain; };
    settings.http = [this] { return http; };
    settings.waiting = std::move(waiting);
    settings.clock = clock;
    return WaitingProvider(std::move(settings));
  }
  // The session names the fake server's origin, so requests made with it arrive there. A failed
  // ASSERT in this helper returns from the helper only; the calling test carries on.
  void keepSession() {
    ASSERT_TRUE(keychain->save(AssistantSession{core.origin(), "access-1", "refresh-1",
                                                "6f1c2a8e-3b7d-4c55-9e21-0d4b8f7a6c13",
                                                "a2d9e4b1-58c3-4f7a-b6e0-91c2d3f4a5b6", "agent-1",
                                                "Siri on Ada's Mac"}));
  }

  FakeCoreServer core;
  VeltoHTTP http{VeltoHTTP::Options{}};
  std::shared_ptr<testing::FakeSecretStore> store = std::make_shared<testing::FakeSecretStore>();
  // Built from the store, so it must stay declared after it: members are initialized in
  // declaration order.
  std::shared_ptr<AssistantKeychain> keychain =
      std::make_shared<AssistantKeychain>(std::nullopt, store);
  // The tests compare dates exactly, which works only because time moves solely when they call
  // advance().
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(WaitingProviderTest, ThePlaceholderShowsThreeCardsAndOneQuestion) {
  // The provider is given no read function, so the counts 3 and 1 are the placeholder's own.
  const WaitingEntry placeholder = provider(nullptr).placeholder();
  EXPECT_EQ(placeholder, (WaitingEntry{clock->now(), AssistantWaiting{3, 1, {}}}));
  const WaitingView::Body body = WaitingView{placeholder, WidgetFamily::systemSmall}.body();
  // Each count picks its own word form: "cards" for 3, "question" for 1.
  EXPECT_EQ(body.line, "3 cards \u00B7 1 question");
  EXPECT_THAT(body.titles, IsEmpty());
}

TEST_F(WaitingProviderTest, WithoutASessionTheEntryInvitesToOpenTheApp) {
  // Shows whether the read was reached; without a session it must not be.
  bool asked = false;
  const WaitingProvider made = provider([&](const VeltoAPI&) {
    asked = true;
    return AssistantWaiting{};
  });
  const Date now = clock->now();
  EXPECT_EQ(made.entry(), (WaitingEntry{now, std::nullopt}));
  const WaitingTimeline timeline = made.timeline();
  // The next reload is due 900 seconds, or 15 minutes, after the entry's date, even when there is
  // no session.
  EXPECT_EQ(timeline, (WaitingTimeline{{now, std::nullopt}, now + std::chrono::seconds(900)}));
  EXPECT_FALSE(asked);

  const WaitingView::Body body = WaitingView{timeline.entry, WidgetFamily::systemMedium}.body();
  // Without a waiting value the body has no count line and no titles, but carries the "Open Velto"
  // invitation. With a value it is the other way round.
  EXPECT_EQ(body, (WaitingView::Body{"velto://chat", "Velto", std::nullopt, {}, "Open Velto"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingProviderTest, WithASessionTheEntryIsDatedBeforeTheRequest) {
  keepSession();
  const Date before = clock->now();
  const WaitingProvider made = provider([&](const VeltoAPI& api) {
    EXPECT_EQ(api.server.origin(), core.origin());
    // Moving the clock during the read tells the two possible dates apart. The entry must carry
    // the time before the read, and the reload falls at before + 900 seconds, not before + 905.
    clock->advance(std::chrono::seconds(5));
    return AssistantWaiting{2, 1, {"Budget", "Trip", "Dinner"}};
  });
  const WaitingTimeline timeline = made.timeline();
  EXPECT_EQ(timeline.entry, (WaitingEntry{before, AssistantWaiting{2, 1, {"Budget", "Trip", "Dinner"}}}));
  EXPECT_EQ(timeline.reloadAfter, before + std::chrono::seconds(900));

  // Three titles: the small widget shows two rows, the medium one three.
  const WaitingView small{timeline.entry, WidgetFamily::systemSmall};
  const WaitingView medium{timeline.entry, WidgetFamily::systemMedium};
  EXPECT_THAT(small.body().titles, ElementsAre("Budget", "Trip"));
  // The line comes from the counts, not from the titles: three titles are listed beside "2 cards".
  EXPECT_EQ(medium.body(),
            (WaitingView::Body{"velto://chat", "Velto", "2 cards \u00B7 1 question",
                               {"Budget", "Trip", "Dinner"}, std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingProviderTest, AFailedReadIsAnEmptyEntryDatedAtTheFailure) {
  keepSession();
  // The return type has to be spelled out: a lambda that only throws is deduced as void, which
  // does not fit the function type the provider takes.
  const WaitingProvider refused = provider([&](const VeltoAPI&) -> AssistantWaiting {
    clock->advance(std::chrono::seconds(7));
    throw VeltoError(VeltoError::Code::offline, "This device is offline.");
  });
  const Date before = clock->now();
  // Unlike a successful read, a failed one is dated when it failed, so the 7 seconds spent in the
  // read are included.
  EXPECT_EQ(refused.entry(), (WaitingEntry{before + std::chrono::seconds(7), std::nullopt}));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // Anything but a VeltoError or a cancellation is reported first.
  const WaitingProvider broken = provider([](const VeltoAPI&) -> AssistantWaiting {
    throw std::runtime_error("broken");
  });
  // The unexpected exception does not escape entry(): the caller still gets an empty entry, and
  // the failure shows up as one invariant record.
  EXPECT_EQ(broken.entry().waiting, std::nullopt);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolationAt(ContractKind::invariant, "whats_waiting_widget.cpp")));
}

TEST_F(WaitingProviderTest, ARefusedRenewalIsAnEmptyEntryWithNothingReported) {
  keepSession();
  // The tool call is refused with 401, which leads to a renewal, and that is refused with 401 too.
  core.on("POST", "/agent/api/v1/velto_card_list", Reply::json(R"({"error":"unauthorized"})", 401));
  core.on("POST", "/auth/desktop/refresh", Reply::json(R"({"error":"unauthorized"})", 401));
  const WaitingProvider made = provider([](const VeltoAPI& api) {
    (void)api.tools.call<JSONValue>("velto_card_list");
    return AssistantWaiting{};
  });
  // Had the tool call returned normally, the lambda would have given a zero-count value here. An
  // empty entry therefore shows that the call threw.
  EXPECT_EQ(made.entry().waiting, std::nullopt);
  // A refused renewal also removes the kept session from the keychain.
  EXPECT_EQ(keychain->read(), AssistantKeychain::Kept::missing());
  // One tool call and one renewal: the tool call is not sent again after the renewal is refused.
  EXPECT_EQ(core.requestCount(), 2u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingProviderTest, TheTapOpensTheConversationsOnTheAppsScheme) {
  JSONValue::Object info;
  info.insertOrAssign("VeltoURLScheme", JSONValue("velto-debug"));
  Bundle::setMain(Bundle(JSONValue(std::move(info))));
  // An entry with nothing to show is enough, because the tap link is present with or without a
  // waiting value.
  const WaitingView view{{clock->now(), std::nullopt}, WidgetFamily::systemSmall};
  EXPECT_EQ(view.body().tapLink, "velto-debug://chat");
}

}  // namespace
}  // namespace velto
