/*
 * Drives the client's filing calls against canned tool answers and checks both directions: the
 * JSON body a call sends and the value or error it makes of the reply. An answer is registered
 * under its tool's name before the call that needs it. Reads drop rows they can't use, but fail as
 * unreadable when the shape of the whole reply is wrong. Arguments that break a rule are refused
 * before sending, while odd server data has to leave the contract recorder empty.
 */
#include "client/world/world_filing_api.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/velto_error.h"
#include "tests/support/tool_api_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using testing::failureOf;

constexpr const char* kFile = "VeltoClient/world_filing_api.cpp";
const std::string kSpace = "01ARZ3NDEKTSV4RRFFQ69G5FAV";
// A second well-formed ULID, so a mismatch with kSpace is about which space answered and not about
// the form of the id.
const std::string kOther = "01BX5ZZKBKACTAV9WEVGEMMVRZ";
const std::string kKey = "AAAAAAAA-0000-4000-8000-00000000000B";

class WorldFilingAPITest : public testing::ToolAPITest<WorldFilingAPI> {
 protected:
  // True only when the call fails with a VeltoError whose code and full message both match. The
  // tool's name is part of the message, so an error that blames another tool doesn't pass.
  static bool unreadable(const std::function<void()>& call, const std::string& tool) {
    const auto error = failureOf<VeltoError>(call);
    return error && error->code == VeltoError::Code::unreadable &&
           error->message ==
               "Velto's answer to " + tool + " couldn't be read. This app may need an update.";
  }
};

std::vector<std::string> ids(const std::vector<FilingProject>& projects) {
  std::vector<std::string> out;
  for (const auto& p : projects) out.push_back(p.id + "=" + p.name);
  return out;
}

TEST_F(WorldFilingAPITest, ReadsTrackedProjects) {
  // The numeric id 7 falls back to key and gives project:beta with its name trimmed. project:alpha
  // equals the first row once that has its prefix, so the later row is dropped. The archived gamma
  // doesn't use up its id: the next gamma, whose state isn't text, is kept, and its blank
  // currentName yields the bare id and not name. Delta's 250 characters are cut to 200, and the
  // last three rows have no usable id.
  answer("velto_project_list", R"({"projects":[
    {"id":"alpha","key":"ignored","name":"Alpha"},
    {"id":7,"key":"beta","currentName":"  Beta  "},
    {"id":"project:alpha","name":"Again"},
    {"id":"gamma","state":"archived"},
    {"id":"gamma","state":3,"currentName":" ","name":"Not used"},
    {"id":"delta","name":")" + std::string(250, 'd') + R"("},
    {"id":"a b"}, {}, "text"]})");
  const auto projects = api.trackedProjects();
  EXPECT_EQ(onlyBody("velto_project_list"), R"({"state":"tracked"})");
  EXPECT_THAT(ids(projects), ElementsAre("project:alpha=Alpha", "project:beta=Beta",
                                         "project:gamma=gamma",
                                         "project:delta=" + std::string(200, 'd')));
  // A list of the wrong type fails the whole read, where a bad row inside a list only drops that
  // row.
  answer("velto_project_list", R"({"projects":{}})");
  EXPECT_TRUE(unreadable([&] { (void)api.trackedProjects(); }, "velto_project_list"));
}

const std::string kBurst =
    R"({"key":"burst:c1:1","conversationId":"c1","firstAt":"2026-12-18T10:00:00Z","lastAt":"2026-12-18T10:01:00Z"})";
const std::string kOtherBurst =
    R"({"key":"burst:c2:1","conversationId":"c2","firstAt":"2026-12-18T10:00:00Z","lastAt":"2026-12-18T10:01:00Z"})";

