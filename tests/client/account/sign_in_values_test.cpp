// Registrations, grants and token claims, mailed-code rules, the phone hand-off's lifetime
// rules and PKCE: the sign-in values that never touch the network.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "client/account/device_registration.h"
#include "client/account/mail_code.h"
#include "client/account/phone_handoff.h"
#include "client/account/pkce.h"
#include "client/account/sign_in_api.h"
#include "client/account/sign_in_grant.h"
#include "client/core/velto_error.h"
#include "tests/client/account/sign_in_test_support.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using namespace sign_in_test;
using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;
using Code = VeltoError::Code;

// The time tests pass this moment in explicitly instead of reading a clock, so their results are
// exact.
const Date kNoon = Date(std::chrono::seconds(1767268800));  // 2026-01-01T12:00:00Z

// ---- DeviceRegistration ----

TEST(DeviceRegistration, KeepsTheNameUntrimmedAndCutsItTo200Characters) {
  // Has to exist before the registrations below are built, because the constructor is what reports
  // violations. The empty list at the end shows that cutting a long name isn't treated as a
  // mistake by the caller.
  ScopedContractRecorder contracts;
  std::string longName;
  for (int i = 0; i < 250; ++i) longName += "é";  // two bytes, one character each
  const DeviceRegistration cut("d", "i", longName, "ios");
  // The limit counts characters, not bytes: 250 two-byte letters make 500 bytes, and the 200 that
  // are kept fill 400. Cutting at byte 200 would keep only 100 letters.
  EXPECT_EQ(cut.deviceName, longName.substr(0, 400));
  const DeviceRegistration spaced("d", "i", "  Mac", "ipados");
  EXPECT_EQ(spaced.deviceName, "  Mac");
  EXPECT_TRUE(spaced.isValid());
  EXPECT_THAT(contracts.violations(), IsEmpty());
  EXPECT_EQ(device().fields(),
            (std::map<std::string, std::string>{{"device_id", std::string(kDevice)},
                                                {"install_id", std::string(kInstall)},
                                                {"device_name", "Ada's Mac"},
                                                {"platform", "macos"}}));
}

// The constructor reports a bad value but neither throws nor replaces it, so callers must ask
// isValid() before relying on a registration. Each row breaks one rule and expects exactly one
// report.
TEST(DeviceRegistration, BadValuesStillBuildButAreNotValid) {
  struct Case {
    std::string deviceID, installID, name, platform, rule;
  };
  // Platform words are compared with their case, so "IOS" is refused, and the rule text quotes the
  // word that was given. A name of blanks counts as no name, even though the spaces around a real
  // name are kept.
  const Case cases[] = {
      {"", "i", "Mac", "macos", "a device and its installation are named (edge checks they are UUIDs)"},
      {"d", "", "Mac", "macos", "a device and its installation are named (edge checks they are UUIDs)"},
      {"d", "i", " \t ", "macos", "a device has a name"},
      {"d", "i", "Mac", "IOS",
       "the Velto app runs on iOS, iPadOS or macOS, and Siri on either, not IOS"},
      {"d", "i", "Mac", "watchos",
       "the Velto app runs on iOS, iPadOS or macOS, and Siri on either, not watchos"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rule);
    ScopedContractRecorder contracts;
    const DeviceRegistration registration(c.deviceID, c.installID, c.name, c.platform);
    EXPECT_EQ(registration.platform, c.platform);
    EXPECT_FALSE(registration.isValid());
    EXPECT_THAT(contracts.violations(),
                ElementsAre(IsViolation(ContractKind::precondition, c.rule,
                                        "VeltoClient/device_registration.cpp")));
  }
  // Walks the class's own list, so a platform added there is checked without a change to this
  // test.
  for (auto word : DeviceRegistration::platforms) {
    EXPECT_TRUE(DeviceRegistration("d", "i", "Mac", std::string(word)).isValid()) << word;
  }
}

// ---- Token claims ----

