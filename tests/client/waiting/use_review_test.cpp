/*
 * Feeds JSON details through reviewOf into UseReview::of and checks which come back as a review,
 * which as nothing, and what is trimmed or dropped on the way. The kind, the who and a name for
 * the cap are required, and a detail without them is refused whole. A command may be absent, but
 * one that is present must be complete and match its digest, or the whole detail is refused. The
 * other parts are lenient: a malformed one is left out and the review stays. Where a contract
 * recorder is installed, it shows that bad input from outside is not reported as a contract
 * violation.
 */
#include "client/waiting/use_review.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>

#include "client/core/velto_time.h"
#include "tests/client/waiting/waiting_test_json.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::jsonArray;
using Field = UseReview::Field;

// "git push origin main" and the SHA-256 of its bytes.
constexpr const char* kPush = "git push origin main";
constexpr const char* kPushHash =
    "16f880284c51ff513ff5465f0082c75d9c7ebb186e65e98b4fa362534044846a";

// The id is handed in beside the JSON, not read from it, so cases that do not look at it can leave
// the default.
std::optional<UseReview> reviewOf(const std::string& json, const std::string& id = "u1") {
  return UseReview::of(JSONValue::parse(json), id);
}

// A use detail with the given members after the required ones.
std::string detail(const std::string& members = "") {
  // The comma is added only when members follow, so the result stays valid JSON: `"command":null`
  // goes in without a comma of its own.
  return R"({"kind":"use","who":"Scout","cap":{"title":"Deploys"})" +
         (members.empty() ? std::string() : "," + members) + "}";
}

// The arguments are pasted in unescaped, so they must hold no quotes, backslashes or control
// characters. The result is a bare member, meant for detail or a hand-written object.
std::string command(const std::string& text, const std::string& folder, const std::string& hash) {
  return R"("command":{"text":")" + text + R"(","folder":")" + folder + R"(","sha256":")" + hash +
         R"("})";
}

TEST(UseReview, TellsALowerCaseSHA256Digest) {
  EXPECT_TRUE(UseReview::isHash(kPushHash));
  EXPECT_TRUE(UseReview::isHash(std::string(64, '0')));
  // Upper-case hex is refused although it would name the same digest.
  EXPECT_FALSE(UseReview::isHash(std::string(64, 'A')));
  EXPECT_FALSE(UseReview::isHash(std::string(63, 'a')));
  EXPECT_FALSE(UseReview::isHash(std::string(65, 'a')));
  // The length is right at 64, so only the letter outside a to f can refuse it.
  EXPECT_FALSE(UseReview::isHash(std::string(63, 'a') + "g"));
  EXPECT_FALSE(UseReview::isHash(""));
}

