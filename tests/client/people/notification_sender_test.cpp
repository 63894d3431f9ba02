/*
 * Checks how the sender of a notice is read from its user info and how its picture address is
 * formed. A sender may be a JSON object or a text holding one; a bad id or name refuses the whole
 * sender, while a bad conversation part or picture only drops that part. The picture path is then
 * joined to a server origin, and only origins the client accepts give a URL.
 */
#include "client/people/notification_sender.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

std::optional<NotificationSender> readSender(const std::string& senderJSON) {
  // The argument is pasted in as raw JSON, so a case can pass an object, an array or a quoted
  // string.
  return NotificationSender::read(JSONValue::parse(R"({"sender":)" + senderJSON + "}"));
}

// A JSON text of exactly `size` bytes holding a valid sender.
std::string senderTextOf(std::size_t size) {
  // Head and tail take 33 bytes, so a size of 8192 gets 8159 bytes of padding. A size below 33
  // would wrap around in the unsigned subtraction.
  const std::string head = R"({"id":"u1","name":"Ana","pad":")";
  const std::string tail = R"("})";
  return head + std::string(size - head.size() - tail.size(), 'p') + tail;
}

TEST(NotificationSender, ReadsTheSenderObjectOrItsText) {
  ScopedContractRecorder contracts;
  const std::string picture = "/api/people/pictures/notify/Ab-_9";
  const auto sender =
      readSender(R"({"id":"u-1","name":"  Ana  ","is_person":true,"picture":")" + picture +
                 R"(","conversation":{"id":" c 1 ","title":"  Team ","group":true}})");
  ASSERT_TRUE(sender);
  // The name and the conversation title lose the blanks around them, but the conversation id is
  // kept as sent, since it has to match exactly.
  EXPECT_EQ(*sender, (NotificationSender{"u-1", "Ana", true, " c 1 ", "Team", true, picture}));

  // A sender sent as text may be 8192 bytes long; one byte more and it is refused.
  const JSONValue asText(JSONValue::Object{{"sender", JSONValue(senderTextOf(8192))}});
  EXPECT_TRUE(NotificationSender::read(asText));
  const JSONValue tooLong(JSONValue::Object{{"sender", JSONValue(senderTextOf(8193))}});
  EXPECT_FALSE(NotificationSender::read(tooLong));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// An id has 1 to 64 characters with no white space anywhere, the no-break space included; a name
// has at most 200 and must not be blank. The escapes sit in raw strings, so it is the JSON parser
// that turns them into characters.
TEST(NotificationSender, RulesOfIdAndName) {
  const struct {
    const char* name;
    std::string sender;
    bool read;
  } cases[] = {
      {"id of 64", R"({"id":")" + std::string(64, 'i') + R"(","name":"A"})", true},
      {"id of 65", R"({"id":")" + std::string(65, 'i') + R"(","name":"A"})", false},
      {"empty id", R"({"id":"","name":"A"})", false},
      {"id with a blank", R"({"id":"u 1","name":"A"})", false},
      {"id ending in a line break", R"({"id":"u1\n","name":"A"})", false},
      {"id with a no-break space", R"({"id":"u\u00A01","name":"A"})", false},
      {"id a number", R"({"id":1,"name":"A"})", false},
      {"blank name", R"({"id":"u1","name":" \n\t "})", false},
      {"name of 200", R"({"id":"u1","name":")" + std::string(200, 'n') + R"("})", true},
      {"name of 201", R"({"id":"u1","name":")" + std::string(201, 'n') + R"("})", false},
      {"no name", R"({"id":"u1"})", false},
      {"text that is no object", R"("[1]")", false},
      {"text that is no JSON", R"("{\"id\":")", false},
      {"an array", R"([{"id":"u1","name":"A"}])", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(readSender(c.sender).has_value(), c.read);
  }
  EXPECT_FALSE(NotificationSender::read(JSONValue::parse(R"({"from":{"id":"u1","name":"A"}})")));
}

TEST(NotificationSender, PictureOnlyForAPerson) {
  const auto notAPerson = readSender(
      R"({"id":"u1","name":"A","is_person":false,"picture":"/api/people/pictures/notify/abc"})");
  ASSERT_TRUE(notAPerson);
  EXPECT_EQ(notAPerson->picturePath, std::nullopt);
  EXPECT_EQ(notAPerson->pictureURL("https://core.example"), std::nullopt);
  // The flag must be a JSON boolean. The text "yes" counts as false, and with it the picture goes
  // too.
  const auto noFlag = readSender(
      R"({"id":"u1","name":"A","is_person":"yes","picture":"/api/people/pictures/notify/abc"})");
  EXPECT_FALSE(noFlag->isPerson);
  EXPECT_EQ(noFlag->picturePath, std::nullopt);
}

TEST(NotificationSender, ConversationPartsStandAlone) {
  // The empty id is dropped and the text "yes" is no group flag, yet the title is still read and
  // trimmed.
  const auto sender = readSender(
      R"({"id":"u1","name":"A","conversation":{"id":"","title":" Plans ","group":"yes"}})");
  ASSERT_TRUE(sender);
  EXPECT_EQ(sender->conversationID, std::nullopt);
  EXPECT_EQ(sender->conversationTitle, "Plans");
  EXPECT_FALSE(sender->group);
  const auto noObject = readSender(R"({"id":"u1","name":"A","conversation":"c1"})");
  EXPECT_EQ(noObject->conversationID, std::nullopt);
}

// After the prefix come 1 to 1024 letters, digits, - or _. The prefix is not counted in the 1024,
// and a path with a host in front does not match.
TEST(NotificationSender, NoticePicturePaths) {
  const std::string prefix = "/api/people/pictures/notify/";
  const struct {
    const char* name;
    std::string path;
    bool valid;
  } cases[] = {
      {"mixed case, digits, - and _", prefix + "aBc-_09Z", true},
      {"1024 bytes", prefix + std::string(1024, 'p'), true},
      {"the bare prefix", prefix, false},
      {"1025 bytes", prefix + std::string(1025, 'p'), false},
      {"a slash", prefix + "a/b", false},
      {"a dot", prefix + "a.jpg", false},
      {"a query", prefix + "a?b", false},
      {"another prefix", "/api/v1/pictures/abc", false},
      {"a whole URL", "https://core.example" + prefix + "abc", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(NotificationSender::isNoticePicturePath(c.path), c.valid);
  }
}

TEST(NotificationSender, PictureURLOnlyOnAnOriginTheClientAccepts) {
  ScopedContractRecorder contracts;
  NotificationSender sender{
      "u1", "A", true, std::nullopt, std::nullopt, false, "/api/people/pictures/notify/abc"};
  EXPECT_EQ(sender.pictureURL("https://core.example"),
            "https://core.example/api/people/pictures/notify/abc");
  EXPECT_EQ(sender.pictureURL("http://127.0.0.1:8080"),
            "http://127.0.0.1:8080/api/people/pictures/notify/abc");
  EXPECT_EQ(sender.pictureURL("http://core.example"), std::nullopt);
  EXPECT_EQ(sender.pictureURL("ftp://core.example"), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
