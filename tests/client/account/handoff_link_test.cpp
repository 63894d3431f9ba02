// Hand-off sign-in links: both link forms, scanned texts, the code and server rules, and the
// four rejection messages.
#include "client/account/handoff_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using Rejection = HandoffLink::Rejection;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Eight characters, the shortest code accepted, and with the four punctuation marks a code may
// hold unescaped: - _ . and ~.
const std::string kCode = "Abc-_.~9";
const std::string kServer = "https%3A%2F%2Fcore.example.org";

// The query goes in as it stands, so each case does its own escaping and can also pass malformed
// text.
std::string appLink(const std::string& query) { return "velto://auth/handoff?" + query; }

// A printable form of a result for the failure output.
std::string describe(const HandoffLink::Result& result) {
  // A result holds either a link or a rejection, so when it isn't a link, reading the rejection
  // can't fail.
  if (const auto* link = std::get_if<HandoffLink>(&result)) {
    return "link " + link->code() + " @ " + link->server().origin();
  }
  return "rejection " + std::get<Rejection>(result).message();
}

TEST(HandoffLink, ParsesBothForms) {
  struct Case {
    std::string text;
    std::string code;
    std::string origin;
  };
  // These rows mark how lenient parsing is. Blanks around the text, the order of the pairs, empty
  // pairs and unknown keys don't matter, and neither does the letter case of the scheme and host.
  // The server may come unescaped; its host is lower-cased and its port kept, so
  // Core.Example.org:8443 becomes core.example.org:8443. A code may have up to 512 characters.
  const Case cases[] = {
      {appLink("code=" + kCode + "&server=" + kServer), kCode, "https://core.example.org"},
      {"  \n" + appLink("server=" + kServer + "&code=" + kCode) + " \n", kCode, "https://core.example.org"},
      {"VELTO://AUTH/handoff?code=" + kCode + "&server=" + kServer, kCode, "https://core.example.org"},
      {"velto://auth/handoff/?code=" + kCode + "&server=https://Core.Example.org:8443", kCode,
       "https://core.example.org:8443"},
      {"https://anything.example/phone#code=" + kCode + "&server=" + kServer, kCode, "https://core.example.org"},
      {"https://x.example/phone/#&&code=" + kCode + "&&server=" + kServer + "&", kCode, "https://core.example.org"},
      {appLink("code=" + std::string(512, 'z') + "&server=" + kServer), std::string(512, 'z'),
       "https://core.example.org"},
      {appLink("code=abcdefgh&server=" + kServer + "&extra=1"), "abcdefgh", "https://core.example.org"},
  };
  for (const auto& c : cases) {
    // Cut to 100 characters because one row carries a code of 512.
    SCOPED_TRACE(c.text.substr(0, 100));
    const auto result = HandoffLink::parseScanned(c.text);
    const auto* link = std::get_if<HandoffLink>(&result);
    // An ASSERT, because the lines below dereference the link; on failure it prints what the
    // parser gave instead.
    ASSERT_NE(link, nullptr) << describe(result);
    EXPECT_EQ(link->code(), c.code);
    EXPECT_EQ(link->server().origin(), c.origin);
  }
}

