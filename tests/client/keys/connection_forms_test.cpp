/*
 * Checks the two connection forms and the connection answers on their own, without an api or a
 * server. A form is trimmed and checked when it is built, body() then turns it into the JSON
 * members to send, and its description lists the names of those members without their values. A
 * broken rule is reported to a ScopedContractRecorder but doesn't stop the form from being built,
 * so the recorder has to exist before the form. Answers are decoded from JSON and asked for their
 * sign-in page.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "client/keys/connection_answers.h"
#include "client/keys/server_form.h"
#include "client/keys/service_entry.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Encodes to text so that one comparison covers names, values and nesting. Expected strings must
// list members in sorted order.
std::string bodyOf(const JSONValue::Object& body) { return JSONValue(body).encoded(); }

// A value that trims to nothing is treated as never entered: the password " " and the site part "
// \t" don't appear in the body at all. Site parts are sent under their name with site_ in front,
// so zone becomes site_zone.
TEST(ServiceEntry, TrimsWhatWasTypedAndSendsWhatIsLeft) {
  ScopedContractRecorder contracts;
  const ServiceEntry entry({.token = "  tok-123 \n", .password = " ", .clientID = "app-1",
                            .site = {{"zone", " eu "}, {"team", " \t"}}});
  EXPECT_EQ(entry.token, "tok-123");
  EXPECT_EQ(bodyOf(entry.body()), R"({"client_id":"app-1","site_zone":"eu","token":"tok-123"})");
  // The names match those of the body above, so a dropped field is missing here too.
  EXPECT_EQ(entry.description(), "ServiceEntry(client_id, site_zone, token)");
  EXPECT_EQ(entry.debugDescription(), entry.description());
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const ServiceEntry empty;
  EXPECT_EQ(empty.body().size(), 0u);
  EXPECT_EQ(empty.description(), "ServiceEntry(empty)");
  EXPECT_EQ(ServiceEntry({.token = "t", .clientID = "c"}).description(), "ServiceEntry(client_id, token)");
}

// The upper-case letters in My-Zone break the naming rule. That yields exactly one report across
// building and body(), and the name is then sent as it was given.
TEST(ServiceEntry, AReportedSiteNameIsStillSent) {
  ScopedContractRecorder contracts;
  const ServiceEntry entry({.site = {{"My-Zone", "eu"}}});
  EXPECT_EQ(bodyOf(entry.body()), R"({"site_My-Zone":"eu"})");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a host's parts by their names",
                                      "VeltoClient/service_entry.cpp")));
}

TEST(ServerForm, BuildsItsBody) {
  ScopedContractRecorder contracts;
  // Address and title are trimmed, header names are not. A name of spaces is dropped, yet "\n" is
  // kept and " X-Key " keeps its spaces. In the expected body the newline name sorts first, since
  // its character code 10 is below the space's 32.
  const ServerForm form({.url = " https://mcp.example.com/sse\n", .title = " GitHub ",
                         .auth = ServerForm::Auth::headers,
                         .headers = {{"   ", "dropped"}, {"\n", "kept"}, {" X-Key ", "v"}},
                         .arguments = {{"org", "acme"}}});
  EXPECT_EQ(form.url, "https://mcp.example.com/sse");
  EXPECT_EQ(bodyOf(form.body()),
            R"({"arguments":{"org":"acme"},"auth":"headers","headers":{"\n":"kept"," X-Key ":"v"},)"
            R"("title":"GitHub","url":"https://mcp.example.com/sse"})");
  EXPECT_EQ(form.description(), "ServerForm(arguments, auth, headers, title, url)");

  // A client secret or scope means nothing without a client id, so both are left out here. With an
  // id, as in the next form, oauthClient is sent with all three members, the missing ones as empty
  // strings.
  const ServerForm secretOnly({.url = "https://m.example", .clientSecret = "s3cret",
                               .scope = "read"});
  EXPECT_EQ(bodyOf(secretOnly.body()), R"({"auth":"auto","url":"https://m.example"})");
  const ServerForm client({.url = "https://m.example", .auth = ServerForm::Auth::bearer,
                           .clientID = "app"});
  EXPECT_EQ(bodyOf(client.body()),
            R"({"auth":"bearer","oauthClient":{"clientId":"app","clientSecret":"","scope":""},)"
            R"("url":"https://m.example"})");
  EXPECT_EQ(client.description(), "ServerForm(auth, oauthClient, url)");
  EXPECT_EQ(ServerForm({.url = "https://m.example", .title = "T", .auth = ServerForm::Auth::bearer,
                        .token = "tok"}).description(),
            "ServerForm(auth, title, token, url)");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The token is dropped by body() because of the auth choice. The default, automatic, still sends
// one.
TEST(ServerForm, AFormThatSignsInWithNothingSendsNoToken) {
  const ServerForm none({.url = "https://m.example", .auth = ServerForm::Auth::none,
                         .token = "tok-123"});
  EXPECT_EQ(bodyOf(none.body()), R"({"auth":"none","url":"https://m.example"})");
  const ServerForm automatic({.url = "https://m.example", .token = "tok-123"});
  EXPECT_EQ(bodyOf(automatic.body()), R"({"auth":"auto","token":"tok-123","url":"https://m.example"})");
}

TEST(ServerForm, ReportsAnAddressOrTitleTooLongAndIsBuilt) {
  ScopedContractRecorder contracts;
  const ServerForm longAddress({.url = "https://m.example/" + std::string(1983, 'a')});
  const ServerForm longTitle({.url = "https://m.example", .title = std::string(81, 't')});
  const ServerForm fits({.url = "https://m.example/" + std::string(1982, 'a'),
                         .title = std::string(80, 't')});
  // The address is reported but not cut short. The two reports below come from the first two
  // forms, and the third adds none.
  EXPECT_EQ(longAddress.url.size(), 2001u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "an address and a title the route takes",
                                      "VeltoClient/server_form.cpp"),
                          IsViolation(ContractKind::precondition,
                                      "an address and a title the route takes",
                                      "VeltoClient/server_form.cpp")));
  // The raw value is auto although the case is called automatic. A way's signIn may be oauth, but
  // that is not an auth choice of this form.
  EXPECT_EQ(fromRawValue<ServerForm::Auth>("auto"), ServerForm::Auth::automatic);
  EXPECT_EQ(fromRawValue<ServerForm::Auth>("oauth"), std::nullopt);
  EXPECT_EQ(allCases<ServerForm::Auth>().size(), 4u);
}

// Every field is filled with a recognisable value, then the form is printed through the stream
// operator, the test framework's own printer and debugDescription. The printer matters because a
// failed assertion would use it to show the form.
TEST(ConnectionForms, TextFormsNeverShowValues) {
  const ServiceEntry entry({.token = "tok-123", .username = "ann", .password = "pw-456",
                            .clientID = "app-1", .clientSecret = "sec-789",
                            .site = {{"zone", "eu-zone"}}});
  const ServerForm form({.url = "https://m.example/?k=url-key", .title = "T",
                         .auth = ServerForm::Auth::bearer, .token = "tok-123",
                         .headers = {{"X-Key", "hdr-val"}}, .arguments = {{"a", "arg-val"}},
                         .clientID = "app-1", .clientSecret = "sec-789", .scope = "scope-x"});
  std::ostringstream out;
  out << entry << " " << form;
  const std::string shown = out.str() + ::testing::PrintToString(entry) +
                            ::testing::PrintToString(form) + entry.debugDescription() +
                            form.debugDescription();
  for (const char* secret : {"tok-123", "ann", "pw-456", "app-1", "sec-789", "eu-zone", "url-key",
                             "hdr-val", "arg-val", "scope-x"}) {
    SCOPED_TRACE(secret);
    EXPECT_THAT(shown, Not(HasSubstr(secret)));
  }
}

// Decoding is lenient about the page: http, a missing url or plain text still decodes and just
// gives no sign-in page. The status must match sign_in exactly, so SIGN_IN gives none either. The
// api is stricter, and treats a service's sign_in without a usable page as unreadable.
TEST(ConnectionAnswers, SignInPageOnlyForASignInWithAnHttpsPage) {
  const auto service = [](const std::string& json) {
    return StoredForm::decodeJSON<ServiceConnected>(json).signInURL();
  };
  EXPECT_EQ(service(R"({"status":"sign_in","url":"https://a.example/s"})"), "https://a.example/s");
  EXPECT_EQ(service(R"({"status":"connected","url":"https://a.example/s"})"), std::nullopt);
  EXPECT_EQ(service(R"({"status":"SIGN_IN","url":"https://a.example/s"})"), std::nullopt);
  EXPECT_EQ(service(R"({"status":"sign_in","url":"http://a.example/s"})"), std::nullopt);
  EXPECT_EQ(service(R"({"status":"sign_in"})"), std::nullopt);
  EXPECT_EQ(StoredForm::decodeJSON<ServerConnected>(R"({"status":"sign_in","url":"https://a.example"})")
                .signInURL(),
            "https://a.example");
  EXPECT_EQ(StoredForm::decodeJSON<OfficialConnected>(R"({"status":"sign_in","url":"no page"})")
                .signInURL(),
            std::nullopt);
  // A missing status and a tools value given as text are errors of shape, so these fail while
  // decoding, before signInURL could be asked.
  EXPECT_THROW((void)StoredForm::decodeJSON<ServiceConnected>(R"({"url":"https://a.example"})"),
               DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<ServerConnected>(R"({"status":"connected","tools":"3"})"),
               DecodingError);
}

}  // namespace
}  // namespace velto
