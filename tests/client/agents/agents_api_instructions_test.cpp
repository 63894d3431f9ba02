/*
 * Checks how the client shows and saves an agent's skill bundle, against canned answers keyed by
 * tool name. The first test stores an answer per tool, compares the JSON that each call sends,
 * then reads the results back and swaps in answers that must be rejected. The second passes
 * arguments that break a precondition and expects a refusal with set words before a request
 * leaves. A later answer() for a tool governs the calls that follow it, so the order of the steps
 * matters.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/agents/agents_api.h"
#include "tests/client/agents/agents_api_test_support.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using File = AgentInstructions::File;

constexpr const char* kFile = "VeltoClient/agents_api_instructions.cpp";

using AgentInstructionsTest = testing::AgentsAPITest;

TEST_F(AgentInstructionsTest, ReadsAndSavesABundle) {
  answer("velto_agent_skill_show", R"({"version":2,"source":"core","files":[{"path":"SKILL.md","content":"Be brief."}]})");
  answer("velto_agent_skill_set", R"({"version":{"version":3},"unchanged":false})");
  // 199 plain files and SKILL.md make 200, the largest bundle that passes here; the refusal test
  // below tries 201.
  std::vector<File> files(199, File{"notes.txt", "n"});
  files.push_back(File{"SKILL.md", "Be brief.", true});
  // Without a base version the baseVersion key is left out rather than sent as null, and
  // executable appears just for the file that sets it.
  const testing::SendCase cases[] = {
      {"show", [&] { (void)api.instructions("@scout"); }, "velto_agent_skill_show", R"({"agent":"@scout"})"},
      {"save", [&] { (void)api.saveInstructions("a1", {File{"SKILL.md", "x", true}}, 2, "app:1234"); },
       "velto_agent_skill_set",
       R"({"agent":"a1","baseVersion":2,"files":[{"content":"x","executable":true,"path":"SKILL.md"}],"idempotencyKey":"app:1234"})"},
      {"save unversioned", [&] { (void)api.saveInstructions("a1", {File{"SKILL.md", "x"}}, std::nullopt, "12345678"); },
       "velto_agent_skill_set", R"({"agent":"a1","files":[{"content":"x","path":"SKILL.md"}],"idempotencyKey":"12345678"})"},
  };
  expectSends(cases);
  EXPECT_EQ(api.instructions("a1").skill(), "Be brief.");
  // The new version is read from the nested version.version, here 3. The key has 200 characters;
  // one of 8 passes as well, while 7 are refused below.
  EXPECT_EQ(api.saveInstructions("a1", files, std::nullopt, std::string(200, 'k')), (AgentInstructionsSaved{3, false}));
  answer("velto_agent_skill_show", R"({"files":[{"path":"skill.md","content":"x"}]})");
  EXPECT_THAT([&] { (void)api.instructions("a1"); }, testing::throwsUnreadable("velto_agent_skill_show"));
  answer("velto_agent_skill_set", R"({"unchanged":1})");
  EXPECT_THAT([&] { (void)api.saveInstructions("a1", files, std::nullopt, "12345678"); },
              testing::throwsUnreadable("velto_agent_skill_set"));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(AgentInstructionsTest, RefusesBrokenSavesWithoutSending) {
  const std::vector<File> skill{File{"SKILL.md", "x"}};
  // 200 files and SKILL.md make 201. SKILL.md is present, so the count alone causes the refusal,
  // though the words are those for a bundle without it.
  std::vector<File> many(200, File{"n", "n"});
  many.push_back(File{"SKILL.md", "x"});
  const testing::RefusedCase cases[] = {
      {"show a spaced agent", [&] { (void)api.instructions("a 1"); }, "an agent is named by its id or @slug"},
      {"no skill file", [&] { (void)api.saveInstructions("a1", {File{"README", "r"}}, std::nullopt, "12345678"); },
       "a skill bundle has a SKILL.md"},
      {"201 files", [&] { (void)api.saveInstructions("a1", many, std::nullopt, "12345678"); }, "a skill bundle has a SKILL.md"},
      {"version 0", [&] { (void)api.saveInstructions("a1", skill, 0, "12345678"); }, "a version is counted from 1"},
      {"a key of 7", [&] { (void)api.saveInstructions("a1", skill, 1, "1234567"); }, "a save's key"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

}  // namespace
}  // namespace velto
