/*
 * Checks how an agent summary is decoded and what its methods derive from the stored values.
 * Decoding is strict about id, kind and name and about the type of plain text members, and throws
 * DecodingError. Loose members such as machine, presence, grant and row are instead kept as raw
 * JSON, and methods interpret them only when asked, giving nullopt when they make no sense. The
 * handle, reference, machine name, face and liveness each follow an order of sources that the
 * tables pin.
 */
#include "client/agents/agent_summary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {
namespace {

TEST(AgentSummary, DecodesTheFieldsItHolds) {
  // The round brackets keep the commas of the braced value from splitting the macro's arguments.
  EXPECT_EQ(StoredForm::decodeJSON<AgentSummary>(
                R"({"id":"a-1","kind":"standing","name":"Scout","slug":"scout","status":"live"})"),
            (AgentSummary{"a-1", "standing", "Scout", "scout", "live"}));
  EXPECT_EQ(StoredForm::decodeJSON<AgentSummary>(
                R"({"id":"a-1","kind":"harness","name":"Scout","slug":null})"),
            (AgentSummary{"a-1", "harness", "Scout", std::nullopt}));
  // A round trip through the stored form must lose nothing, including the "@" already in the slug.
  const AgentSummary summary{"a-2", "standing", "Bo", "@bo"};
  EXPECT_EQ(StoredForm::decode<AgentSummary>(StoredForm::encode(summary)), summary);
}

// The slug may be null or absent, but a slug, face or revokedAt of another type fails the whole
// decode.
TEST(AgentSummary, RefusesMissingOrMistypedFields) {
  for (const char* json : {R"({"kind":"standing","name":"Scout"})",
                           R"({"id":"a-1","kind":null,"name":"Scout"})",
                           R"({"id":"a-1","kind":"standing","name":7})",
                           R"({"id":"a-1","kind":"standing","name":"Scout","slug":5})",
                           R"({"id":"a-1","kind":"standing","name":"Scout","face":{}})",
                           R"({"id":"a-1","kind":"standing","name":"Scout","revokedAt":1})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentSummary>(json), DecodingError);
  }
}

// The members must start with a comma, since they are added after the name. A key given again
// replaces the earlier one, which lets a test change the kind.
AgentSummary summaryOf(const std::string& members) {
  return StoredForm::decodeJSON<AgentSummary>(R"({"id":"a-1","kind":"standing","name":"Scout")" +
                                              members + "}");
}

// The raw value and its reading are separate: presence "x" is kept as sent although presence()
// gives nothing. Null is stored as no value.
TEST(AgentSummary, KeepsLooseValuesAsSent) {
  const AgentSummary summary = summaryOf(
      R"(,"machine":{"name":"Studio"},"grant":[1],"presence":"x","answering":null,"managed":{"state":"ready"},"row":7,"face":"🦊")");
  EXPECT_EQ(summary.machine, JSONValue::parse(R"({"name":"Studio"})"));
  EXPECT_EQ(summary.grant, JSONValue::parse("[1]"));
  EXPECT_EQ(summary.presenceValue, JSONValue("x"));
  EXPECT_EQ(summary.answeringValue, std::nullopt);
  EXPECT_EQ(summary.managedState(), "ready");
  EXPECT_EQ(summary.row(), std::nullopt);
  EXPECT_EQ(summary.face(), "🦊");
  EXPECT_EQ(summary.grantSummary(), std::nullopt);
  EXPECT_EQ(summary.presence(), std::nullopt);
  EXPECT_EQ(summary.agentKind(), AgentKind::standing);
  // Kinds are matched with their case, so "Standing" decodes but is no known kind.
  EXPECT_EQ(summaryOf(R"(,"kind":"Standing")").agentKind(), std::nullopt);
}

// The handle is the slug with one "@" in front, or the name when the slug is missing or empty.
// Only a standing agent with a slug is referred to by handle; the others use their id.
TEST(AgentSummary, HandleAndReference) {
  const struct {
    const char* kind;
    const char* slug;  // null: no slug
    const char* handle;
    const char* reference;
  } cases[] = {
      {"standing", "scout", "@scout", "@scout"},
      {"standing", "@scout", "@scout", "@scout"},
      {"standing", "", "Scout", "a-1"},
      {"standing", nullptr, "Scout", "a-1"},
      {"harness", "scout", "@scout", "a-1"},
      {"assistant", "velto", "@velto", "a-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slug ? c.slug : "no slug");
    // A null pointer must not reach std::string, so it is turned into nullopt first.
    const AgentSummary summary{.id = "a-1", .kind = c.kind, .name = "Scout",
                               .slug = c.slug ? std::optional<std::string>(c.slug) : std::nullopt};
    EXPECT_EQ(summary.handle(), c.handle);
    EXPECT_EQ(summary.reference(), c.reference);
  }
}

// A "name" that is a string decides even when blank, so "Studio" is not used after it; a numeric
// one is passed over. Only the lower-case "retired" and "revoked" end an agent by status, while
// any revokedAt does so, even an empty one.
TEST(AgentSummary, MachineNameAndLiveness) {
  const struct {
    const char* members;
    std::optional<std::string> machineName;
    bool live;
  } cases[] = {
      {R"(,"machine":{"name":"  ","machineName":"Studio"})", std::nullopt, true},
      {R"(,"machine":{"name":3,"machineName":"Studio"})", "Studio", true},
      {R"(,"machine":"  Studio  ")", "  Studio  ", true},
      {R"(,"machine":["Studio"])", std::nullopt, true},
      {R"(,"status":"Retired")", std::nullopt, true},
      {R"(,"status":"retired")", std::nullopt, false},
      {R"(,"status":"revoked")", std::nullopt, false},
      {R"(,"status":"live","revokedAt":"")", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.members);
    const AgentSummary summary = summaryOf(c.members);
    EXPECT_EQ(summary.machineName(), c.machineName);
    EXPECT_EQ(summary.isLive(), c.live);
  }
}

// A face value that was sent hides the row's face even when it is unusable, as the plain word
// "scout" is. Spaces around a good one are trimmed.
TEST(AgentSummary, FaceComesFromTheFaceValueBeforeTheRow) {
  const std::string row = R"(,"row":{"ref":"a-1","name":"Scout","face":"🐝"})";
  EXPECT_EQ(summaryOf(row).face(), "🐝");
  EXPECT_EQ(summaryOf(row + R"(,"face":"scout")").face(), std::nullopt);
  EXPECT_EQ(summaryOf(row + R"(,"face":" 🦊 ")").face(), "🦊");
  EXPECT_EQ(summaryOf("").face(), std::nullopt);
}

TEST(AgentSummary, ReadsPresenceAnsweringAndGrant) {
  const AgentSummary summary = summaryOf(
      R"(,"presence":{"state":"signed_in","lastSeenAt":"2026-03-01T10:00:00Z"},)"
      R"("answering":{"by":"cloud","machinesOnline":0,"machines":0},"grant":{"keys":2})");
  ASSERT_TRUE(summary.presence().has_value());
  EXPECT_EQ(summary.presence()->state, MachinePresence::State::signedIn);
  // Counts of 0 must come back as 0, not as missing values.
  EXPECT_EQ(summary.answering(), (AgentAnswering{AgentAnswering::By::cloud, std::nullopt, 0, 0}));
  // A bare number of keys is read as an upper limit.
  EXPECT_EQ(summary.grantSummary()->keys, AgentGrant::Keys::atMost(2));
}

}  // namespace
}  // namespace velto
