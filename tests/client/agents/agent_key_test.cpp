/*
 * Checks that a list of keys decodes, that a key's title falls back through its names, and that a
 * missing or mistyped member fails the list.
 */
#include "client/agents/agent_key.h"

#include <gtest/gtest.h>

#include "client/core/stored_form.h"

namespace velto {
namespace {

TEST(AgentKey, DecodesAndTitles) {
  const auto list = StoredForm::decodeJSON<AgentKeyList>(
      R"({"keys":[{"handle":"k1","name":"  Work mail  ","id":"key-1","enabled":true},)"
      R"({"handle":"k2","name":" ","service":"Gmail","keyId":"x"},{"handle":" k3 ","name":"","service":" "}]})");
  ASSERT_EQ(list.keys.size(), 3u);
  EXPECT_EQ(list.keys[0].keyId, "key-1");
  EXPECT_EQ(list.keys[0].title(), "Work mail");
  // The key id is taken from the member called id; one sent as keyId is not read.
  EXPECT_EQ(list.keys[1].keyId, std::nullopt);
  EXPECT_EQ(list.keys[1].title(), "Gmail");
  // With name and service both blank, the title is the handle, spaces included, since the handle
  // is not trimmed.
  EXPECT_EQ(list.keys[2].title(), " k3 ");
  EXPECT_EQ(list.keys[2].id(), " k3 ");
  for (const char* json : {R"({})", R"({"keys":[{"name":"x"}]})", R"({"keys":[{"handle":"k","enabled":"yes"}]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<AgentKeyList>(json), DecodingError);
  }
}

}  // namespace
}  // namespace velto
