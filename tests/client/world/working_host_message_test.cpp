/*
 * Pins the JSON text of the messages sent to the working page, down to the byte. Three outcomes
 * are kept apart: overlong text is cut without complaint, an activity that can't be inserted gives
 * nullopt, and a broken precondition is recorded while the message is still built. Each test opens
 * a ScopedContractRecorder before it builds a message, so that violations collect there and can be
 * checked at the end.
 */
#include "client/world/working_host_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using W = WorldHostMessage::Withheld;

const char* const kFile = "VeltoClient/working_host_message.cpp";
const std::string kUUID = "0f8fad5b-d9cb-469f-a165-70867728950e";
const std::string kULID = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
// Holds a closing script tag, a raw U+2028 and a slash, characters that an encoder might escape.
// The expected scene splices in this same string, so the test fails if the activity is re-encoded
// instead of inserted as it stands.
const std::string kActivity =
    "{\"schema\":\"velto.working.activity/1\",\"note\":\"</script>\u2028a/b\"}";

// Leaves space, selected and zoom unset, so they come out as null. The other fields are short and
// valid, which leaves the activity as the only reason for a nullopt.
std::optional<std::string> sceneOf(std::string_view activity, WorkingView view = WorkingView::diary) {
  return WorkingHostMessage::scene({.id = "s",
                                    .activity = std::string(activity),
                                    .view = view,
                                    .span = "7d",
                                    .platform = "ios",
                                    .appVersion = "1",
                                    .locale = "en"});
}

