/*
 * Pins down the exact text of the messages the app builds for the page: JSON in an envelope of
 * version, type, id and body. Builders are compared byte for byte, so key order, number format and
 * escaping are all part of what is checked. Some oversized values are clamped or cut, and a
 * required document that isn't one JSON value, or a message that grows too long, yields nullopt.
 * Arguments that break a rule are reported to the contract recorder while a result is still built.
 */
#include "client/world/world_host_message.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "client/world/host_envelope.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;

const char* const kFile = "VeltoClient/world_host_message.cpp";

TEST(WorldHostMessage, WritesEachMessageByteForByte) {
  ScopedContractRecorder contracts;
  const std::string rev(64, 'c');
  const WorldSceneState state("world", std::string("capital"), "q");
  struct Case {
    const char* name;
    // Optional because a builder can refuse; an empty one compares unequal to the expected text
    // and fails that case.
    std::optional<std::string> text;
    std::string expected;
  };
  // The insets row clamps and rounds at once: 10.5 gives 11, -3 and NaN give 0, 2500 stops at 2000
  // and the sheet's 5000 at 4000. Documents are spliced in as raw JSON, which is why a land with a
  // trailing member is replaced by null while the rest of the scene is still sent. In that row an
  // empty selection also becomes null, and appVersion and locale are cut to 40 and 35 characters.
  const Case cases[] = {
      {"back", WorldHostMessage::back("m1"), R"({"veltoWorld":1,"type":"back","id":"m1","body":{}})"},
      {"dark theme at scale 1", WorldHostMessage::theme("t", WorldTheme(true, false, false, 1.0)),
       R"({"veltoWorld":1,"type":"theme","id":"t","body":{"scheme":"dark","contrast":"standard","reducedMotion":false,"textScale":1}})"},
      {"light high-contrast theme", WorldHostMessage::theme("t", WorldTheme(false, true, true, 2.5)),
       R"({"veltoWorld":1,"type":"theme","id":"t","body":{"scheme":"light","contrast":"high","reducedMotion":true,"textScale":2.5}})"},
      {"insets", WorldHostMessage::insets("i", WorldInsets(10.5, -3, 2500, std::nan(""), 5000)),
       R"({"veltoWorld":1,"type":"insets","id":"i","body":{"top":11,"right":0,"bottom":2000,"left":0,"sheet":4000}})"},
      {"unchanged", WorldHostMessage::unchanged("u", rev, "2026-12-18T10:00:00Z", "2026-12-18T10:00:30Z"),
       R"({"veltoWorld":1,"type":"scene.unchanged","id":"u","body":{"revision":")" + rev +
           R"(","observedAt":"2026-12-18T10:00:00Z","expiresAt":"2026-12-18T10:00:30Z"}})"},
      {"withheld", WorldHostMessage::withheld("w", WorldHostMessage::Withheld::signedOut, "Sign in"),
       R"({"veltoWorld":1,"type":"scene.withheld","id":"w","body":{"reason":"signed_out","words":"Sign in"}})"},
      {"withheld words cut to 300",
       WorldHostMessage::withheld("w", WorldHostMessage::Withheld::expired, std::string(301, 'x')),
       R"({"veltoWorld":1,"type":"scene.withheld","id":"w","body":{"reason":"expired","words":")" +
           std::string(300, 'x') + R"("}})"},
      {"focus answer without about", WorldHostMessage::focusAnswer("f", "r1", R"({"a":1})", std::nullopt),
       R"({"veltoWorld":1,"type":"focus.answer","id":"f","body":{"requestId":"r1","focus":{"a":1},"text":null}})"},
      {"focus answer with about", WorldHostMessage::focusAnswer("f", "r1", "{}", std::string("About")),
       R"({"veltoWorld":1,"type":"focus.answer","id":"f","body":{"requestId":"r1","focus":{},"text":{"about":"About"}}})"},
      {"focus error", WorldHostMessage::focusError({.id = "e",
                                                     .requestId = "r1",
                                                     .code = "not_found",
                                                     .words = "Gone",
                                                     .retryable = true}),
       R"({"veltoWorld":1,"type":"focus.error","id":"e","body":{"requestId":"r1","code":"not_found","words":"Gone","retryable":true}})"},
      {"select", WorldHostMessage::select("s", std::string("cap:c1")),
       R"({"veltoWorld":1,"type":"select","id":"s","body":{"subject":"cap:c1"}})"},
      {"select cleared", WorldHostMessage::select("s", std::nullopt),
       R"({"veltoWorld":1,"type":"select","id":"s","body":{"subject":null}})"},
      {"scene", WorldHostMessage::scene({.id = "s1",
                                          .edition = R"({"e":"/x"})",
                                          .text = R"({"t":[1]})",
                                          .land = "[2]",
                                          .state = state,
                                          .platform = "macos",
                                          .appVersion = "1.2",
                                          .locale = "fr-FR"}),
       R"({"veltoWorld":1,"type":"scene","id":"s1","body":{"edition":{"e":"/x"},"text":{"t":[1]},"land":[2],)"
       R"("state":{"view":"world","selected":"capital","query":"q","context":null},)"
       R"("host":{"platform":"macos","appVersion":"1.2","locale":"fr-FR"}}})"},
      {"scene whose land is not JSON",
       WorldHostMessage::scene({.id = "s1",
                                .edition = "{}",
                                .text = "{}",
                                .land = "{},\"x\":1",
                                .state = WorldSceneState("list", std::string(""), ""),
                                .platform = "ios",
                                .appVersion = std::string(41, 'v'),
                                .locale = std::string(36, 'l')}),
       R"({"veltoWorld":1,"type":"scene","id":"s1","body":{"edition":{},"text":{},"land":null,)"
       R"("state":{"view":"list","selected":null,"query":"","context":null},)"
       R"("host":{"platform":"ios","appVersion":")" + std::string(40, 'v') + R"(","locale":")" +
           std::string(35, 'l') + R"("}}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.text, c.expected);
  }
  // Clamped insets, cut words and the replaced land are normal handling and report nothing.
  EXPECT_TRUE(contracts.violations().empty());
}

