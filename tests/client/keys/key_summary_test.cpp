/*
 * Decodes small JSON objects into KeySummary and KeyCapability and checks the fields that come
 * out. summaryOf supplies the handle a reading can't do without, so a test spells out just the
 * members it is about. Members differ in how they take a bad value: lenient ones become absent,
 * strict ones throw DecodingError and leave no summary at all.
 */
#include "client/keys/key_summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Optional;

// `members` is empty or begins with a comma, since it is pasted after the handle: "" gives
// {"handle":"g1"}.
KeySummary summaryOf(const std::string& members) {
  return StoredForm::decodeJSON<KeySummary>(R"({"handle":"g1")" + members + "}");
}

TEST(KeySummary, TakesServiceIDAndMarkFromAServiceObject) {
  const auto key = summaryOf(R"(,"service":{"id":"google","title":"Google",
      "mark":{"letter":"G","logo":"g.svg","path":7}})");
  // The object's title becomes `service` and its id `serviceID`. The mark's path, 7, is no string,
  // so it alone is dropped.
  EXPECT_EQ(key.service, "Google");
  EXPECT_EQ(key.serviceID, "google");
  EXPECT_EQ(key.mark, (ServiceMark{"G", "g.svg", std::nullopt}));

  const auto numbered = summaryOf(R"(,"service":{"id":"google"},"serviceId":12)");
  // The id doesn't stand in for a missing title, and the number in serviceId doesn't displace the
  // object's id.
  EXPECT_EQ(numbered.service, std::nullopt);
  EXPECT_EQ(numbered.serviceID, "google");

  const auto plain = summaryOf(R"(,"service":"Dropbox","serviceId":"dropbox","mark":null)");
  EXPECT_EQ(plain.service, "Dropbox");
  EXPECT_EQ(plain.serviceID, "dropbox");
  EXPECT_EQ(plain.mark, std::nullopt);
}

TEST(KeySummary, KeepsAMarkOnlyWithALetterOfOneCharacter) {
  // One character here means one as a reader sees it: e with U+0301 is two code points and the
  // thumb with its skin tone four escapes, yet both are kept.
  const struct {
    const char* mark;
    bool kept;
  } cases[] = {
      {R"({"letter":"G"})", true},
      {R"({"letter":"\u00e9"})", true},
      {R"({"letter":"e\u0301"})", true},
      {R"({"letter":"\ud83d\udc4d\ud83c\udffd"})", true},
      {R"({"letter":"Gm","logo":"g.svg"})", false},
      {R"({"letter":"","logo":"g.svg"})", false},
      {R"({"logo":"g.svg"})", false},
      {R"("G")", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mark);
    EXPECT_EQ(summaryOf(std::string(R"(,"mark":)") + c.mark).mark.has_value(), c.kept);
  }
}

TEST(KeySummary, ReadsCountsAndLenientMembers) {
  EXPECT_EQ(summaryOf(R"(,"tools":[{},{},{},{},{}])").tools, 5);
  EXPECT_EQ(summaryOf(R"(,"tools":3)").tools, 3);
  // 2.5 isn't rounded and "3" isn't parsed; both leave the count absent.
  EXPECT_EQ(summaryOf(R"(,"tools":2.5)").tools, std::nullopt);
  EXPECT_EQ(summaryOf(R"(,"tools":"3")").tools, std::nullopt);

  std::string caps;
  // Joins 12,000 ones with commas, enough to pass the limit of 10,000 at which the count is held.
  for (int i = 0; i < 12'000; ++i) caps += i == 0 ? "1" : ",1";
  EXPECT_EQ(summaryOf(R"(,"usedBy":{"caps":[)" + caps + "]}").usedByCaps, 10'000);
  EXPECT_EQ(summaryOf(R"(,"usedBy":{"caps":3})").usedByCaps, std::nullopt);

  const auto key = summaryOf(R"(,"health":{"ok":"yes","checkedAt":"2024-05-01","problem":3},
      "enabled":"true","testable":false,"org":{"id":"o1","name":"Acme"},
      "connection":{"group":"accounts","name":"Google","status":{"words":"Connected","tone":"ok"}})");
  EXPECT_EQ(key.health, (KeySummary::Health{std::nullopt, "2024-05-01", std::nullopt}));
  EXPECT_EQ(key.enabled, std::nullopt);
  EXPECT_EQ(key.testable, false);
  ASSERT_TRUE(key.org.has_value());
  EXPECT_EQ(key.org->id, "o1");
  ASSERT_TRUE(key.connection.has_value());
  EXPECT_EQ(key.connection->name, "Google");
  // A member of the wrong shape, or an object lacking a part it needs, such as an org without an
  // id, reads as if it had not been sent.
  EXPECT_EQ(summaryOf(R"(,"health":true,"org":{"name":"x"},"connection":{"group":"x"})"),
            summaryOf(""));
}

TEST(KeySummary, StrictMembersFailTheReading) {
  ScopedContractRecorder contracts;
  // A tools count of -1 throws, though 2.5 or "3" would just be dropped.
  for (const char* bad : {R"({"name":"n"})", R"({"handle":7})", R"({"handle":"h","name":1})",
                          R"({"handle":"h","capabilities":[{"title":"t"}]})",
                          R"({"handle":"h","capabilities":{}})", R"({"handle":"h","tools":-1})"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW((void)StoredForm::decodeJSON<KeySummary>(bad), DecodingError);
  }
  // A negative count is bad data from the server: never a contract check.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(KeySummary, EqualityComparesEveryField) {
  const auto a = summaryOf(R"(,"name":"Mail")");
  EXPECT_EQ(a, summaryOf(R"(,"name":"Mail")"));
  EXPECT_NE(a, summaryOf(R"(,"name":"Other")"));
  EXPECT_NE(a, summaryOf(R"(,"name":"Mail","enabled":true)"));
}

TEST(KeyCapability, ReadsClassAsKindAndDerivesItsWords) {
  const auto key = summaryOf(
      R"(,"capabilities":[{"op":"mail.send","category":"write","class":"sensitive"}])");
  ASSERT_TRUE(key.capabilities.has_value());
  const KeyCapability& sending = key.capabilities->front();
  EXPECT_EQ(sending.kind, "sensitive");
  EXPECT_TRUE(sending.changes());
  EXPECT_TRUE(sending.sensitive());
  EXPECT_EQ(sending.id(), "mail.send");

  // The namespace is the first non-empty piece between dots, so ".a.b" gives "a". With no such
  // piece, as in "..", the whole op comes back.
  const struct {
    const char* op;
    const char* space;
  } cases[] = {{"mail.send", "mail"}, {"a.b.c", "a"}, {".a.b", "a"}, {"a..b", "a"},
               {"plain", "plain"},    {"", ""},       {"..", ".."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op);
    KeyCapability capability;
    capability.op = c.op;
    EXPECT_EQ(capability.namespaceName(), c.space);
  }
  // The words are matched by case: "Write" and "Sensitive" don't count as a change.
  EXPECT_FALSE((KeyCapability{"x", {}, {}, "Write", {}, "Sensitive"}).changes());
}

}  // namespace
}  // namespace velto
