/*
 * Decodes small JSON answers through StoredForm and checks what the key answer types make of them.
 * The tests separate members whose absence or wrong type throws DecodingError from members that
 * merely read as absent or empty. Links get the same treatment in several types: openURL() hands
 * back an https address or nothing, and a bad link doesn't stop the rest from decoding.
 */
#include "client/keys/key_answers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Optional;

constexpr const char* kRecord = R"({"id":"k1","handle":"mail","adapter":"google","enabled":true})";

template <typename T>
T decoded(const std::string& json) {
  return StoredForm::decodeJSON<T>(json);
}

TEST(KeyDetail, ReadsNotesAndMakersLeniently) {
  ScopedContractRecorder contracts;
  // Of the three notes only the first reads: an empty body and the bare 3 are dropped. Makers
  // shrink to u1 in the same way, since a numeric userId and a bare string don't count. The
  // connector is kept as raw JSON.
  const auto detail = decoded<KeyDetail>(std::string(R"({"key":)") + kRecord + R"(,
      "notes":[{"body":"Only me","visibility":"owner_only"},{"body":""},3],
      "makers":[{"userId":"u1"},{"userId":2},"u3"],"connector":{"x":1}})");
  ASSERT_EQ(detail.keyNotes().size(), 1u);
  EXPECT_FALSE(detail.keyNotes()[0].shared);
  EXPECT_THAT(detail.makerIDs(), ElementsAre("u1"));
  EXPECT_EQ(detail.connector, JSONValue(JSONValue::Object{{"x", 1}}));

  // Absent notes and makers give empty lists, and none of this leniency counts as a contract
  // violation. The key is different: without it the whole answer fails.
  const auto bare = decoded<KeyDetail>(std::string(R"({"key":)") + kRecord + "}");
  EXPECT_THAT(bare.keyNotes(), IsEmpty());
  EXPECT_THAT(bare.makerIDs(), IsEmpty());
  EXPECT_THAT(contracts.violations(), IsEmpty());
  EXPECT_THROW((void)decoded<KeyDetail>(R"({"notes":[]})"), DecodingError);
}

