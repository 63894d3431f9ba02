/*
 * Checks what a card says is missing before work can go on: the words, the device, and a link that
 * may be opened to fix it. A link must be one of a few exact forms, and its URL also decides which
 * permission the grant sentence names. Reading is tolerant around the words: a bad link or an
 * overlong name is left out, but a gap without usable words is not read at all. In a list, the ids
 * record positions among the objects read, so they can have holes.
 */
#include "client/conversations/card_gap.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

// This and the next constant are the two settings links accepted in full; another permission or
// one extra character is refused.
constexpr const char *accessibility =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_"
    "Accessibility";
constexpr const char *screen = "x-apple.systempreferences:com.apple.preference."
                               "security?Privacy_ScreenCapture";
// The same id in two cases: tests feed the upper-case form and expect the lower-case one back.
constexpr const char *device = "0F8FAD5B-D9CB-469F-A165-70867728950E";
constexpr const char *deviceLower = "0f8fad5b-d9cb-469f-a165-70867728950e";

// A thread link ends right after a complete UUID, in either case. A new-thread link has a single
// path parameter that starts with an encoded slash; a bare slash, a second parameter or an
// unfinished escape such as "%2" refuses it. The fixed part up to and including "%2F" has 28
// characters, so 1972 more reach the limit of 2000 and 1973 pass it.
TEST(CardGap, AllowedLinks) {
  struct Case {
    std::string text;
    bool allowed;
  };
  const Case cases[] = {
      {accessibility, true},
      {screen, true},
      {std::string(accessibility) + "x", false},
      {"x-apple.systempreferences:com.apple.preference.security?Privacy_Camera",
       false},
      {"rudez://edazeru/0F8FAD5B-D9CB-469F-A165-70867728950E", true},
      {"rudez://edazeru/0f8fad5b-d9cb-469f-a165-70867728950e", true},
      {"rudez://edazeru/0f8fad5b-d9cb-469f-a165-70867728950e/", false},
      {"rudez://edazeru/0f8fad5b-d9cb-469f-a165-70867728950e?x=1", false},
      {"rudez://edazeru/0f8fad5b-d9cb-469f-a165-70867728950", false},
      {"rudez://edazeru/new?path=%2FUsers%2Fme%2Fwork.repo", true},
      {"rudez://edazeru/new?path=%2fa", true},
      {"rudez://edazeru/new?path=%2F", true},
      {"rudez://edazeru/new?path=%2Fa%2", false},
      {"rudez://edazeru/new?path=%2Fa/b", false},
      {"rudez://edazeru/new?path=%2Fa&x=1", false},
      {"rudez://edazeru/new?path=/a", false},
      {"rudez://edazeru/new?path=%2F" + std::string(1972, 'a'), true},
      {"rudez://edazeru/new?path=%2F" + std::string(1973, 'a'), false},
      {"https://example.com/", false},
      {"/settings", false},
      {"//evil.example/x", false},
      {"codex://threads/0f8fad5b-d9cb-469f-a165-70867728950e", false},
      {"", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CardGap::allowed(c.text), c.allowed);
  }
}

// The sentence needs the exact need "computer_use" and a settings URL with a "Privacy_" part. A
// known permission is named, and an unknown one such as Privacy_Camera becomes "a macOS
// permission". An absent app gets a default name, and two of the given app names are replaced by
// that same default.
TEST(CardGap, GrantNamesAppAndPermission) {
  struct Case {
    const char *need;
    std::optional<std::string_view> app;
    std::optional<std::string_view> url;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"computer_use", std::nullopt, accessibility,
       "Codex Computer Use needs Accessibility"},
      {"computer_use", "Terminal", screen, "Terminal needs Screen Recording"},
      {"computer_use", "ChatGPT", screen,
       "Codex Computer Use needs Screen Recording"},
      {"computer_use", "Velto", accessibility,
       "Codex Computer Use needs Accessibility"},
      {"computer_use", "Terminal", "x-apple.systempreferences:x?Privacy_Camera",
       "Terminal needs a macOS permission"},
      {"computer_use", "Terminal", "x-apple.systempreferences:x", std::nullopt},
      {"computer_use", "Terminal", std::nullopt, std::nullopt},
      {"computer_use", "Terminal", "rudez://edazeru/new?path=%2Fa",
       std::nullopt},
      {"unknown", std::nullopt, accessibility, std::nullopt},
      {"Computer_use", std::nullopt, accessibility, std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.need);
    EXPECT_EQ(CardGap::grant(c.need, c.app, c.url), c.expected);
  }
}

