/*
 * Checks the static readers that turn server JSON, links and refs into typed card parts. They
 * don't depend on a built card: a test passes text in and compares the result with a value,
 * nullopt or an empty presentation. Nearly right input gets much of the attention, because these
 * readers refuse it quietly and do not throw.
 */
#include "client/conversations/card.h"

#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

constexpr const char *ulid = "01HZX3K8Q9V7T6S5R4P3N2M1KJ";

// The state is the one part that varies. "before" is padded with spaces so that a test can see it
// come out trimmed as "old".
std::string section(const char *state) {
  return std::string(R"({"part":"tools","title":"Tools","state":")") + state +
         R"(","after":"new","before":" old ","decisionBearing":true})";
}

TEST(AgentSetupOutcome, ReadsOnlyWholeOutcomes) {
  // The path carries one ULID and the change parameter another; here both are the same value.
  const std::string href =
      std::string("/agents/add/review/") + ulid + "?change=" + ulid;
  const auto outcome = AgentSetupOutcome::read(
      JSONValue::parse(R"({"status":"failed","message":" Broke ","href":")" +
                       href + R"(","label":"Fix setup"})"));
  // The message keeps its outer spaces, unlike the headline of a setup presentation. The leading
  // true goes with the status "failed".
  EXPECT_EQ(outcome, (AgentSetupOutcome{true, " Broke ", href, "Fix setup"}));
  struct Case {
    std::string json;
    bool read;
  };
  // Each refused row spoils one part of an otherwise good outcome: the fragment, the status's
  // case, the message, the href's form, the label or the ULID. The last ULID ends in I, a letter
  // outside the ULID alphabet, so this reader checks more than length and capitals.
  const Case cases[] = {
      {R"({"status":"applied","message":"m","href":")" + href +
           R"(#first-run","label":"Open first run"})",
       true},
      {R"({"status":"applied","message":"m","href":")" + href +
           R"(#other","label":"View setup"})",
       false},
      {R"({"status":"Applied","message":"m","href":")" + href +
           R"(","label":"View setup"})",
       false},
      {R"({"status":"applied","message":"","href":")" + href +
           R"(","label":"View setup"})",
       false},
      {R"({"status":"applied","message":"m","href":"https://x.example)" + href +
           R"(","label":"View setup"})",
       false},
      {R"({"status":"applied","message":"m","href":")" + href +
           R"(","label":"Open"})",
       false},
      {R"({"status":"applied","message":"m","href":"/agents/add/review/01HZX3K8Q9V7T6S5R4P3N2M1KI?change=)" +
           std::string(ulid) + R"(","label":"View setup"})",
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(AgentSetupOutcome::read(JSONValue::parse(c.json)).has_value(),
              c.read);
  }
}

TEST(Card, SetupPresentation) {
  // The effect has 1001 characters and is dropped by itself, while the headline, why and sections
  // survive.
  const auto presentation = Card::setupPresentation(JSONValue::parse(
      R"({"schema":"velto-agent-setup-presentation/v1","headline":" New tools ","why":"w",)"
      R"("effect":")" +
      std::string(1001, 'e') + R"(","changes":[)" + section("changed") +
      R"(],"unchanged":[)" + section("kept") + "," + section("default") +
      "]}"));
  EXPECT_EQ(presentation.headline, "New tools");
  EXPECT_EQ(presentation.why, "w");
  EXPECT_EQ(presentation.effect, std::nullopt);
  // Changed sections come first and unchanged ones follow in one list: one plus two gives three,
  // which puts "default" at index 2.
  ASSERT_EQ(presentation.sections.size(), 3u);
  EXPECT_EQ(presentation.sections[0],
            (Card::PresentedSection{"tools", "Tools", "changed", "old", "new",
                                    true}));
  EXPECT_EQ(presentation.sections[2].state, "default");

  // Twenty changed and thirteen unchanged sections make 33 together, too many for one
  // presentation.
  std::string many =
      R"({"schema":"velto-agent-setup-presentation/v1","headline":"h","changes":[)";
  for (int i = 0; i < 20; ++i)
    many += (i ? "," : "") + section("changed");
  many += R"(],"unchanged":[)";
  for (int i = 0; i < 13; ++i)
    many += (i ? "," : "") + section("kept");
  many += "]}";
  // Some faults empty the whole presentation instead of losing one field: too many sections, an
  // unknown section state, another schema version or a headline of 201 characters. A
  // default-constructed value stands for that result.
  const Card::SetupPresentation empty;
  for (
      const std::string &json :
      {many,
       R"({"schema":"velto-agent-setup-presentation/v1","headline":"h","changes":[)" +
           section("removed") + "]}",
       std::string(
           R"({"schema":"velto-agent-setup-presentation/v2","headline":"h"})"),
       R"({"schema":"velto-agent-setup-presentation/v1","headline":")" +
           std::string(201, 'h') + "\"}"}) {
    SCOPED_TRACE(json.substr(0, 120));
    EXPECT_EQ(Card::setupPresentation(JSONValue::parse(json)), empty);
  }
}

