/*
 * Tests the holder that hands out a session's access token, renews it when the server refuses it,
 * and opens from a new sign-in or from the session kept at an earlier start. A fake server scripts
 * the answers to a refresh, and a fake store can be told to fail a given operation. The item in
 * the keychain is the state they share: tests change it behind the holder's back, then check the
 * token or failure returned and what is left in the store. Request counts show when the holder
 * answered without asking the server. The second fixture begins with an empty keychain, for
 * signing in and reopening.
 */
#include "client/account/session_tokens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/core/json_value.h"
#include "client/core/log.h"
#include "contract/unexpected_failure.h"
#include "tests/client/account/session_tokens_fixture.h"
#include "tests/client/account/sign_in_test_support.h"
#include "tests/support/tool_api_fixture.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
using ::testing::Throws;
using testing::kRefreshPath;
using testing::renewedTo;

// The wording is spelled out here, so changing what the holder tells people means changing these
// texts as well.
constexpr std::string_view kSignedOut = "Your session ended. Sign in again.";
constexpr std::string_view kNotKept = "Velto couldn't keep your session on this device.";
constexpr std::string_view kDamaged =
    "Velto can't read the session it kept on this device. Sign in again.";

// Adds a saved session and a holder for its account to the shared fixture of the same name.
class SessionTokensTest : public testing::SessionTokensTest {
 protected:
  // Runs after the holder below is built. That order works because the holder reads the keychain
  // when it is asked for a token, not when it is constructed.
  void SetUp() override { ASSERT_TRUE(keychain->save(kept)); }

  SessionTokens tokens{keychain, SignInAPI(VeltoServer::fromOrigin(core.origin()), http),
                       kept.account};
};

TEST_F(SessionTokensTest, HandsOutTheKeptTokenReadAfreshEachTime) {
  EXPECT_EQ(tokens.accessToken(), "access-1");
  EXPECT_EQ(tokens.account(), std::string(sign_in_test::kUser));
  // Saved without the holder's knowledge, so a token remembered inside the holder would fail the
  // next check.
  ASSERT_TRUE(keychain->save(keptWith("access-9", "refresh-9")));
  EXPECT_EQ(tokens.accessToken(), "access-9");

  ASSERT_TRUE(keychain->remove());
  const auto off = testing::failureOf<VeltoError>([&] { (void)tokens.accessToken(); });
  ASSERT_TRUE(off);
  // A missing item is reported as signed out, with status 401 and a reason, although the keychain
  // was emptied by hand and not by a refused refresh.
  EXPECT_EQ(*off, VeltoError(VeltoError::Code::unauthorized, std::string(kSignedOut),
                             {.reason = "signed_out", .status = 401}));
  EXPECT_TRUE(off->endsSession());

  // A store that can't be read is not an empty one: the failure is unavailable rather than
  // unauthorized, so a locked keyring isn't taken for a signed-out person.
  store->copyStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)tokens.accessToken(); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unavailable,
                  "Velto can't read your sign-in on this device. Unlock your keyring and try "
                  "again, or sign in again.")));
}

TEST_F(SessionTokensTest, RenewsOnceAndKeepsTheRenewedTokensFirst) {
  core.on("POST", std::string(kRefreshPath), renewedTo("access-2", "refresh-2"));
  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-2");
  EXPECT_EQ(keychain->load(), keptWith("access-2", "refresh-2"));
  EXPECT_FALSE(tokens.renewing());
  // Compared as parsed JSON and not as text, so spacing in the request doesn't matter.
  EXPECT_EQ(JSONValue::parse(core.lastRequest().body),
            JSONValue::parse(std::string(R"({"device_id":")") + std::string(sign_in_test::kDevice) +
                             R"(","install_id":")" + std::string(sign_in_test::kInstall) +
                             R"(","refresh_token":"refresh-1"})"));

  // A request refused with the old token after the renewal: the newer token, no request.
  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-2");
  // Still one request: the refused "access-1" is no longer the kept token, which shows that a
  // renewal has already taken place.
  EXPECT_EQ(core.requestCount(), 1u);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SessionTokensTest, ARefusedRefreshForgetsTheSessionItRenewed) {
  for (const int status : {401, 403}) {
    SCOPED_TRACE(status);
    // Saved anew in each round, because the round before removed it.
    ASSERT_TRUE(keychain->save(kept));
    core.on("POST", std::string(kRefreshPath), Reply::json(R"({"error":"refused"})", status));
    const auto off =
        testing::failureOf<VeltoError>([&] { (void)tokens.renewAccessToken("access-1"); });
    ASSERT_TRUE(off);
    EXPECT_EQ(*off, SessionTokens::hostWords().signedOut);
    EXPECT_EQ(keychain->read(), SessionKeychain::Kept::missing());
  }
}