TEST(SignInAPI, ReadsClaimsOnlyFromThreeNonEmptyPiecesWithAnObjectPayload) {
  // Despite its name this holds a whole token of three pieces, not just the payload.
  const std::string payload = tokenWith(matchingClaims());
  EXPECT_TRUE(SignInAPI::claims(payload).has_value());
  // base64url without its trailing "=" (a 1-byte-short payload needs two).
  const std::string padded = tokenWithPayload(R"({"a":1})");
  // The payload {"a":1} is 7 bytes, which encode to 10 characters without padding, so the reader
  // has to cope with a length that isn't a multiple of 4.
  EXPECT_THAT(SignInAPI::claims(padded), Optional(JSONValue::Object{{"a", 1}}));

  // The rows cover the wrong number of pieces, an empty piece in each position, payloads that
  // aren't JSON objects, and characters outside unpadded base64url. The last one is a well-formed
  // object, so its size is what is refused: 8 + 8200 + 2 = 8210 bytes, or 10947 characters once
  // encoded.
  const std::string rejected[] = {
      "onlyone.piece",
      "a..c",
      ".b.c",
      "a.b.",
      "a.b.c.d",
      tokenWithPayload("[1,2]"),
      tokenWithPayload("\"text\""),
      tokenWithPayload("not json"),
      "a.!!!!.c",
      "a.YQ=.c",  // padding inside the piece
      tokenWithPayload(R"({"pad":")" + std::string(8200, 'x') + R"("})"),
  };
  for (const auto& token : rejected) {
    // The label is cut because the last token is more than ten thousand characters long.
    SCOPED_TRACE(token.substr(0, 40));
    EXPECT_EQ(SignInAPI::claims(token), std::nullopt);
  }
}

// Ids come back in lower case whatever the token used, so they can be compared with stored ones as
// text. A claim that is present but isn't a UUID string, such as "ada" or the number 7, reads the
// same as a missing one.
TEST(SignInAPI, SessionAndAccountIDsAreUUIDClaims) {
  const std::string upper = "AAAAAAAA-BBBB-4CCC-8DDD-EEEEEEEEEEEE";
  EXPECT_THAT(SignInAPI::accountID(tokenWith({{"sub", upper}})), Optional(std::string(kUser)));
  EXPECT_EQ(SignInAPI::accountID(tokenWith({{"sub", "ada"}})), std::nullopt);
  EXPECT_EQ(SignInAPI::accountID(tokenWith({{"sub", 7}})), std::nullopt);
  EXPECT_THAT(SignInAPI::sessionID(tokenWith(matchingClaims())), Optional(std::string(kSession)));
  EXPECT_EQ(SignInAPI::sessionID(tokenWith({{"session_id", "s-1"}})), std::nullopt);
}

// ---- SignInGrant ----