TEST(WorldHostMessage, RoundsTheTextScaleInDoubles) {
  // Scales go out in hundredths. 1.125 is exact in binary and its half rounds up to 1.13, but the
  // double nearest 1.255 lies just below it, so the result is 1.25. 3.999 becomes 4 with no
  // decimals.
  const std::pair<double, const char*> scales[] = {
      {1.125, "1.13"}, {1.124, "1.12"}, {2.5, "2.5"}, {3.999, "4"}, {1.255, "1.25"}, {0.5, "0.5"}};
  for (const auto& [scale, text] : scales) {
    SCOPED_TRACE(scale);
    EXPECT_EQ(bridgeNumber(WorldTheme(false, false, false, scale).sentScale()), text);
  }
}

TEST(WorldHostMessage, QuotesForAScript) {
  EXPECT_EQ(WorldHostMessage::quote("a\tb\"c\\d\x01\x1f\b\f\n\r\u2028\u2029\xC3\xA9/\x7f"),
            "\"a\\tb\\\"c\\\\d\\u0001\\u001f\\u0008\\u000c\\n\\r\\u2028\\u2029\xC3\xA9/\x7f\"");
}

TEST(WorldHostMessage, RefusesDocumentsThatAreNotOneJSONValue) {
  const WorldSceneState state("world", std::nullopt, "");
  // Leaves out land, so a refusal can only come from edition or text. Unlike land, a bad document
  // in either of these gives nullopt for the whole message.
  const auto scene = [&](std::string edition, std::string text) {
    return WorldHostMessage::scene({.id = "s",
                                    .edition = std::move(edition),
                                    .text = std::move(text),
                                    .state = state,
                                    .platform = "web",
                                    .appVersion = "1",
                                    .locale = "en"});
  };
  EXPECT_EQ(scene("\xFF", "{}"), std::nullopt);
  EXPECT_EQ(scene(R"({},"host":{"platform":"evil"})", "{}"), std::nullopt)
      << "a document that would add members";
  EXPECT_EQ(scene("{}", "</script><script>x()"), std::nullopt);
  // One closing brace too many: the text starts with a valid object but isn't one as a whole.
  EXPECT_EQ(WorldHostMessage::focusAnswer("f", "r", "{\"a\":1}}", std::nullopt), std::nullopt);
  // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte.
  EXPECT_EQ(WorldHostMessage::focusAnswer("f", "r", "\xC3", std::nullopt), std::nullopt);
}