TEST_F(SessionTokensTest, ARefusedSessionTheStoreWillNotDeleteIsNeverHandedOutAgain) {
  // Capturing starts before the refusal, so that the warning about the failed delete is caught.
  log_testing::captureLog();
  store->removeStatus = SecretStatus::failed;  // a keyring that refuses the delete
  core.on("POST", std::string(kRefreshPath), Reply::json(R"({"error":"refused"})", 401));
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kSignedOut)));
  // The item is still readable in the store, so the refusals that follow can't be explained by a
  // missing session.
  EXPECT_EQ(keychain->read(), SessionKeychain::Kept::of(kept));

  // Neither this holder nor the next start hands the refused session out, and nothing asks
  // the server again.
  EXPECT_THAT([&] { (void)tokens.accessToken(); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kSignedOut)));
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kSignedOut)));
  // Reopening shares the keychain with the old holder but not the holder itself, so the refusal
  // has to be known outside the holder. The answer is null, as when nothing is kept.
  EXPECT_EQ(SessionTokens::reopen(http, keychain), nullptr);
  EXPECT_EQ(core.requestCount(), 1u);

  // Taken, and capturing stopped, before the assertion below, which could otherwise leave the test
  // with capturing still on.
  const auto lines = log_testing::capturedLog();
  log_testing::stopCapturing();
  // One warning stands for all the refused calls above. A wrong count ends the test, as lines[0]
  // is read next.
  ASSERT_THAT(lines, SizeIs(1));
  EXPECT_THAT(lines[0], StartsWith("warning [morvetta.velto.keychain] "));
  for (const char* token : {"access-1", "refresh-1"}) EXPECT_THAT(lines[0], Not(HasSubstr(token)));

  // Once the store deletes again, the next read deletes it; a new session is handed out.
  store->removeStatus.reset();
  EXPECT_EQ(SessionTokens::reopen(http, keychain), nullptr);
  EXPECT_EQ(keychain->read(), SessionKeychain::Kept::missing());
  ASSERT_TRUE(keychain->save(keptWith("access-5", "refresh-5")));
  EXPECT_EQ(tokens.accessToken(), "access-5");
}

TEST_F(SessionTokensTest, ARefusedRefreshYieldsToTokensRenewedElsewhere) {
  // Another process renews while this refresh is on its way, and the server refuses the
  // refresh token it already used.
  core.on("POST", std::string(kRefreshPath), [&](const RecordedRequest&) {
    // Saving inside the server's handler fixes the order without timing: the holder has already
    // sent refresh-1 and hasn't yet heard the 401.
    EXPECT_TRUE(keychain->save(keptWith("access-3", "refresh-3")));
    return Reply::json("{}", 401);
  });
  // After the 401 the kept tokens are no longer the refused ones, so the holder returns them
  // instead of removing the session.
  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-3");
  EXPECT_EQ(keychain->load(), keptWith("access-3", "refresh-3"));

  // Another account signed in meanwhile: signed out, and its session is left as it is.
  KeptSession other = keptWith("access-4", "refresh-4");
  // Newer tokens are not enough to be handed out: they must also belong to the account the holder
  // was built for.
  other.account = "bbbbbbbb-bbbb-4ccc-8ddd-eeeeeeeeeeee";
  // Puts back the first session. With access-3 still kept, a refusal of "access-1" would be
  // answered from the keychain and the handler below would never run.
  ASSERT_TRUE(keychain->save(kept));
  core.on("POST", std::string(kRefreshPath), [&](const RecordedRequest&) {
    EXPECT_TRUE(keychain->save(other));
    return Reply::json("{}", 401);
  });
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kSignedOut)));
  EXPECT_EQ(keychain->load(), other);
}

