/*
 * Tests two static checks that need no server or client: whether a text can be a conversation id,
 * and whether the options given fit an archive or a restore. Both return a plain bool.
 */
#include "client/conversations/chat_api.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

TEST(ChatAPI, IsConversationID) {
  EXPECT_FALSE(ChatAPI::isConversationID(""));
  EXPECT_FALSE(ChatAPI::isConversationID("a b"));
  // Only the space is refused here; a tab inside an id passes.
  EXPECT_TRUE(ChatAPI::isConversationID("a\tb"));
  EXPECT_TRUE(ChatAPI::isConversationID(std::string(210, 'c')));
  EXPECT_FALSE(ChatAPI::isConversationID(std::string(211, 'c')));
  std::string accents;  // 210 characters of two scalars each
  // Each round adds "e" and a combining accent, three bytes that show as one character. The result
  // is 630 bytes and 420 scalars yet still fits the limit of 210, so the limit counts visible
  // characters.
  for (int i = 0; i < 210; ++i) accents += "e\xCC\x81";
  EXPECT_TRUE(ChatAPI::isConversationID(accents));
}

TEST(ChatAPI, ArchiveOptionsFit) {
  constexpr const char* kLower = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
  constexpr const char* kUpper = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
  // The cases hold string views into these two strings, so both must outlive the table.
  const std::string v80(80, 'v');
  const std::string v81(81, 'v');
  struct Case {
    const char* name;
    bool archived;
    std::optional<std::string_view> operationID;
    std::optional<std::string_view> expectedVersion;
    bool fits;
  };
  // An operation id goes only with an archive and must be a lower-case UUID. An expected version
  // goes only with a restore and has 1 to 80 characters. Leaving both out fits either direction.
  const Case cases[] = {
      {"archive with nothing", true, std::nullopt, std::nullopt, true},
      {"restore with nothing", false, std::nullopt, std::nullopt, true},
      {"archive with a lower-case operation", true, kLower, std::nullopt, true},
      {"archive with an upper-case operation", true, kUpper, std::nullopt, false},
      {"archive with an operation that is no UUID", true, "op-1", std::nullopt, false},
      {"restore with an operation", false, kLower, std::nullopt, false},
      {"restore with a version of 80", false, std::nullopt, v80, true},
      {"restore with a version of 81", false, std::nullopt, v81, false},
      {"restore with an empty version", false, std::nullopt, "", false},
      {"archive with a version", true, std::nullopt, "v1", false},
      {"both", true, kLower, "v1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChatAPI::archiveOptionsFit(c.archived, c.operationID, c.expectedVersion), c.fits);
  }
}

}  // namespace
}  // namespace velto
