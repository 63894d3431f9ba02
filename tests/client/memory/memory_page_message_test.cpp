/*
 * Checks how JSON text from the memory page is read into a typed message.
 * MemoryPageEnvelope::parse tests the outer object, with its key, type, id and body, and then the
 * body by the rules of its type; a breach at either level gives an empty optional. The helpers
 * build the text: envelope wraps a body and message returns just the parsed result. One test
 * covers the envelope, one the accepted bodies and one the refused ones.
 */
#include "client/memory/memory_page_message.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

using Message = MemoryPageMessage;

// The parentheses matter: braces would select the initializer-list constructor and give a string
// of two characters instead of 64.
const std::string kRevision(64, 'b');
// The same revision as a JSON string, quotes included, ready to be pasted into a body. It has to
// stay below kRevision, because the two are initialised in order of definition.
const std::string kRev = '"' + kRevision + '"';

// The body is inserted as raw JSON, so the caller supplies its braces. Text in extra follows it
// directly and must bring its own leading comma.
std::string envelope(const std::string& type, const std::string& body, const std::string& id = "m1",
                     const std::string& extra = "") {
  return R"({"veltoMemory":1,"type":")" + type + R"(","id":")" + id + R"(","body":)" + body +
         extra + "}";
}

std::optional<Message> message(const std::string& type, const std::string& body) {
  const auto read = MemoryPageEnvelope::parse(envelope(type, body));
  // Nothing comes back for a bad envelope or a bad body alike, so a caller cannot tell from the
  // result which of the two failed.
  if (!read) return std::nullopt;
  return read->message;
}

TEST(MemoryPageEnvelope, ReadsTheEnvelopeByItsRules) {
  const std::string ready = R"({"protocol":2,"renderer":"webgl"})";
  // An id of 64 characters is the longest accepted; the table below refuses 65.
  const auto read = MemoryPageEnvelope::parse(envelope("ready", ready, std::string(64, 'i')));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, std::string(64, 'i'));
  EXPECT_EQ(read->message, (Message{Message::Ready{2, "webgl"}}));

  struct Case {
    const char* name;
    std::string text;
    bool read;
  };
  // The key is compared as a number, so 1.0 counts as 1, but the text "1" does not. The object
  // must have exactly its four members: a fifth is refused just like a missing body.
  const Case cases[] = {
      {"a fifth member", envelope("ready", ready, "m1", R"(,"extra":1)"), false},
      {"no body", R"({"veltoMemory":1,"type":"ready","id":"m1"})", false},
      {"key 1.0", R"({"veltoMemory":1.0,"type":"ready","id":"m1","body":)" + ready + "}", true},
      {"key 2", R"({"veltoMemory":2,"type":"ready","id":"m1","body":)" + ready + "}", false},
      {"key as text", R"({"veltoMemory":"1","type":"ready","id":"m1","body":)" + ready + "}", false},
      {"the world map's key", R"({"veltoWorld":1,"type":"ready","id":"m1","body":)" + ready + "}", false},
      {"id of 65", envelope("ready", ready, std::string(65, 'i')), false},
      {"empty id", envelope("ready", ready, ""), false},
      {"empty type", envelope("", "{}"), false},
      {"body as a list", envelope("ready", "[]"), false},
      {"an unknown type", envelope("wave", "{}"), false},
      {"empty text", "", false},
      {"not JSON", "{", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MemoryPageEnvelope::parse(c.text).has_value(), c.read);
  }
  std::string big = envelope("ready", ready);
  // Pads with spaces before the closing brace up to 4,000,001 characters. The JSON stays valid and
  // its values unchanged, so length is the only ground for refusal.
  big.insert(big.size() - 1, std::string(4'000'001 - big.size(), ' '));
  EXPECT_FALSE(MemoryPageEnvelope::parse(big));
}