TEST_F(SessionTokensTest, OtherRefreshFailuresPassAndTheNextRefusalTriesAgain) {
  core.on("POST", std::string(kRefreshPath),
          FakeCoreServer::inTurn({Reply::json("{}", 503), renewedTo("access-2", "refresh-2")}));
  const auto failure =
      testing::failureOf<VeltoError>([&] { (void)tokens.renewAccessToken("access-1"); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::unavailable);
  EXPECT_EQ(failure->status, 503);
  // A 503 doesn't say that the refresh token is bad, so the session has to stay for another try,
  // unlike after a 401 or 403.
  EXPECT_EQ(keychain->load(), kept);
  // The failed renewal must be over by now, or the next call could join it and get the same
  // failure.
  EXPECT_FALSE(tokens.renewing());

  EXPECT_EQ(tokens.renewAccessToken("access-1"), "access-2");
  EXPECT_EQ(core.requestCount(), 2u);
}

TEST_F(SessionTokensTest, RenewedTokensThatCannotBeKeptReachNobody) {
  core.on("POST", std::string(kRefreshPath), renewedTo("access-2", "refresh-2"));
  // Only the write fails: the server has already answered with new tokens. The caller gets the
  // failure and not "access-2", because a token is handed out only after it is kept.
  store->updateStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)tokens.renewAccessToken("access-1"); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unavailable, kNotKept)));
  store->updateStatus.reset();
  EXPECT_EQ(keychain->load(), kept);
}

TEST_F(SessionTokensTest, AnEmptyRefusedTokenIsRefusedBeforeAnyRead) {
  store->copyStatus = SecretStatus::failed;  // a read would throw the unreadable failure
  // The type tells which check came first: a VeltoError here would mean that the store was read
  // before the argument was checked.
  EXPECT_THROW((void)tokens.renewAccessToken(""), UnexpectedFailure);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "the token the server refused",
                                      "session_tokens.cpp")));
  EXPECT_EQ(core.requestCount(), 0u);
}

// A host's path: sign in, keep the session, reopen it at the next start.
class SessionTokensSignInTest : public testing::SessionTokensTest {
 protected:
  // Unlike the fixture above, this one has no holder and saves no session; each test opens what it
  // needs.
  SignInAPI signIn{VeltoServer::fromOrigin(core.origin()), http};
};