TEST(SignInGrant, DecodesEitherSpellingAndRequiresItsMembers) {
  // One body mixes "accessToken" with "refresh_token", so the spelling is chosen member by member,
  // not for the whole answer. The unknown "extra" is ignored, and the absent agent id becomes
  // nullopt instead of an error.
  const auto camel = SignInGrant::decode(
      R"({"accessToken":"a","refresh_token":"r","device_id":"d","user_id":"u","expires_in":60,)"
      R"("install_generation":3,"recovery_required":true,"report_token":"rt","extra":[1]})");
  ASSERT_TRUE(camel.has_value());
  EXPECT_EQ(camel->accessToken, "a");
  EXPECT_EQ(camel->expiresIn, 60);
  EXPECT_EQ(camel->installGeneration, 3);
  EXPECT_EQ(camel->recoveryRequired, true);
  EXPECT_EQ(camel->agentId, std::nullopt);

  // expires_in must be a whole JSON number, so null, "60" and 1.5 all fail. Optional members may
  // be absent, but a wrong type there, such as a numeric agent_id, rejects the whole grant instead
  // of just dropping that member.
  const char* broken[] = {
      R"({"access_token":"a","refresh_token":"r","device_id":"d","user_id":"u"})",
      R"({"access_token":"a","refresh_token":"r","device_id":"d","user_id":"u","expires_in":null})",
      R"({"access_token":"a","refresh_token":"r","device_id":"d","user_id":"u","expires_in":"60"})",
      R"({"access_token":"a","refresh_token":"r","device_id":"d","user_id":"u","expires_in":1.5})",
      R"({"access_token":1,"refresh_token":"r","device_id":"d","user_id":"u","expires_in":60})",
      R"({"access_token":"a","refresh_token":"r","device_id":"d","user_id":"u","expires_in":60,"agent_id":4})",
      R"({"access_token":"a","refresh_token":"r","device_id":"d","user_id":"u","expires_in":60,"recovery_required":"yes"})",
      R"([])",
      "",
  };
  for (const char* body : broken) {
    SCOPED_TRACE(body);
    EXPECT_EQ(SignInGrant::decode(body), std::nullopt);
  }
  // A renewed grant needs no device or user id, but it still can't do without expires_in.
  EXPECT_EQ(RenewedGrant::decode(R"({"access_token":"a","refresh_token":"r"})"), std::nullopt);
  EXPECT_TRUE(RenewedGrant::decode(R"({"access_token":"a","refreshToken":"r","expires_in":5})"));
}

// A grant matches when its own fields, the claims inside its access token and the device id the
// caller sent all agree. The unchanged grant is checked first, so a false result in a row below
// comes from that row's change.
TEST(SignInGrant, MatchesOnlyTheDeviceItsTokenNames) {
  const auto good = SignInGrant::decode(grantBody());
  ASSERT_TRUE(good.has_value());
  EXPECT_TRUE(good->matches(kDevice));
  // UUIDs compare by value, not by case.
  std::string upperDevice(kDevice);
  // The cast to unsigned char is needed because std::toupper is undefined for negative values
  // other than EOF, and plain char may be signed.
  for (char& c : upperDevice) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(good->matches(upperDevice));

  const std::string otherID = "99999999-9999-4999-8999-999999999999";
  // deviceID is the id the caller passes to matches(). It defaults to the right one, and the last
  // row overrides it to test a sent id that isn't a UUID.
  struct Case {
    const char* name;
    std::function<void(SignInGrant&, JSONValue::Object&)> change;
    std::string deviceID = std::string(kDevice);
  };
  // Most lambdas change one side and leave the other as it was, because the disagreement is what
  // must be noticed. An "aud" claim is refused for being there at all, while a missing agent id or
  // session is refused for its absence.
  const Case cases[] = {
      {"token has aud", [](SignInGrant&, JSONValue::Object& c) { c.insertOrAssign("aud", "velto"); }},
      {"no agent id", [](SignInGrant& g, JSONValue::Object&) { g.agentId.reset(); }},
      {"token names another device",
       [&](SignInGrant&, JSONValue::Object& c) { c.insertOrAssign("device_id", otherID); }},
      {"grant names another device", [&](SignInGrant& g, JSONValue::Object&) { g.deviceId = otherID; }},
      {"sub is another user", [&](SignInGrant&, JSONValue::Object& c) { c.insertOrAssign("sub", otherID); }},
      {"agent claim differs",
       [&](SignInGrant&, JSONValue::Object& c) { c.insertOrAssign("agent_id", otherID); }},
      {"no session", [](SignInGrant&, JSONValue::Object& c) { c.erase("session_id"); }},
      {"session not a UUID", [](SignInGrant&, JSONValue::Object& c) { c.insertOrAssign("session_id", "s"); }},
      {"user id not a UUID", [](SignInGrant& g, JSONValue::Object&) { g.userId = "ada"; }},
      {"sent id not a UUID", [](SignInGrant&, JSONValue::Object&) {}, "device-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both sides are copied fresh for each row, so changes don't add up from one row to the next.
    SignInGrant grant = *good;
    JSONValue::Object claims = matchingClaims();
    c.change(grant, claims);
    // The claims live inside the encoded token, so it has to be rebuilt after the change. Without
    // this the rows that alter claims would test the untouched token and match.
    grant.accessToken = tokenWith(claims);
    EXPECT_FALSE(grant.matches(c.deviceID));
  }
  SignInGrant garbled = *good;
  garbled.accessToken = "not-a-token";
  EXPECT_FALSE(garbled.matches(kDevice));
}

// ---- MailCode ----

TEST(MailCode, CanonicalFormOfTypedCodes) {
  struct Case {
    std::string typed;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"abcd-efgh", "ABCD-EFGH"},
      {"  abcd efgh  ", "ABCD-EFGH"},
      {"oilx-2345", "011X-2345"},
      {"abcdefghj", std::nullopt},
      {"abc", std::nullopt},
      {"\u00C1bcdefgh", std::nullopt},  // an accented capital A is dropped: seven remain
      {"abcd-efgh" + std::string(32, ' '), std::nullopt},  // 41 characters
      {"abcd-efgh" + std::string(31, ' '), "ABCD-EFGH"},   // 40 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(MailCode::canonical(c.typed), c.expected);
  }
}

