// The rows of the account area: the account, its devices and orgs, and signing in.
#include <memory>

#include "client/account/account_api.h"
#include "client/account/sign_in_api.h"
#include "client/core/clock.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {

namespace {

// Shared by the org rows, from reading and renaming to deletion, and the first of the two orgs
// that the holdings row asks about.
constexpr const char* kOrg = "org-1";
// Used both for the ids in a device registration and for the bare ids that refresh, logout and
// phoneHandoff take, so the sign-in rows speak of one device throughout.
constexpr const char* kUUID = "5f0c6e2a-8d4b-4c1e-9a7f-3b2d1e0c9a8b";
// Goes out where a sign-in begins, in the sign-in links and beginDesktopSignIn, while the verifier
// below goes out where it is checked or finished. PKCE derives the challenge from the verifier, so
// the two constants change as a pair.
constexpr const char* kChallenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
// A PKCE verifier of 43 characters.
constexpr const char* kVerifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
// 64 lower-case hexadecimal digits.
constexpr const char* kAttempt = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

// The sign-in client of the root's server and sender, on a clock that waits no time.
SignInAPI signIn(const VeltoAPI& api) {
  // Builds a new client and a new clock for each call, so nothing a client holds carries over from
  // one row to the next. The server and the HTTP sender are taken from the api, which keeps
  // sign-in requests on the same path as those of the other rows.
  return SignInAPI(api.server, api.tools.http(), std::make_shared<ManualClock>());
}

// Makes a new registration per call. The first two ids are the same UUID, as in the refresh row,
// so a row that needs to tell them apart has to build its own registration.
DeviceRegistration device() { return DeviceRegistration(kUUID, kUUID, "Ada's Mac", "macos"); }

// A grant holds no list or link; reading it is the check.
void checkGrant(const SignInGrant& grant) { static_cast<void>(grant); }

}  // namespace

