// The steps of the template conversation, against the loopback fake Core server.
#include "client/caps/template_act.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/caps/caps_api.h"
#include "client/core/localized_date.h"
#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/caps/caps_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Throws;
using testing::CapsAPITest;
using testing::failureOf;
using testing::repeated;

constexpr const char* kTool = "velto_cap_template";
// The file that a violation must name in the tests below, whether it is a precondition or a
// postcondition.
constexpr const char* kFile = "VeltoClient/template_act.cpp";
// The smallest answer these tests use for a conversation under way: its id, and a template with
// both id and title. Without the template the answer can't be read, and without the id an act
// breaks a postcondition.
constexpr const char* kConversation =
    R"({"conversationId":"c1","template":{"id":"t","title":"T"}})";

// Each act is checked twice: first the members it builds by itself, then the request body, which
// must be those members plus the conversation's id and nothing else. Texts go out as given, spaces
// and empty values included, since an empty tap is a real answer.
TEST_F(CapsAPITest, SendsEachActAsItsMembers) {
  answer(kTool, kConversation);
  // Acts that answer a question carry the device's zone, so the expected value is read from the
  // machine running the test. Hours carry it beside their own "zone", which stays "Europe/Paris"
  // or empty as given.
  const std::string zone = LocalizedDate::currentTimeZone();
  // "e" and a combining accent: one character of two scalars, so cuts count characters.
  const std::string accented = "e\u0301";
  // Long texts are cut and not refused: 600 accented characters become 500, 501 plain ones become
  // 500, and 2500 become 2000 for the beyond act. Counting scalars would keep just 250 of the
  // accented characters where 500 are expected.
  const struct {
    const char* name;
    TemplateAct act;
    JSONValue::Object sent;
  } cases[] = {
      {"tap, empty value", TemplateAct::tap(" when ", ""),
       {{"action", "answer"}, {"question", " when "}, {"tap", ""}, {"deviceZone", zone}}},
      {"words cut to 500", TemplateAct::words("when", repeated(accented, 600)),
       {{"action", "answer"},
        {"question", "when"},
        {"text", repeated(accented, 500)},
        {"deviceZone", zone}}},
      {"short words whole", TemplateAct::words("when", " soon "),
       {{"action", "answer"}, {"question", "when"}, {"text", " soon "}, {"deviceZone", zone}}},
      {"hours", TemplateAct::hours({.question = "open",
                                   .days = {"tue", "mon"},
                                   .from = "08:00",
                                   .to = "18:30",
                                   .zone = "Europe/Paris"}),
       {{"action", "answer"},
        {"question", "open"},
        {"day", JSONValue::Array{"tue", "mon"}},
        {"from", "08:00"},
        {"to", "18:30"},
        {"zone", "Europe/Paris"},
        {"deviceZone", zone}}},
      {"hours, no day",
       TemplateAct::hours({.question = "open", .days = {}, .from = "", .to = "", .zone = ""}),
       {{"action", "answer"},
        {"question", "open"},
        {"day", JSONValue::Array{}},
        {"from", ""},
        {"to", ""},
        {"zone", ""},
        {"deviceZone", zone}}},
      {"edit", TemplateAct::edit("when"), {{"action", "edit"}, {"question", "when"}}},
      {"key", TemplateAct::key("mail", "k1"),
       {{"action", "key"}, {"need", "mail"}, {"keyId", "k1"}}},
      {"rechoose", TemplateAct::rechoose("mail"), {{"action", "rechoose"}, {"need", "mail"}}},
      {"key in words, cut to 500", TemplateAct::keyWords("mail", repeated("w", 501)),
       {{"action", "keywords"}, {"need", "mail"}, {"text", repeated("w", 500)}}},
      {"beyond, cut to 2000", TemplateAct::beyond(repeated(accented, 2500)),
       {{"action", "beyond"}, {"text", repeated(accented, 2000)}}},
      {"back", TemplateAct::back(), {{"action", "back"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.act.members(), c.sent);
    const auto conversation = api.templateConversation(TemplateRef::onConversation("c1"), c.act);
    // The body is built from a copy, so the row's own members stay as they were for the comparison
    // above.
    JSONValue::Object body = c.sent;
    body.insertOrAssign("conversationId", "c1");
    // Both sides are compared as parsed JSON, so the order of members in the sent text doesn't
    // matter.
    EXPECT_EQ(JSONValue::parse(lastBody(kTool)), JSONValue(body));
    EXPECT_EQ(conversation.id, "c1");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Without an act the body holds the template id alone. An answer with no conversation id is
// accepted here, because nothing has been said yet; with an act the same gap is a failure.
TEST_F(CapsAPITest, BeginsOnATemplateWithItsIdAlone) {
  answer(kTool, R"({"template":{"id":"t","title":"T"},"intro":"Hi"})");
  // 60 characters is the longest template id that passes; the next test refuses 61.
  const std::string id = repeated("t", 60);
  const auto conversation = api.templateConversation(TemplateRef::onTemplate(id));
  EXPECT_EQ(onlyBody(kTool), R"({"templateId":")" + id + R"("})");
  EXPECT_EQ(conversation.id, std::nullopt);
  EXPECT_EQ(conversation.intro, "Hi");
}

// The bounds differ by kind: a template id has 1 to 60 characters, a conversation id at most 40.
// The phrase of the violation tells which of the two was broken.
TEST_F(CapsAPITest, RefusesAnIdOutOfBoundsBeforeSending) {
  const struct {
    const char* name;
    TemplateRef ref;
    const char* phrase;
  } cases[] = {
      {"template of 61", TemplateRef::onTemplate(repeated("t", 61)), "a template, by its id"},
      {"empty template", TemplateRef::onTemplate(""), "a template, by its id"},
      {"conversation of 41", TemplateRef::onConversation(repeated("c", 41)),
       "a conversation, by its id"},
      {"empty conversation", TemplateRef::onConversation(""), "a conversation, by its id"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The recorder gathers violations over the whole loop, so each row looks only at those added
    // after this count.
    const std::size_t before = contracts.violations().size();
    // The act is one that an earlier test sends without trouble, which leaves the id as the sole
    // cause of the failure.
    EXPECT_TRUE(failureOf<UnexpectedFailure>(
        [&] { (void)api.templateConversation(c.ref, TemplateAct::back()); }));
    EXPECT_THAT(testing::violationsSince(contracts, before),
                ElementsAre(IsViolation(ContractKind::precondition, c.phrase, kFile)));
  }
  // Checked after all rows: a refusal that came after the request would show up here.
  EXPECT_EQ(core.requestCount(), 0u);
}

// An id and an intro are not enough without a template. The fault lies in the server's answer, so
// it surfaces as a VeltoError with words for the person and leaves no contract violation.
TEST_F(CapsAPITest, FailsOnAnAnswerThatIsNoConversation) {
  answer(kTool, R"({"conversationId":"c1","intro":"Hi"})");
  EXPECT_THAT([&] { (void)api.templateConversation(TemplateRef::onConversation("c1")); },
              Throws<VeltoError>(IsVeltoError(
                  VeltoError::Code::unreadable,
                  "Velto's answer to velto_cap_template couldn't be read. This app may need an "
                  "update.")));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Acting on a template must yield a conversation to go on with. The answer is readable, but it has
// no conversation id, so the next act would have nothing to refer to.
TEST_F(CapsAPITest, FailsWhenAnActIsAnsweredWithoutTheConversation) {
  answer(kTool, R"({"template":{"id":"t","title":"T"}})");
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] {
    (void)api.templateConversation(TemplateRef::onTemplate("t"), TemplateAct::tap("q", "v"));
  }));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::postcondition,
                                      "an act begins the conversation", kFile)));
  // The request did go out: this rule can be checked only once the answer is there, unlike the id
  // bounds above.
  EXPECT_EQ(core.requestCount(), 1u);
}

}  // namespace
}  // namespace velto