// The path must end in the id it is checked against, with nothing after it. The id may come in
// capitals and still match a lower-case path, but capitals in the path are refused even when both
// agree.
TEST(Card, ConsentPath) {
  const std::string id = "0f8fad5b-d9cb-469f-a165-70867728950e";
  const std::string upper = "0F8FAD5B-D9CB-469F-A165-70867728950E";
  const std::string google = "/integrations/auth/google/link?wait=";
  const std::string github = "/connections/github/access/";
  EXPECT_EQ(Card::consentPath(google + id, id), google + id);
  EXPECT_EQ(Card::consentPath(github + id, upper), github + id);
  EXPECT_EQ(Card::consentPath(google + upper, upper), std::nullopt);
  EXPECT_EQ(Card::consentPath(google + id + "x", id), std::nullopt);
  EXPECT_EQ(
      Card::consentPath(github + "11111111-2222-3333-4444-555555555555", id),
      std::nullopt);
  EXPECT_EQ(Card::consentPath("/elsewhere/" + id, id), std::nullopt);
  // Has the length of a UUID but not its form, so a path that matches the id exactly is still
  // refused.
  const std::string notUUID(36, 'z');
  EXPECT_EQ(Card::consentPath(github + notUUID, notUUID), std::nullopt);
}

// This reader accepts a final I, which the setup outcome refuses, so the two checks can't simply
// be swapped. The "space:" part and the tail are optional. One character too few, lower case or
// another prefix gives nullopt.
TEST(Card, DriftAndProposalSpaces) {
  const std::string space =
      "01HZX3K8Q9V7T6S5R4P3N2M1KI"; // digits and capitals, any letter
  EXPECT_EQ(Card::driftSpace("world-filing-drift:space:" + space + ":more"),
            space);
  EXPECT_EQ(Card::driftSpace("world-filing-drift:" + space), space);
  EXPECT_EQ(
      Card::driftSpace("world-filing-drift:space:" + space.substr(1) + ":more"),
      std::nullopt);
  EXPECT_EQ(
      Card::driftSpace("world-filing-drift:space:01hzx3k8q9v7t6s5r4p3n2m1ki"),
      std::nullopt);
  EXPECT_EQ(Card::driftSpace("filing-drift:" + space), std::nullopt);
  // The Space is well formed here; the length refuses it. Prefix, id, colon and tail come to 19 +
  // 26 + 1 + 400 = 446 characters.
  EXPECT_EQ(Card::driftSpace("world-filing-drift:" + space + ":" +
                             std::string(400, 'x')),
            std::nullopt);

  // Host, doubled slash, trailing slash and query are tolerated around the id. A further path
  // segment is not, nor is a dot, a space or an id of 201 characters.
  EXPECT_EQ(Card::proposalSpaceIn("/spaces/my_space-1"), "my_space-1");
  EXPECT_EQ(Card::proposalSpaceIn("https://velto.example//spaces/abc/?x=1"),
            "abc");
  EXPECT_EQ(Card::proposalSpaceIn("/spaces/abc/board"), std::nullopt);
  EXPECT_EQ(Card::proposalSpaceIn("/spaces/a.b"), std::nullopt);
  EXPECT_EQ(Card::proposalSpaceIn("/spaces"), std::nullopt);
  EXPECT_EQ(Card::proposalSpaceIn("/spaces/" + std::string(201, 'a')),
            std::nullopt);
  EXPECT_EQ(Card::proposalSpaceIn("/spaces/a b"), std::nullopt);
}

} // namespace
} // namespace velto