TEST(CardGap, ReadsGapWithLink) {
  // The link here carries only a URL, so its label and device have to be filled in.
  const JSONValue json = JSONValue::parse(
      std::string(R"({"need":"computer_use","machine":" Mac ",)") +
      R"("device_id":")" + device + R"(","app":"Terminal",)" +
      R"("words":" Grant it ","link":{"url":")" + screen + R"("}})");
  const auto gap = CardGap::read(json, 3);
  ASSERT_TRUE(gap);
  // The id is the number passed to read, not something found in the JSON.
  EXPECT_EQ(gap->id, 3);
  EXPECT_EQ(gap->need, "computer_use");
  EXPECT_EQ(gap->machine, "Mac");
  EXPECT_EQ(gap->deviceID, deviceLower);
  EXPECT_EQ(gap->app, "Terminal");
  EXPECT_EQ(gap->words, "Grant it");
  ASSERT_TRUE(gap->link);
  EXPECT_EQ(gap->link->url, screen);
  EXPECT_EQ(gap->link->label, "Open System Settings");
  EXPECT_EQ(gap->link->deviceID, deviceLower); // taken from the gap
  // The member form combines the gap's own need, app and link URL.
  EXPECT_EQ(gap->grant(), "Terminal needs Screen Recording");
}

// A machine of 81 characters and an app of 41 are left out, not cut. The gap still reads because
// its words are fine, and a missing need becomes "unknown", for which there is no grant sentence.
TEST(CardGap, GapFieldsOutOfBounds) {
  const std::string longName(81, 'm');
  const JSONValue json = JSONValue::parse(
      R"({"words":"w","machine":")" + longName + R"(","app":")" +
      std::string(41, 'a') + R"(","deviceId":"nope","device_id":")" + device +
      R"("})");
  const auto gap = CardGap::read(json, 0);
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->need, "unknown");
  EXPECT_EQ(gap->machine, std::nullopt);
  EXPECT_EQ(gap->app, std::nullopt);
  EXPECT_EQ(gap->deviceID,
            std::nullopt); // "deviceId" is present, so "device_id" is not read
  EXPECT_EQ(gap->grant(), std::nullopt);

  // Words are the one thing a gap cannot do without. Blank, missing or 601-character words refuse
  // it, while 600 characters pass.
  EXPECT_FALSE(CardGap::read(JSONValue::parse(R"({"words":"  "})"), 0));
  EXPECT_FALSE(CardGap::read(JSONValue::parse(R"({})"), 0));
  EXPECT_FALSE(CardGap::read(JSONValue::parse(R"("words")"), 0));
  EXPECT_TRUE(CardGap::read(
      JSONValue::parse(R"({"words":")" + std::string(600, 'w') + R"("})"), 0));
  EXPECT_FALSE(CardGap::read(
      JSONValue::parse(R"({"words":")" + std::string(601, 'w') + R"("})"), 0));
}

