// The rows of the home area: the desktop's cards, machines, jump targets, live sessions,
// agents and coverage; the first session; the manage overview; notifications.
#include "client/home/desktop_api.h"
#include "client/home/first_session_api.h"
#include "client/home/manage_api.h"
#include "client/home/notifications_api.h"
#include "client/core/json_value.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

namespace {

// The id that the FirstSessionAPI::answer row and the notification rows send. The test and
// confirmTest rows use the same one, so they refer to the same id.
constexpr const char* kUUID = "5f0c6e2a-8d4b-4c1e-9a7f-3b2d1e0c9a8b";

// A link carries two addresses under different rules: href is held to links::https, while app is
// passed without a rule and leaves the choice to opensOnly's own default.
void checkLink(const FirstSessionLink& link) {
  opensOnly(link.href, links::https);
  opensOnly(link.app);
}

// Walks a whole first session for the read and answer rows. Team and card are separate optional
// parts, so a missing one skips only its own checks, and a session with neither passes with
// nothing checked.
void checkSession(const FirstSession& session) {
  if (session.team) {
    keepsBound(session.team->here);
    for (const auto& here : session.team->here) {
      // An entry may come without a link, so presence is tested before the dereference.
      if (here.link) checkLink(*here.link);
    }
    if (session.team->unconfirmed) checkLink(session.team->unconfirmed->link);
  }
  // The reference names the holder of the card, not the card itself, so the condition tests
  // presence and nothing is copied.
  if (const auto& card = session.card) {
    keepsBound(card->questions);
    // A bound on the questions says nothing about the answers inside them, so each question's own
    // list is checked too.
    for (const FirstQuestion& question : card->questions) keepsBound(question.answers);
    if (card->connect) checkLink(card->connect->link);
    if (card->next) checkLink(card->next->link);
  }
}

// One check for the jumpTargets and jumpList rows, which both answer with JumpTargets.
void checkTargets(const JumpTargets& targets) { keepsBound(targets.targets); }

}  // namespace

// Builds the table on each call and returns it by value. A row pairs a name with a lambda that
// captures nothing and is handed the API to call, so the rows share no state here. isKnownBreak
// compares row names exactly, so renaming a row means renaming its marks as well. A cast to void
// shows that the result is dropped on purpose and that the row checks nothing in it.
std::vector<Operation> homeOperations() {
  return {
      {"DesktopAPI::waiting",
       [](const VeltoAPI& api) {
         const WaitingCards cards = api.desktop().waiting(50);
         // The limit repeats the 50 asked for in the call above, so the two numbers have to change
         // together.
         keepsBound(cards.cards, 50);
         for (const DesktopCard& card : cards.cards) keepsBound(card.options);
       }},
      {"DesktopAPI::answer",
       [](const VeltoAPI& api) {
         static_cast<void>(api.desktop().answer("card-1", std::string_view("yes"), std::nullopt, true));
       }},
      {"DesktopAPI::machines",
       [](const VeltoAPI& api) {
         const MachineFleet fleet = api.desktop().machines();
         keepsBound(fleet.machines);
         keepsBound(fleet.liveRuns);
       }},
      {"DesktopAPI::rename",
       [](const VeltoAPI& api) {
         // Only the second slot is filled, with the same name that rename sends below.
         const auto evidence = MachineNamingEvidence::make(std::nullopt, std::string_view("Ada's Mac"), std::nullopt,
                                                           std::nullopt);
         static_cast<void>(api.desktop().rename("device-1", "Ada's Mac", evidence));
       }},
      {"DesktopAPI::registerPush",
       [](const VeltoAPI& api) {
         static_cast<void>(api.desktop().registerPush("0a1b2c3d4e5f", std::string_view("sandbox"), false));
       }},
      {"DesktopAPI::jumpTargets", [](const VeltoAPI& api) { checkTargets(api.desktop().jumpTargets()); }},
      {"DesktopAPI::jumpList",
       [](const VeltoAPI& api) {
         checkTargets(api.desktop().jumpList("velto_conversation_list", "conversations", JumpTarget::Kind::conversation));
       }},
      {"DesktopAPI::liveSessions", [](const VeltoAPI& api) { keepsBound(api.desktop().liveSessions()); }},
      {"DesktopAPI::agents", [](const VeltoAPI& api) { keepsBound(api.desktop().agents()); }},
      {"DesktopAPI::wake", [](const VeltoAPI& api) { static_cast<void>(api.desktop().wake("@scout", "Look now")); }},
      {"DesktopAPI::coverage", [](const VeltoAPI& api) { keepsBound(api.desktop().coverage()); }},

      {"FirstSessionAPI::read", [](const VeltoAPI& api) { checkSession(api.firstSession().read()); }},
      {"FirstSessionAPI::answer",
       [](const VeltoAPI& api) { checkSession(api.firstSession().answer(kUUID, "question-1", "answer-1").session); }},
      {"FirstSessionAPI::invite",
       [](const VeltoAPI& api) { static_cast<void>(api.firstSession().invite("bo@example.com, cy@example.com")); }},

      {"ManageAPI::home", [](const VeltoAPI& api) { static_cast<void>(api.manage().home()); }},

      {"NotificationsAPI::preferences", [](const VeltoAPI& api) { static_cast<void>(api.notifications().preferences()); }},
      {"NotificationsAPI::changeAccount",
       [](const VeltoAPI& api) { static_cast<void>(api.notifications().changeAccount({{"notify", JSONValue(true)}}, 2)); }},
      {"NotificationsAPI::changeDevice",
       [](const VeltoAPI& api) { static_cast<void>(api.notifications().changeDevice({{"sound", JSONValue(false)}}, 2)); }},
      {"NotificationsAPI::mode", [](const VeltoAPI& api) { static_cast<void>(api.notifications().mode(kUUID)); }},
      {"NotificationsAPI::set",
       [](const VeltoAPI& api) { static_cast<void>(api.notifications().set(NotificationMode::mentions, kUUID, 3)); }},
      {"NotificationsAPI::summary",
       [](const VeltoAPI& api) {
         // The limit is 100 although a single id is sent, so it caps the answer independently of
         // the request. The summary is a temporary that lives until the whole statement ends, so
         // its reads can still be walked here.
         keepsBound(api.notifications().summary({kUUID}, std::string_view("revision-4"), 0).reads, 100);
       }},
      {"NotificationsAPI::deviceStatus", [](const VeltoAPI& api) { static_cast<void>(api.notifications().deviceStatus()); }},
      {"NotificationsAPI::report",
       [](const VeltoAPI& api) {
         // The row sets authorization and alert; whatever else the state holds stays as its
         // default construction leaves it.
         SystemNotificationState state;
         state.authorization = SystemNotificationState::Authorization::authorized;
         state.alert = true;
         static_cast<void>(api.notifications().report(state, std::nullopt));
       }},
      {"NotificationsAPI::activity",
       [](const VeltoAPI& api) { static_cast<void>(api.notifications().activity(true, std::string_view(kUUID))); }},
      {"NotificationsAPI::test", [](const VeltoAPI& api) { static_cast<void>(api.notifications().test(kUUID)); }},
      {"NotificationsAPI::confirmTest", [](const VeltoAPI& api) { static_cast<void>(api.notifications().confirmTest(kUUID)); }},
  };
}

}  // namespace velto::fuzz
