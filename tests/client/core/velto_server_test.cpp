#include "client/core/velto_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "client/core/url_encoding.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr auto kFile = "VeltoClient/velto_server.cpp";

MATCHER_P2(IsCheck, kind, phrase, "") {
  return ::testing::ExplainMatchResult(IsViolation(kind, phrase, kFile), arg, result_listener);
}

std::optional<std::string> originOf(std::string_view text) {
  const auto server = VeltoServer::make(text);
  return server ? std::optional<std::string>(server->origin()) : std::nullopt;
}

class VeltoServerTest : public ContractRecorderTest {};

TEST_F(VeltoServerTest, ReadsAddressesAPersonTypes) {
  struct Case {
    const char* input;
    std::optional<std::string> origin;
  };
  const std::vector<Case> cases = {
      // Bare hosts, ports, case and trailing slashes.
      {"  example.com \n", "https://example.com"},
      {"example.com:443", "https://example.com"},
      {"example.com:8443", "https://example.com:8443"},
      {"https://example.com:8443/", "https://example.com:8443"},
      {"https://example.com:08443", "https://example.com:8443"},
      {"https://example.com:", "https://example.com"},
      {"https://example.com:65535", "https://example.com:65535"},
      {"HTTPS://Core.Example.COM", "https://core.example.com"},
      {"https://example.com///", "https://example.com"},
      {"localhost:8080", "https://localhost:8080"},
      {"https://[2001:DB8::1]:8443", "https://[2001:db8::1]:8443"},
      {"https://10.1.2.3", "https://10.1.2.3"},
      // The integrations page, in any case, reads as its origin.
      {"https://example.com/integrations", "https://example.com"},
      {"example.com/INTEGRATIONS/", "https://example.com"},
      {"https://example.com/Integrations//", "https://example.com"},
      {"https://example.com/integrations/x", std::nullopt},
      // Plain http only on a loopback host.
      {"http://localhost:8080", "http://localhost:8080"},
      {"HTTP://LOCALHOST", "http://localhost"},
      {"http://127.0.0.1:80", "http://127.0.0.1"},
      {"http://127.5.6.7:9000", "http://127.5.6.7:9000"},
      {"http://[::1]:3000", "http://[::1]:3000"},
      {"http://example.com", std::nullopt},
      {"http://10.0.0.1", std::nullopt},
      {"http://128.0.0.1", std::nullopt},
      {"http://127.0.0.1.example.com", std::nullopt},
      {"http://localhost.example.com", std::nullopt},
      {"http://[::ffff:127.0.0.1]", std::nullopt},
      {"http://127.1", std::nullopt},
      // Anything but an origin.
      {"ftp://example.com", std::nullopt},
      {"wss://example.com", std::nullopt},
      {"https://user@example.com", std::nullopt},
      {"https://user:secret@example.com", std::nullopt},
      {"https://example.com?", std::nullopt},
      {"https://example.com?x=1", std::nullopt},
      {"https://example.com/?x=1", std::nullopt},
      {"https://example.com#top", std::nullopt},
      {"https://example.com/api", std::nullopt},
      {"https://", std::nullopt},
      {"https:///path", std::nullopt},
      {"https:example.com", std::nullopt},
      {"", std::nullopt},
      {" \t\n", std::nullopt},
      {"https://example.com:0", std::nullopt},
      {"https://example.com:65536", std::nullopt},
      {"https://example.com:8a", std::nullopt},
      {"https://example.com:443:443", std::nullopt},
      {"https://exa mple.com", std::nullopt},
      {"https://ex\xC3\xA4mple.com", std::nullopt},
      {"https://example..com", std::nullopt},
      {"https://2130706433", std::nullopt},
      {"https://[::1", std::nullopt},
      {"https://[zz::1]", std::nullopt},
      {"https://[fe80::1%25eth0]", std::nullopt},
      {"https://example.com\\@evil.com", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(originOf(c.input), c.origin);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Hosts outside the one host rule, byte for byte; the first is the input that stopped the
// server-origin fuzz target (also its seed in fuzz/corpus/velto_server/).
TEST_F(VeltoServerTest, RefusesHostsOutsideTheHostRule) {
  const std::string cases[] = {
      std::string("[::\0\0\0\x10]\xC2\xA0", 10),
      std::string("https://[::\0]", 13),
      std::string("https://example.com\0.evil", 25),
      "https://0x7f.1",
      "https://0x7f000001",
      "https://256.0.0.1",
      "https://0x100000000",
      "https://example.com%80",
      "https://[0::0::0]",
      "https://under_score.example.com",
      "https://example.com.",
      "https://" + std::string(64, 'a') + ".com",
  };
  for (const std::string& input : cases) {
    SCOPED_TRACE(::testing::PrintToString(input));
    EXPECT_EQ(originOf(input), std::nullopt);
    EXPECT_FALSE(VeltoServer::isOrigin(input));
  }
  EXPECT_EQ(originOf("https://" + std::string(63, 'a') + ".com"),
            "https://" + std::string(63, 'a') + ".com");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(VeltoServerTest, LooksAtAddressesOfUpTo2000Characters) {
  std::string address = "https://example.com";
  address += std::string(2000 - address.size(), '/');
  EXPECT_EQ(originOf("  " + address + "  "), "https://example.com");
  EXPECT_EQ(originOf(address + "/"), std::nullopt);
}

TEST_F(VeltoServerTest, BuildsURLsOnTheOrigin) {
  const VeltoServer server = *VeltoServer::make("core.example.com:8443");
  const VeltoServer slash = VeltoServer::fromOrigin("https://core.example.com/");
  struct Case {
    const char* name;
    const VeltoServer* server;
    std::string path;
    std::vector<URLQueryItem> query;
    std::optional<std::string> fragment;
    std::string url;
  };
  const std::vector<Case> cases = {
      {"tool route, no query", &server, "/agent/api/v1/velto_spaces_list", {}, std::nullopt,
       "https://core.example.com:8443/agent/api/v1/velto_spaces_list"},
      {"origin with a slash", &slash, "/api/v2/sync", {}, std::nullopt,
       "https://core.example.com/api/v2/sync"},
      {"root path", &server, "/", {}, std::nullopt, "https://core.example.com:8443/"},
      {"query in order, value-less item", &server, "/api/v1/people",
       {{"limit", "20"}, {"full", std::nullopt}, {"after", ""}}, std::nullopt,
       "https://core.example.com:8443/api/v1/people?limit=20&full&after="},
      {"query values cannot split the query", &server, "/api/v1/search",
       {{"q", "a&b=c+d #e%"}, {"k y", "\xC3\xA9"}}, std::nullopt,
       "https://core.example.com:8443/api/v1/search?q=a%26b%3Dc%2Bd%20%23e%25&k%20y=%C3%A9"},
      {"fragment", &server, "/integrations", {}, "connect-mail_2",
       "https://core.example.com:8443/integrations#connect-mail_2"},
      {"path characters encoded", &server, "/api/v1/files/a b\xC3\xA9", {}, std::nullopt,
       "https://core.example.com:8443/api/v1/files/a%20b%C3%A9"},
      {"encoded segment kept as one segment", &server,
       "/api/v1/spaces/" + percentEncodePathSegment("a/../b?c#d%"), {}, std::nullopt,
       "https://core.example.com:8443/api/v1/spaces/a%2F..%2Fb%3Fc%23d%25"},
      {"a lone percent is encoded", &server, "/api/v1/x%zz", {}, std::nullopt,
       "https://core.example.com:8443/api/v1/x%25zz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.server->url(c.path, c.query, c.fragment), c.url);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(VeltoServerTest, RefusesBadPathsWithoutFallingBackToTheOrigin) {
  const VeltoServer server = *VeltoServer::make("https://core.example.com");
  const std::string slashRule = "a path on the server starts with one slash and carries no query";
  const std::string dotRule = "a path on the server has no dot segments";
  struct Case {
    std::string path;
    std::string rule;
  };
  const std::vector<Case> cases = {
      {"", slashRule},
      {"api/v1/x", slashRule},
      {"//evil.example/x", slashRule},
      {"/api/v1/x?admin=1", slashRule},
      {"/api/v1/x#frag", slashRule},
      {"/..", dotRule},
      {"/api/../admin", dotRule},
      {"/api/./x", dotRule},
      {"/api/v1/spaces/..", dotRule},
      {"/api/%2e%2E/admin", dotRule},
      {"/api/.%2e/admin", dotRule},
      {"/api/%2E", dotRule},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ScopedContractRecorder recorder;
    EXPECT_THROW((void)server.url(c.path), UnexpectedFailure);
    EXPECT_THAT(recorder.violations(),
                ElementsAre(IsCheck(ContractKind::precondition, c.rule)));
  }
  // Dots inside a segment are ordinary characters.
  EXPECT_EQ(server.url("/api/.../a..b/.x"), "https://core.example.com/api/.../a..b/.x");
}

TEST_F(VeltoServerTest, FragmentRuleOnlyReports) {
  const VeltoServer server = *VeltoServer::make("core.example.com");
  const std::string rule = "a fragment is a name of ASCII letters, digits, - and _";
  EXPECT_EQ(server.url("/a", {}, ""), "https://core.example.com/a#");
  EXPECT_EQ(server.url("/a", {}, "caf\xC3\xA9"), "https://core.example.com/a#caf%C3%A9");
  EXPECT_EQ(server.url("/a", {}, "x#y"), "https://core.example.com/a#x%23y");
  EXPECT_THAT(contracts.violations(), ElementsAre(IsCheck(ContractKind::precondition, rule),
                                                  IsCheck(ContractKind::precondition, rule),
                                                  IsCheck(ContractKind::precondition, rule)));
}

TEST_F(VeltoServerTest, FromOriginHoldsTheTextAndReportsANonOrigin) {
  const VeltoServer kept = VeltoServer::fromOrigin("https://Core.Example.com:443");
  EXPECT_EQ(kept.origin(), "https://Core.Example.com:443");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  const struct {
    const char* origin;
  } nonOrigins[] = {{"https://core.example.com/api"}, {"http://core.example.com"},
                    {"HTTPS://core.example.com"},     {"https://core.example.com?"},
                    {"https://u@core.example.com"},   {"core.example.com"}};
  for (const auto& c : nonOrigins) {
    SCOPED_TRACE(c.origin);
    ScopedContractRecorder recorder;
    const VeltoServer server = VeltoServer::fromOrigin(c.origin);
    EXPECT_EQ(server.origin(), c.origin);
    EXPECT_THROW((void)server.url("/api/v1/x"), UnexpectedFailure);
    EXPECT_THAT(recorder.violations(),
                ElementsAre(IsCheck(ContractKind::precondition, "a server is an origin"),
                            IsCheck(ContractKind::precondition, "a server is an origin")));
  }
}

TEST_F(VeltoServerTest, HostNamesTheServer) {
  struct Case {
    VeltoServer server;
    std::string host;
  };
  const std::vector<Case> cases = {
      {*VeltoServer::make("core.example.com"), "core.example.com"},
      {*VeltoServer::make("core.example.com:8443"), "core.example.com:8443"},
      {VeltoServer::fromOrigin("https://core.example.com:443"), "core.example.com:443"},
      {*VeltoServer::make("http://[::1]:3000"), "[::1]:3000"},
      {*VeltoServer::make("http://127.0.0.1"), "127.0.0.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.server.origin());
    EXPECT_EQ(c.server.host(), c.host);
    EXPECT_EQ(c.server.description(), c.host);
  }
  ScopedContractRecorder recorder;
  EXPECT_EQ(VeltoServer::fromOrigin("not a url").host(), "not a url");
}

TEST_F(VeltoServerTest, IntegrationsPage) {
  EXPECT_EQ(VeltoServer::make("core.example.com:8443")->integrations(),
            "https://core.example.com:8443/integrations");
  EXPECT_EQ(VeltoServer::fromOrigin("https://core.example.com/").integrations(),
            "https://core.example.com/integrations");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(VeltoServer, IsOriginTable) {
  const std::vector<std::pair<const char*, bool>> cases = {
      {"https://core.example.com", true},   {"https://core.example.com/", true},
      {"https://core.example.com:8443", true}, {"https://[::1]:1", true},
      {"http://localhost", true},           {"http://127.0.0.1:8080/", true},
      {"http://core.example.com", false},   {"HTTPS://core.example.com", false},
      {"https://core.example.com//", false}, {"https://core.example.com/x", false},
      {"https://core.example.com?", false}, {"https://core.example.com#", false},
      {"https://u:p@core.example.com", false}, {"https://core.example.com:", false},
      {"https://core.example.com:0", false}, {"https://", false},
      {"core.example.com", false},          {"", false},
  };
  for (const auto& [url, expected] : cases) {
    SCOPED_TRACE(url);
    EXPECT_EQ(VeltoServer::isOrigin(url), expected);
  }
}

TEST(VeltoServer, LoopbackAndSecure) {
  const std::vector<std::pair<const char*, bool>> hosts = {
      {"localhost", true},        {"127.0.0.1", true},     {"127.255.255.254", true},
      {"::1", true},              {"[::1]", true},         {"[0:0:0:0:0:0:0:1]", true},
      {"LOCALHOST", false},       {"localhost.", false},   {"128.0.0.1", false},
      {"127.0.0.1.nip.io", false}, {"127.1", false},       {"0127.0.0.1", false},
      {"[::ffff:127.0.0.1]", false}, {"::2", false},       {"", false},
  };
  for (const auto& [host, expected] : hosts) {
    SCOPED_TRACE(host);
    EXPECT_EQ(VeltoServer::isLoopbackHost(host), expected);
  }
  EXPECT_TRUE(VeltoServer::make("http://localhost:8080")->isLoopback());
  EXPECT_FALSE(VeltoServer::make("http://localhost:8080")->isSecure());
  EXPECT_TRUE(VeltoServer::make("https://127.0.0.1")->isLoopback());
  EXPECT_FALSE(VeltoServer::make("core.example.com")->isLoopback());
  EXPECT_TRUE(VeltoServer::make("core.example.com")->isSecure());
}

TEST(VeltoServer, EqualityAndHashFollowTheOriginText) {
  const auto a = VeltoServer::make("Core.Example.com");
  const auto b = VeltoServer::make("https://core.example.com:443/integrations/");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(std::hash<VeltoServer>{}(*a), std::hash<VeltoServer>{}(*b));
  EXPECT_NE(VeltoServer::fromOrigin("https://core.example.com"),
            VeltoServer::fromOrigin("https://core.example.com/"));
  EXPECT_NE(*a, *VeltoServer::make("core.example.com:8443"));
}

TEST(VeltoServer, ProductionIsAnHTTPSOriginMadeOnce) {
  const VeltoServer& production = VeltoServer::production();
  EXPECT_EQ(&production, &VeltoServer::production());
  EXPECT_TRUE(VeltoServer::isOrigin(production.origin()));
  EXPECT_TRUE(production.isSecure());
  EXPECT_EQ(VeltoServer::make(production.origin()), production);
}

TEST(URLEncoding, SegmentsQueriesAndDotSegments) {
  EXPECT_EQ(percentEncodePathSegment("a/b c%?#:@!$&'()*+,;=-._~"),
            "a%2Fb%20c%25%3F%23:@!$&'()*+,;=-._~");
  EXPECT_EQ(percentEncodePath("/a b/%2F/%2g/"), "/a%20b/%2F/%252g/");
  EXPECT_EQ(percentEncodeQueryComponent("a b&c=d+e/f~"), "a%20b%26c%3Dd%2Be%2Ff~");
  EXPECT_EQ(percentEncodeQueryComponent(std::string_view("\0\xFF", 2)), "%00%FF");
  const std::vector<std::pair<const char*, bool>> dots = {
      {".", true},     {"..", true},  {"%2e", true}, {"%2E%2e", true}, {".%2E", true},
      {"...", false},  {"", false},   {".a", false}, {"%2", false},    {"%2e%", false},
  };
  for (const auto& [segment, expected] : dots) {
    SCOPED_TRACE(segment);
    EXPECT_EQ(isDotSegment(segment), expected);
  }
}

// Each piece keeps exactly its own bytes, alone and between kept runs, and escapes every
// other byte in upper-case hex; a path keeps an escape of two hex digits up to its last byte.
TEST(URLEncoding, EachPieceKeepsExactlyItsOwnBytes) {
  const std::string letters =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
  const std::string pathBytes = letters + "!$&'()*+,;=:@";
  struct Piece {
    const char* name;
    std::string (*encode)(std::string_view);
    std::string kept;
  };
  const Piece pieces[] = {
      {"query", percentEncodeQueryComponent, letters},
      {"segment", percentEncodePathSegment, pathBytes},
      {"path", percentEncodePath, pathBytes + "/"},
      {"fragment", percentEncodeFragment, pathBytes + "/?"},
  };
  constexpr char hex[] = "0123456789ABCDEF";
  for (const Piece& piece : pieces) {
    SCOPED_TRACE(piece.name);
    for (int byte = 0; byte < 256; ++byte) {
      if (std::string_view(piece.name) == "path" && byte == '%') continue;  // below
      const char c = static_cast<char>(byte);
      const bool kept = piece.kept.find(c) != std::string::npos;
      const std::string alone = kept ? std::string(1, c)
                                     : std::string{'%', hex[byte >> 4], hex[byte & 15]};
      EXPECT_EQ(piece.encode(std::string_view(&c, 1)), alone) << byte;
      EXPECT_EQ(piece.encode("ab" + std::string(1, c) + "cd"), "ab" + alone + "cd") << byte;
    }
  }
  EXPECT_EQ(percentEncodePath("/a%41"), "/a%41");
  EXPECT_EQ(percentEncodePath("/a%4"), "/a%254");
  EXPECT_EQ(percentEncodePath("%"), "%25");
  EXPECT_EQ(percentEncodePath("%zz/%aF"), "%25zz/%aF");
  EXPECT_EQ(percentEncodeFragment("a%41"), "a%2541");
}

}  // namespace
}  // namespace velto
