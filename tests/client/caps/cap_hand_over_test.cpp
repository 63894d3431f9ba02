/*
 * Tests how a JSON hand-over becomes a CapHandOver value. The helper handOver wraps a cap object
 * and an optional detail in one JSON text and decodes it, so the tests can tell a hand-over
 * refused as a whole, which gives nullopt, from one that is read with some members left empty. A
 * bad link or a wrongly typed strict member leads to the first, an unreadable lenient detail to
 * the second. The last test fills in a CapHandOver directly and checks how its QR text is decoded.
 */
#include "client/caps/cap_hand_over.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/client/caps/caps_api_test_support.h"

namespace velto {
namespace {

using AskBefore = CapChange::AskBefore;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::repeated;

// Both arguments are raw JSON pasted in as they are, so a caller must pass valid JSON values. An
// empty detail leaves the member out, which differs from passing "{}": the first gives no detail
// at all, the second a detail with its defaults.
std::optional<CapHandOver> handOver(const std::string& detail,
                                    const std::string& cap = R"({"url":"https://v.app/c"})") {
  std::string json = R"({"cap":)" + cap;
  if (!detail.empty()) json += R"(,"detail":)" + detail;
  json += "}";
  return JSONValue::parse(json).decodeTools<CapHandOver>();
}

TEST(CapHandOver, TakesANonEmptyShareLinkInPlaceOfTheLink) {
  EXPECT_EQ(handOver("", R"({"url":"https://v.app/x","shareUrl":"https://v.app/y"})")->cap.url,
            "https://v.app/y");
  EXPECT_EQ(handOver("", R"({"url":"https://v.app/x","shareUrl":""})")->cap.url,
            "https://v.app/x");
  // The share link can replace url but not stand in for it: without url the hand-over is refused
  // even though the share link is good.
  EXPECT_EQ(handOver("", R"({"shareUrl":"https://v.app/y"})"), std::nullopt);
  EXPECT_EQ(handOver("", R"({"url":"https://v.app/x","shareUrl":5})"), std::nullopt);
  // A link the host may not open makes the hand-over unreadable.
  EXPECT_EQ(handOver("", R"({"url":"javascript:void"})"), std::nullopt);
  // The share link must pass the same check as url. Plain http fails the whole hand-over; the
  // reader doesn't fall back to the good https url beside it.
  EXPECT_EQ(handOver("", R"({"url":"https://v.app/x","shareUrl":"http://v.app/y"})"),
            std::nullopt);
  EXPECT_EQ(handOver("", R"({"url":"velto://caps/x"})")->cap.url, "velto://caps/x");
}

TEST(CapHandOver, ReadsItsLenientDetailsAndLeavesTheRest) {
  // The lengths sit at or just past the limits: 401 characters of asks are cut to 400, while 2000
  // characters of words are kept whole. In UTF-8 é takes two bytes, so the limit on asks counts
  // characters and not bytes.
  const auto full = handOver(R"({"asks":")" + repeated("é", 401) +
                             R"(","tellEachUse":{"rule":{"words":")" + repeated("w", 2000) +
                             R"(","summary":")" + repeated("s", 300) +
                             R"("}},"callAsks":{"sends":true,"spends":false,"askFirstMessage":true,
                               "spendLimit":{"amount":2.5,"currency":"EUR","period":"day","words":"€2.50 a day"}},
                             "turns":{"left":3},"handle":"h"})");
  ASSERT_TRUE(full && full->detail);
  EXPECT_EQ(full->detail->asks, repeated("é", 400));
  ASSERT_TRUE(full->detail->tellEachUse);
  EXPECT_EQ(full->detail->tellEachUse->rule.words.size(), 2000u);
  ASSERT_TRUE(full->detail->callAsks && full->detail->callAsks->spendLimit);
  EXPECT_EQ(full->detail->callAsks->spendLimit->amount, 2.5);
  EXPECT_EQ(full->detail->turns, (CapHandOver::Detail::Turns{std::nullopt, std::nullopt, 3}));

  // A part that can't be read is dropped whole while the hand-over survives. In the first row asks
  // is a number, the summary is empty and callAsks has no sends. In the second the summary and the
  // spendLimit's words are missing. In the third the kinds are wrong.
  const char* dropped[] = {
      R"({"asks":5,"tellEachUse":{"rule":{"words":"w","summary":""}},"callAsks":{"spends":true,"askFirstMessage":true}})",
      R"({"tellEachUse":{"rule":{"words":"w"}},"callAsks":{"sends":true,"spends":true,"askFirstMessage":true,"spendLimit":{"amount":1,"currency":"EUR","period":"day"}}})",
      R"({"tellEachUse":"x","callAsks":null})",
  };
  for (const char* detail : dropped) {
    SCOPED_TRACE(detail);
    const auto read = handOver(detail);
    ASSERT_TRUE(read && read->detail);
    EXPECT_EQ(read->detail->asks, std::nullopt);
    EXPECT_EQ(read->detail->tellEachUse, std::nullopt);
    EXPECT_EQ(read->detail->callAsks, std::nullopt);
  }
  // One character past the 2000 kept above, with a good summary, so length alone is the reason.
  // Words that are too long drop tellEachUse, whereas asks that are too long are cut.
  const auto longWords =
      handOver(R"({"tellEachUse":{"rule":{"words":")" + repeated("w", 2001) + R"(","summary":"s"}}})");
  EXPECT_EQ(longWords->detail->tellEachUse, std::nullopt);
}

TEST(CapHandOver, RefusesStrictMembersOfAnotherKind) {
  // A strict member of the wrong kind fails the whole decode, and the text "5" isn't converted to
  // a number.
  EXPECT_EQ(handOver(R"({"limits":{"runsPerHour":"5"}})"), std::nullopt);
  EXPECT_EQ(handOver(R"("detail")"), std::nullopt);
  EXPECT_EQ(handOver(R"({"handle":1})"), std::nullopt);
  EXPECT_EQ(handOver(R"({"expiresAt":true})"), std::nullopt);
  const auto bare = handOver("");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->detail, std::nullopt);
}

TEST(CapHandOver, ReadsTheAskBeforeChoicesOnceInTheirOrder) {
  // A missing askBeforeModes offers all three choices, but one that is present and unreadable
  // offers none. A single unknown word such as "sometimes" empties the list, even beside a known
  // one. The order is fixed as never, changes, always, so "always, never, always" reads as never,
  // always.
  const struct {
    const char* detail;
    std::vector<AskBefore> modes;
  } cases[] = {
      {R"({})", {AskBefore::never, AskBefore::changes, AskBefore::always}},
      {R"({"askBeforeModes":["always","never","always"]})", {AskBefore::never, AskBefore::always}},
      {R"({"askBeforeModes":["never","sometimes"]})", {}},
      {R"({"askBeforeModes":["Never"]})", {}},
      {R"({"askBeforeModes":[]})", {}},
      {R"({"askBeforeModes":null})", {}},
      {R"({"askBeforeModes":"never"})", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.detail);
    const auto read = handOver(c.detail);
    ASSERT_TRUE(read && read->detail);
    EXPECT_EQ(read->detail->askBeforeModes, c.modes);
  }
}

TEST(CapHandOver, DecodesItsQRPictureOnlyFromCleanBase64) {
  CapHandOver hand;
  EXPECT_EQ(hand.qrPNG(), std::nullopt);
  hand.qrPngBase64 = "iVBORw==";
  // Four base64 characters make three bytes: iVBO gives 0x89, P and N, and Rw== with its two
  // padding signs adds the one byte G.
  EXPECT_THAT(hand.qrPNG(), ::testing::Optional(ElementsAre(0x89, 'P', 'N', 'G')));
  // The same picture with a newline inside, and below with a space, gives nothing: whitespace
  // isn't skipped before decoding.
  hand.qrPngBase64 = "iVBO\nRw==";
  EXPECT_EQ(hand.qrPNG(), std::nullopt);
  hand.qrPngBase64 = "iVBO Rw==";
  EXPECT_EQ(hand.qrPNG(), std::nullopt);
}

}  // namespace
}  // namespace velto