TEST_F(WorldFilingAPITest, ReadsTheFilingOfASpace) {
  // Thirteen named entries become ten: the second a, the one with a space and the number go. The
  // space matches with or without its space: prefix, and the later classify row for it is dropped,
  // so the first mode stands. Fractional or negative counts, such as 2.5 and -1, read as 0, as do
  // counts left out. A score row needs a model name, and 81 characters is too long.
  answer("velto_world_filing", R"({"spaces":[
    {"spaceId":"space:)" + kSpace + R"(","mode":"named","named":["a","project:b","a","c d",3,)"
    R"("e","f","g","h","i","j","k","l"],"bursts":4,"filed":2.5,"waiting":-1},
    {"spaceId":")" + kSpace + R"(","mode":"classify"}],
    "score":[{"model":"m1","corrections":2,"compared":3.5,"agreed":-1},{"model":""},{"model":")" +
                                   std::string(81, 'm') + R"("}],
    "bursts":[)" + kBurst + "]}");
  const FilingRead read = api.filingSpace(kSpace);
  EXPECT_EQ(onlyBody("velto_world_filing"), R"({"spaceId":")" + kSpace + R"("})");
  ASSERT_EQ(read.spaces.size(), 1u);
  EXPECT_EQ(read.spaces[0].mode, "named");
  EXPECT_THAT(read.spaces[0].named,
              ElementsAre("project:a", "project:b", "project:e", "project:f", "project:g",
                          "project:h", "project:i", "project:j", "project:k", "project:l"));
  EXPECT_EQ(read.spaces[0].bursts, 4);
  EXPECT_EQ(read.spaces[0].filed, 0);
  EXPECT_EQ(read.spaces[0].waiting, 0);
  EXPECT_EQ(read.score, (std::vector<FilingScore>{FilingScore("m1", 2, 0, 0, 0, 0)}));
  EXPECT_EQ(read.bursts, std::nullopt) << "a space read carries no bursts";

  answer("velto_world_filing", R"({"spaces":[]})");
  EXPECT_TRUE(api.filingSpace(kSpace).spaces.empty());
  answer("velto_world_filing", R"({"spaces":[{"spaceId":")" + kSpace + R"(","mode":"named"},)"
                                R"({"spaceId":")" + kOther + R"(","mode":"named"}]})");
  EXPECT_TRUE(unreadable([&] { (void)api.filingSpace(kSpace); }, "velto_world_filing"))
      << "another space's filing fails the read as a whole";
  EXPECT_TRUE(contracts.violations().empty()) << "server data breaks no rule of the client";
  answer("velto_world_filing", R"({"spaces":{}})");
  EXPECT_TRUE(unreadable([&] { (void)api.filingSpace(kSpace); }, "velto_world_filing"));
}

TEST_F(WorldFilingAPITest, SkipsUnusableSpacesAndCutsScores) {
  std::string scores;
  for (int i = 0; i < 25; ++i) scores += std::string(i ? "," : "") + R"({"model":"m"})";
  // Neither a malformed id nor an unknown mode fails the read; the rows are skipped. A well-formed
  // id of another space, by contrast, does fail it.
  answer("velto_world_filing",
         R"({"spaces":[{"spaceId":")" + std::string(26, 'a') + R"(","mode":"named"},)"
         R"({"spaceId":")" + kSpace + R"(","mode":"wandering"}],"score":[)" + scores + "]}");
  const FilingRead read = api.filingSpace(kSpace);
  EXPECT_TRUE(read.spaces.empty());
  EXPECT_EQ(read.score.size(), 20u);
}

TEST_F(WorldFilingAPITest, ReadsTheFilingOfAConversation) {
  // Of three bursts one is left: c2 belongs to another conversation and is dropped without failing
  // the read, and the second burst:c1:1 repeats a key.
  answer("velto_world_filing",
         R"({"spaces":[],"bursts":[)" + kBurst + "," + kOtherBurst + "," + kBurst + "]}");
  const FilingRead read = api.filingConversation("c1");
  EXPECT_EQ(onlyBody("velto_world_filing"), R"({"conversationId":"c1"})");
  ASSERT_TRUE(read.bursts);
  ASSERT_EQ(read.bursts->size(), 1u);
  EXPECT_EQ((*read.bursts)[0].key, "burst:c1:1");
  // Bursts are required when reading by conversation, so a reply without them is unreadable and
  // not an empty list.
  answer("velto_world_filing", R"({"spaces":[]})");
  EXPECT_TRUE(unreadable([&] { (void)api.filingConversation("c1"); }, "velto_world_filing"));
}

TEST_F(WorldFilingAPITest, SendsEachWriteExactlyAsGiven) {
  // The replies have to be readable, or the calls would throw. An empty object is enough for the
  // no-project tool, but the space tool needs a known mode.
  answer("velto_world_chat_file", R"({"scope":"burst:c1:1","none":false})");
  answer("velto_world_chat_no_project", "{}");
  answer("velto_world_space_projects", R"({"mode":"named"})");
  struct Case {
    const char* name;
    std::function<void()> call;
    std::string tool;
    std::string body;
  };
  // Body keys come in alphabetical order, while projects keep the caller's order, here b before a.
  // An empty list sends file to a different tool with no projects field, yet nameProjects sends
  // the empty array itself.
  const std::vector<Case> cases = {
      {"file under projects", [&] { (void)api.file("burst:c1:1", {"project:b", "project:a"}, kKey); },
       "velto_world_chat_file",
       R"({"idempotencyKey":")" + kKey + R"(","projects":["project:b","project:a"],"scope":"burst:c1:1"})"},
      {"file under no project", [&] { (void)api.file("conversation:c1", {}, kKey); },
       "velto_world_chat_no_project",
       R"({"idempotencyKey":")" + kKey + R"(","scope":"conversation:c1"})"},
      {"name projects", [&] { (void)api.nameProjects(kSpace, {}, kKey); },
       "velto_world_space_projects",
       R"({"idempotencyKey":")" + kKey + R"(","projects":[],"spaceId":")" + kSpace + R"("})"},
  };
  expectSends(cases);
}

