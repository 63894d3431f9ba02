#include "client/agents/agent_summary.h"

#include <gtest/gtest.h>

#include "client/core/stored_form.h"

namespace velto {
namespace {

TEST(AgentSummary, DecodesTheFieldsItHolds) {
  EXPECT_EQ(StoredForm::decodeJSON<AgentSummary>(
                R"({"id":"a-1","kind":"standing","name":"Scout","slug":"scout","status":"live"})"),
            (AgentSummary{"a-1", "standing", "Scout", "scout"}));
  EXPECT_EQ(StoredForm::decodeJSON<AgentSummary>(
                R"({"id":"a-1","kind":"harness","name":"Scout","slug":null})"),
            (AgentSummary{"a-1", "harness", "Scout", std::nullopt}));
  const AgentSummary summary{"a-2", "standing", "Bo", "@bo"};
  EXPECT_EQ(StoredForm::decode<AgentSummary>(StoredForm::encode(summary)), summary);
}

TEST(AgentSummary, RefusesMissingOrMistypedFields) {
  for (const char* json : {R"({"kind":"standing","name":"Scout"})",
                           R"({"id":"a-1","kind":null,"name":"Scout"})",
                           R"({"id":"a-1","kind":"standing","name":7})",
                           R"({"id":"a-1","kind":"standing","name":"Scout","slug":5})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentSummary>(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