TEST_F(SessionTokensSignInTest, ASignInIsKeptAndReopenedAtTheNextStart) {
  core.on("POST", "/auth/desktop/exchange", Reply::json(sign_in_test::grantBody()));
  const SignInGrant grant = signIn.exchange("one-time-code", "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk",
                                              sign_in_test::device());
  // Keeps the grant in the keychain as well as returning a holder, which is what lets the
  // reopening below find it.
  const auto tokens = SessionTokens::signedIn(grant, sign_in_test::device(), signIn, keychain);
  ASSERT_TRUE(tokens);
  EXPECT_EQ(tokens->server(), signIn.server);
  EXPECT_EQ(tokens->account(), grant.userId);
  EXPECT_EQ(tokens->accessToken(), grant.accessToken);

  // Where each part comes from: the origin from the server, the tokens, account and agent from the
  // grant, and the device and install ids from the device.
  const KeptSession expected{.origin = core.origin(),
                             .accessToken = grant.accessToken,
                             .refreshToken = grant.refreshToken,
                             .deviceID = std::string(sign_in_test::kDevice),
                             .installID = std::string(sign_in_test::kInstall),
                             .account = grant.userId,
                             .agentID = grant.agentId,
                             .name = std::nullopt};
  EXPECT_EQ(keychain->load(), expected);

  // Gets only the client and the keychain, so the server and the account must be recovered from
  // the kept item.
  const auto reopened = SessionTokens::reopen(http, keychain);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->server(), signIn.server);
  EXPECT_EQ(reopened->account(), grant.userId);
  EXPECT_EQ(reopened->accessToken(), grant.accessToken);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SessionTokensSignInTest, ReopenTellsNothingKeptALockedStoreAndADamagedItemApart) {
  // Nothing kept is an ordinary start and gives null; the damaged and unreadable cases below
  // throw.
  EXPECT_EQ(SessionTokens::reopen(http, keychain), nullptr);

  // Unlocking the keyring does not help an item that holds no whole session: signing in
  // again replaces it.
  const auto session = [](const std::string& origin) {
    // Every member but the origin is well formed, so a refusal of this text is down to the origin
    // alone.
    return R"({"origin":")" + origin + R"(","accessToken":"a","refreshToken":"r",)" +
           R"("deviceID":"d","installID":"i","account":"u"})";
  };
  // Built while the keychain is empty, so the loop can check that a holder already open reports
  // damage in the same words as reopen.
  SessionTokens holder(keychain, signIn, kept.account);
  for (const std::string& held :
       {std::string("not a session"), session("core velto app"), session("http://core.velto.app")}) {
    SCOPED_TRACE(held);
    // Put straight into the store, because the keychain's save takes a whole session and not raw
    // text.
    store->put(keychain->item(), held);
    const auto damaged =
        testing::failureOf<VeltoError>([&] { (void)SessionTokens::reopen(http, keychain); });
    ASSERT_TRUE(damaged);
    // The code is unauthorized, which ends the session and leads to a new sign-in, whereas the
    // failed read at the end of this test is unavailable.
    EXPECT_EQ(*damaged, VeltoError(VeltoError::Code::unauthorized, std::string(kDamaged)));
    EXPECT_TRUE(damaged->endsSession());
    EXPECT_THAT([&] { (void)holder.accessToken(); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::unauthorized, kDamaged)));
  }

  // The last damaged item is still in the store, but a read that fails never gets to see it, so
  // the keyring message wins.
  store->copyStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)SessionTokens::reopen(http, keychain); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unavailable,
                  "Velto can't read your sign-in on this device. Unlock your keyring and try "
                  "again, or sign in again.")));
}

TEST_F(SessionTokensSignInTest, AGrantThatCannotBeKeptOpensNoHolder) {
  const SignInGrant grant = *SignInGrant::decode(sign_in_test::grantBody());
  SignInGrant elsewhere = grant;
  elsewhere.deviceId = "99999999-2222-4333-8444-555555555555";
  // A grant for another device is the calling code's mistake, so it surfaces as a broken
  // precondition and an UnexpectedFailure, not as a VeltoError to show a person.
  EXPECT_THROW((void)SessionTokens::signedIn(elsewhere, sign_in_test::device(), signIn, keychain),
               UnexpectedFailure);
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a grant for this device",
                                      "kept_session.cpp")));
  // The device is checked before anything is written.
  EXPECT_EQ(store->writes, 0);

  // The same device written in capitals is the same device.
  SignInGrant capitals = grant;
  capitals.deviceId = "0B7C4E2A-1D3F-4A5B-8C6D-7E8F9A0B1C2D";
  // The first save of a session adds an item, so it is the add that must fail here. Getting as far
  // as the store's failure also shows that the ids in different case were accepted as equal.
  store->addStatus = SecretStatus::failed;
  EXPECT_THAT([&] { (void)SessionTokens::signedIn(capitals, sign_in_test::device(), signIn,
                                                  keychain); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::unavailable, kNotKept)));
  // A failed sign-in leaves nothing behind for the next start to reopen.
  EXPECT_EQ(keychain->read(), SessionKeychain::Kept::missing());
}

}  // namespace
}  // namespace velto
