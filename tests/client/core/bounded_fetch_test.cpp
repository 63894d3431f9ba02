/*
 * Drives boundedData against a server on loopback and checks the origin and redirect rules that go
 * with it. A test registers replies, sends a request with a cap, a redirect policy and sometimes a
 * deadline, then reads the result and the server's request count, which shows whether a second
 * hop, or any request at all, was sent. Outcomes come in three forms: an answer, an empty optional
 * for a body over the cap, and an exception for transport failures and broken rules.
 */
#include "client/core/bounded_fetch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/core/bounded_data_limits.h"
#include "client/core/curl_transport.h"
#include "client/core/redirect_policy.h"
#include "client/core/velto_http.h"
#include "tests/client/core/core_client_test_support.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

using testing::throwsUnexpectedFailure;

constexpr std::int64_t kMiB = 1'048'576;

HTTPRequest get(std::string url) { return VeltoHTTP::request(std::move(url), "GET", 20); }

TEST(BoundedFetch, SameOriginComparesSchemeHostAndWrittenPort) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  // Only scheme, host and port as written count: path, query, fragment and user info are ignored,
  // and case is folded. No default port is filled in, so an explicit :443 differs from no port at
  // all. Two relative paths match because neither has a scheme, host or port to differ in.
  const Case cases[] = {
      {"https://core.velto.app/a", "https://core.velto.app/b?x#y", true},
      {"HTTPS://Core.Velto.APP/a", "https://core.velto.app/", true},
      {"https://core.velto.app:443/", "https://core.velto.app/", false},
      {"https://core.velto.app:8443/", "https://core.velto.app:8443/x", true},
      {"https://core.velto.app:8443/", "https://core.velto.app:9443/", false},
      {"http://core.velto.app/", "https://core.velto.app/", false},
      {"https://a.velto.app/", "https://b.velto.app/", false},
      {"http://127.0.0.1:8080/", "http://localhost:8080/", false},
      {"https://user:pw@core.velto.app/", "https://core.velto.app/", true},
      {"https://[::1]:8443/", "https://[::1]:8443/x", true},
      {"https://[::1]:8443/", "https://[::1]/", false},
      {"file:///tmp/a", "file:///tmp/b", true},
      {"file:///tmp/a", "https:///tmp/a", false},
      {"/relative/path", "/other", true},
      {"/relative/path", "https://core.velto.app/", false},
      // A URL the reader refuses shares no origin, not even with itself.
      {"https://0x7f.1/", "https://0x7f.1/", false},
      {"https://core.velto.app/a b", "https://core.velto.app/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(sameOrigin(c.a, c.b), c.same);
    // The answer must not depend on which URL comes first.
    EXPECT_EQ(sameOrigin(c.b, c.a), c.same);
  }
}

TEST(RedirectPolicy, FollowsOnlyWhatItsClosureAllowsAndNeverAMissingURL) {
  // Records what reaches the closure. Of the three decisions below only two are listed afterwards,
  // because a missing URL is refused without asking.
  std::vector<std::string> asked;
  const RedirectPolicy policy([&](std::string_view url) {
    asked.emplace_back(url);
    return url.starts_with("https://ok/");
  });
  EXPECT_EQ(policy.decide("https://ok/x"), "https://ok/x");
  EXPECT_EQ(policy.decide("https://no/x"), std::nullopt);
  EXPECT_EQ(policy.decide(std::nullopt), std::nullopt);
  EXPECT_THAT(asked, ::testing::ElementsAre("https://ok/x", "https://no/x"));

  // A policy with no closure refuses instead of calling an empty function.
  EXPECT_EQ(RedirectPolicy(nullptr).decide("https://ok/x"), std::nullopt);
  EXPECT_EQ(RedirectPolicy::refuseAll().decide("https://ok/x"), std::nullopt);
  const RedirectPolicy pictures = RedirectPolicy::sameOriginAs("https://core.velto.app");
  EXPECT_EQ(pictures.decide("https://core.velto.app/p/2"), "https://core.velto.app/p/2");
  EXPECT_EQ(pictures.decide("https://cdn.example/p/2"), std::nullopt);
}

TEST(BoundedFetch, CapsOutsideOneByteTo64MiBSendNothing) {
  FakeCoreServer server;
  server.on("GET", "/p", Reply::generated(3));
  CurlTransport session;
  ScopedContractRecorder contracts;
  // The values just outside either end of the accepted range, 1 to maximumBoundedFetchCap. Each
  // one throws and reports one violation, hence the two violations below, and the server sees no
  // request.
  for (const std::int64_t cap : {std::int64_t{0}, maximumBoundedFetchCap + 1}) {
    SCOPED_TRACE(cap);
    EXPECT_TRUE(throwsUnexpectedFailure([&] {
      (void)boundedData(get(server.url("/p")), session,
                        {.cap = cap, .policy = RedirectPolicy::refuseAll()});
    }));
  }
  EXPECT_EQ(server.requestCount(), 0U);
  EXPECT_EQ(contracts.violations().size(), 2U);
  const auto read =
      boundedData(get(server.url("/p")), session,
                  {.cap = maximumBoundedFetchCap, .policy = RedirectPolicy::refuseAll()});
  ASSERT_TRUE(read);
  EXPECT_EQ(read->data.size(), 3U);
}

