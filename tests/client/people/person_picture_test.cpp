/*
 * Checks how a picture's key and path are judged, read from JSON, compared and turned into a
 * request URL. The entry points differ in what they do with bad input: `isKey` and `isPath` answer
 * false, `read` gives nothing and reports nothing, `make` reports but keeps the values, and `url`
 * reports and throws. Most tests that check reports install a contract recorder first, so that it
 * sees the calls that follow. The last test takes a picture from JSON through `read` and `url` to
 * a real HTTPS request.
 */
#include "client/people/person_picture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "client/core/curl_transport.h"
#include "client/core/velto_http.h"
#include "contract/unexpected_failure.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Holds both `-` and `_`, the two characters that set base64url apart from plain base64, so each
// test that uses it also shows they are accepted.
constexpr const char* kKey = "AbCdEfGhIjKlMnOpQr-_09";  // 22 characters
// The source name a violation carries; the matchers below expect it beside the kind and the
// message.
constexpr const char* kFile = "VeltoClient/person_picture.cpp";

// The parsed value stays in a local so that it outlives the call to `read`. It is gone once this
// returns, so the picture handed back can't depend on it.
std::optional<PersonPicture> readJSON(const std::string& json) {
  const JSONValue value = JSONValue::parse(json);
  return PersonPicture::read(value);
}

TEST(PersonPicture, KeyRule) {
  struct Case {
    std::string key;
    bool valid;
  };
  // The strings ending in `+`, `/` and `=` have the right length, so only the alphabet can refuse
  // them. The one ending in an accented letter is 20 + 2 = 22 bytes, so a check of the byte count
  // alone would let it through.
  const Case cases[] = {
      {kKey, true},
      {std::string(21, 'a'), false},
      {std::string(23, 'a'), false},
      {std::string(21, 'a') + "+", false},
      {std::string(21, 'a') + "/", false},
      {std::string(21, 'a') + "=", false},
      {std::string(20, 'a') + "\u00e9", false},  // 22 bytes, 21 characters
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(PersonPicture::isKey(c.key), c.valid);
  }
}

