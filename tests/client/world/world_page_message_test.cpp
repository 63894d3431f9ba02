/*
 * Checks how text sent by the page is turned into a typed message. The envelope has to fit in
 * size, keys, version and id, and the body has to follow the rules of its type; a fault in either
 * makes parse return nullopt, with no partial result. The helpers wrap a given body in an envelope
 * so that a case can get one thing wrong at a time. The last test goes the other way and writes
 * positions out as JSON.
 */
#include "client/world/world_page_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

using Message = WorldPageMessage;

const std::string kRevision(64, 'b');

// Type and id are pasted between quotes without escaping, and body goes in as raw JSON. extra
// lands after the body, before the closing brace, so it has to bring its own leading comma.
std::string envelope(const std::string& type, const std::string& body,
                     const std::string& id = "m1", const std::string& extra = "") {
  return R"({"veltoWorld":1,"type":")" + type + R"(","id":")" + id + R"(","body":)" + body +
         extra + "}";
}

// Returns nullopt when parse refuses the envelope, which lets a table state a refusal as an
// expected value.
std::optional<Message> message(const std::string& type, const std::string& body) {
  const auto read = WorldPageEnvelope::parse(envelope(type, body));
  if (!read) return std::nullopt;
  return read->message;
}

TEST(WorldPageEnvelope, ReadsAReadyEnvelope) {
  const auto read = WorldPageEnvelope::parse(
      envelope("ready", R"({"protocol":1,"renderer":"canvas"})", "abc"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, "abc");
  EXPECT_EQ(read->message, (Message{Message::Ready{1, "canvas"}}));
}

TEST(WorldPageEnvelope, RefusesAnyOtherEnvelope) {
  // A body that passes by itself, so the refusals that use it come from the envelope around it.
  const std::string ready = R"({"protocol":1,"renderer":"canvas"})";
  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  // The four keys must be there with no fifth. The version is compared as a number, so 1.0 passes
  // for 1 while the text "1" doesn't, and an id may have up to 64 characters.
  const Case cases[] = {
      {"one more key", envelope("ready", ready, "m1", R"(,"extra":1)"), false},
      {"no body", R"({"veltoWorld":1,"type":"ready","id":"m1"})", false},
      {"bridge key 2", R"({"veltoWorld":2,"type":"ready","id":"m1","body":)" + ready + "}", false},
      {"bridge key 1.0", R"({"veltoWorld":1.0,"type":"ready","id":"m1","body":)" + ready + "}", true},
      {"bridge key as text", R"({"veltoWorld":"1","type":"ready","id":"m1","body":)" + ready + "}", false},
      {"id of 64", envelope("ready", ready, std::string(64, 'i')), true},
      {"id of 65", envelope("ready", ready, std::string(65, 'i')), false},
      {"empty text", "", false},
      {"not JSON", "{", false},
      {"an unknown type", envelope("wave", "{}"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorldPageEnvelope::parse(c.text).has_value(), c.read);
  }
  std::string big = envelope("ready", ready);
  // Spaces go in just before the closing brace, where JSON allows them, so the text stays valid
  // and only its length, one past 4,000,000, can refuse it.
  big.insert(big.size() - 1, std::string(4'000'001 - big.size(), ' '));
  ASSERT_EQ(big.size(), 4'000'001u);
  EXPECT_FALSE(WorldPageEnvelope::parse(big));
}

// Repeats one place, so the ids in a list are all equal; the 301-place case below still passes,
// which shows that repeats are allowed.
std::string places(int count, const std::string& place = R"({"id":"capital","x":0,"y":-4,"r":1})") {
  std::string out = "[";
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + place;
  return out + "]";
}

TEST(WorldPageMessage, ReadsEachTypeByItsRules) {
  // Carries its own quotes, since the bodies splice it in as a finished JSON value.
  const std::string rev = R"(")" + kRevision + R"(")";
  struct Case {
    const char* name;
    std::string type;
    std::string body;
    std::optional<Message> expected;
  };
  // Whole numbers may be written 12.0, but 12.5 is refused. Missing, null and empty are told
  // apart: cursor may be null but not empty, a conversation's card may be empty and then reads as
  // nullopt, yet the card key must be present, and readyMs may be neither missing nor null.
  // Positions hold 301 places at most. A person target also takes a user: id. The \t in the web
  // path is a JSON escape, so the check sees a real tab.
  const Case cases[] = {
      {"drawn", "drawn", R"({"revision":)" + rev + R"(,"firstFrameMs":5,"readyMs":12.0})",
       Message{Message::Drawn{kRevision, 5, 12}}},
      {"drawn without readyMs", "drawn", R"({"revision":)" + rev + R"(,"firstFrameMs":5})", std::nullopt},
      {"drawn with readyMs null", "drawn", R"({"revision":)" + rev + R"(,"firstFrameMs":5,"readyMs":null})", std::nullopt},
      {"readyMs past the bound", "drawn", R"({"revision":)" + rev + R"(,"firstFrameMs":5,"readyMs":100000001})", std::nullopt},
      {"readyMs of a fraction", "drawn", R"({"revision":)" + rev + R"(,"firstFrameMs":5,"readyMs":12.5})", std::nullopt},
      {"seen without positions", "seen", R"({"revision":)" + rev + R"(,"positions":null})",
       Message{Message::Seen{kRevision, std::nullopt}}},
      {"seen with 301 places", "seen",
       R"({"revision":)" + rev + R"(,"positions":{"layout":null,"places":)" + places(301) + "}}",
       Message{Message::Seen{kRevision, WorldPositions{std::nullopt, std::vector<WorldPosition>(301, {"capital", 0, -4, 1})}}}},
      {"seen with 302 places", "seen",
       R"({"revision":)" + rev + R"(,"positions":{"layout":null,"places":)" + places(302) + "}}", std::nullopt},
      {"a place of radius 0", "seen",
       R"({"revision":)" + rev + R"(,"positions":{"layout":null,"places":)" +
           places(1, R"({"id":"capital","x":0,"y":0,"r":0})") + "}}",
       std::nullopt},
      {"a place at x 4.5", "seen",
       R"({"revision":)" + rev + R"(,"positions":{"layout":null,"places":)" +
           places(1, R"({"id":"capital","x":4.5,"y":0,"r":1})") + "}}",
       std::nullopt},
      {"select cleared", "select", R"({"subject":null})", Message{Message::Select{}}},
      {"select a card", "select", R"({"subject":"card:c1"})", Message{Message::Select{"card:c1"}}},
      {"select with an empty body", "select", "{}", std::nullopt},
      {"focus with an empty cursor", "focus.request", R"({"requestId":"r","subject":"capital","cursor":""})", std::nullopt},
      {"focus without cursor", "focus.request", R"({"requestId":"r","subject":"capital","cursor":null})",
       Message{Message::FocusRequest{"r", "capital", std::nullopt}}},
      {"focus of a card", "focus.request", R"({"requestId":"r","subject":"card:1","cursor":null})", std::nullopt},
      {"back state", "back.state", R"({"canGoBack":true,"depth":2})", Message{Message::BackState{true, 2}}},
      {"back state of a text", "back.state", R"({"canGoBack":"true","depth":2})", std::nullopt},
      {"open a conversation with an empty card", "open",
       R"({"target":{"kind":"conversation","id":"c1","card":""}})",
       Message{Message::Open{{WorldOpenTarget::Kind::conversation, "c1", std::nullopt}}}},
      {"open a conversation without the card key", "open", R"({"target":{"kind":"conversation","id":"c1"}})", std::nullopt},
      {"open a user as a person", "open", R"({"target":{"kind":"person","id":"user:u1"}})",
       Message{Message::Open{{WorldOpenTarget::Kind::person, "user:u1", std::nullopt}}}},
      {"open a web path", "open", R"({"target":{"kind":"web","href":"/a/b"}})",
       Message{Message::Open{{WorldOpenTarget::Kind::web, "/a/b", std::nullopt}}}},
      {"open a web path with a tab", "open", R"({"target":{"kind":"web","href":"/\t/evil.example"}})", std::nullopt},
      {"open another site", "open", R"({"target":{"kind":"web","href":"//evil.example"}})", std::nullopt},
      {"open an original", "open", R"({"target":{"kind":"original","handle":"o/mail/1"}})",
       Message{Message::Open{{WorldOpenTarget::Kind::original, "o/mail/1", std::nullopt}}}},
      {"error", "error", R"({"code":"renderer_failed","words":"Broke"})", Message{Message::Error{"renderer_failed", "Broke"}}},
      {"error of another code", "error", R"({"code":"oops","words":"Broke"})", std::nullopt},
      {"error with empty words", "error", R"({"code":"renderer_failed","words":""})", std::nullopt},
      {"error of 301 words", "error", R"({"code":"renderer_failed","words":")" + std::string(301, 'w') + R"("})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message(c.type, c.body), c.expected);
  }
}

TEST(WorldPositions, EncodesWithItsKeys) {
  const WorldPositions positions{std::nullopt, {{"capital", 0.5, -1, 1}}};
  // An absent layout is left out here, though the page's own message spells it as null. Keys come
  // out sorted, so r precedes x and y even though the initializer gives x, y, r.
  EXPECT_EQ(StoredForm::encodeJSON(positions),
            R"({"places":[{"id":"capital","r":1,"x":0.5,"y":-1}]})");
}

}  // namespace
}  // namespace velto