TEST(BoundedFetch, ReadsUpToTheCapAnnouncedOrNot) {
  FakeCoreServer server;
  CurlTransport session;
  struct Case {
    const char* name;
    Reply reply;
    bool whole;
  };
  // A chunked reply announces no length, so the excess can only be found by counting bytes as they
  // arrive; with a length, kMiB + 1 is known to be over before the body starts.
  const Case cases[] = {
      {"exactly the cap", Reply::generated(kMiB), true},
      {"exactly the cap, no length announced", Reply::generated(kMiB).chunked(), true},
      {"an announced length one over", Reply::generated(kMiB + 1), false},
      {"one byte over, no length announced", Reply::generated(kMiB + 1).chunked(), false},
      // The length alone decides: the body is never read, so its drop is never met.
      {"an announced length over, then a drop", Reply::generated(kMiB + 1).dropAfter(10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("GET", "/picture", c.reply);
    const auto read = boundedData(get(server.url("/picture")), session,
                                  {.cap = kMiB, .policy = RedirectPolicy::refuseAll()});
    // Going over the cap gives an empty optional, not an exception, so callers have to test the
    // result before using it.
    EXPECT_EQ(read.has_value(), c.whole);
    if (read) {
      EXPECT_EQ(read->data.size(), static_cast<std::size_t>(kMiB));
      EXPECT_EQ(read->response.status, 200);
    }
  }
}

TEST(BoundedFetch, SameOriginPolicyAcrossTwoLoopbackOrigins) {
  FakeCoreServer server;
  CurlTransport session;
  server.on("GET", "/p/final", Reply::text("picture"));
  server.on("GET", "/p/moved", Reply::redirect(302, "/p/final"));
  // The same server under another host name: the origins differ although the port is the same, and
  // a hop that is followed still lands in this server's request count.
  server.on("GET", "/p/away", Reply::redirect(302, server.originAs("localhost") + "/p/final"));
  const RedirectPolicy store = RedirectPolicy::sameOriginAs(server.origin());

  const auto followed =
      boundedData(get(server.url("/p/moved")), session, {.cap = kMiB, .policy = store});
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->response.status, 200);
  EXPECT_EQ(followed->data, "picture");

  server.clearRequests();
  const auto refused =
      boundedData(get(server.url("/p/away")), session, {.cap = kMiB, .policy = store});
  ASSERT_TRUE(refused);
  // A refused redirect is handed back as the answer itself, status 302, and the single request
  // shows that its target was never contacted.
  EXPECT_EQ(refused->response.status, 302);
  EXPECT_EQ(server.requestCount(), 1U);

  // A policy that allows the other origin follows there, but never with a bearer token.
  const RedirectPolicy anywhere([](std::string_view) { return true; });
  server.clearRequests();
  const auto away =
      boundedData(get(server.url("/p/away")), session, {.cap = kMiB, .policy = anywhere});
  ASSERT_TRUE(away);
  EXPECT_EQ(away->data, "picture");
  EXPECT_EQ(server.requestCount(), 2U);

  server.clearRequests();
  HTTPRequest withToken = get(server.url("/p/away"));
  withToken.setHeader("Authorization", "Bearer secret");
  // The policy is the one that was followed a moment ago; the Authorization header alone turns the
  // outcome into the unfollowed 302.
  const auto kept = boundedData(withToken, session, {.cap = kMiB, .policy = anywhere});
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->response.status, 302);
  EXPECT_EQ(server.requestCount(), 1U);
}

TEST(BoundedFetch, TransportFailuresAndPlainHTTPElsewhere) {
  FakeCoreServer server;
  CurlTransport session;
  server.on("GET", "/hang", Reply::hangUp());
  const auto hungUp = testing::veltoErrorFrom([&] {
    (void)boundedData(get(server.url("/hang")), session,
                      {.cap = kMiB, .policy = RedirectPolicy::refuseAll()});
  });
  ASSERT_TRUE(hungUp);
  EXPECT_EQ(hungUp->code, VeltoError::Code::offline);
  EXPECT_EQ(hungUp->message, "Velto couldn't reach 127.0.0.1.");

  ScopedContractRecorder contracts;
  // The other tests use plain http too, but to a loopback address. For a different host the scheme
  // breaks a precondition, which surfaces as an UnexpectedFailure.
  EXPECT_TRUE(throwsUnexpectedFailure([&] {
    (void)boundedData(get("http://pictures.example/p"), session,
                      {.cap = kMiB, .policy = RedirectPolicy::refuseAll()});
  }));
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition,
                                                 "plain http only on loopback",
                                                 "VeltoClient/bounded_fetch.cpp")));
}

TEST(BoundedFetch, ADeadlineBoundsTheWholeExchange) {
  FakeCoreServer server;
  CurlTransport session;
  // The reply comes after 3000 ms while the deadline falls 200 ms after start, so the deadline
  // passes first. It is a point in time, not a duration, which is why start is taken before the
  // call.
  server.on("GET", "/slow", Reply::text("late").delayed(std::chrono::milliseconds(3000)));
  const auto start = std::chrono::steady_clock::now();
  const auto late = testing::veltoErrorFrom([&] {
    (void)boundedData(get(server.url("/slow")), session,
                      {.cap = kMiB,
                       .policy = RedirectPolicy::refuseAll(),
                       .deadline = start + std::chrono::milliseconds(200)});
  });
  ASSERT_TRUE(late);
  // A missed deadline shares its code with a dropped connection; only the message tells the two
  // apart.
  EXPECT_EQ(late->code, VeltoError::Code::offline);
  // The server would have answered within the idle limit: only the deadline ends it.
  EXPECT_EQ(late->message, "127.0.0.1 didn't answer in time.");
}

}  // namespace
}  // namespace velto
