/*
 * Checks how messages from the working page are read: first the envelope with its version key,
 * type, id and body, then the body by the rules of its type. Reading is strict and all or nothing,
 * so an unknown member, a wrong type or a value out of range gives no message instead of a partly
 * filled one. The helpers build a valid envelope around a given body, so a failing case points at
 * the body.
 */
#include "client/world/working_page_message.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

using Message = WorkingPageMessage;

const std::string kUUID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kULID = "01ARZ3NDEKTSV4RRFFQ69G5FAV";

// The body goes in as raw JSON and the type and id are not escaped, so callers must pass text that
// is already valid inside JSON.
std::string envelope(const std::string& type, const std::string& body, const std::string& id = "m1") {
  return R"({"veltoWorking":1,"type":")" + type + R"(","id":")" + id + R"(","body":)" + body + "}";
}

// Gives nullopt both when the envelope fails and when its body does, so a test that uses it can't
// tell the two apart.
std::optional<Message> message(const std::string& type, const std::string& body) {
  const auto read = WorkingPageEnvelope::parse(envelope(type, body));
  if (!read) return std::nullopt;
  return read->message;
}

TEST(WorkingPageEnvelope, ReadsOnlyTheWorkBoardsKey) {
  const auto read = WorkingPageEnvelope::parse(envelope("waiting", "{}", "w9"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->id, "w9");
  EXPECT_EQ(read->message, Message{Message::Waiting{}});
  // One departure for each text: another key, version 2, an extra member, an id of 65 characters,
  // and a root that is not an object.
  for (const std::string& text :
       {std::string(R"({"veltoWorld":1,"type":"waiting","id":"m1","body":{}})"),
        std::string(R"({"veltoWorking":2,"type":"waiting","id":"m1","body":{}})"),
        std::string(R"({"veltoWorking":1,"type":"waiting","id":"m1","body":{},"x":0})"),
        envelope("waiting", "{}", std::string(65, 'i')), std::string("[]")}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(WorkingPageEnvelope::parse(text));
  }
}

TEST(WorkingPageMessage, ReadsEachType) {
  struct Case {
    const char* name;
    std::string type;
    std::string body;
    // Compared with an optional, so a message that isn't read fails the case instead of
    // dereferencing nothing.
    Message expected;
  };
  // A null space, item or level is a real answer and reads as an empty optional. The largest error
  // words here are 2,000 characters; the refusals below use 2,001.
  const Case cases[] = {
      {"ready", "ready", R"({"protocol":1000,"renderer":"svg"})", Message{Message::Ready{1000, "svg"}}},
      {"drawn of 2,000,000 items", "drawn", R"({"view":"river","items":2000000,"firstFrameMs":0})",
       Message{Message::Drawn{WorkingView::river, 2'000'000, 0}}},
      {"view list", "view", R"({"view":"list"})", Message{Message::View{WorkingView::list}}},
      {"span", "span", R"({"span":"90d"})", Message{Message::Span{"90d"}}},
      {"scope of every space", "scope", R"({"space":null})", Message{Message::Scope{}}},
      {"scope of a space", "scope", R"({"space":")" + kULID + "\"}", Message{Message::Scope{kULID}}},
      {"open", "open", R"({"item":"context:)" + kUUID + R"(","space":")" + kULID + "\"}",
       Message{Message::Open{"context:" + kUUID, kULID}}},
      {"select cleared", "select", R"({"item":null})", Message{Message::Select{}}},
      {"select", "select", R"({"item":")" + kUUID + "\"}", Message{Message::Select{kUUID}}},
      {"zoom out", "zoom", R"({"level":null})", Message{Message::Zoom{}}},
      {"zoom to a day", "zoom", R"({"level":"day:2026-12-18"})", Message{Message::Zoom{"day:2026-12-18"}}},
      {"next in your space", "next", R"({"space":null})", Message{Message::Next{}}},
      {"next in a space", "next", R"({"space":")" + kULID + "\"}", Message{Message::Next{kULID}}},
      {"error without words", "error", R"({"code":"scene_unreadable","words":""})",
       Message{Message::Error{"scene_unreadable", ""}}},
      {"error of 2,000", "error", R"({"code":"protocol_mismatch","words":")" + std::string(2000, 'w') + "\"}",
       Message{Message::Error{"protocol_mismatch", std::string(2000, 'w')}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message(c.type, c.body), c.expected);
  }
}

// Each body is well-formed JSON, so the refusals come from the rules for types and members and not
// from the JSON parser.
TEST(WorkingPageMessage, GivesNothingForABodyThatBreaksARule) {
  struct Case {
    const char* name;
    std::string type;
    std::string body;
  };
  // Several rows sit right beside an accepted one. The list can be chosen as a view but not
  // reported as drawn. A scope may have a null space but not lack the member, while open needs a
  // real space. Error words of 2,001 characters are refused, not cut. Waiting allows no member,
  // not even a null one.
  const Case cases[] = {
      {"ready at 0", "ready", R"({"protocol":0,"renderer":"svg"})"},
      {"drawn list", "drawn", R"({"view":"list","items":1,"firstFrameMs":1})"},
      {"drawn an unknown view", "drawn", R"({"view":"map","items":1,"firstFrameMs":1})"},
      {"drawn past 1e12 items", "drawn", R"({"view":"diary","items":1000000000001,"firstFrameMs":1})"},
      {"drawn of a fraction", "drawn", R"({"view":"diary","items":1.5,"firstFrameMs":1})"},
      {"view in capitals", "view", R"({"view":"List"})"},
      {"span of a year", "span", R"({"span":"365d"})"},
      {"scope without space", "scope", "{}"},
      {"scope of a lower-case space", "scope", R"({"space":"01arz3ndektsv4rrffq69g5fav"})"},
      {"open without space", "open", R"({"item":")" + kUUID + R"(","space":null})"},
      {"select an upper-case item", "select", R"({"item":"0F8FAD5B-D9CB-469F-A165-70867728950E"})"},
      {"zoom with slashes", "zoom", R"({"level":"day:2026/12/18"})"},
      {"next of a number", "next", R"({"space":1})"},
      {"error of 2,001", "error", R"({"code":"renderer_failed","words":")" + std::string(2001, 'w') + "\"}"},
      {"error network_down", "error", R"({"code":"network_down","words":""})"},
      {"waiting with a member", "waiting", R"({"x":null})"},
      {"the memory map's list", "list", R"({"open":true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(message(c.type, c.body), std::nullopt);
  }
}

}  // namespace
}  // namespace velto