// Outer whitespace is ignored, then the address needs exactly one @ with something on both sides
// and no blank inside. A dot isn't required, so "a@b" passes. The length limit is 254 characters:
// "a@" plus 252 letters just fits.
TEST(MailCode, AddressableAddresses) {
  const std::pair<std::string, bool> cases[] = {
      {"a@b", true},
      {" \n ada@example.com \t\n", true},
      {"a@b@c", false},
      {"@example.com", false},
      {"ada@", false},
      {"ada @example.com", false},
      {"ada", false},
      {"a@" + std::string(253, 'b'), false},  // 255 characters
      {"a@" + std::string(252, 'b'), true},   // 254 characters
  };
  for (const auto& [address, expected] : cases) {
    SCOPED_TRACE(address.substr(0, 40));
    EXPECT_EQ(MailCode::addressable(address), expected);
  }
}

TEST(MailCode, WaitsAndRetryPhrases) {
  // With no time from the server the wait is one minute. A time more than a day ahead is held to
  // 24 hours, and one already past is returned as it is, so the wait is over at once.
  EXPECT_EQ(MailCode::waitEnd(std::nullopt, kNoon), kNoon + 60s);
  EXPECT_EQ(MailCode::waitEnd(kNoon + 48h, kNoon), kNoon + 24h);
  EXPECT_EQ(MailCode::waitEnd(kNoon - 5min, kNoon), kNoon - 5min);

  // Minutes are rounded up and don't go below one: 60 seconds is still "in a minute", while 61
  // becomes 2 minutes. A week is held to a day, which is 24 * 60 = 1440 minutes.
  EXPECT_EQ(MailCode::retryPhrase(std::nullopt, kNoon), "in a few minutes");
  EXPECT_EQ(MailCode::retryPhrase(kNoon + 30s, kNoon), "in a minute");
  EXPECT_EQ(MailCode::retryPhrase(kNoon - 30s, kNoon), "in a minute");
  EXPECT_EQ(MailCode::retryPhrase(kNoon + 60s, kNoon), "in a minute");
  EXPECT_EQ(MailCode::retryPhrase(kNoon + 61s, kNoon), "in 2 minutes");
  EXPECT_EQ(MailCode::retryPhrase(kNoon + std::chrono::hours(24 * 7), kNoon), "in 1440 minutes");
}