// The AccountAPI rows go through api.account(), and the SignInAPI rows through signIn(api), as
// that client is not reached from the api directly. A row checks the lists and links of its
// answer; where there is nothing to check, the cast to void marks the result as dropped on purpose
// and the call itself is the test.
std::vector<Operation> accountOperations() {
  return {
      {"AccountAPI::status", [](const VeltoAPI& api) { static_cast<void>(api.account().status()); }},
      {"AccountAPI::orgs", [](const VeltoAPI& api) { keepsBound(api.account().orgs().orgs); }},
      {"AccountAPI::devices", [](const VeltoAPI& api) { static_cast<void>(api.account().devices()); }},
      {"AccountAPI::handoff",
       [](const VeltoAPI& api) {
         // Held in a local so that both links come from one answer; calling handoff again for the
         // second link would send a second request and check a different code.
         const HandoffCode code = api.account().handoff(HandoffTarget::browser, std::string("/agents"));
         opensOnly(code.url);
         opensOnly(code.deepLink);
       }},
      {"AccountAPI::registerPush",
       [](const VeltoAPI& api) { static_cast<void>(api.account().registerPush({.token = "0a1b2c3d4e5f"})); }},
      {"AccountAPI::report", [](const VeltoAPI& api) { static_cast<void>(api.account().report("Europe/Paris")); }},
      {"AccountAPI::setTimeZone",
       [](const VeltoAPI& api) { static_cast<void>(api.account().setTimeZone("Europe/Paris")); }},
      {"AccountAPI::showsCode", [](const VeltoAPI& api) { static_cast<void>(api.account().showsCode()); }},
      {"AccountAPI::setShowsCode", [](const VeltoAPI& api) { static_cast<void>(api.account().setShowsCode(true)); }},
      {"AccountAPI::manageTips", [](const VeltoAPI& api) { static_cast<void>(api.account().manageTips()); }},
      {"AccountAPI::setManageTips", [](const VeltoAPI& api) { static_cast<void>(api.account().setManageTips(false)); }},
      {"AccountAPI::setPeopleMayAddToSpaces",
       [](const VeltoAPI& api) { static_cast<void>(api.account().setPeopleMayAddToSpaces(true)); }},
      {"AccountAPI::noteAddress",
       [](const VeltoAPI& api) {
         static_cast<void>(api.account().noteAddress("ada@example.com", "person-1", false));
       }},
      {"AccountAPI::mailLearning",
       [](const VeltoAPI& api) {
         // Checks in two steps: the list of people first, then the addresses of each person. With
         // no people the loop does nothing. The setMailLearning row below looks at the people list
         // alone.
         const MailLearning learning = api.account().mailLearning();
         keepsBound(learning.people);
         for (const auto& person : learning.people) keepsBound(person.addresses);
       }},
      {"AccountAPI::setMailLearning",
       [](const VeltoAPI& api) { keepsBound(api.account().setMailLearning(true).people); }},
      {"AccountAPI::me", [](const VeltoAPI& api) { keepsBound(api.account().me().aliases); }},
      {"AccountAPI::rename", [](const VeltoAPI& api) { static_cast<void>(api.account().rename("Ada Lovelace")); }},
      {"AccountAPI::revoke", [](const VeltoAPI& api) { static_cast<void>(api.account().revoke("device-1")); }},
      {"AccountAPI::exportAccount",
       [](const VeltoAPI& api) { opensOnly(api.account().exportAccount().downloadURL); }},
      {"AccountAPI::deleteAccount",
       [](const VeltoAPI& api) { static_cast<void>(api.account().deleteAccount("ada@example.com")); }},
      {"AccountAPI::verify", [](const VeltoAPI& api) { static_cast<void>(api.account().verify("message-1")); }},
      {"AccountAPI::org", [](const VeltoAPI& api) { keepsBound(api.account().org(std::string(kOrg)).people); }},
      {"AccountAPI::setDecisionTraining",
       [](const VeltoAPI& api) { static_cast<void>(api.account().setDecisionTraining(kOrg, true)); }},
      {"AccountAPI::renameOrg",
       [](const VeltoAPI& api) { static_cast<void>(api.account().renameOrg(kOrg, "Analytical Engines")); }},
      {"AccountAPI::setOrgMember",
       [](const VeltoAPI& api) {
         // The change is built with designated initializers: a member left out takes its default,
         // and the named ones must follow the order in which the struct declares them, or the code
         // does not compile.
         static_cast<void>(api.account().setOrgMember(
             {.org = kOrg, .email = std::string("bo@example.com"), .role = std::string("member")}));
       }},
      {"AccountAPI::deletion", [](const VeltoAPI& api) { static_cast<void>(api.account().deletion(kOrg)); }},
      {"AccountAPI::deleteOrg", [](const VeltoAPI& api) { static_cast<void>(api.account().deleteOrg(kOrg)); }},
      {"AccountAPI::leaveOrg", [](const VeltoAPI& api) { static_cast<void>(api.account().leaveOrg(kOrg)); }},
      {"AccountAPI::createOrg",
       [](const VeltoAPI& api) { static_cast<void>(api.account().createOrg("Engines", OrgMark("E", "sky"))); }},
      {"AccountAPI::updateOrg",
       [](const VeltoAPI& api) {
         // Gives a name and leaves the last argument empty, so the row covers an update that
         // carries one of its two optional values and not the other.
         static_cast<void>(api.account().updateOrg(kOrg, std::string("Engines"), std::nullopt));
       }},
      {"AccountAPI::holdings",
       [](const VeltoAPI& api) {
         // Two orgs are asked for in one call, so the request carries a list with more than one
         // entry.
         static_cast<void>(api.account().holdings({kOrg, "org-2"}));
       }},

      {"SignInAPI::refresh",
       [](const VeltoAPI& api) { static_cast<void>(signIn(api).refresh("refresh-1", kUUID, kUUID, std::nullopt)); }},
      {"SignInAPI::redeem", [](const VeltoAPI& api) { checkGrant(signIn(api).redeem("code-1", device())); }},
      {"SignInAPI::mailCode", [](const VeltoAPI& api) { signIn(api).mailCode("ada@example.com", device()); }},
      {"SignInAPI::redeemMailCode",
       [](const VeltoAPI& api) { checkGrant(signIn(api).redeemMailCode("ada@example.com", "AB12CD34", device())); }},
      {"SignInAPI::password",
       [](const VeltoAPI& api) { checkGrant(signIn(api).password("ada@example.com", "correct horse", device())); }},
      {"SignInAPI::logout", [](const VeltoAPI& api) { signIn(api).logout("refresh-1", kUUID); }},
      {"SignInAPI::phoneHandoff",
       [](const VeltoAPI& api) {
         // The same shape as the account handoff: one answer, two links, both checked. This one
         // starts from a token and the device's UUID instead of the signed-in account.
         const PhoneHandoff handoff = signIn(api).phoneHandoff("token-1", std::string_view(kUUID));
         opensOnly(handoff.url);
         opensOnly(handoff.deepLink);
       }},
      {"SignInAPI::probe", [](const VeltoAPI& api) { signIn(api).probe(); }},
      {"SignInAPI::appSignInURL", [](const VeltoAPI& api) { opensOnly(signIn(api).appSignInURL(kChallenge, "velto")); }},
      {"SignInAPI::googleURL", [](const VeltoAPI& api) { opensOnly(signIn(api).googleURL(kChallenge, "velto-debug")); }},
      {"SignInAPI::desktopAttemptURL", [](const VeltoAPI& api) { opensOnly(signIn(api).desktopAttemptURL(kAttempt)); }},
      {"SignInAPI::beginDesktopSignIn",
       [](const VeltoAPI& api) {
         // The result can be empty, and the row accepts that as a normal end. The link is read
         // inside the condition's scope, so an absent attempt is not dereferenced.
         if (const auto attempt = signIn(api).beginDesktopSignIn(kChallenge, "velto", device())) {
           opensOnly(attempt->url);
         }
       }},
      {"SignInAPI::desktopSignInStatus",
       [](const VeltoAPI& api) { static_cast<void>(signIn(api).desktopSignInStatus(kAttempt, kVerifier)); }},
      {"SignInAPI::cancelDesktopSignIn", [](const VeltoAPI& api) { signIn(api).cancelDesktopSignIn(kAttempt, kVerifier); }},
      {"SignInAPI::exchange",
       [](const VeltoAPI& api) {
         // The attempt's digits are passed twice, first as the attempt and again as the optional
         // last argument. The exchangeAttempt row at the end of the table likewise sends them
         // under both attempt_id and code.
         checkGrant(signIn(api).exchange(kAttempt, kVerifier, device(), std::string_view(kAttempt)));
       }},
      {"SignInAPI::post",
       [](const VeltoAPI& api) {
         // Goes below mailCode to the general post call, with the path and the members written
         // out. The body holds the email alone, without the device that the mailCode row passes,
         // and the answer is dropped because it is not read as a grant here.
         static_cast<void>(signIn(api).post({.path = "/auth/device/mail-code",
                                              .members = {{"email", "ada@example.com"}},
                                              .allowRedirects = false,
                                              .timeout = 10}));
       }},
      {"SignInAPI::grant",
       [](const VeltoAPI& api) {
         // Also names its path and members by hand, but the answer comes back as a grant and so
         // goes through checkGrant, as it does for redeem above.
         checkGrant(signIn(api).grant("/auth/device/redeem", {{"code", "code-1"}, {"device_id", kUUID}}, true, 10));
       }},
      {"SignInAPI::exchangeAttempt",
       [](const VeltoAPI& api) {
         // Hands over the body members directly, with no path. It is the verifier that belongs
         // here, not the challenge, since the attempt is being finished. The member names are
         // plain strings, so the compiler does not catch a misspelt one.
         checkGrant(signIn(api).exchangeAttempt(
             {{"attempt_id", kAttempt}, {"code", kAttempt}, {"code_verifier", kVerifier}, {"device_id", kUUID}}));
       }},
  };
}

}  // namespace velto::fuzz
