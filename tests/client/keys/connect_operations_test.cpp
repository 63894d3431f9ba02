/*
 * Drives the connecting operations of the keys API against a scripted server and checks both
 * directions: the exact POST that goes out and what becomes of the answer. Small builders at the
 * top nest into each other, with a service going into a catalog or a page, and the resulting JSON
 * is registered as an answer before the call under test runs. Within a test the cases share one
 * api, one recording core and one contract recorder, so an answer has to be in place before its
 * call. Failures fall into separate kinds: a broken calling rule is refused with a contract
 * phrase, a mistyped address is invalidInput, and an answer that breaks a rule is unreadable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/log.h"
#include "client/core/url_encoding.h"
#include "client/keys/keys_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/keys/keys_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using testing::failureOf;
using testing::KeysAPITest;
using testing::toolPath;

// Goes to expectRefusedBeforeSending with the table of refusals. The prefix is VeltoClient/, not
// the client/keys/ of the includes, so don't derive it from the directory.
constexpr const char* kFile = "VeltoClient/connect_operations.cpp";

// Builds the full sentence instead of a fragment, so a test that uses it pins the wording as well
// as the name of the tool or route that answered.
std::string unreadableMessage(std::string_view name) {
  return "Velto's answer to " + std::string(name) + " couldn't be read. This app may need an update.";
}

// A catalog service with the given members added (or replacing) at the end.
std::string service(const std::string& id, const std::string& extra = "") {
  // The extra text must start with its own comma, because it lands right after "held":0. Passing
  // ,"ways":[] leaves two members called ways in the object, and the tests count on the later one
  // being the one that is read. The default service has exactly one recommended way, which the
  // catalog rules need.
  return R"({"id":")" + id + R"(","title":"T","publisher":"P","category":"mail",
    "categoryTitle":"Mail","summary":"S","popular":false,"mark":{"letter":"G"},
    "ways":[{"id":"w1","kind":"account","title":"t","signIn":"oauth","recommended":true}],
    "held":0)" + extra + "}";
}

// The total stays 5 however many services are passed in. ConnectingAnswersThatPass reads a catalog
// of two with it, so the total isn't held against the length of the list.
std::string catalog(const std::string& services) {
  return R"({"services":[)" + services + R"(],"categories":[{"id":"mail","title":"Mail"}],"total":5})";
}

// The full form of a way, with ref, difference, can and start, as a service's page lists it. The
// ways inside service() carry fewer members. Its id w1 is the one that a held key's wayId is
// checked against.
constexpr const char* kWay = R"({"id":"w1","kind":"account","ref":"google","title":"t",
    "signIn":"oauth","recommended":true,"difference":"d","can":{"source":"s","lookups":[],
    "changes":[]},"start":{"page":"/p"}})";
// Not recommended, so putting it ahead of kWay gives a page whose recommended way comes second,
// which is one of the unreadable answers below.
constexpr const char* kSecondWay = R"({"id":"w2","kind":"mcp","ref":"r","title":"t",
    "signIn":"token","recommended":false,"difference":"d","can":{"source":"s","lookups":[],
    "changes":[]},"start":{"page":"/p"}})";

// Here held is a list of keys, while the held inside the nested service is a number. An empty ways
// argument gives "ways":[] for the page without touching the ways of the nested service.
std::string page(const std::string& id, const std::string& ways, const std::string& held = "") {
  return R"({"service":)" + service(id) + R"(,"ways":[)" + ways + R"(],"held":[)" + held + "]}";
}

// Pins path, headers and body for each operation, including what is trimmed, left out or passed on
// unchanged.
TEST_F(KeysAPITest, SendsEachConnectingOperationsExactRequest) {
  // The answers only have to be good enough for their calls to return. They still have to pass the
  // answer rules, or ASSERT_NO_THROW would fail before the request is looked at.
  answer("velto_service_list", catalog(service("google")));
  answer("velto_service_show", page("google", kWay));
  // The status web is accepted for an official server, though the same status from the services
  // route counts as unreadable further down.
  answer("velto_key_add", R"({"status":"web"})");
  answer("velto_service_remove", R"({"removed":true})");
  answer("velto_connect", R"({"status":"connected"})");
  answer("velto_find_mcp", R"({"official":[],"registry":[]})");
  // A status of account needs no key beside it, unlike connected, which is unreadable without one.
  answerRoute("/api/v1/keys/services/google", R"({"status":"account"})");
  answerRoute("/api/v1/keys/mcp", R"({"status":"connected","key":{"id":"k1","handle":"gh"}})");
  answerRoute("/api/v1/keys/webhook", R"({"key":{"id":"k2","handle":"hook"}})");
  // Bodies are compared as text, so the members must be listed in the encoder's alphabetical
  // order: site_zone, token, way. A blank search is left out of the body altogether, while empty
  // webhook notes are still sent as "". The 200 letter search is typed with a space on either
  // side, 202 characters in all, and passes because the limit applies after trimming. An address
  // given straight to connect keeps its leading space, whereas a webhook's address is trimmed.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* path;
    std::string body;
  } cases[] = {
      {"catalog", [&] { (void)api.services(); }, "/agent/api/v1/velto_service_list", "{}"},
      {"catalog, blank search", [&] { (void)api.services("  \n", "mail"); },
       "/agent/api/v1/velto_service_list", R"({"category":"mail"})"},
      {"catalog, search trimmed",
       [&] { (void)api.services(" " + std::string(200, 's') + " "); },
       "/agent/api/v1/velto_service_list", R"({"q":")" + std::string(200, 's') + R"("})"},
      {"service", [&] { (void)api.service("google"); }, "/agent/api/v1/velto_service_show",
       R"({"serviceId":"google"})"},
      {"connect a service",
       [&] { (void)api.connect("google", "w1", ServiceEntry({.token = " tok ",
                                                             .site = {{"zone", "eu"}}})); },
       "/api/v1/keys/services/google", R"({"site_zone":"eu","token":"tok","way":"w1"})"},
      {"official", [&] { (void)api.addOfficial("github"); }, "/agent/api/v1/velto_key_add",
       R"({"server":"github","service":"official_mcp"})"},
      {"remove connector", [&] { (void)api.removeService("org-acme_crm"); },
       "/agent/api/v1/velto_service_remove", R"({"serviceId":"org-acme_crm"})"},
      {"server form",
       [&] { (void)api.connect(ServerForm({.url = "https://mcp.example/sse",
                                           .auth = ServerForm::Auth::bearer, .token = "tok"})); },
       "/api/v1/keys/mcp", R"({"auth":"bearer","token":"tok","url":"https://mcp.example/sse"})"},
      {"webhook", [&] { (void)api.addWebhook(" Alerts ", " https://hooks.example/T1 \n", ""); },
       "/api/v1/keys/webhook", R"({"name":"Alerts","notes":"","url":"https://hooks.example/T1"})"},
      {"connect by address, unchanged",
       [&] { (void)api.connect(" https://mcp.example/sse", std::nullopt, "io.example/mcp"); },
       "/agent/api/v1/velto_connect",
       R"({"registryName":"io.example/mcp","url":" https://mcp.example/sse"})"},
      {"find, trimmed", [&] { (void)api.findServers("  github ", FindPart::official); },
       "/agent/api/v1/velto_find_mcp", R"({"part":"official","query":"github"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The core is shared by the whole table, so without this the second case would find two
    // requests where onlyRequest expects one.
    core.clearRequests();
    // ASSERT rather than EXPECT, because there may be no request to inspect once the call has
    // thrown.
    ASSERT_NO_THROW(c.call());
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.header("authorization"), "Bearer token-1");
    EXPECT_EQ(request.header("content-type"), "application/json");
    EXPECT_EQ(request.body, c.body);
  }
  // Checked once after the loop, so a violation reported by any of the cases fails the test,
  // though without naming the case.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Covers arguments that the calling code has to get right itself. Each case must be refused with
// the phrase of the rule it breaks, and nothing may be sent.
TEST_F(KeysAPITest, RefusesBrokenRulesBeforeSendingAnything) {
  // Gives every POST an answer, so a call that slipped past its check would not be stopped merely
  // by a missing route.
  core.onPrefix("POST", "/", Reply::json("{}"));
  // A valid entry shared by the connect cases, so that only the service id or the way can be what
  // gets refused.
  const ServiceEntry entry({.token = "tok"});
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"search of 201", [&] { (void)api.services(std::string(201, 's')); },
       "a search of up to 200 characters"},
      {"category of one letter", [&] { (void)api.services(std::nullopt, "m"); }, "a category by its id"},
      {"category of 21", [&] { (void)api.services(std::nullopt, std::string(21, 'm')); },
       "a category by its id"},
      {"category in upper case", [&] { (void)api.services(std::nullopt, "Mail"); },
       "a category by its id"},
      {"service with upper case", [&] { (void)api.service("Google"); }, "a service by its catalog id"},
      {"service of one letter", [&] { (void)api.service("g"); }, "a service by its catalog id"},
      {"service of 41", [&] { (void)api.service(std::string(41, 'g')); }, "a service by its catalog id"},
      {"service from a digit", [&] { (void)api.service("1password"); }, "a service by its catalog id"},
      {"underscore outside org-", [&] { (void)api.service("my_crm"); }, "a service by its catalog id"},
      {"connect a path", [&] { (void)api.connect("../admin", "w1", entry); }, "a service by its id"},
      {"empty way", [&] { (void)api.connect("google", "", entry); }, "one of its ways, by its id"},
      {"way of 201", [&] { (void)api.connect("google", std::string(201, 'w'), entry); },
       "one of its ways, by its id"},
      {"official unnamed", [&] { (void)api.addOfficial(""); }, "an official server, by its name"},
      {"official of 201", [&] { (void)api.addOfficial(std::string(201, 's')); },
       "an official server, by its name"},
      {"remove a catalog service", [&] { (void)api.removeService("google"); },
       "one of the org's own connectors, by its id"},
      {"remove org-_", [&] { (void)api.removeService("org-_x"); },
       "one of the org's own connectors, by its id"},
      {"webhook of spaces", [&] { (void)api.addWebhook("n", "   ", ""); },
       "a URL, a name and notes the route takes"},
      {"webhook name of 201", [&] { (void)api.addWebhook(std::string(201, 'n'), "https://h.example", ""); },
       "a URL, a name and notes the route takes"},
      {"webhook notes of 1,001",
       [&] { (void)api.addWebhook("", "https://h.example", std::string(1001, 'n')); },
       "a URL, a name and notes the route takes"},
      {"address of tabs", [&] { (void)api.connect(std::string(" \t ")); }, "a server's address"},
      {"address of 2,001", [&] { (void)api.connect("https://m.example/" + std::string(1983, 'a')); },
       "a server's address"},
      {"title of 81", [&] { (void)api.connect("https://m.example", std::string(81, 't')); },
       "a title and a registry name the tool takes"},
      {"find spaces", [&] { (void)api.findServers("   "); }, "a service's name, of up to 100 characters"},
      {"find 101", [&] { (void)api.findServers(std::string(101, 'f')); },
       "a service's name, of up to 100 characters"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

// What a person types is not a programming mistake, so it ends in an invalidInput error with a
// sentence to show them and leaves no contract violation behind.
TEST_F(KeysAPITest, AddressesAPersonEntersMustBeWebAddresses) {
  core.onPrefix("POST", "/", Reply::json("{}"));
  const std::string server = "Enter the server's address, beginning with https:// or http://.";
  const std::string webhook = "Enter the webhook's address, beginning with https:// or http://.";
  // The message member is a reference to one of the two strings above. They have to be declared
  // before the table and outlive it, and a temporary must not be put in their place.
  const struct {
    const char* name;
    std::function<void()> call;
    const std::string& message;
  } cases[] = {
      {"a newline", [&] { (void)api.connect(std::string("\n")); }, server},
      {"no scheme", [&] { (void)api.connect(std::string("mcp.example/sse")); }, server},
      {"a file", [&] { (void)api.connect(std::string("file:///etc/passwd")); }, server},
      {"a control character", [&] { (void)api.connect(std::string("https://m.example/\x01")); }, server},
      {"form without host", [&] { (void)api.connect(ServerForm({.url = "https:///sse"})); }, server},
      {"form with javascript", [&] { (void)api.connect(ServerForm({.url = "javascript:alert(1)"})); }, server},
      {"webhook ftp", [&] { (void)api.addWebhook("", "ftp://h.example/x", ""); }, webhook},
      {"webhook with a line break", [&] { (void)api.addWebhook("", "https://h.example/a\nb", ""); },
       webhook},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A call that returns normally, or throws something else, must show up as an empty result, so
    // the assertion has to come before the dereference.
    const auto error = failureOf<VeltoError>(c.call);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::invalidInput, c.message));
  }
  // Counted over the whole table: a single request from any case would make this fail.
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each answer here is valid JSON that breaks one rule. Some rules depend on the question asked: a
// service with a null category is fine in an unfiltered catalog but unreadable when mail was asked
// for, and an official server is unreadable when only the registry part was asked for.
TEST_F(KeysAPITest, AnswersThatBreakAConnectingRuleAreUnreadable) {
  const struct {
    const char* name;
    const char* path;
    std::string answer;
    std::function<void()> call;
    // The name expected inside the message. For a service it is the route without the id, so
    // google does not appear. The webhook route comes in two forms: a key with an empty id names
    // it with POST in front, a missing key names it without.
    const char* named;
  } cases[] = {
      {"a service without a recommended way", "/agent/api/v1/velto_service_list",
       catalog(service("google") + "," + service("dropbox", R"(,"ways":[])")),
       [&] { (void)api.services(); }, "velto_service_list"},
      {"a service with two recommended ways", "/agent/api/v1/velto_service_list",
       catalog(service("google", R"(,"ways":[
         {"id":"w1","kind":"mcp","title":"t","signIn":"token","recommended":true},
         {"id":"w2","kind":"mcp","title":"t","signIn":"token","recommended":true}])")),
       [&] { (void)api.services(); }, "velto_service_list"},
      {"a service twice", "/agent/api/v1/velto_service_list",
       catalog(service("google") + "," + service("google")), [&] { (void)api.services(); },
       "velto_service_list"},
      {"a service of another category", "/agent/api/v1/velto_service_list",
       catalog(service("google", R"(,"category":"files")")),
       [&] { (void)api.services(std::nullopt, "mail"); }, "velto_service_list"},
      {"a connector without category when one is asked", "/agent/api/v1/velto_service_list",
       catalog(service("org-acme", R"(,"category":null)")),
       [&] { (void)api.services(std::nullopt, "mail"); }, "velto_service_list"},
      {"another service's page", "/agent/api/v1/velto_service_show", page("dropbox", kWay),
       [&] { (void)api.service("google"); }, "velto_service_show"},
      {"a page without ways", "/agent/api/v1/velto_service_show", page("google", ""),
       [&] { (void)api.service("google"); }, "velto_service_show"},
      {"the second way recommended", "/agent/api/v1/velto_service_show",
       page("google", std::string(kSecondWay) + "," + kWay), [&] { (void)api.service("google"); },
       "velto_service_show"},
      {"a held key of no way", "/agent/api/v1/velto_service_show",
       page("google", kWay, R"({"keyId":"k1","handle":"h","wayId":"w9","enabled":true})"),
       [&] { (void)api.service("google"); }, "velto_service_show"},
      {"connected a service without a key", "/api/v1/keys/services/google", R"({"status":"connected"})",
       [&] { (void)api.connect("google", "w1", ServiceEntry({.token = "tok"})); }, "POST /api/v1/keys/services"},
      {"a service status outside the three", "/api/v1/keys/services/google", R"({"status":"web"})",
       [&] { (void)api.connect("google", "w1", ServiceEntry({.token = "tok"})); }, "POST /api/v1/keys/services"},
      {"a service sign-in without a page", "/api/v1/keys/services/google",
       R"({"status":"sign_in","url":"not a page"})",
       [&] { (void)api.connect("google", "w1", ServiceEntry({.token = "tok"})); }, "POST /api/v1/keys/services"},
      {"an official sign-in without url", "/agent/api/v1/velto_key_add", R"({"status":"sign_in"})",
       [&] { (void)api.addOfficial("github"); }, "velto_key_add"},
      {"an official account", "/agent/api/v1/velto_key_add", R"({"status":"account"})",
       [&] { (void)api.addOfficial("github"); }, "velto_key_add"},
      {"removed as a number", "/agent/api/v1/velto_service_remove", R"({"removed":1})",
       [&] { (void)api.removeService("org-acme"); }, "velto_service_remove"},
      {"not removed", "/agent/api/v1/velto_service_remove", R"({"title":"CRM"})",
       [&] { (void)api.removeService("org-acme"); }, "velto_service_remove"},
      {"a server account", "/api/v1/keys/mcp", R"({"status":"account"})",
       [&] { (void)api.connect(ServerForm({.url = "https://m.example"})); }, "POST /api/v1/keys/mcp"},
      {"a server connected without a key", "/api/v1/keys/mcp", R"({"status":"connected"})",
       [&] { (void)api.connect(ServerForm({.url = "https://m.example"})); }, "POST /api/v1/keys/mcp"},
      {"a webhook key without id", "/api/v1/keys/webhook", R"({"key":{"id":"","handle":"h"}})",
       [&] { (void)api.addWebhook("", "https://h.example", ""); }, "POST /api/v1/keys/webhook"},
      {"a webhook answer without key", "/api/v1/keys/webhook", R"({"id":"k1"})",
       [&] { (void)api.addWebhook("", "https://h.example", ""); }, "/api/v1/keys/webhook"},
      {"an empty outcome", "/agent/api/v1/velto_connect", R"({"status":""})",
       [&] { (void)api.connect(std::string("https://m.example")); }, "velto_connect"},
      {"a server without address", "/agent/api/v1/velto_find_mcp",
       R"({"official":[{"url":""}],"registry":[]})", [&] { (void)api.findServers("github"); },
       "velto_find_mcp"},
      {"an official server in the registry's part", "/agent/api/v1/velto_find_mcp",
       R"({"official":[{"url":"https://a"}],"registry":[]})",
       [&] { (void)api.findServers("github", FindPart::registry); }, "velto_find_mcp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Several cases in a row use the same path, so each registration has to take over from the one
    // before it. This must come before the call.
    core.on("POST", c.path, Reply::json(c.answer));
    const auto error = failureOf<VeltoError>(c.call);
    ASSERT_TRUE(error.has_value());
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::unreadable, unreadableMessage(c.named)));
  }
  // A bad answer is the server's doing, so it must not be recorded as a broken contract on this
  // side.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The counterpart of the test above: answers close to the unreadable ones that must still be
// accepted.
TEST_F(KeysAPITest, ConnectingAnswersThatPass) {
  // The null category passes here because no category was asked for.
  answer("velto_service_list", catalog(service("google") + "," + service("org-acme", R"(,"category":null)")));
  EXPECT_EQ(api.services().services.size(), 2u);
  answerRoute("/api/v1/keys/services/google",
              R"({"status":"sign_in","url":"https://accounts.example/o?c=1","wayId":"w1"})");
  // An empty entry is allowed, and so is a sign_in answer without a key, since the person has yet
  // to sign in.
  EXPECT_EQ(api.connect("google", "w1", ServiceEntry()).signInURL(), "https://accounts.example/o?c=1");
  answerRoute("/api/v1/keys/mcp", R"({"status":"sign_in","url":"https://gh.example/login"})");
  EXPECT_EQ(api.connect(ServerForm({.url = "https://m.example"})).key, std::nullopt);
  answer("velto_key_add", R"({"status":"sign_in","url":"https://gh.example/login"})");
  EXPECT_EQ(api.addOfficial("github").signInURL(), "https://gh.example/login");
  // A title of spaces trims to nothing, so removeService falls back to the id it was given. With a
  // real title, as in the next answer, it returns that title trimmed.
  answer("velto_service_remove", R"({"removed":true,"title":"  "})");
  EXPECT_EQ(api.removeService("org-acme"), "org-acme");
  answer("velto_service_remove", R"({"removed":true,"title":" Acme CRM "})");
  EXPECT_EQ(api.removeService("org-acme"), "Acme CRM");
  answer("velto_find_mcp", R"({"official":[{"url":"https://a","title":"Official"}],
      "registry":[{"url":"https://a","title":"Registry"}],"registryStatus":"pending"})");
  const FoundServers found = api.findServers("github");
  ASSERT_EQ(found.all().size(), 1u);
  EXPECT_EQ(found.all()[0].title, "Official");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// What the person typed never reaches a log line, a contract phrase or a failure, also when
// the server's refusal repeats the whole request it got.
TEST_F(KeysAPITest, TypedSecretsReachNoLogOrFailure) {
  // Has to start before the first call, or lines logged by that call would be missed.
  log_testing::captureLog();
  // Plays the worst case: the refusal repeats the request body both in its message and inside a
  // help link. The body is percent-encoded for the link so that the link is a well-formed address
  // and isn't dropped merely for being malformed.
  core.onPrefix("POST", "/", [](const RecordedRequest& request) {
    const JSONValue echo(JSONValue::Object{
        {"error", JSONValue::Object{{"code", "invalid_input"},
                                    {"message", "Refused " + request.body},
                                    {"openUrl", "https://help.example/?r=" +
                                                    percentEncodeQueryComponent(request.body)}}}});
    return Reply::json(echo.encoded(), 400);
  });
  // Only letters, digits and hyphens, which neither JSON escaping nor standard percent-encoding
  // changes, so a plain substring search finds them in either form. The username and client id are
  // not searched for, as ann and app also occur in ordinary words such as cannot and app.
  const std::vector<std::string> secrets{"tok-5e1", "pw-9x2", "sec-4k7", "hdr-3q8", "url-key-77",
                                         "hook-T9", "zone-eu4"};
  const ServiceEntry entry({.token = "tok-5e1", .username = "ann", .password = "pw-9x2",
                            .clientID = "app", .clientSecret = "sec-4k7",
                            .site = {{"zone", "zone-eu4"}}});
  // The key is placed inside the query of the address, so it is secret although the field that
  // holds it is not a secret field.
  const ServerForm form({.url = "https://m.example/?k=url-key-77",
                         .auth = ServerForm::Auth::headers, .headers = {{"X-Api-Key", "hdr-3q8"}},
                         .clientID = "app", .clientSecret = "sec-4k7"});
  // Collects error texts, log lines and violation descriptions into one string, so each secret
  // needs a single search.
  std::string seen;
  for (const auto& call : std::vector<std::function<void()>>{
           [&] { (void)api.connect("google", "w1", entry); },
           [&] { (void)api.connect(form); },
           [&] { (void)api.addWebhook("n", "https://h.example/services/hook-T9", ""); },
           [&] { (void)api.connect(std::string("https://m.example/sse?key=url-key-77")); },
       }) {
    const auto error = failureOf<VeltoError>(call);
    ASSERT_TRUE(error.has_value());
    // The server's message repeated what was typed, so the standard text for the code replaces it,
    // while the code and the status 400 are kept.
    EXPECT_THAT(*error, IsVeltoError(VeltoError::Code::invalidInput,
                                     VeltoError::defaultMessage(VeltoError::Code::invalidInput)));
    EXPECT_EQ(error->status, 400);
    // The link carried the body too, so it is dropped as a whole rather than shortened.
    EXPECT_EQ(error->openURL, std::nullopt);
    seen += error->message + error->reason.value_or("") + error->openURL.value_or("");
  }
  // Read before capturing stops.
  for (const std::string& line : log_testing::capturedLog()) seen += line;
  for (const ContractViolation& violation : contracts.violations()) seen += violation.description();
  log_testing::stopCapturing();
  for (const std::string& secret : secrets) {
    SCOPED_TRACE(secret);
    EXPECT_THAT(seen, Not(HasSubstr(secret)));
  }
  // The values did reach the server, in the bodies only.
  EXPECT_THAT(core.requests()[0].body, HasSubstr("tok-5e1"));

  // A refusal that repeats only the key inside an address is shown in plain words too.
  core.onPrefix("POST", "/", Reply::json(R"({"error":{"message":"Key url-key-77 expired."}})", 400));
  // The message holds url-key-77 but not the whole address, so comparing complete field values
  // would miss it. The parts of an address have to be looked for as well. This answer has no code,
  // and the status 400 alone still leads to the invalidInput text.
  EXPECT_EQ(failureOf<VeltoError>([&] { (void)api.connect(form); })->message,
            VeltoError::defaultMessage(VeltoError::Code::invalidInput));

  // A refusal that repeats nothing typed keeps the server's words.
  core.onPrefix("POST", "/", Reply::json(R"({"error":{"code":"conflict","message":"Already connected."}})", 409));
  // Keeps the hiding from going too far: the same form is sent, but none of its values occur in
  // the message, so the person gets to read it.
  EXPECT_EQ(failureOf<VeltoError>([&] { (void)api.connect(form); })->message, "Already connected.");
}

}  // namespace
}  // namespace velto
