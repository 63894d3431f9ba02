// The keys a template needs, read from one element of a conversation answer's "keys".
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "client/caps/template_conversation.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Need = TemplateConversation::Need;
using ConnectWay = TemplateConversation::ConnectWay;
using KeyOption = TemplateConversation::KeyOption;

// An empty optional means the need was dropped.
std::optional<Need> needOf(const std::string& json) { return Need::read(JSONValue::parse(json)); }

// Every member is present here, with bad elements mixed into the two lists to show that they don't
// take the good ones with them.
TEST(TemplateNeed, ReadsEveryFieldOfANeed) {
  const auto need = needOf(R"({
      "need":"mail","label":" Your mail ","state":"choose","choices":"4","ask":"Which?",
      "hint":"  ","key":{"withService":"Gmail","words":"my mail"},
      "options":[{"id":17,"words":"Work mail","service":"gmail"},{"id":"k2"},"k3",
                 {"id":"k4","words":"Home","service":2.5}],
      "connect":[{"service":"gmail","kind":"oauth","label":"Connect Gmail","keyId":"k9",
                  "account":"a@b.c","extras":[" scope ","",3,2.5,null],"serviceId":"google"},
                 {"service":"imap","kind":"form","label":"Other mail"},
                 {"service":"x","label":"no kind"},{}]})");
  ASSERT_TRUE(need);
  EXPECT_EQ(need->id, "mail");
  EXPECT_EQ(need->label, "Your mail");
  EXPECT_EQ(need->state, Need::State::choose);
  // The service's name wins over the key's own words when both are given.
  EXPECT_EQ(need->inUse, "Gmail");
  EXPECT_EQ(need->choices, 4);
  EXPECT_EQ(need->ask, "Which?");
  EXPECT_EQ(need->hint, std::nullopt);
  // An option needs an id and words, so "k2" and the bare "k3" are dropped. A service that is no
  // text is merely left empty, and "k4" stays.
  EXPECT_THAT(need->options, ElementsAre(KeyOption{"17", "Work mail", "gmail"},
                                         KeyOption{"k4", "Home", std::nullopt}));
  // The way without a kind and the empty object can't be offered and are dropped.
  ASSERT_EQ(need->connect.size(), 2u);
  // Of the extras " scope " is trimmed and 3 becomes "3", while the empty text, 2.5 and null go.
  EXPECT_EQ(need->connect[0], (ConnectWay{"gmail", "oauth", "Connect Gmail", "k9", "a@b.c",
                                          {"scope", "3"}, "google"}));
  // Without a serviceId the service itself, "imap", takes its place.
  EXPECT_EQ(need->connect[1], (ConnectWay{"imap", "form", "Other mail", std::nullopt,
                                          std::nullopt, {}, "imap"}));
}

// With no label the id is shown instead, and with no service name the key's trimmed words say what
// is in use.
TEST(TemplateNeed, FallsBackOnTheIdAndTheKeyWords) {
  const auto need = needOf(R"({"need":7,"state":"ready","key":{"words":" my mail "}})");
  ASSERT_TRUE(need);
  EXPECT_EQ(need->id, "7");
  EXPECT_EQ(need->label, "7");
  EXPECT_EQ(need->inUse, "my mail");
  EXPECT_EQ(need->choices, 0);
  EXPECT_THAT(need->options, IsEmpty());
  EXPECT_THAT(need->connect, IsEmpty());

  // A key that isn't an object, is empty, or has only blank or non-text members names nothing, yet
  // the need is still ready.
  for (const char* key : {R"("Gmail")", R"({})", R"({"withService":" ","words":true})"}) {
    SCOPED_TRACE(key);
    const auto without = needOf(std::string(R"({"need":"n","state":"ready","key":)") + key + "}");
    ASSERT_TRUE(without);
    EXPECT_EQ(without->inUse, std::nullopt);
  }
}

// Values that are no count fall back to 0 and the need is kept. Numbers in text are not trimmed,
// unlike ids and labels: "4" reads as 4, but " 4" as 0.
TEST(TemplateNeed, ReadsChoicesAsACountOfZeroOrMore) {
  const struct {
    const char* choices;
    std::int64_t read;
  } cases[] = {{"-3", 0}, {"2.5", 0}, {R"("4")", 4}, {R"(" 4")", 0}, {"null", 0}, {"12", 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.choices);
    const auto need =
        needOf(std::string(R"({"need":"n","state":"connect","choices":)") + c.choices + "}");
    ASSERT_TRUE(need);
    EXPECT_EQ(need->choices, c.read);
  }
  EXPECT_EQ(needOf(R"({"need":"n","state":"connect"})")->choices, 0);
}

// A need that can't be told apart or has an unclear state is dropped whole, because its state
// decides whether questions may begin.
TEST(TemplateNeed, DropsANeedWithoutAnIdOrAKnownState) {
  // The state is trimmed, line break included, but its case matters: "Ready" is among the dropped
  // ones below.
  EXPECT_EQ(needOf(R"({"need":"n","state":" ready\n"})")->state, Need::State::ready);
  for (const char* json :
       {R"({"need":"n","state":"Ready"})", R"({"need":"n","state":"done"})",
        R"({"need":"n"})", R"({"need":"n","state":1})", R"({"need":"  ","state":"ready"})",
        R"({"state":"ready"})", R"({"need":2.5,"state":"ready"})", R"({})",
        R"(["n","ready"])", R"("n")"}) {
    SCOPED_TRACE(json);
    EXPECT_EQ(needOf(json), std::nullopt);
  }
}

}  // namespace
}  // namespace velto