// An accepted URL is returned as written, capitals included. The device is the link's own if it is
// a UUID; otherwise it is the one passed in by the caller. A label may have 80 characters, and one
// of 81 is replaced by the default, not cut.
TEST(CardGap, LinkLabelsAndDevices) {
  const std::string codex =
      "rudez://edazeru/0F8FAD5B-D9CB-469F-A165-70867728950E";
  const std::string otherDevice = "11111111-2222-3333-4444-555555555555";
  struct Case {
    std::string json;
    std::optional<CardGap::Link> expected;
  };
  const Case cases[] = {
      // A codex link has no "codex:" prefix, so the fallback is always the
      // settings label.
      {R"({"url":")" + codex + R"("})",
       CardGap::Link{codex, "Open System Settings", deviceLower}},
      {R"({"url":")" + codex + R"(","label":" Open thread ","deviceId":")" +
           otherDevice + R"("})",
       CardGap::Link{codex, "Open thread", otherDevice}},
      {R"({"url":")" + std::string(accessibility) + R"(","label":")" +
           std::string(81, 'l') + R"(","deviceId":"not-a-uuid"})",
       CardGap::Link{accessibility, "Open System Settings", deviceLower}},
      {R"({"url":")" + std::string(accessibility) + R"(","label":")" +
           std::string(80, 'l') + R"("})",
       CardGap::Link{accessibility, std::string(80, 'l'), deviceLower}},
      {R"({"url":" )" + std::string(accessibility) + R"("})",
       std::nullopt}, // not trimmed
      {R"({"url":"https://example.com/settings"})", std::nullopt},
      {R"({"url":"/\\evil"})", std::nullopt},
      {R"({"url":"//evil.example"})", std::nullopt},
      {R"({"url":42})", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(
        CardGap::Link::read(JSONValue::parse(c.json), std::string(deviceLower)),
        c.expected);
  }
}

// Losing the link must not lose the message: the reader of the card still sees the words, only
// without something to open.
TEST(CardGap, RefusedLinkKeepsWords) {
  const auto gap = CardGap::read(
      JSONValue::parse(
          R"({"need":"computer_use","words":"w","link":{"url":"https://x.example"}})"),
      0);
  ASSERT_TRUE(gap);
  EXPECT_EQ(gap->words, "w");
  EXPECT_EQ(gap->link, std::nullopt);
}

// The text "skip" takes no position, so "a" is 0, the overlong item 1 and "c" 2. There are 43
// objects in all; the first 32 have positions 0 to 31, and the one dropped among them leaves 31
// gaps with a last id of 31.
TEST(CardGap, ReadListBoundsAndPositions) {
  std::string json = R"(["skip",{"words":"a"},{"words":")" +
                     std::string(601, 'x') + R"("},{"words":"c"})";
  for (int i = 0; i < 40; ++i)
    json += R"(,{"words":"more"})";
  json += "]";
  const auto gaps = CardGap::readList(JSONValue::parse(json));
  ASSERT_EQ(gaps.size(), 31u); // 32 objects kept, the long one dropped
  EXPECT_EQ(gaps[0].id, 0);
  EXPECT_EQ(gaps[1].id, 2);
  EXPECT_EQ(gaps[1].words, "c");
  EXPECT_EQ(gaps.back().id, 31);
  // A single gap object is not treated as a list of one, and an absent value gives an empty list.
  EXPECT_TRUE(CardGap::readList(JSONValue::parse(R"({"words":"a"})")).empty());
  EXPECT_TRUE(CardGap::readList(JSONValueRef{}).empty());
}

// The base fixture supplies the `contracts` recorder, so the reports of the constructor can be
// read afterwards.
class CardGapContracts : public ContractRecorderTest {};

// Unlike read, the constructor drops nothing: the empty words and the refused URL are both kept,
// each with its own report. The words are checked before the link, and the indexes below rely on
// that order.
TEST_F(CardGapContracts, InitializerReportsAndKeepsValues) {
  const CardGap gap(1, "need", std::nullopt, std::nullopt, std::nullopt, "",
                    CardGap::Link{"https://x.example", "Open", std::nullopt});
  EXPECT_EQ(gap.words, "");
  ASSERT_TRUE(gap.link);
  EXPECT_EQ(gap.link->url, "https://x.example");
  const auto violations = contracts.violations();
  ASSERT_EQ(violations.size(), 2u);
  EXPECT_EQ(violations[0].message(), "a gap has words");
  EXPECT_EQ(violations[1].message(), "a link a needs card may open");
}

} // namespace
} // namespace velto