TEST(WorkingHostMessage, WritesEachMessageByteForByte) {
  ScopedContractRecorder contracts;
  // The messages are built while the table is initialised, not in the loop, so the recorder has to
  // be declared before it.
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::string expected;
  };
  const Case cases[] = {
      {"scene",
       WorkingHostMessage::scene({.id = "s1",
                                  .activity = kActivity,
                                  .view = WorkingView::timetable,
                                  .span = "1d",
                                  .space = kULID,
                                  .selected = kUUID,
                                  .zoom = "day:2026-12-18",
                                  .platform = "android",
                                  .appVersion = std::string(41, 'v'),
                                  .locale = std::string(36, 'l')}),
       "{\"veltoWorking\":1,\"type\":\"scene\",\"id\":\"s1\",\"body\":{\"activity\":" + kActivity +
           R"(,"state":{"view":"timetable","span":"1d","space":")" + kULID + R"(","selected":")" + kUUID +
           R"(","zoom":"day:2026-12-18"},"host":{"platform":"android","appVersion":")" +
           std::string(40, 'v') + R"(","locale":")" + std::string(35, 'l') + R"("}}})"},
      {"scene of every space", sceneOf("{}"),
       R"({"veltoWorking":1,"type":"scene","id":"s","body":{"activity":{},"state":{"view":"diary","span":"7d","space":null,"selected":null,"zoom":null},"host":{"platform":"ios","appVersion":"1","locale":"en"}}})"},
      {"withheld cut to 2,000", WorkingHostMessage::withheld("w", W::unavailable, std::string(2500, 'x')),
       R"({"veltoWorking":1,"type":"scene.withheld","id":"w","body":{"reason":"unavailable","words":")" +
           std::string(2000, 'x') + R"("}})"},
      {"zoom", WorkingHostMessage::zoom("z", std::string("band:") + kULID),
       R"({"veltoWorking":1,"type":"zoom","id":"z","body":{"level":"band:)" + kULID + R"("}})"},
      {"zoom out", WorkingHostMessage::zoom("z", std::nullopt),
       R"({"veltoWorking":1,"type":"zoom","id":"z","body":{"level":null}})"},
      {"select", WorkingHostMessage::select("s", "context:" + kUUID),
       R"({"veltoWorking":1,"type":"select","id":"s","body":{"item":"context:)" + kUUID + R"("}})"},
      {"select cleared", WorkingHostMessage::select("s", std::nullopt),
       R"({"veltoWorking":1,"type":"select","id":"s","body":{"item":null}})"},
      {"theme", WorkingHostMessage::theme("t", WorldTheme(false, true, true, 1.125)),
       R"({"veltoWorking":1,"type":"theme","id":"t","body":{"scheme":"light","contrast":"high","reducedMotion":true,"textScale":1.13}})"},
      {"insets without the sheet", WorkingHostMessage::insets("i", WorldInsets(1, 2, 3, 4, 5)),
       R"({"veltoWorking":1,"type":"insets","id":"i","body":{"top":1,"right":2,"bottom":3,"left":4}})"},
      {"toast cut to 400", WorkingHostMessage::toast("o", std::string(500, 'y') + "\n"),
       R"({"veltoWorking":1,"type":"toast","id":"o","body":{"words":")" + std::string(400, 'y') + R"("}})"},
      {"toast", WorkingHostMessage::toast("o", "Taken\n\u2029"),
       R"({"veltoWorking":1,"type":"toast","id":"o","body":{"words":"Taken\n\u2029"}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
  }
  // Cutting text to its limit doesn't count as a broken rule.
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(WorkingHostMessage, InsertsOnlyAnActivityThatIsOneJSONObject) {
  ScopedContractRecorder contracts;
  // The first text starts with a whole object and then goes on; inserted as it is, it would add a
  // member beside the activity. The last is closed properly but holds a byte that is not valid
  // UTF-8.
  for (const std::string& activity :
       {std::string("{},\"type\":\"back\""), std::string("{\"a\":1"), std::string("[]"),
        std::string("\"x\""), std::string(""), std::string("{\"a\":\"\xff\"}")}) {
    SCOPED_TRACE(activity);
    EXPECT_EQ(sceneOf(activity), std::nullopt);
  }
  // Measures the whole message around an empty p. Each added letter is one more byte, so 5,000,000
  // minus this size fills the message exactly to the limit.
  const std::size_t envelope = sceneOf(R"({"p":""})")->size();
  const std::string fits = R"({"p":")" + std::string(5'000'000 - envelope, 'p') + "\"}";
  EXPECT_EQ(sceneOf(fits)->size(), 5'000'000u);
  // Skips the six characters {"p":" of the fitting text and puts them back with one more p, which
  // makes 5,000,001 bytes.
  EXPECT_EQ(sceneOf(R"({"p":"p)" + fits.substr(6)), std::nullopt);
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(WorkingHostMessage, ReportsBrokenRulesInOrderAndStillBuilds) {
  ScopedContractRecorder contracts;
  EXPECT_TRUE(WorkingHostMessage::scene({.id = "s",
                                         .activity = "{}",
                                         .view = WorkingView::list,
                                         .span = "1y",
                                         .space = "space",
                                         .zoom = "day:1",
                                         .platform = "windows",
                                         .appVersion = "1",
                                         .locale = "en"}));
  // The broken value is still written out, here as empty words, and the same holds for the level
  // and the item below.
  EXPECT_THAT(WorkingHostMessage::withheld("w", W::expired, ""), ::testing::HasSubstr(R"("words":"")"));
  EXPECT_THAT(WorkingHostMessage::zoom("z", std::string("day:1")), ::testing::HasSubstr(R"("level":"day:1")"));
  EXPECT_THAT(WorkingHostMessage::select("s", std::string("X")), ::testing::HasSubstr(R"("item":"X")"));
  EXPECT_THAT(WorkingHostMessage::toast("o", ""), ::testing::HasSubstr(R"("words":"")"));
  const auto pre = [](const char* phrase) {
    return IsViolation(ContractKind::precondition, phrase, kFile);
  };
  // ElementsAre checks count and order. The scene gives the first four, with its view and span
  // sharing one violation, and the next four calls give one each.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(pre("a drill-down level of the views"), pre("a host platform the contract names"),
                          pre("a drawn view and a span"), pre("a space and an item by their ids"),
                          pre("withheld says why"), pre("a drill-down level of the views"),
                          pre("an item the page can name"), pre("words to show")));
}

}  // namespace
}  // namespace velto
