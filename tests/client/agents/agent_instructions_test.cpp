/*
 * Checks an agent's instruction files: which of them hold the skill, which sizes are allowed, and
 * how a new skill text is put in place. File::make and replacingSkill report broken contracts to
 * the recorder in scope and still return a value, so the tests check both the result and the
 * reports. Saved answers are read leniently for the version but strictly for unchanged.
 */
#include "client/agents/agent_instructions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/stored_form.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using File = AgentInstructions::File;

constexpr const char* kFile = "VeltoClient/agent_instructions.cpp";

// The last path segment must be exactly SKILL.md, case included; a longer name or a folder of that
// name does not count.
TEST(AgentInstructionsFile, TellsSkillFiles) {
  for (const char* path : {"SKILL.md", "tools/SKILL.md", "a/b/SKILL.md"}) EXPECT_TRUE((File{path, ""}).isSkill()) << path;
  for (const char* path : {"skill.md", "SKILL.md/x", "xSKILL.md", "SKILL.md.bak"}) EXPECT_FALSE((File{path, ""}).isSkill()) << path;
}

TEST(AgentInstructionsFile, BoundsThePathInCharactersAndTheContentInBytes) {
  ScopedContractRecorder contracts;
  (void)File::make(std::string(500, 'p'), std::string(1'000'000, 'c'), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
  const std::string euro = "\u20ac";  // three bytes
  std::string over;
  // 333,334 signs of three bytes make 1,000,002 bytes, just over the limit, though the count of
  // characters is far below it.
  for (int i = 0; i < 333'334; ++i) over += euro;
  const File big = File::make("", over, true);
  // The oversized content is reported but not cut.
  EXPECT_EQ(big.content.size(), 1'000'002u);
  EXPECT_THAT(contracts.violations(), ElementsAre(IsViolation(ContractKind::precondition, "a file's path", kFile),
                                                  IsViolation(ContractKind::precondition, "a file of at most a megabyte", kFile)));
}

// skill() returns the first skill file's text, yet replacing writes the new text into both skill
// files. Order, other files and the executable flag are kept.
TEST(AgentInstructions, ReplacesEverySkillFile) {
  const auto bundle = StoredForm::decodeJSON<AgentInstructions>(
      R"({"version":3,"readOnly":null,"files":[{"path":"README","content":"r"},{"path":"SKILL.md","content":"one","executable":true},
          {"path":"x/SKILL.md","content":"two"}]})");
  EXPECT_EQ(bundle.skill(), "one");
  EXPECT_FALSE(bundle.isReadOnly());
  ScopedContractRecorder contracts;
  const auto files = bundle.replacingSkill("new");
  EXPECT_THAT(files, ElementsAre(File{"README", "r"}, File{"SKILL.md", "new", true}, File{"x/SKILL.md", "new"}));
  EXPECT_THAT(contracts.violations(), IsEmpty());
  // With no skill file there is nowhere to put the text: the files come back unchanged and a
  // postcondition report tells the caller that nothing was replaced.
  const AgentInstructions none{std::nullopt, std::nullopt, true, {File{"README", "r"}}};
  EXPECT_EQ(none.skill(), "");
  EXPECT_TRUE(none.isReadOnly());
  EXPECT_THAT(none.replacingSkill("new"), ElementsAre(File{"README", "r"}));
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::postcondition, "the same files, the skill's text replaced", kFile)));
}

TEST(AgentInstructionsSaved, ReadsTheVersionLeniently) {
  // The version may be a plain integer or sit one level down in an object. A fraction or a text
  // gives no version instead of an error.
  const struct {
    const char* json;
    std::optional<std::int64_t> version;
  } cases[] = {
      {R"({"version":4})", 4}, {R"({"version":{"version":4}})", 4}, {R"({"version":4.5})", std::nullopt},
      {R"({"version":"4"})", std::nullopt}, {R"({})", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    const auto saved = StoredForm::decodeJSON<AgentInstructionsSaved>(c.json);
    EXPECT_EQ(saved.version, c.version);
    EXPECT_FALSE(saved.unchanged);
  }
  EXPECT_TRUE(StoredForm::decodeJSON<AgentInstructionsSaved>(R"({"unchanged":true})").unchanged);
  // Unlike the version, an unchanged of the wrong type fails the decode.
  EXPECT_THROW((void)StoredForm::decodeJSON<AgentInstructionsSaved>(R"({"unchanged":"yes"})"), DecodingError);
  EXPECT_THROW((void)StoredForm::decodeJSON<AgentInstructions>(R"({"files":[{"path":"SKILL.md"}]})"), DecodingError);
}

}  // namespace
}  // namespace velto