TEST(MailCode, AskFailureRewordsOnlyRateLimitsAndServersThatCannotMail) {
  const std::string cannotMail =
      "core.example.org can't mail sign-in codes. Use your password instead.";
  // Shares its status and code with plain503 below, so the reason "mail_unavailable" is the only
  // thing that tells a server without mail from one that is just busy.
  const VeltoError noMail(Code::unavailable, "Mail is down.",
                          {.reason = "mail_unavailable", .status = 503});
  const VeltoError plain503(Code::unavailable, "Busy.", {.status = 503});
  const VeltoError gone(Code::notFound, "Gone.", {.status = 404});
  const VeltoError notImplemented(Code::upstream, "No.", {.status = 501});
  // Designated initializers must follow the order in which the members are declared, so reason,
  // status and retryAfter can't be swapped, though any of them may be left out.
  const VeltoError limited(Code::rateLimited, "Slow down.", {.status = 429, .retryAfter = kNoon + 120s});

  EXPECT_EQ(MailCode::askFailure(noMail, "core.example.org", kNoon).message, cannotMail);
  EXPECT_EQ(MailCode::askFailure(gone, "core.example.org", kNoon).message, cannotMail);
  EXPECT_EQ(MailCode::askFailure(notImplemented, "core.example.org", kNoon).message, cannotMail);
  // Compares the whole error, so a failure that isn't reworded must come back with every compared
  // part unchanged.
  EXPECT_EQ(MailCode::askFailure(plain503, "core.example.org", kNoon), plain503);
  const VeltoError shown = MailCode::askFailure(limited, "core.example.org", kNoon);
  EXPECT_EQ(shown.message,
            "Velto has mailed as many codes as it may from here for now. Try again in 2 minutes.");
  // The rewording keeps the time itself, so the interface can still hold back a new request until
  // then; the 120 seconds appear as "2 minutes" only in the text.
  EXPECT_EQ(shown.retryAfter, limited.retryAfter);
  EXPECT_FALSE(MailCode::unsupported(VeltoError(Code::offline, "Offline.")));
}

// Callers may still branch on code, status and reason after the rewording, since only the message
// is replaced. Failures that are neither a refused code nor a rate limit, such as the 502 here,
// pass through equal to the original.
TEST(MailCode, RedeemFailureKeepsTheFactsAndChangesTheWords) {
  const VeltoError refused(Code::unauthorized, "Nope.", {.reason = "bad_code", .status = 401});
  const VeltoError shown = MailCode::redeemFailure(refused, kNoon);
  EXPECT_EQ(shown.code, Code::unauthorized);
  EXPECT_EQ(shown.status, 401);
  EXPECT_EQ(shown.reason, "bad_code");
  EXPECT_EQ(shown.message,
            "That code isn't right, or it was used or has run out. Check the newest mail from "
            "Velto, or send another code.");
  // Carries no retryAfter, so the sentence falls back to "in a few minutes", the phrase
  // retryPhrase gives for a missing time.
  const VeltoError limited(Code::rateLimited, "Slow.", {.status = 429});
  EXPECT_EQ(MailCode::redeemFailure(limited, kNoon).message,
            "Too many tries from here just now. Try again in a few minutes.");
  const VeltoError other(Code::upstream, "Broke.", {.status = 502});
  EXPECT_EQ(MailCode::redeemFailure(other, kNoon), other);
}

// ---- PhoneHandoff ----

PhoneHandoff handoff(std::string expiresAt, std::optional<Date> answeredAt) {
  // The members are filled by position: code, page address, deep link, expiry, answer time. Only
  // the two times vary between calls, since the lifetime rules below depend on nothing else here.
  return PhoneHandoff{"CODE1234", "https://x/phone", "velto://auth/handoff?code=CODE1234",
                      std::move(expiresAt), answeredAt};
}

