/*
 * Drives the account operations against the loopback fake server and checks both directions: the
 * tool and JSON body each call sends, and what the caller gets back from a scripted answer. A test
 * first scripts the server through core or answer, then calls api, and a new answer for a tool
 * replaces the one before it. Arguments that break a precondition must be refused before a request
 * goes out, while a poor answer must surface as a VeltoError and leave the contract recorder
 * empty. The tables hold their calls as lambdas, so that one loop or helper can run each case
 * under its name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/account/account_api.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "contract/unexpected_failure.h"
#include "tests/client/account/account_api_test_support.h"
#include "tests/support/stop_mode.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using testing::AccountAPITest;
using testing::failureOf;

// The source file that a refused precondition is expected to be reported from, so it has to match
// the name the contract reports.
constexpr const char* kFile = "VeltoClient/account_operations.cpp";

// One answer that every account tool accepts.
const std::string kAnyAnswer = R"({"person":{"id":"p1"},"org":{"id":"o1"},"url":"https://h/x",
  "code":"C1","said":"Noted.","mail":true,"people":[],"downloadUrl":"https://d/x",
  "words":{"intro":"i","title":"t","sub":"s","people":"p","accounts":"a","never":"n"}})";

// Pins down which arguments are trimmed: rename, deleteAccount and verify strip the space around
// their text, while setTimeZone, noteAddress and revoke send it as given. Several operations share
// a tool and differ by body alone, as mailLearning sends {} and its setter sends the mail flag.
// The expected bodies list their keys in alphabetical order.
TEST_F(AccountAPITest, SendsEachOperationsInputObject) {
  // One reply serves every tool, since this test is about requests. Its mail flag has to be true,
  // because setMailLearning(true) fails when the answer reports a different setting.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(kAnyAnswer));
  // 512 digits is the longest token accepted; the refusal test below tries 513.
  const std::string token512(512, 'A');
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"status", [&] { (void)api.status(); }, "velto_status", "{}"},
      {"orgs", [&] { (void)api.orgs(); }, "velto_status", "{}"},
      {"devices", [&] { (void)api.devices(); }, "velto_device_list", "{}"},
      {"handoff to phone", [&] { (void)api.handoff(HandoffTarget::phone); },
       "velto_handoff_create", R"({"to":"phone"})"},
      {"handoff to a page", [&] { (void)api.handoff(HandoffTarget::browser, "/spaces/1"); },
       "velto_handoff_create", R"({"next":"/spaces/1","to":"browser"})"},
      {"push", [&] { (void)api.registerPush({.token = token512}); }, "velto_push_register",
       R"({"provider":"apns","token":")" + token512 + R"("})"},
      {"push cleared", [&] { (void)api.registerPush({.token = "ab01", .clear = true}); }, "velto_push_register",
       R"({"clear":true,"provider":"apns","token":"ab01"})"},
      {"report zone", [&] { (void)api.report("Europe/Paris"); }, "velto_account_update",
       R"({"timeZone":"Europe/Paris"})"},
      {"set zone untrimmed", [&] { (void)api.setTimeZone(" Europe/Paris"); },
       "velto_account_update", R"({"timeZone":" Europe/Paris","timeZoneFrom":"person"})"},
      {"shows code", [&] { (void)api.showsCode(); }, "velto_status", "{}"},
      {"set shows code", [&] { (void)api.setShowsCode(true); }, "velto_account_update",
       R"({"advanced":true})"},
      {"manage tips", [&] { (void)api.manageTips(); }, "velto_self_show", "{}"},
      {"set manage tips", [&] { (void)api.setManageTips(false); }, "velto_account_update",
       R"({"manageTips":false})"},
      {"people may add", [&] { (void)api.setPeopleMayAddToSpaces(true); },
       "velto_account_update", R"({"peopleMayAddToSpaces":true})"},
      {"note address", [&] { (void)api.noteAddress(" a@x.org", "k1 ", false); },
       "velto_collaborator_address", R"({"address":" a@x.org","person":"k1 ","remove":false})"},
      {"mail learning", [&] { (void)api.mailLearning(); }, "velto_mail_learning", "{}"},
      {"set mail learning", [&] { (void)api.setMailLearning(true); }, "velto_mail_learning",
       R"({"mail":true})"},
      {"me", [&] { (void)api.me(); }, "velto_self_show", "{}"},
      {"rename", [&] { (void)api.rename("  Ada \n"); }, "velto_self_update",
       R"({"action":"rename","value":"Ada"})"},
      {"revoke", [&] { (void)api.revoke(" d1"); }, "velto_device_revoke",
       R"({"deviceId":" d1"})"},
      {"export", [&] { (void)api.exportAccount(); }, "velto_account_export", "{}"},
      {"delete account", [&] { (void)api.deleteAccount("  ada@x.org  "); },
       "velto_account_delete", R"({"confirmEmail":"ada@x.org"})"},
      {"verify", [&] { (void)api.verify(" m1 "); }, "velto_verify", R"({"messageId":"m1"})"},
  };
  // The lambdas capture token512 and the fixture by reference, so they have to be run while this
  // test body is still active.
  expectSends(cases);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each argument breaks one rule, and the phrase identifies which precondition must catch it. Zone
// length is measured before trimming: 60 spaces and "Paris" make 65 characters and are refused,
// though the trimmed text has five. The address check also applies when remove is true, as the
// two-character case shows.
TEST_F(AccountAPITest, RefusesBrokenPreconditionsWithoutSending) {
  // A usable reply is in place so that a call that slipped past its precondition would succeed and
  // show up as a failed case, not as some other error.
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(kAnyAnswer));
  // Every character is a valid hex digit, which leaves the length as the one thing wrong with this
  // token.
  const std::string hex513(513, 'a');
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"phone with a page", [&] { (void)api.handoff(HandoffTarget::phone, "/x"); },
       "a page of the site, for a browser"},
      {"browser page without slash", [&] { (void)api.handoff(HandoffTarget::browser, "x"); },
       "a page of the site, for a browser"},
      {"empty token", [&] { (void)api.registerPush({.token = ""}); }, "an APNs token in hex"},
      {"513 digits", [&] { (void)api.registerPush({.token = hex513}); }, "an APNs token in hex"},
      {"0x token", [&] { (void)api.registerPush({.token = "0xab"}); }, "an APNs token in hex"},
      {"empty zone report", [&] { (void)api.report(""); }, "an IANA zone"},
      {"blank zone", [&] { (void)api.setTimeZone("   \t"); }, "an IANA zone"},
      {"65 characters", [&] { (void)api.setTimeZone(std::string(60, ' ') + "Paris"); },
       "an IANA zone"},
      {"key of 201", [&] { (void)api.noteAddress("a@x.org", std::string(201, 'k'), false); },
       "someone, by their key"},
      {"two-character address", [&] { (void)api.noteAddress("ab", "k1", true); }, "an address"},
      {"blank name", [&] { (void)api.rename(" \n "); }, "a name"},
      {"name of 121", [&] { (void)api.rename(std::string(121, 'n')); }, "a name"},
      {"empty device", [&] { (void)api.revoke(""); }, "a device, by its id"},
      {"email without @", [&] { (void)api.deleteAccount("ada.x.org"); }, "the person's email"},
      {"email of 255", [&] { (void)api.deleteAccount("a@" + std::string(253, 'x')); },
       "the person's email"},
      {"blank message id", [&] { (void)api.verify("  "); }, "a message, by its id"},
  };
  // Unlike the other tables, this one is not followed by a check for an empty recorder, because
  // violations are the expected result here.
  expectRefusedBeforeSending(cases, kFile);
}

// Covers the accepted side of limits whose refused side is in the test above, so an off-by-one
// change in either direction fails one of the two.
TEST_F(AccountAPITest, AcceptsTokensAndZonesAtTheirBounds) {
  core.onPrefix("POST", "/agent/api/v1/", Reply::json("{}"));
  // Full-width hexadecimal digits count as hexadecimal digits.
  EXPECT_NO_THROW((void)api.registerPush({.token = "ab\uFF10\uFF21\uFF46"}));
  // 64 characters is the longest zone accepted, and no lookup of the name stands in the way: a run
  // of z passes.
  EXPECT_NO_THROW((void)api.setTimeZone(std::string(64, 'z')));
  // The email limit applies after trimming. "a@" and 252 letters make 254 characters, which pass,
  // although the argument has 258 with its spaces.
  EXPECT_NO_THROW((void)api.deleteAccount("  a@" + std::string(252, 'x') + "  "));
  // Three requests for three calls prove that each one really reached the server.
  EXPECT_EQ(core.requestCount(), 3u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Walks through what each reader returns when a field is missing, has the wrong type or is blank.
// The fallbacks differ from one operation to the next, so a shared default would break some of
// them.
TEST_F(AccountAPITest, ReadsFlagsAndTextsWithTheirFallbacks) {
  // With no settings in the answer, a setter returns the value it was asked to set.
  answer("velto_account_update", "{}");
  EXPECT_TRUE(api.setShowsCode(true));
  EXPECT_FALSE(api.setManageTips(false));
  EXPECT_EQ(api.setTimeZone("Europe/Paris"), "Europe/Paris");
  // A setting the server does report wins over the value asked for.
  answer("velto_account_update",
         R"({"settings":{"advanced":false,"manageTips":true,"timeZone":"Europe/Berlin"}})");
  EXPECT_FALSE(api.setShowsCode(true));
  EXPECT_TRUE(api.setManageTips(false));
  EXPECT_EQ(api.setTimeZone("Europe/Paris"), "Europe/Berlin");
  // A flag of the wrong type counts as missing and falls back to the asked value, but an empty
  // zone is a string and is returned as it stands.
  answer("velto_account_update", R"({"settings":{"advanced":"no","timeZone":""}})");
  EXPECT_TRUE(api.setShowsCode(true));
  EXPECT_EQ(api.setTimeZone("Europe/Paris"), "");

  // Manage tips are looked up in the person first, then at the top level, and default to true. The
  // text "no" under person is skipped, so the top-level false decides.
  answer("velto_self_show", "{}");
  EXPECT_TRUE(api.manageTips());
  answer("velto_self_show", R"({"manageTips":false,"person":{"manageTips":"no"}})");
  EXPECT_FALSE(api.manageTips());
  answer("velto_self_show", R"({"manageTips":false,"person":{"manageTips":true}})");
  EXPECT_TRUE(api.manageTips());

  // An empty id is still a string, which is enough for showsCode to read the person and return
  // false for the missing flag. status refuses this same answer in a later test.
  answer("velto_status", R"({"person":{"id":""}})");
  EXPECT_FALSE(api.showsCode());
  answer("velto_status", R"({"person":{"coreId":"c1","advanced":true}})");
  EXPECT_TRUE(api.showsCode());

  // The defaults are opposite: a revoke without a flag counts as done, while an account deletion
  // has to be confirmed by the server.
  answer("velto_device_revoke", "{}");
  EXPECT_TRUE(api.revoke("d1"));
  answer("velto_device_revoke", R"({"revoked":false})");
  EXPECT_FALSE(api.revoke("d1"));
  answer("velto_account_delete", "{}");
  EXPECT_FALSE(api.deleteAccount("a@x.org"));
  answer("velto_account_delete", R"({"deleted":true})");
  EXPECT_TRUE(api.deleteAccount("a@x.org"));

  // A missing or blank verdict gives no value; any other text comes back trimmed.
  answer("velto_verify", "{}");
  EXPECT_EQ(api.verify("m1"), std::nullopt);
  answer("velto_verify", R"({"verdict":"   "})");
  EXPECT_EQ(api.verify("m1"), std::nullopt);
  answer("velto_verify", R"({"verdict":" Genuine "})");
  EXPECT_EQ(api.verify("m1"), "Genuine");

  // The said text is passed on with its spaces, unlike the verdict above.
  answer("velto_collaborator_address", R"({"said":" Noted. "})");
  EXPECT_EQ(api.noteAddress("a@x.org", "k1", true), " Noted. ");

  // The link is trimmed. An expiry that is a number, or text that is no date, is dropped without
  // failing the export, since the link can be used without it.
  answer("velto_account_export", R"({"downloadUrl":" https://d/x ","expiresAt":1767225600})");
  EXPECT_EQ(api.exportAccount(), (AccountExport{"https://d/x", std::nullopt}));
  answer("velto_account_export",
         R"({"downloadUrl":"https://d/x","expiresAt":"2026-01-01T00:00:00Z"})");
  EXPECT_EQ(api.exportAccount().expiresAt, VeltoTime::date("2026-01-01T00:00:00Z"));
  answer("velto_account_export", R"({"downloadUrl":"https://d/x","expiresAt":"soon"})");
  EXPECT_EQ(api.exportAccount().expiresAt, std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AccountAPITest, ReadsProfilesOrgsAndMailLearning) {
  // The repeated alias has to be dropped while reading, because an AccountSelf built with
  // duplicates breaks its own precondition.
  answer("velto_self_show", R"({"self":{"display_name":"Ada"},"aliases":["a","a"]})");
  EXPECT_EQ(api.me(), AccountSelf("Ada", {"a"}, std::nullopt));
  answer("velto_status", R"({"person":{"id":"p1"},"orgs":[{"id":"o1","kind":"personal"}]})");
  const AccountOrgs orgs = api.orgs();
  EXPECT_EQ(orgs.active, "o1");
  answer("velto_mail_learning", kAnyAnswer);
  EXPECT_TRUE(api.setMailLearning(true).mail);
  // The deep link is optional, whereas a handoff answer without a code is unreadable.
  answer("velto_handoff_create", R"({"url":"https://h/x","code":"C1","deepLink":"velto://c"})");
  EXPECT_EQ(api.handoff(HandoffTarget::phone).deepLink, "velto://c");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each answer is well-formed JSON that lacks something its operation cannot do without, or
// contradicts the request, as mail false does after asking for true. The error must name the tool
// that was called.
TEST_F(AccountAPITest, FailsAsUnreadableWhenAnAnswerSaysTooLittle) {
  const testing::UnreadableCase cases[] = {
      {"orgs without person", "velto_status", R"({"org":{"id":"o1"}})",
       [&] { (void)api.orgs(); }},
      {"shows code, id not a string", "velto_status", R"({"person":{"id":5,"coreId":null}})",
       [&] { (void)api.showsCode(); }},
      {"empty said", "velto_collaborator_address", R"({"said":""})",
       [&] { (void)api.noteAddress("a@x.org", "k1", false); }},
      {"mail not as asked", "velto_mail_learning",
       R"({"mail":false,"people":[],"words":{"intro":"i","title":"t","sub":"s","people":"p",
           "accounts":"a","never":"n"}})",
       [&] { (void)api.setMailLearning(true); }},
      {"export without url", "velto_account_export", R"({"expiresAt":"2026-01-01T00:00:00Z"})",
       [&] { (void)api.exportAccount(); }},
      {"handoff without code", "velto_handoff_create", R"({"url":"https://h/x"})",
       [&] { (void)api.handoff(HandoffTarget::phone); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.tool, c.answer);
    // Optional also fails when nothing was thrown, so a call that quietly succeeds is caught too.
    EXPECT_THAT(failureOf<VeltoError>(c.call), Optional(VeltoError::unreadable(c.tool)));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Here the needed fields are present but empty, which must count as unreadable just like a missing
// one.
TEST_F(AccountAPITest, RefusesAnswersThatBreakTheirRules) {
  answer("velto_handoff_create", R"({"url":"https://h/x","code":""})");
  answer("velto_status", R"({"person":{"id":""}})");
  const auto handoff = [&] { (void)api.handoff(HandoffTarget::phone); };
  const auto status = [&] { (void)api.status(); };
  // Starts from an empty log so that onlyBody finds the single handoff request made below.
  core.clearRequests();
  EXPECT_THAT(failureOf<VeltoError>(handoff), Optional(VeltoError::unreadable("velto_handoff_create")));
  EXPECT_EQ(onlyBody("velto_handoff_create"), R"({"to":"phone"})");
  EXPECT_THAT(failureOf<VeltoError>(status), Optional(VeltoError::unreadable("velto_status")));
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // These repeat the calls, so they come after the onlyBody check, which a second handoff request
  // would upset.
  testing::expectNoStop(handoff);
  testing::expectNoStop(status);
}

// An HTTP error keeps its own meaning: 404 must arrive as notFound and not be reported as an
// unreadable answer.
TEST_F(AccountAPITest, PassesFailuresOfTheCallThrough) {
  core.on("POST", testing::toolPath("velto_device_list"), Reply::json(R"({"error":"x"})", 404));
  const auto failure = failureOf<VeltoError>([&] { (void)api.devices(); });
  // Has to be an ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->code, VeltoError::Code::notFound);
}

}  // namespace
}  // namespace velto