TEST(PersonPicture, PathRule) {
  const std::string prefix = "/api/v1/pictures/";
  struct Case {
    const char* name;
    std::string path;
    bool valid;
  };
  // The limit of 512 bytes counts the handle alone: with the 17 bytes of the prefix, the longest
  // valid path here is 529 bytes. Dots, `%` and `?` are refused outright, so a handle can't climb
  // out of the folder, hide a slash behind an escape or carry a query.
  const Case cases[] = {
      {"a handle", prefix + "abc_-9", true},
      {"512 bytes", prefix + std::string(512, 'h'), true},
      {"513 bytes", prefix + std::string(513, 'h'), false},
      {"prefix alone", prefix, false},
      {"two segments", prefix + "a/b", false},
      {"dot segment", prefix + "..", false},
      {"escape", prefix + "a%2Fb", false},
      {"query", prefix + "a?s", false},
      {"another version", "/api/v2/pictures/a", false},
      {"a whole address", "https://core.velto.app/api/v1/pictures/a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PersonPicture::isPath(c.path), c.valid);
  }
}

TEST(PersonPicture, ReadTakesTheKeyAndThePathUnderUrl) {
  ScopedContractRecorder contracts;
  // The path comes from the member `url`, and a member the reader doesn't know, here `size`, does
  // no harm.
  const auto picture =
      readJSON(std::string(R"({"key":")") + kKey + R"(","url":"/api/v1/pictures/abc","size":5})");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->key, kKey);
  EXPECT_EQ(picture->path, "/api/v1/pictures/abc");

  // Each text breaks one thing: the path under the wrong name, a number as `url`, a short key, a
  // path with dot segments, and then values that are not objects at all.
  for (const std::string& json :
       {std::string(R"({"key":")") + kKey + R"(","path":"/api/v1/pictures/abc"})",
        std::string(R"({"key":")") + kKey + R"(","url":5})",
        std::string(R"({"key":"short","url":"/api/v1/pictures/abc"})"),
        std::string(R"({"key":")") + kKey + R"(","url":"/api/v1/pictures/../me"})",
        std::string(R"("/api/v1/pictures/abc")"), std::string("null"), std::string("[]")}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(readJSON(json), std::nullopt);
  }
  // An empty reference is a case of its own, apart from the JSON `null` above.
  EXPECT_EQ(PersonPicture::read(JSONValueRef()), std::nullopt);
  // Bad data is not a caller's mistake, so `read` refuses it without a violation. Reporting here
  // would make each odd answer look like a bug in the client.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(PersonPicture, MakeAndByKeyReportBrokenRules) {
  ScopedContractRecorder contracts;
  // `byKey` keeps the key and builds a new path with the key as its handle, so the handle `old` is
  // gone from the result.
  const auto picture = PersonPicture::make(kKey, "/api/v1/pictures/old");
  EXPECT_EQ(picture.byKey(), (PersonPicture{kKey, std::string("/api/v1/pictures/") + kKey}));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  // `make` checks both rules instead of stopping at the first, reports the key before the path,
  // and returns the values unchanged.
  const auto bad = PersonPicture::make("k", "/elsewhere");
  EXPECT_EQ(bad.key, "k");
  EXPECT_EQ(bad.path, "/elsewhere");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a picture's key is 22 characters of base64url", kFile),
                          IsViolation(ContractKind::precondition,
                                      "a picture's path is /api/v1/pictures/<handle>", kFile)));
}

TEST(PersonPicture, HashAgreesWithEquality) {
  // The third picture differs only in its path, so the path counts in equality as well as the key.
  // The two equal ones must also hash alike, or the set would keep three.
  const std::unordered_set<PersonPicture> set{PersonPicture{kKey, "/api/v1/pictures/a"},
                                              PersonPicture{kKey, "/api/v1/pictures/a"},
                                              PersonPicture{kKey, "/api/v1/pictures/b"}};
  EXPECT_EQ(set.size(), 2u);
}

TEST(PersonPicture, UrlIsOnTheServer) {
  ScopedContractRecorder contracts;
  const auto server = VeltoServer::make("https://core.example.com");
  ASSERT_TRUE(server);
  const PersonPicture picture{kKey, "/api/v1/pictures/abc"};
  // The raw value of the size becomes the last segment, after the handle.
  EXPECT_EQ(picture.url(*server, PictureSize::l), "https://core.example.com/api/v1/pictures/abc/l");
  EXPECT_EQ(picture.url(*server, PictureSize::s), "https://core.example.com/api/v1/pictures/abc/s");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(PersonPicture, UrlRefusesAPathThatIsNotAPlainHandle) {
  ScopedContractRecorder contracts;
  const auto server = VeltoServer::make("https://core.example.com");
  // These pictures are built with braces and not through `make`, so the check that counts is the
  // one in `url`, the last step before a request could go to a wrong place.
  for (const char* path : {"/api/v1/pictures/a/../../me", "/api/v1/me", "//evil.example/x",
                           "/api/v1/pictures/a?x=1"}) {
    SCOPED_TRACE(path);
    const PersonPicture picture{kKey, path};
    EXPECT_THROW(static_cast<void>(picture.url(*server, PictureSize::s)), UnexpectedFailure);
  }
  // One violation for each of the four paths: `url` both reports and throws, so a caller that
  // catches the failure still leaves a record.
  EXPECT_EQ(contracts.violations().size(), 4u);
  EXPECT_THAT(contracts.violations().front(),
              IsViolation(ContractKind::precondition,
                          "a picture's path is /api/v1/pictures/<handle>", kFile));
}

TEST(PersonPicture, UrlAddressesTheImageOnTheFakeServer) {
  FakeCoreServer core({.https = true});
  // The two wildcards stand for the handle and the size. The 64 bytes need not be a picture, since
  // nothing here decodes them.
  core.onMatch("GET", "/api/v1/pictures/*/*", Reply::generated(64, "image/jpeg"));
  const VeltoServer server = VeltoServer::fromOrigin(core.origin());
  const auto picture = PersonPicture::read(
      JSONValue::parse(std::string(R"({"key":")") + kKey + R"(","url":"/api/v1/pictures/h_1-x"})"));
  ASSERT_TRUE(picture);

  // The client has to be given the fake server's CA, or the TLS handshake would fail before any
  // request arrives.
  const VeltoHTTP http(VeltoHTTP::Options{.extraCAFile = FakeCoreServer::caFile()});
  const HTTPAnswer answer =
      http.send(VeltoHTTP::request(picture->url(server, PictureSize::s), "GET", 10), false);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.data.size(), 64u);
  // What the server saw proves that the handle, with its `_` and `-`, travels unescaped and that
  // the size follows it.
  const RecordedRequest received = core.lastRequest();
  EXPECT_EQ(received.method, "GET");
  EXPECT_EQ(received.target, "/api/v1/pictures/h_1-x/s");
}

}  // namespace
}  // namespace velto