// A new code is due 30 seconds before the old one runs out: 180 - 30 = 150. Time already passed is
// taken off, but at least 10 seconds remain, so after 145 seconds the answer is 10 and not 5. A
// clock that went back counts as no time passed.
TEST(PhoneHandoff, LifetimeAndRefreshDelay) {
  const auto threeMinutes = handoff("2026-01-01T12:03:00Z", kNoon);
  EXPECT_DOUBLE_EQ(threeMinutes.lifetime(), 180);
  EXPECT_DOUBLE_EQ(threeMinutes.refreshDelay(kNoon, kNoon).count(), 150);
  EXPECT_DOUBLE_EQ(threeMinutes.refreshDelay(kNoon, kNoon + 145s).count(), 10);
  EXPECT_DOUBLE_EQ(threeMinutes.refreshDelay(kNoon, kNoon - 60s).count(), 150);  // clock went back
  EXPECT_EQ(threeMinutes.localExpiry(kNoon), kNoon + 180s);

  EXPECT_DOUBLE_EQ(handoff("2026-01-01T12:03:00.250Z", kNoon).lifetime(), 180.25);
  // 290 seconds is the fallback whenever the lifetime can't be used: over an hour, negative, an
  // expiry that can't be read, or no answer time to measure from.
  EXPECT_DOUBLE_EQ(handoff("2026-01-01T13:30:00Z", kNoon).lifetime(), 290);  // beyond an hour
  EXPECT_DOUBLE_EQ(handoff("2026-01-01T11:59:00Z", kNoon).lifetime(), 290);  // in the past
  EXPECT_DOUBLE_EQ(handoff("soon", kNoon).lifetime(), 290);
  EXPECT_DOUBLE_EQ(handoff("2026-01-01T12:03:00Z", std::nullopt).lifetime(), 290);

  const auto minute = handoff("2026-01-01T12:01:00Z", kNoon);
  // For a short lifetime, 30 seconds early would be too soon, so the delay is 0.66 of it: 60 *
  // 0.66 = 39.6. The comparison allows a tiny error because 39.6 has no exact binary form. The
  // fallback lifetime below is long enough for the usual rule: 290 - 30 = 260.
  EXPECT_NEAR(minute.refreshDelay(kNoon, kNoon).count(), 39.6, 1e-9);
  EXPECT_DOUBLE_EQ(handoff("x", std::nullopt).refreshDelay(kNoon, kNoon).count(), 260);
}

// The text must match one fixed layout from its first character to its zone, which may be GMT or
// UTC. A leading space, a missing zone, a day 32 and the older form with a two-digit year all give
// nullopt instead of a guessed time.
TEST(PhoneHandoff, ReadsHTTPDates) {
  EXPECT_THAT(PhoneHandoff::httpDate("Thu, 01 Jan 2026 12:00:00 GMT"), Optional(kNoon));
  EXPECT_THAT(PhoneHandoff::httpDate("Thu, 01 Jan 2026 12:00:00 UTC"), Optional(kNoon));
  const char* rejected[] = {"", "2026-01-01T12:00:00Z", "Thu, 01 Jan 2026 12:00:00",
                            "Thu, 32 Jan 2026 12:00:00 GMT", " Thu, 01 Jan 2026 12:00:00 GMT",
                            "Thursday, 01-Jan-26 12:00:00 GMT"};
  for (const char* text : rejected) {
    SCOPED_TRACE(text);
    EXPECT_EQ(PhoneHandoff::httpDate(text), std::nullopt);
  }
}

// ---- PKCE ----

TEST(PKCE, ChallengeOfTheRFCExampleAndFreshVerifiers) {
  // RFC 7636, appendix B.
  EXPECT_EQ(PKCE::challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  // A set drops duplicates, so its final size of 64 proves that no verifier was repeated in the
  // loop.
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    const std::string verifier = PKCE::verifier();
    EXPECT_EQ(verifier.size(), 43u);
    // These three characters belong to ordinary base64 and would need escaping in a web address;
    // the base64url form without padding avoids them.
    EXPECT_EQ(verifier.find_first_of("+/="), std::string::npos) << verifier;
    seen.insert(verifier);
  }
  EXPECT_EQ(seen.size(), 64u);
}

// The length rule is reported, but the caller still gets a usable result. A SHA-256 digest is 32
// bytes for any input, which is 43 characters in unpadded base64url, so the five letters of
// "short" give a challenge of the usual size.
TEST(PKCE, ShortVerifierIsReportedAndStillHashed) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(PKCE::challenge("short").size(), 43u);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a verifier of 43 to 128 characters",
                                      "VeltoClient/pkce.cpp")));
}

}  // namespace
}  // namespace velto