TEST(MemoryPageMessage, ReadsEachType) {
  const std::string uuid = "0f8fad5b-d9cb-469f-a165-70867728950e";
  struct Case {
    const char* name;
    std::string type;
    std::string body;
    Message expected;
  };
  // Whole numbers may be written with a fraction of zero, so a depth of 3.0 is read as 3. A null
  // subject is a valid message that clears the selection, and times are accepted from 0 up to
  // 1,000,000,000,000.
  const Case cases[] = {
      {"drawn at 0", "drawn", R"({"revision":)" + kRev + R"(,"firstFrameMs":0,"readyMs":1000000000000})",
       Message{Message::Drawn{kRevision, 0, 1'000'000'000'000}}},
      {"decisions", "decisions", R"({"decisionScope":"ids:)" + uuid + R"(","revision":)" + kRev + "}",
       Message{Message::Decisions{"ids:" + uuid, kRevision}}},
      {"seen", "seen", R"({"revision":)" + kRev + "}", Message{Message::Seen{kRevision}}},
      {"select cleared", "select", R"({"subject":null})", Message{Message::Select{}}},
      {"select a place", "select", R"({"subject":"place:own"})", Message{Message::Select{"place:own"}}},
      {"list", "list", R"({"open":false})", Message{Message::List{false}}},
      {"back state", "back.state", R"({"canGoBack":true,"depth":3.0})", Message{Message::BackState{true, 3}}},
      {"open", "open", R"({"href":"/memory/a?b=1"})", Message{Message::Open{"/memory/a?b=1"}}},
      {"error", "error", R"({"code":"renderer_failed","words":"No WebGL."})",
       Message{Message::Error{"renderer_failed", "No WebGL."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message(c.type, c.body), c.expected);
  }
}

TEST(MemoryPageMessage, GivesNothingForABodyThatBreaksARule) {
  struct Case {
    const char* name;
    std::string type;
    std::string body;
  };
  const Case cases[] = {
      {"ready at protocol 0", "ready", R"({"protocol":0,"renderer":"webgl"})"},
      {"ready at protocol 1001", "ready", R"({"protocol":1001,"renderer":"webgl"})"},
      {"ready with a renderer of 81", "ready", R"({"protocol":1,"renderer":")" + std::string(81, 'r') + "\"}"},
      {"ready with a member more", "ready", R"({"protocol":1,"renderer":"webgl","x":1})"},
      {"drawn without readyMs", "drawn", R"({"revision":)" + kRev + R"(,"firstFrameMs":0})"},
      {"drawn at -1", "drawn", R"({"revision":)" + kRev + R"(,"firstFrameMs":-1,"readyMs":0})"},
      {"drawn at 12.5", "drawn", R"({"revision":)" + kRev + R"(,"firstFrameMs":12.5,"readyMs":0})"},
      {"drawn past 1e12", "drawn", R"({"revision":)" + kRev + R"(,"firstFrameMs":1000000000001,"readyMs":0})"},
      {"drawn with a time as text", "drawn", R"({"revision":)" + kRev + R"(,"firstFrameMs":"1","readyMs":0})"},
      {"decisions of a selection", "decisions", R"({"decisionScope":"self","revision":)" + kRev + "}"},
      {"seen of an upper-case revision", "seen", R"({"revision":")" + std::string(64, 'B') + "\"}"},
      {"select an unknown form", "select", R"({"subject":"thing:x"})"},
      {"select without subject", "select", "{}"},
      {"list as text", "list", R"({"open":"true"})"},
      {"back state at depth -1", "back.state", R"({"canGoBack":true,"depth":-1})"},
      {"open of two slashes", "open", R"({"href":"//evil.example/x"})"},
      {"open with a backslash", "open", R"({"href":"/a\\b"})"},
      {"open with a line feed", "open", R"({"href":"/a\nb"})"},
      {"open of a whole URL", "open", R"({"href":"https://velto.example/x"})"},
      {"error network_down", "error", R"({"code":"network_down","words":"Offline."})"},
      {"error without words", "error", R"({"code":"renderer_failed","words":""})"},
      {"error of 2,001 characters", "error",
       R"({"code":"renderer_failed","words":")" + std::string(2001, 'w') + "\"}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message(c.type, c.body), std::nullopt);
  }
}

}  // namespace
}  // namespace velto