TEST(WorldHostMessage, RefusesAMessagePastTheBridgeBound) {
  const WorldSceneState state("world", std::nullopt, "");
  // head and tail repeat the envelope around the edition exactly. If the format changes, they must
  // change too, or the sizes below miss the bound.
  const std::string head = R"({"veltoWorld":1,"type":"scene","id":"s","body":{"edition":)";
  const std::string tail =
      R"(,"text":{},"land":null,"state":{"view":"world","selected":null,"query":"","context":null},)"
      R"("host":{"platform":"web","appVersion":"1","locale":"en"}}})";
  const std::size_t room = 4'000'000 - head.size() - tail.size();
  // The two quotes are part of the JSON string, so they come off the room and the message is
  // exactly 4,000,000 bytes.
  const std::string fits = "\"" + std::string(room - 2, 'e') + "\"";
  const auto scene = [&](std::string edition) {
    return WorldHostMessage::scene({.id = "s",
                                    .edition = std::move(edition),
                                    .text = "{}",
                                    .state = state,
                                    .platform = "web",
                                    .appVersion = "1",
                                    .locale = "en"});
  };
  ASSERT_EQ(scene(fits)->size(), 4'000'000u);
  // Trailing white space is valid after a JSON value, so only the one extra byte can cause this
  // refusal.
  EXPECT_EQ(scene(fits + " "), std::nullopt);
}

TEST(WorldHostMessage, ReportsBrokenRulesAndStillBuilds) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(WorldHostMessage::withheld("w", WorldHostMessage::Withheld::unavailable, ""),
            R"({"veltoWorld":1,"type":"scene.withheld","id":"w","body":{"reason":"unavailable","words":""}})");
  (void)WorldHostMessage::focusError(
      {.id = "e", .requestId = "", .code = "wait", .words = "x", .retryable = false});
  (void)WorldHostMessage::select("s", std::string("x"));
  (void)WorldHostMessage::unchanged("u", "ABC", "", "");
  (void)WorldSceneState("map", std::nullopt, "");
  (void)WorldTheme(false, false, false, 4.5);
  (void)hostEnvelope("veltoWorld", "", "", "[]");
  EXPECT_EQ(bridgeNumber(std::numeric_limits<double>::infinity()), "0");
  const auto pre = [](const char* phrase, const char* file) {
    return IsViolation(ContractKind::precondition, phrase, file);
  };
  // ElementsAre compares in order, so the list has to follow the calls above. Eight calls give ten
  // reports, since focusError breaks two rules with its unknown code and empty request id, and
  // hostEnvelope two with its empty type and id and its array body.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(pre("withheld says why", kFile),
                          pre("a focus error the contract names", kFile),
                          pre("the page's request id", kFile),
                          pre("a selection the page can name", kFile), pre("a revision", kFile),
                          pre("one of World's lenses", kFile),
                          pre("a text scale in [0.5, 4]", kFile),
                          pre("a typed message with its id", "VeltoClient/host_envelope.cpp"),
                          pre("a body is one JSON object", "VeltoClient/host_envelope.cpp"),
                          pre("a finite number", "VeltoClient/host_envelope.cpp")));
}

TEST(WorldSceneState, KeepsASelectionOf1To300AndCutsTheQuery) {
  // A selection of 301 characters is dropped whole, while a query of 600 is cut to 500 and kept.
  EXPECT_EQ(WorldSceneState("team", std::string(301, 's'), "").selected, std::nullopt);
  EXPECT_EQ(WorldSceneState("team", std::string(300, 's'), "").selected, std::string(300, 's'));
  EXPECT_EQ(WorldSceneState("team", std::nullopt, std::string(600, 'q')).query, std::string(500, 'q'));
}

TEST(bridgeNumber, WritesWholeNumbersPlainAndOthersShortest) {
  // Negative zero loses its sign.
  EXPECT_EQ(bridgeNumber(-0.0), "0");
  EXPECT_EQ(bridgeNumber(42), "42");
  EXPECT_EQ(bridgeNumber(0.1), "0.1");
  // Whole numbers are plain only below 1e15 in size: fifteen nines are written out, and 1e15
  // itself switches to exponent form, which JSON still accepts.
  EXPECT_EQ(bridgeNumber(1e15), "1e+15");
  EXPECT_EQ(bridgeNumber(-999999999999999), "-999999999999999");
}

}  // namespace
}  // namespace velto
