/*
 * Checks the calls that read, upload, remove and look up people's pictures, both in the requests
 * they send and in how they read the answers. The tests share a fake server and tell three kinds
 * of failure apart. Arguments that break a rule raise UnexpectedFailure with a recorded violation
 * before anything is sent. An answer that lacks what a call must have becomes an unreadable
 * VeltoError naming the route, while gaps a call can live with become empty results. A refusal by
 * the server comes through as a VeltoError with its status.
 */
#include "client/people/pictures_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contract/unexpected_failure.h"
#include "tests/client/people/people_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using testing::coreID;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::kPictureKey;
using ::testing::Pair;
using testing::thrownBy;

constexpr const char* kFile = "VeltoClient/pictures_api.cpp";

// The whole sentence is compared, with the route's path in it, so a change of wording in the
// client must be made here too.
std::string unreadable(std::string_view name) {
  return "Velto's answer to " + std::string(name) +
         " couldn't be read. This app may need an update.";
}

// Only the three opening bytes are those of a JPEG and the rest is filler, which is enough because
// upload() does not decode the photo. The size must be at least 3, since those bytes are written
// by index.
std::string jpegOf(std::size_t size) {
  std::string data(size, 'j');
  data[0] = '\xFF';
  data[1] = '\xD8';
  data[2] = '\xFF';
  return data;
}

// Numbered from 1, so ids(3) holds coreID(1) to coreID(3), and a count of 0 gives an empty list.
std::vector<std::string> ids(int count) {
  std::vector<std::string> out;
  for (int i = 1; i <= count; ++i) out.push_back(coreID(i));
  return out;
}

class PicturesAPITest : public testing::PeopleServerTest {
 protected:
  PicturesAPI api{tools};
  // The capital letter is deliberate test data: a place's id must be sent as given, while people's
  // ids are put in lower case.
  PicturePlace place = PicturePlace::make(PicturePlace::Kind::space, "Space-1");
};