TEST(UseReview, ReadsAFullDetail) {
  ScopedContractRecorder contracts;
  // Every text is padded to show the trimming. Of the four fields, the one with a blank value and
  // the bare string "x" are dropped, and the other two keep their order.
  const auto full = reviewOf(
      R"({"kind":"use","who":"  Scout ","cap":{"title":" Deploys ","label":"deploy"},)"
      R"("operation":{"summary":" Pushes the branch "},"question":" Allow it? ",)"
      R"("expiresAt":" 2024-05-01T10:20:30Z ","fields":[{"label":" Repo ","value":" web "},)"
      R"({"label":"Empty","value":" "},"x",{"label":"Branch","value":"main"}],)" +
          command(kPush, "/srv/web", kPushHash) + "}",
      "U1");
  ASSERT_TRUE(full.has_value());
  // The id keeps its upper case.
  EXPECT_EQ(full->id, "U1");
  EXPECT_EQ(full->who, "Scout");
  // The title wins over the label "deploy" when both can be used.
  EXPECT_EQ(full->cap, "Deploys");
  EXPECT_EQ(full->summary, "Pushes the branch");
  EXPECT_EQ(full->question, "Allow it?");
  EXPECT_EQ(full->expiresAt, VeltoTime::date("2024-05-01T10:20:30Z"));
  EXPECT_THAT(full->fields, ElementsAre(Field{"Repo", "web"}, Field{"Branch", "main"}));
  // The outer parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ(full->command, (UseReview::Command{kPush, "/srv/web", kPushHash}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(UseReview, RefusesADetailWithoutItsRequiredParts) {
  // Exactly at the limit of 300; cases that need 301 add one more n. The limit counts what is left
  // after trimming, so 300 with two spaces on either side still passes.
  const std::string name300(300, 'n');
  const struct {
    const char* name;
    std::string json;
    bool read;
    // Compared only when a review is expected; refused cases leave it empty.
    std::string cap;
  } cases[] = {
      {"not a use", R"({"kind":"Use","who":"Scout","cap":{"title":"T"}})", false, ""},
      {"empty object", "{}", false, ""},
      {"an array", "[]", false, ""},
      {"no who", R"({"kind":"use","cap":{"title":"T"}})", false, ""},
      {"who of 301 once trimmed",
       R"({"kind":"use","who":" )" + name300 + R"(n ","cap":{"title":"T"}})", false, ""},
      {"who of 300 with spaces around",
       R"({"kind":"use","who":"  )" + name300 + R"(  ","cap":{"title":"T"}})", true, "T"},
      {"a title of 301 falls back to the label",
       R"({"kind":"use","who":"W","cap":{"title":")" + name300 + R"(n","label":" Deploy "}})",
       true, "Deploy"},
      {"a label of 301 without a title",
       R"({"kind":"use","who":"W","cap":{"label":")" + name300 + R"(n"}})", false, ""},
      {"a blank title and no label", R"({"kind":"use","who":"W","cap":{"title":"  "}})", false,
       ""},
      {"cap a string", R"({"kind":"use","who":"W","cap":"Deploys"})", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto review = reviewOf(c.json);
    // A failed ASSERT leaves the whole test, so the cases after it do not run.
    ASSERT_EQ(review.has_value(), c.read);
    if (review) {
      EXPECT_EQ(review->cap, c.cap);
    }
  }
}

TEST(UseReview, KeepsACommandOnlyWithTheDigestOfItsWords) {
  ScopedContractRecorder contracts;
  std::string upper(kPushHash);
  // std::toupper is undefined for negative values, hence the cast through unsigned char. Digits
  // stay as they are.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The two flags tell apart three outcomes: a review with a command, a review without one (absent
  // or null), and no review at all because the command given was not acceptable.
  const struct {
    const char* name;
    std::string members;
    bool read;
    bool hasCommand;
  } cases[] = {
      {"no command", "", true, false},
      {"a null command", R"("command":null)", true, false},
      {"an empty folder", command(kPush, "", kPushHash), true, true},
      {"the digest of other words", command(kPush, "/srv", std::string(64, 'a')), false, false},
      {"the digest of the words with a space more",
       command(std::string(kPush) + " ", "/srv", kPushHash), false, false},
      {"an upper-case digest", command(kPush, "/srv", upper), false, false},
      {"empty words",
       command("", "/srv", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"),
       false, false},
      {"no folder", R"("command":{"text":"git push origin main","sha256":")" +
                        std::string(kPushHash) + R"("})",
       false, false},
      {"a folder of 4001", command(kPush, std::string(4001, 'f'), kPushHash), false, false},
      {"a folder of 4000", command(kPush, std::string(4000, 'f'), kPushHash), true, true},
      {"a command that is a string", R"("command":"git push")", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto review = reviewOf(detail(c.members));
    ASSERT_EQ(review.has_value(), c.read);
    if (review) {
      EXPECT_EQ(review->command.has_value(), c.hasCommand);
    }
  }
  // Words of more than one byte per character are digested as their UTF-8 bytes.
  const auto accented = reviewOf(detail(command(
      "caf\u00e9 ls", "", "27be83ac023bd8a4aac529f59636ab0e4523daef756b2c6496ab5399e0ab2ee4")));
  // A command that fails its digest refuses the whole detail, so having a review already shows
  // that the digest matched. The seven characters are eight bytes, as the accented letter takes
  // two.
  ASSERT_TRUE(accented.has_value());
  EXPECT_EQ(accented->command->text, "caf\u00e9 ls");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(UseReview, ReadsItsLenientPartsWithinTheirBounds) {
  // The labels run from L0 to L24. The first 20 are kept, so the last one left is L19, and the
  // surplus does not refuse the detail.
  const std::string fields = jsonArray(25, [](int i) {
    return R"({"label":"L)" + std::to_string(i) + R"(","value":"v"})";
  });
  const auto many = reviewOf(detail(R"("fields":)" + fields));
  ASSERT_TRUE(many.has_value());
  ASSERT_EQ(many->fields.size(), 20u);
  EXPECT_EQ(many->fields.back().label, "L19");

  // Four parts are wrong at once: a time with 21 fractional digits, a blank question, a string
  // where the operation should be an object, and an object where the fields should be an array.
  // Each is dropped without taking the review along.
  const auto loose = reviewOf(detail(
      R"("expiresAt":"2024-05-01T10:20:30.123456789012345678901Z","question":"  ",)"
      R"("operation":"summary","fields":{"label":"L","value":"v"})"));
  ASSERT_TRUE(loose.has_value());
  EXPECT_EQ(loose->expiresAt, std::nullopt);
  EXPECT_EQ(loose->question, std::nullopt);
  EXPECT_EQ(loose->summary, std::nullopt);
  EXPECT_THAT(loose->fields, IsEmpty());

  const auto undated = reviewOf(detail(R"("expiresAt":"May 1st")"));
  ASSERT_TRUE(undated.has_value());
  EXPECT_EQ(undated->expiresAt, std::nullopt);
}

}  // namespace
}  // namespace velto