TEST_F(WorldFilingAPITest, RefusesBadWritesBeforeSending) {
  std::vector<std::string> eleven;
  // All eleven are distinct and well formed, so only their count can be the reason for refusal.
  for (int i = 0; i < 11; ++i) eleven.push_back("project:p" + std::to_string(i));
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  };
  const std::vector<Case> cases = {
      {"eleven projects", [&] { (void)api.file("conversation:c1", eleven, kKey); }, "at most ten projects, each once"},
      {"a project twice", [&] { (void)api.file("conversation:c1", {"project:a", "project:a"}, kKey); }, "at most ten projects, each once"},
      {"a project without its prefix", [&] { (void)api.file("conversation:c1", {"a"}, kKey); }, "at most ten projects, each once"},
      {"an app: key", [&] { (void)api.file("conversation:c1", {}, "app:" + kKey); }, "a fresh key per press"},
      {"a key without hyphens", [&] { (void)api.file("conversation:c1", {}, std::string(32, 'a')); }, "a fresh key per press"},
      {"a bare conversation id", [&] { (void)api.file("c1", {}, kKey); }, "a stretch's key or a conversation's scope"},
      {"a lower-case space", [&] { (void)api.nameProjects(std::string(26, 'a'), {}, kKey); }, "a Space by its ULID"},
      {"naming with a bad key", [&] { (void)api.nameProjects(kSpace, {}, "k"); }, "a fresh key per press"},
      {"reading a lower-case space", [&] { (void)api.filingSpace(std::string(26, 'a')); }, "a Space by its ULID"},
      {"reading a conversation with a colon", [&] { (void)api.filingConversation("a:b"); }, "a conversation by its id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(WorldFilingAPITest, ReadsReceiptsLeniently) {
  // Receipts keep repeats: a, project:b and a give three projects, where a filing read would drop
  // the second a. A missing scope is filled with the one that was sent, -2 decided becomes 0, and
  // a missing recorded counts as true.
  answer("velto_world_chat_file", R"({"projects":["a","project:b","c d",4,"a"],"decided":-2})");
  EXPECT_EQ(api.file("burst:c1:1", {"project:a"}, kKey),
            FilingReceipt("burst:c1:1", {"project:a", "project:b", "project:a"}, false, 0, true));
  answer("velto_world_chat_no_project", R"({"scope":"","recorded":false,"decided":3})");
  EXPECT_EQ(api.file("conversation:c1", {}, kKey),
            FilingReceipt("conversation:c1", {}, true, 3, false));
  answer("velto_world_chat_file", "[]");
  EXPECT_TRUE(unreadable([&] { (void)api.file("burst:c1:1", {"project:a"}, kKey); },
                         "velto_world_chat_file"));

  answer("velto_world_space_projects", R"({"mode":"drifted","projects":["x"],"recorded":false})");
  EXPECT_EQ(api.nameProjects(kSpace, {"project:x"}, kKey),
            SpaceProjectsReceipt({"project:x"}, "drifted", false));
  // A long list of projects is read to the house bound only.
  std::string many;
  for (int i = 0; i < 20000; ++i) many += (i > 0 ? ",\"p" : "\"p") + std::to_string(i) + "\"";
  answer("velto_world_space_projects", R"({"mode":"drifted","projects":[)" + many + "]}");
  const SpaceProjectsReceipt receipt = api.nameProjects(kSpace, {}, kKey);
  ASSERT_EQ(receipt.projects.size(), 10000u);
  // With ids counted from p0, p9999 at the end shows that the first 10000 are the ones kept.
  EXPECT_EQ(receipt.projects.back(), "project:p9999");
  // The mode is the one field this receipt can't do without: it fails when the mode is missing or
  // unknown, or when the reply isn't an object.
  for (const char* bad : {R"({"projects":[]})", R"({"mode":"other"})", "[]"}) {
    answer("velto_world_space_projects", bad);
    EXPECT_TRUE(unreadable([&] { (void)api.nameProjects(kSpace, {}, kKey); },
                           "velto_world_space_projects"))
        << bad;
  }
  EXPECT_TRUE(contracts.violations().empty());
}

}  // namespace
}  // namespace velto