TEST(KeyAdded, OpensOnlyHttpsLinks) {
  const struct {
    const char* json;
    std::optional<std::string> link;
  } cases[] = {
      {R"({"openUrl":"https://accounts.example.com/auth?c=1"})", "https://accounts.example.com/auth?c=1"},
      {R"({"openUrl":"http://accounts.example.com/auth"})", std::nullopt},
      {R"({"openUrl":"not a link"})", std::nullopt},
      {R"j({"openUrl":"javascript:alert(1)"})j", std::nullopt},
      {R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(decoded<KeyAdded>(c.json).openURL(), c.link);
  }
  // An org of the wrong type still counts as present: it equals a default RowOrgField, not an
  // absent one. The key is stricter, and one without a handle throws.
  const auto added = decoded<KeyAdded>(R"({"key":{"id":"k1","handle":"mail"},"org":5})");
  EXPECT_EQ(added.key, (KeyAdded::Key{"k1", "mail", std::nullopt}));
  EXPECT_EQ(added.org, RowOrgField{});
  EXPECT_THROW((void)decoded<KeyAdded>(R"({"key":{"id":"k1"}})"), DecodingError);
}

TEST(KeyConnected, PrefersTheSignInPageWithoutFallingBack) {
  EXPECT_EQ(decoded<KeyConnected>(R"({"status":"sign_in","signInUrl":"https://a.example/s",
      "finishUrl":"https://a.example/f"})").openURL(), "https://a.example/s");
  EXPECT_EQ(decoded<KeyConnected>(R"({"status":"ok","finishUrl":"https://a.example/f"})").openURL(),
            "https://a.example/f");
  // The malformed signInUrl leaves the result empty although finishUrl is good, so the page is
  // picked by presence first and its link checked afterwards.
  EXPECT_EQ(decoded<KeyConnected>(R"({"status":"sign_in","signInUrl":"bad link",
      "finishUrl":"https://a.example/f"})").openURL(), std::nullopt);
  EXPECT_THROW((void)decoded<KeyConnected>(R"({"key":{"handle":"h"}})"), DecodingError);
  EXPECT_THROW((void)decoded<KeyConnected>(R"({"status":"ok","key":{"title":"t"}})"), DecodingError);
}

TEST(FoundServers, AllListsEachAddressOnceOfficialFirst) {
  const auto found = decoded<FoundServers>(R"({"official":[{"url":"https://a","title":"Official"}],
      "registry":[{"url":"https://a","title":"Registry"},{"url":"https://b"}],"registryStatus":"pending"})");
  const auto all = found.all();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].title, "Official");
  EXPECT_EQ(all[1].url, "https://b");
  EXPECT_TRUE(found.registryPending());
  // The status is compared with its letter case, so "Pending" is not pending.
  EXPECT_FALSE(decoded<FoundServers>(R"({"official":[],"registry":[],"registryStatus":"Pending"})")
                   .registryPending());
  // Both lists are required, and one entry without a url fails the whole answer instead of being
  // skipped.
  EXPECT_THROW((void)decoded<FoundServers>(R"({"official":[]})"), DecodingError);
  EXPECT_THROW((void)decoded<FoundServers>(R"({"official":[{"title":"t"}],"registry":[]})"),
               DecodingError);
}

// The order is label, title, name, then id. Being present is what counts, so an empty label wins
// over the title "t" and the result is empty.
TEST(KeyUse, ShowsTheFirstWordsGiven) {
  const struct {
    const char* json;
    const char* words;
  } cases[] = {
      {R"({"kind":"cap","id":"c1"})", "c1"},
      {R"({"kind":"cap","id":"c1","name":"n","title":"t"})", "t"},
      {R"({"kind":"cap","id":"c1","label":"","title":"t"})", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const KeyUse use = decoded<KeyUse>(c.json);
    EXPECT_EQ(use.words(), c.words);
  }
}

// A result that is a list still decodes, but the accessors then read as if their members were
// absent. Null is refused just like a missing result.
TEST(KeyRefreshed, ReadsIntoAnObjectResultOnly) {
  const auto list = decoded<KeyRefreshed>(R"({"result":[{"ok":true}]})");
  EXPECT_EQ(list.ok(), std::nullopt);
  EXPECT_EQ(list.message(), std::nullopt);
  EXPECT_EQ(list.openURL(), std::nullopt);
  EXPECT_FALSE(list.canFixWithAssistant());

  // The message keeps its outer blanks, while an empty technicalError reads as absent. Further
  // down, the number 1 doesn't pass for true.
  const auto full = decoded<KeyRefreshed>(R"({"result":{"ok":false,"message":" Token expired ",
      "technicalError":"","canFixWithAssistant":true,"openUrl":"https://a.example/fix"}})");
  EXPECT_EQ(full.ok(), false);
  EXPECT_EQ(full.message(), " Token expired ");
  EXPECT_EQ(full.technicalError(), std::nullopt);
  EXPECT_TRUE(full.canFixWithAssistant());
  EXPECT_EQ(full.openURL(), "https://a.example/fix");
  EXPECT_FALSE(decoded<KeyRefreshed>(R"({"result":{"canFixWithAssistant":1}})").canFixWithAssistant());
  EXPECT_THROW((void)decoded<KeyRefreshed>(R"({"result":null})"), DecodingError);
  EXPECT_THROW((void)decoded<KeyRefreshed>(R"({})"), DecodingError);
}

TEST(KeyUpdated, KeepsRememberAsSent) {
  const auto updated = decoded<KeyUpdated>(
      R"({"key":{"id":"k1","handle":"mail","enabled":true,"remember":["a"]},"openUrl":"http://x"})");
  // The list is kept as the JSON that was sent. The http link only empties openURL(), whereas a
  // key without enabled throws.
  EXPECT_EQ(updated.key.remember, JSONValue(JSONValue::Array{"a"}));
  EXPECT_EQ(updated.openURL(), std::nullopt);
  EXPECT_THROW((void)decoded<KeyUpdated>(R"({"key":{"id":"k1","handle":"mail"}})"), DecodingError);
}

TEST(KeyAnswers, RefreshAndFindWords) {
  EXPECT_EQ(rawValue(KeyRefresh::selftest), "selftest");
  // Raw values match exactly, so "Check" with a capital finds no case.
  EXPECT_EQ(fromRawValue<KeyRefresh>("Check"), std::nullopt);
  EXPECT_EQ(fromRawValue<FindPart>("registry"), FindPart::registry);
  EXPECT_THROW((void)decoded<KeyRemoved>(R"({"revokedCaps":2})"), DecodingError);
  EXPECT_THROW((void)decoded<KeyAnswer>(R"({"answer":null})"), DecodingError);
}

}  // namespace
}  // namespace velto
