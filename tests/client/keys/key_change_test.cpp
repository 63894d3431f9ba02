/*
 * Covers both directions of a key change: KeyChange::Input writes the given fields into one flat
 * JSON object beside the key's id, and KeyNote::read turns the server's notes into KeyNote. The
 * two forms use different names, text and shared going out, body and visibility coming in. Under
 * the recorder, building a note or folder change from bad values is reported as a violation, and
 * the note keeps its words.
 */
#include "client/keys/key_change.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kFile = "VeltoClient/key_change.cpp";

// The encoder writes members in alphabetical order at each level, which is why the expected
// strings can be compared whole, whatever order the fields are set in.
std::string inputOf(const KeyChange& change) {
  return KeyChange::Input{"k1", change}.json().encoded();
}

TEST(KeyChange, WritesOnlyThePresentFieldsFlatBesideTheKeyID) {
  EXPECT_EQ(inputOf(KeyChange{.remember = KeyRemembering::nothing()}),
            R"({"keyId":"k1","remember":false})");
  EXPECT_EQ(inputOf(KeyChange{.remember = KeyRemembering::everything()}),
            R"({"keyId":"k1","remember":true})");
  // An empty list goes out as [], which is distinct from the false that nothing() sends.
  EXPECT_EQ(inputOf(KeyChange{.remember = KeyRemembering::only({})}),
            R"({"keyId":"k1","remember":[]})");
  EXPECT_EQ(inputOf(KeyChange{.notes = std::vector<KeyNote>{}}), R"({"keyId":"k1","notes":[]})");
  EXPECT_EQ(inputOf(KeyChange{.handle = "mail",
                              .enabled = false,
                              .remember = KeyRemembering::only({"threads", "people"}),
                              .notes = std::vector<KeyNote>{KeyNote(" Be brief ", false, "mail.send"),
                                                            KeyNote("Hi", true)},
                              .makers = std::vector<std::string>{"u1"},
                              .folders = std::vector<KeyFolderChange>{{"/a", false}}}),
            R"({"enabled":false,"folders":[{"include":false,"path":"/a"}],"handle":"mail",)"
            R"("keyId":"k1","makers":["u1"],"notes":[{"operation":"mail.send","shared":false,)"
            R"("text":" Be brief "},{"shared":true,"text":"Hi"}],"remember":["threads","people"]})");
}

// A field counts once it is given, whatever it holds: an empty makers list or remembering nothing
// is still a change.
TEST(KeyChange, EmptyOnlyWhenNoFieldIsGiven) {
  EXPECT_TRUE(KeyChange{}.isEmpty());
  EXPECT_FALSE(KeyChange{.makers = std::vector<std::string>{}}.isEmpty());
  EXPECT_FALSE(KeyChange{.remember = KeyRemembering::nothing()}.isEmpty());
  EXPECT_NE(KeyRemembering::only({}), KeyRemembering::nothing());
  EXPECT_EQ(KeyRemembering::only({"a"}), KeyRemembering::only({"a"}));
  EXPECT_NE(KeyRemembering::only({"a"}), KeyRemembering::only({"b"}));
}

TEST(KeyNote, ChecksItsWordsAndOperationButKeepsThem) {
  ScopedContractRecorder contracts;
  const std::string emoji = "\xF0\x9F\x98\x80";  // two UTF-16 code units
  std::string wide;
  for (int i = 0; i < 2000; ++i) wide += emoji;
  // 2,000 emoji are 4,000 UTF-16 units and so just fit, although they take 8,000 bytes. The
  // operation of 100 letters fits too, while 101 below is refused.
  const KeyNote fits(wide, true, std::string(100, 'o'));
  EXPECT_THAT(contracts.violations(), IsEmpty());

  std::string tooWide = wide;
  for (int i = 0; i < 2000; ++i) tooWide += emoji;
  const KeyNote wideNote(tooWide, true);
  const KeyNote blank("  \n", true);
  const KeyNote longOperation("ok", true, std::string(101, 'o'));
  const KeyFolderChange noPath("", true);
  EXPECT_EQ(wideNote.text, tooWide);
  // One violation for each bad value, in the order they were built: 8,000 units, blank words, the
  // long operation, the empty path.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition,
                                      "a note's words, up to 4,000 characters", kFile),
                          IsViolation(ContractKind::precondition,
                                      "a note's words, up to 4,000 characters", kFile),
                          IsViolation(ContractKind::precondition, "an ability is named", kFile),
                          IsViolation(ContractKind::precondition, "a folder's path", kFile)));
}

// Only "owner_only" makes a note private; another value, a number or no visibility at all reads as
// shared, and an empty operation as absent. A blank body gives no note and no violation, so read
// has to turn it away before the constructor's precondition sees it.
TEST(KeyNote, ReadsTheServersForm) {
  ScopedContractRecorder contracts;
  const struct {
    const char* json;
    std::optional<KeyNote> note;
  } cases[] = {
      {R"({"body":" Hi ","visibility":"owner_only","operation":"mail.send"})",
       KeyNote(" Hi ", false, "mail.send")},
      {R"({"body":"Hi","visibility":"everyone"})", KeyNote("Hi", true)},
      {R"({"body":"Hi","visibility":1,"operation":""})", KeyNote("Hi", true)},
      {R"({"body":"Hi"})", KeyNote("Hi", true)},
      {R"({"body":"   "})", std::nullopt},
      {R"({"text":"Hi"})", std::nullopt},
      {R"("Hi")", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(KeyNote::read(JSONValue::parse(c.json)), c.note);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