// The answers are as bare as each call tolerates. An empty object is enough for the picture calls,
// and the card call succeeds on a body that isn't JSON, so it doesn't read the answer. Bodies are
// compared as exact text, which fixes the order of the JSON keys, and calls without a body must
// send no content type.
TEST_F(PicturesAPITest, SendsEachRouteExactly) {
  core.on("GET", "/api/v1/me", Reply::json("{}"));
  core.on("POST", "/api/v1/pictures/handles", Reply::json("{}"));
  core.on("PUT", "/api/v1/me/picture", Reply::json("{}"));
  core.on("DELETE", "/api/v1/me/picture", Reply::withStatus(204));
  core.on("POST", "/api/v1/me/picture/google", Reply::json(R"({"url":"https://a.example/g"})"));
  core.on("POST", "/api/v1/me/picture/card", Reply::text("not json"));
  const std::string jpeg = jpegOf(10);
  const struct {
    const char* name;
    std::function<void()> call;
    const char* method;
    const char* path;
    std::string body;
    std::optional<std::string> contentType;
  } cases[] = {
      {"mine", [&] { (void)api.mine(); }, "GET", "/api/v1/me", "", std::nullopt},
      {"handles", [&] { (void)api.handles(place, {"AAAAAAAA-0000-4000-8000-00000000000B"}); },
       "POST", "/api/v1/pictures/handles",
       R"({"place":{"id":"Space-1","kind":"space"},)"
       R"("user_ids":["aaaaaaaa-0000-4000-8000-00000000000b"]})",
       "application/json"},
      {"upload", [&] { (void)api.upload(jpeg); }, "PUT", "/api/v1/me/picture", jpeg, "image/jpeg"},
      {"remove", [&] { api.remove(); }, "DELETE", "/api/v1/me/picture", "", std::nullopt},
      {"google", [&] { (void)api.googleStart(); }, "POST", "/api/v1/me/picture/google",
       R"({"return":"app"})", "application/json"},
      {"card", [&] { api.dismissCard(); }, "POST", "/api/v1/me/picture/card",
       R"({"dismissed":true})", "application/json"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // onlyRequest() is about this case's request, so those of earlier cases have to be forgotten
    // first.
    core.clearRequests();
    ASSERT_NO_THROW(c.call());
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(request.header("content-type"), c.contentType);
    EXPECT_EQ(request.header("authorization"), "Bearer token-1");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(PicturesAPITest, MineReadsTheAnswerAboutThePerson) {
  core.on(
      "GET", "/api/v1/me",
      Reply::json(
          std::string(R"({"user":{"coreId":"AAAAAAAA-0000-4000-8000-000000000001",)") +
          R"("picture":{"key":")" + kPictureKey +
          R"(","url":"/api/v1/pictures/h1"}},"picture_state":{"set":true,"source":"upload"}})"));
  // The id arrives in capitals and is expected in lower case. The answer's picture_state names
  // only two of the four values, and the other two are read as false instead of making the answer
  // unreadable.
  const MyPicture mine = api.mine();
  EXPECT_EQ(mine.coreID, "aaaaaaaa-0000-4000-8000-000000000001");
  EXPECT_EQ(mine.picture, PersonPicture::make(kPictureKey, "/api/v1/pictures/h1"));
  EXPECT_EQ(mine.state, PictureState::make(true, PictureState::Source::upload, false, false));
}

TEST_F(PicturesAPITest, HandlesRefusesBrokenRulesBeforeSending) {
  std::vector<std::string> withULID = ids(3);
  // The bad id comes last, after three good ones, so checking just the first id would not catch
  // it.
  withULID.push_back("01ARZ3NDEKTSV4RRFFQ69G5FAV");
  const struct {
    const char* name;
    std::vector<std::string> ids;
    const char* phrase;
  } cases[] = {
      {"no ids", {}, "1 to 200 people at once"},
      {"201 ids", ids(201), "1 to 200 people at once"},
      {"a ULID", withULID, "people by Core id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Violations pile up over the loop. Counting them first lets the check below look at this
    // case's own, and it must be exactly one.
    const auto before = contracts.violations().size();
    EXPECT_THROW((void)api.handles(place, c.ids), UnexpectedFailure);
    EXPECT_THAT(testing::violationsAfter(contracts, before),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

// 200 is the largest number allowed, the other side of the 201 refused above, and it must go out
// as one request rather than in batches.
TEST_F(PicturesAPITest, HandlesSendsTwoHundredPeopleInOneRequest) {
  core.on("POST", "/api/v1/pictures/handles", Reply::json(R"({"pictures":{}})"));
  EXPECT_THAT(api.handles(place, ids(200)), IsEmpty());
  const auto body = JSONValue::parse(onlyRequest().body);
  EXPECT_EQ(JSONValue::readItems(body["user_ids"], 1000).size(), 200u);
}

// Each person shows a different rule. An id answered in capitals matches the lower-case one asked
// for. A null, a string or a key that is too short gives that person no picture without spoiling
// the others. Number 6, asked for but not answered, is left out entirely, and so is 99, answered
// but not asked for.
TEST_F(PicturesAPITest, HandlesReadsThePeopleAskedFor) {
  const std::string picture =
      std::string(R"({"key":")") + kPictureKey + R"(","url":"/api/v1/pictures/h1"})";
  core.on("POST", "/api/v1/pictures/handles",
          Reply::json(R"({"pictures":{")" + coreID(1) + R"(":)" + picture +
                      R"(,"00000000-0000-4000-8000-00000000000A":)" + picture + R"(,")" +
                      coreID(3) + R"(":null,")" + coreID(4) + R"(":"h",")" + coreID(5) +
                      R"(":{"key":"short","url":"/api/v1/pictures/h"},")" + coreID(99) + R"(":)" +
                      picture + "}}"));
  const auto asked = std::vector<std::string>{coreID(1), "00000000-0000-4000-8000-00000000000a",
                                              coreID(3), coreID(4),
                                              coreID(5), coreID(6)};
  const auto expected = PersonPicture::make(kPictureKey, "/api/v1/pictures/h1");
  // The order is part of the check: the id ending in 0a comes last although it was asked for and
  // answered second, so entries follow neither list.
  EXPECT_THAT(api.handles(place, asked),
              ElementsAre(Pair(coreID(1), std::optional(expected)), Pair(coreID(3), std::nullopt),
                          Pair(coreID(4), std::nullopt), Pair(coreID(5), std::nullopt),
                          Pair("00000000-0000-4000-8000-00000000000a", std::optional(expected))));
  // A malformed key from the server is data to be ignored, not a broken rule in this app, so it
  // must leave no violation behind.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// A missing or wrongly typed container is read as no pictures at all instead of raising the
// unreadable error that upload() gives for a body that isn't an object.
TEST_F(PicturesAPITest, HandlesWithoutAPicturesObjectGivesNobody) {
  for (const char* answer : {R"({})", R"({"pictures":[]})", R"({"pictures":"x"})"}) {
    SCOPED_TRACE(answer);
    core.on("POST", "/api/v1/pictures/handles", Reply::json(answer));
    EXPECT_THAT(api.handles(place, ids(2)), IsEmpty());
  }
}

// The oversized case is one byte over 10 * 1024 * 1024 = 10485760 and starts like a JPEG, so its
// size alone is at fault. Empty data reports the size rule and nothing else, which means that
// check comes before the look at the opening bytes.
TEST_F(PicturesAPITest, UploadRefusesWhatIsNotAPhotoBeforeSending) {
  std::string png = "\x89PNG\r\n\x1a\n";
  const struct {
    const char* name;
    std::string data;
    const char* phrase;
  } cases[] = {
      {"empty", "", "a photo of at most 10 MiB"},
      {"over 10 MiB", jpegOf(10'485'761), "a photo of at most 10 MiB"},
      {"a PNG", png, "a JPEG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = contracts.violations().size();
    EXPECT_THROW((void)api.upload(c.data), UnexpectedFailure);
    EXPECT_THAT(testing::violationsAfter(contracts, before),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  EXPECT_EQ(core.requestCount(), 0u);
}

// Exactly 10485760 bytes is still allowed, and the body must reach the server byte for byte.
TEST_F(PicturesAPITest, UploadSendsTenMiBAndReadsThePicture) {
  core.on("PUT", "/api/v1/me/picture",
          Reply::json(std::string(R"({"picture":{"key":")") + kPictureKey +
                      R"(","url":"/api/v1/pictures/new"}})"));
  const std::string jpeg = jpegOf(10'485'760);
  EXPECT_EQ(api.upload(jpeg), PersonPicture::make(kPictureKey, "/api/v1/pictures/new"));
  EXPECT_EQ(onlyRequest().body, jpeg);
}

// The answer has to be a JSON object, but the picture inside it may be missing or null, which
// gives nullopt. An empty body is unreadable even with status 200.
TEST_F(PicturesAPITest, UploadAnswers) {
  const struct {
    const char* name;
    Reply reply;
    bool unreadable;
  } cases[] = {
      {"an empty object", Reply::json("{}"), false},
      {"a null picture", Reply::json(R"({"picture":null})"), false},
      {"an empty body", Reply::withStatus(200), true},
      {"a JSON string", Reply::json(R"("ok")"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.on("PUT", "/api/v1/me/picture", c.reply);
    if (c.unreadable) {
      EXPECT_THAT([&] { (void)api.upload(jpegOf(4)); },
                  ::testing::Throws<VeltoError>(IsVeltoError(VeltoError::Code::unreadable,
                                                             unreadable("/api/v1/me/picture"))));
    } else {
      EXPECT_EQ(api.upload(jpegOf(4)), std::nullopt);
    }
  }
}

// The scheme must be https in lower case and the host must not be empty. Whatever is wrong with
// the address, the caller sees the same unreadable error, with no address handed back.
TEST_F(PicturesAPITest, GoogleStartNeedsAnHTTPSAddress) {
  const struct {
    const char* name;
    std::string answer;
    std::optional<std::string> url;
  } cases[] = {
      {"https", R"({"url":"https://accounts.example/start?x=1"})",
       "https://accounts.example/start?x=1"},
      {"4000 characters", R"({"url":"https://a.example/)" + std::string(3980, 'p') + R"("})",
       "https://a.example/" + std::string(3980, 'p')},
      {"4001 characters", R"({"url":"https://a.example/)" + std::string(3983, 'p') + R"("})",
       std::nullopt},
      {"http", R"({"url":"http://a.example/g"})", std::nullopt},
      {"HTTPS written in capitals", R"({"url":"HTTPS://a.example/g"})", std::nullopt},
      {"no host", R"({"url":"https:///g"})", std::nullopt},
      {"not a URL", R"({"url":"https://a example"})", std::nullopt},
      {"a number", R"({"url":5})", std::nullopt},
      {"missing", R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    core.on("POST", "/api/v1/me/picture/google", Reply::json(c.answer));
    if (c.url) {
      EXPECT_EQ(api.googleStart(), *c.url);
    } else {
      EXPECT_THAT([&] { (void)api.googleStart(); },
                  ::testing::Throws<VeltoError>(IsVeltoError(
                      VeltoError::Code::unreadable, unreadable("/api/v1/me/picture/google"))));
    }
  }
}

// The status decides the error code, so a 404 becomes notFound even for remove(), which returns
// nothing when it succeeds.
TEST_F(PicturesAPITest, RefusedAnswersPassThrough) {
  core.on("DELETE", "/api/v1/me/picture", Reply::json(R"({"error":"gone"})", 404));
  const auto failure = thrownBy<VeltoError>([&] { api.remove(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::notFound);
  EXPECT_EQ(failure->status, 404);
}

}  // namespace
}  // namespace velto