TEST(HandoffLink, Rejections) {
  // The rejection carries the host alone, without scheme or port, and equality covers it, so the
  // parser has to report this very host.
  const auto insecure = Rejection::insecureServer("core.example.org");
  const auto notCode = Rejection::notASignInCode();
  const auto incomplete = Rejection::incomplete();
  const auto invalid = Rejection::invalidServer();
  const std::pair<std::string, Rejection> cases[] = {
      {"hello there", notCode},
      {"hello", notCode},
      {std::string(4097, 'a'), notCode},
      {"velto://auth/handoff", incomplete},
      {"velto://auth/Handoff?code=" + kCode + "&server=" + kServer, incomplete},
      {"velto://auth/login?code=" + kCode + "&server=" + kServer, incomplete},
      {"velto://other/handoff?code=" + kCode + "&server=" + kServer, notCode},
      {"velto-debug://auth/handoff?code=" + kCode + "&server=" + kServer, notCode},
      {"https://x.example/phone?code=" + kCode + "&server=" + kServer, notCode},
      {"https://x.example/login#code=" + kCode + "&server=" + kServer, notCode},
      {"http://x.example/phone#code=" + kCode + "&server=" + kServer, notCode},
      {appLink("code=abcdefg&server=" + kServer), incomplete},
      {appLink("code=" + std::string(513, 'z') + "&server=" + kServer), incomplete},
      {appLink("code=abcd%20efgh&server=" + kServer), incomplete},
      {appLink("code=abcd+efgh&server=" + kServer), incomplete},
      {appLink("code=" + kCode + "&code=" + kCode + "&server=" + kServer), incomplete},
      {appLink("code=" + kCode), incomplete},
      {appLink("code=" + kCode + "&server="), incomplete},
      {appLink("code=" + kCode + "&server"), incomplete},
      {"https://x.example/phone#code=" + kCode + "&server=https%3A%2F%zzcore", incomplete},
      {"https://x.example/phone#code=%zz" + kCode + "&server=" + kServer, incomplete},
      {appLink("code=" + kCode + "&server=http%3A%2F%2Fcore.example.org"), insecure},
      {appLink("code=" + kCode + "&server=https%3A%2F%2Fcore.example.org%3Fa%3D1"), invalid},
      {appLink("code=" + kCode + "&server=https%3A%2F%2Fcore.example.org%23top"), invalid},
      {appLink("code=" + kCode + "&server=https%3A%2F%2Fada%40core.example.org"), invalid},
      {appLink("code=" + kCode + "&server=https%3A%2F%2F"), invalid},
      {appLink("code=" + kCode + "&server=core.example.org"), invalid},
      {appLink("code=" + kCode + "&server=https%3A%2F%2Fcore.example.org%2Fadmin"), invalid},
      {appLink("code=" + kCode + "&server=https%3A%2F%2Fbad%21host"), invalid},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text.substr(0, 100));
    const auto result = HandoffLink::parseScanned(text);
    const auto* rejection = std::get_if<Rejection>(&result);
    ASSERT_NE(rejection, nullptr) << describe(result);
    EXPECT_EQ(*rejection, expected);
  }
  // Plain http is refused even for a loopback server: codes are redeemed only over https.
  EXPECT_EQ(HandoffLink::parse(appLink("code=" + kCode + "&server=http://127.0.0.1:8080")),
            HandoffLink::Result(Rejection::insecureServer("127.0.0.1")));
}

TEST(HandoffLink, RejectionMessages) {
  // The messages are compared whole because users read them as they are; only this one has a
  // variable part, the host.
  EXPECT_EQ(Rejection::insecureServer("core.example.org").message(),
            "This code points to core.example.org without a secure connection, so Velto won't use it.");
  EXPECT_EQ(Rejection::notASignInCode().message(),
            "This isn't a Velto sign-in code. Scan the code Velto shows on your Mac.");
  EXPECT_EQ(Rejection::incomplete().message(),
            "This sign-in link is incomplete. Show a new code on your Mac.");
  EXPECT_EQ(Rejection::invalidServer().message(),
            "This code doesn't name a server Velto can use. Show a new code on your Mac.");
}

TEST(HandoffLink, RecognisesAppLinksAndChecksBuiltLinks) {
  // Recognition looks at the scheme and host, in any letter case, and not at the path. A link with
  // a wrong path therefore still counts as a hand-off link, and parsing it is what reports it as
  // incomplete.
  EXPECT_TRUE(HandoffLink::isHandoffURL("VELTO://Auth/anything"));
  EXPECT_FALSE(HandoffLink::isHandoffURL("velto://other/handoff"));
  EXPECT_FALSE(HandoffLink::isHandoffURL("https://auth/handoff"));

  // These tests have no fixture, so the recorder is set up here, before the links whose violations
  // it has to catch.
  ScopedContractRecorder contracts;
  const HandoffLink good(kCode, *VeltoServer::make("https://core.example.org"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // Breaks two rules at once: five characters are too few for a code, and the server is plain
  // http, which VeltoServer::make itself accepts on loopback. The constructor records both and
  // still keeps the values, as the next line checks.
  const HandoffLink bad("short", *VeltoServer::make("http://127.0.0.1:8080"));
  EXPECT_EQ(bad.code(), "short");
  EXPECT_THAT(contracts.violations(), SizeIs(2));
}

}  // namespace
}  // namespace velto
