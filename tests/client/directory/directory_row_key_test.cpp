#include "client/directory/directory_row_key.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Kind = DirectoryRowKey::Kind;

TEST(DirectoryRowKey, TellsKeysApart) {
  ScopedContractRecorder contracts;
  const std::string letters64(64, 'a');
  const std::string guest74 = "guest:" + std::string(37, 'a') + std::string(37, '7');
  const struct {
    const char* name;
    std::string key;
    bool placeable;
    bool archivable;
    bool readable;
    std::optional<Kind> kind;
  } cases[] = {
      {"product row", "velto", false, false, true, std::nullopt},
      {"kind word alone", "space:", false, false, false, Kind::space},
      {"one-letter id", "space:a", true, true, true, Kind::space},
      {"agent with digits and hyphen", "agent:A-9z", true, true, true, Kind::agent},
      {"capital kind word", "Person:abc", false, false, false, std::nullopt},
      {"second colon", "person:a:b", false, false, false, Kind::person},
      {"blank in id", "person:a b", false, false, false, Kind::person},
      {"underscore", "person:a_b", false, false, false, Kind::person},
      {"dot", "person:a.b", false, false, false, Kind::person},
      {"64 letters", "person:" + letters64, true, true, true, Kind::person},
      {"65 letters", "person:" + letters64 + "a", false, false, false, Kind::person},
      {"non-ASCII letter", "space:caf\u00e9", false, false, false, Kind::space},
      {"non-ASCII digit", "space:\u0663", false, false, false, Kind::space},
      {"letter with a combining mark", "space:e\u0301", false, false, false, Kind::space},
      {"guest of 74", guest74, false, true, true, std::nullopt},
      {"guest of 75", guest74 + "a", false, false, false, std::nullopt},
      {"guest with a non-ASCII letter", "guest:\u00e9", false, false, true, std::nullopt},
      {"guest with a blank", "guest:a b", false, false, true, std::nullopt},
      {"guest alone", "guest:", false, false, false, std::nullopt},
      {"no colon", "space", false, false, false, std::nullopt},
      {"velto with id", "velto:abc", false, false, false, std::nullopt},
      {"empty", "", false, false, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DirectoryRowKey::isPlaceable(c.key), c.placeable);
    EXPECT_EQ(DirectoryRowKey::isArchivable(c.key), c.archivable);
    EXPECT_EQ(DirectoryRowKey::isReadable(c.key), c.readable);
    EXPECT_EQ(DirectoryRowKey::kind(c.key), c.kind);
  }
  EXPECT_EQ(DirectoryRowKey::velto, "velto");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(DirectoryRowKey, ReadsAGuestKeyByCharactersNotBytes) {
  // 74 two-byte letters: 80 characters, 154 bytes.
  std::string id;
  for (int i = 0; i < 74; ++i) id += "\u00e9";
  EXPECT_TRUE(DirectoryRowKey::isReadable("guest:" + id));
  EXPECT_FALSE(DirectoryRowKey::isReadable("guest:" + id + "a"));
}

TEST(DirectoryRowKey, BuildsGuestKeys) {
  ScopedContractRecorder contracts;
  EXPECT_EQ(DirectoryRowKey::guestKey(std::nullopt), std::nullopt);
  EXPECT_EQ(DirectoryRowKey::guestKey(""), std::nullopt);
  EXPECT_EQ(DirectoryRowKey::guestKey("a b"), std::nullopt);
  EXPECT_EQ(DirectoryRowKey::guestKey(std::string(75, 'a')), std::nullopt);
  EXPECT_EQ(DirectoryRowKey::guestKey("abc"), "guest:abc");
  EXPECT_EQ(DirectoryRowKey::guestKey(std::string(74, 'a')), "guest:" + std::string(74, 'a'));
  EXPECT_EQ(DirectoryRowKey::guest("s-1"), "guest:s-1");
  EXPECT_THAT(contracts.violations(), IsEmpty());

  EXPECT_EQ(DirectoryRowKey::guest(""), "guest:");
  EXPECT_EQ(DirectoryRowKey::guest(std::string(75, 'a')), "guest:" + std::string(75, 'a'));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a guest's space",
                                      "VeltoClient/directory_row_key.cpp"),
                          IsViolation(ContractKind::precondition, "a guest's space",
                                      "VeltoClient/directory_row_key.cpp")));
}

}  // namespace
}  // namespace velto
