/*
 * Checks how answers about a Space's shared projects are read and how the requests for them are
 * built. The plain tests parse JSON text and hand it straight to a type's reader. The fixture
 * tests first script an answer for a tool, then make the API call, then compare what was sent or
 * what was refused. Unreadable answers are told apart by the name of the thing that couldn't be
 * read, which one helper cuts out of the error message. Broken requests have their own table,
 * where the call has to be refused before anything is sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/velto_error.h"
#include "client/projects/space_project.h"
#include "client/spaces/spaces_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using testing::SpacesAPITest;
using testing::failureOf;

constexpr const char* kFile = "VeltoClient/space_projects.cpp";
// The refusal table makes its 25- and 27-character ids from this one, by dropping the first
// character and by adding an X, so its length has to stay valid.
const std::string kSpace = "01HZX3Q4M5N6P7R8S9T0V1W2X3";  // 26 characters
constexpr const char* kConnection = "12345678-1234-1234-1234-123456789ABC";
// 64 hex digits that stand as the scope hash in the basis of the scripted answers.
const std::string kScope(64, 'f');

// The unreadable failure naming `name` that `body` throws.
std::string unreadableName(const std::function<void()>& body) {
  // The failure comes back as text, so a test compares one string whatever happened. A read that
  // goes through, another error code and a foreign exception each give a phrase of their own, and
  // a mismatch then says which it was.
  try {
    body();
  } catch (const VeltoError& error) {
    if (error.code != VeltoError::Code::unreadable) return "another code";
    const std::string prefix = "Velto's answer to ";
    const std::string suffix = " couldn't be read. This app may need an update.";
    // The name is what remains between the fixed opening and ending. A message of 79 characters
    // less 18 and 47 leaves 14, which is "shared project". The cut goes by length and doesn't
    // compare the wording, so a changed sentence shows up as a mangled name.
    return error.message.substr(prefix.size(),
                                error.message.size() - prefix.size() - suffix.size());
  } catch (...) {
    return "another failure";
  }
  // Reached when the body threw nothing, so an answer that was wrongly accepted fails the
  // comparison.
  return "no failure";
}

TEST(SpaceProject, ReadsAProjectStrictly) {
  // The object is left open on purpose: each use adds its last members and the closing brace.
  const std::string base = R"({"id":"12345678-1234-1234-1234-123456789ABC","name":" Atlas ",
      "contributor":"Ann","youContribute":true,"revision":")" + std::string(64, 'a') + R"(")";
  // A description of the wrong type is dropped and the project still reads, unlike the members
  // below, which refuse the whole project. The name keeps its outer spaces.
  const SpaceProject project = SpaceProject::read(JSONValue::parse(base + R"(,"description":3})"));
  EXPECT_EQ(project.name, " Atlas ");
  EXPECT_FALSE(project.description);
  // Two things differ from the base: the id ends in lower-case letters and the revision starts
  // with a capital A, still at 64 characters. The reader refuses the pair.
  const std::string upper = R"({"id":"12345678-1234-1234-1234-123456789abc","name":"n",
      "contributor":"c","youContribute":true,"revision":"A)" + std::string(63, 'a') + R"("})";
  EXPECT_EQ(unreadableName([&] { (void)SpaceProject::read(JSONValue::parse(upper)); }),
            "shared project");
  // The base already holds youContribute as true, so the key now appears twice. The expected
  // refusal depends on the first value not winning, because with true alone the project would
  // read.
  EXPECT_EQ(unreadableName([&] {
              (void)SpaceProject::read(JSONValue::parse(base + R"(,"youContribute":"yes"})"));
            }),
            "shared project");
}

TEST(SpaceProjectSource, ReadsTitleAndVersion) {
  // A missing title gets a stand-by wording, and a null version counts as no version. A version of
  // another type is refused under its own name, while an empty handle refuses the source as a
  // whole.
  const auto source = SpaceProjectSource::read(
      JSONValue::parse(R"({"handle":"code:repo","source":"code","versionId":null})"));
  EXPECT_EQ(source.title, "Shared source");
  EXPECT_FALSE(source.version);
  EXPECT_TRUE(source.isCode());
  EXPECT_EQ(unreadableName([] {
              (void)SpaceProjectSource::read(JSONValue::parse(R"({"handle":"h","versionId":3})"));
            }),
            "shared source version");
  EXPECT_EQ(unreadableName([] { (void)SpaceProjectSource::read(JSONValue::parse(R"({"handle":""})")); }),
            "shared project source");
  // Five characters of prefix and 596 more make 601, the same length at which a request's handle
  // is refused further down.
  EXPECT_FALSE(SpaceProjectSource::isCode("code:" + std::string(596, 'x')));
}

TEST(SpaceProjectCode, ReadsAListedOrUnreadFolder) {
  // A listed folder carries its machine, its entries and the truncated flag. The file entry has no
  // handle and is still accepted.
  const auto listed = SpaceProjectCode::read(JSONValue::parse(R"({"state":"listed",
      "repository":"acme/api","path":"src","machine":"mac","truncated":false,"entries":[
      {"name":"lib","kind":"folder","handle":"code:acme/api/lib"},{"name":"a.c","kind":"file"}]})"));
  EXPECT_TRUE(listed.listed());
  ASSERT_EQ(listed.entries.size(), 2u);
  EXPECT_TRUE(listed.entries[0].isFolder());
  // In a state other than listed the message matters and is trimmed. The entries aren't read: the
  // bare number 1 among them causes no failure and the list stays empty. The missing truncated
  // flag becomes false.
  const auto away = SpaceProjectCode::read(JSONValue::parse(
      R"({"state":"offline","repository":"r","message":" Asleep ","entries":[1]})"));
  EXPECT_EQ(away.message, "Asleep");
  EXPECT_TRUE(away.entries.empty());
  EXPECT_FALSE(away.truncated);
  // In order: a listed folder without its machine, an offline one whose message is blank once
  // trimmed, a flag given as text, and an entry of an unknown kind. The last is reported under the
  // entry's name and not the folder's.
  const struct {
    const char* json;
    const char* name;
  } cases[] = {
      {R"({"state":"listed","repository":"r","entries":[],"truncated":false})",
       "shared project code"},
      {R"({"state":"offline","repository":"r","message":"  "})", "shared project code"},
      {R"({"state":"listed","repository":"r","machine":"m","entries":[],"truncated":"no"})",
       "shared project code"},
      {R"({"state":"listed","repository":"r","machine":"m","truncated":true,
         "entries":[{"name":"x","kind":"device"}]})",
       "shared code entry"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(unreadableName([&] { (void)SpaceProjectCode::read(JSONValue::parse(c.json)); }),
              c.name)
        << c.json;
  }
}

TEST(SpaceProjectSourcePage, ReadsFoundAndMissingPages) {
  // Empty text is valid on a found page. The version comes from inside capture_ref and needn't be
  // a UUID here, while the artifact version in a project answer must be one.
  const auto found = SpaceProjectSourcePage::read(
      JSONValue::parse(R"({"found":true,"text":"","cursor":"c2",
          "capture_ref":{"artifact_version_id":"v2"}})"),
      "h");
  EXPECT_EQ(found.text, "");
  EXPECT_EQ(found.cursor, "c2");
  EXPECT_EQ(found.version, "v2");
  EXPECT_FALSE(found.changed());
  // A page that wasn't found loses its cursor even when the answer holds one, so there is nothing
  // to continue from. Only the state tells a changed source from one that is gone.
  const auto changed = SpaceProjectSourcePage::read(
      JSONValue::parse(R"({"found":false,"state":"changed","cursor":"c"})"), "h");
  EXPECT_TRUE(changed.changed());
  EXPECT_FALSE(changed.cursor);
  EXPECT_FALSE(SpaceProjectSourcePage::read(
                   JSONValue::parse(R"({"found":false,"state":"gone"})"), "h")
                   .changed());
  // The found flag and the text have to agree: text without found, found without text, and neither
  // of them are all refused.
  for (const char* json : {R"({"found":false,"text":"x"})", R"({"found":true})", R"({})"}) {
    EXPECT_EQ(unreadableName([&] { (void)SpaceProjectSourcePage::read(JSONValue::parse(json), "h"); }),
              "shared source page")
        << json;
  }
}

TEST_F(SpacesAPITest, ReadsSharedProjectsWithTheSharedInput) {
  answer("velto_space_projects", R"({"projects":[],"cursor":null})");
  (void)api.projectRead({.tool = "velto_space_projects", .spaceID = kSpace});
  // The body is compared as exact text, so key order counts. The limit of 50 is added although the
  // caller gave none, and members left out of the request don't appear as keys.
  EXPECT_EQ(onlyBody("velto_space_projects"), R"({"limit":50,"spaceId":")" + kSpace + R"("})");
  // Drops the first call's request, so the second half begins with an empty record.
  core.clearRequests();
  answer("velto_space_source", R"({"found":true,"text":"hello","machine":"mac"})");
  const auto page = api.projectSource(kSpace, kConnection, "code:repo/a.c", "c1");
  EXPECT_EQ(page.text, "hello");
  EXPECT_EQ(onlyBody("velto_space_source"),
            R"({"connectionId":")" + std::string(kConnection) +
                R"(","cursor":"c1","handle":"code:repo/a.c","limit":50,"spaceId":")" + kSpace +
                R"("})");
  // Both calls were well formed, so neither may have reported a broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpacesAPITest, ChecksEverySharedAnswer) {
  // The basis that a sources or project answer must carry. Cases that are meant to fail for
  // another reason include it, or they would stop at the missing basis.
  const std::string basis = R"("basis":{"scopeHash":")" + kScope + R"("})";
  std::string fiftyOne = "[";
  // The comma goes before each item but the first, which gives 51 sources, one more than an answer
  // may hold.
  for (int i = 0; i < 51; ++i) fiftyOne += std::string(i ? "," : "") + R"({"handle":"h"})";
  fiftyOne += "]";
  const struct {
    const char* name;
    const char* tool;
    std::optional<std::string> handle;
    std::string answer;
    // A null here means the answer has to be accepted.
    const char* failure;
  } cases[] = {
      {"sources without a basis", "velto_space_project_sources", std::nullopt, "{}",
       "shared project selection"},
      {"projects need no basis", "velto_space_projects", std::nullopt, "{}", nullptr},
      {"a code handle needs no basis", "velto_space_source", "code:r", R"({"found":true,"text":""})",
       nullptr},
      {"an empty cursor", "velto_space_projects", std::nullopt, R"({"cursor":""})",
       "shared project continuation"},
      {"51 sources", "velto_space_project_sources", std::nullopt,
       "{" + basis + R"(,"sources":)" + fiftyOne + "}", "shared project sources"},
      {"a source version that is a number", "velto_space_project_sources", std::nullopt,
       "{" + basis + R"(,"sources":[{"handle":"h","versionId":3}]})", "shared source version"},
      {"an artifact version that is no UUID", "velto_space_project", std::nullopt,
       "{" + basis + R"(,"artifact":{"version_id":"v1"}})", "shared source version"},
      {"a null source version", "velto_space_project_sources", std::nullopt,
       "{" + basis + R"(,"sources":[{"handle":"h","versionId":null}]})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.tool, c.answer);
    const auto read = [&] {
      (void)api.projectRead({.tool = c.tool, .spaceID = kSpace, .handle = c.handle});
    };
    if (c.failure) {
      EXPECT_EQ(unreadableName(read), c.failure);
    } else {
      EXPECT_NO_THROW(read());
    }
  }
  std::string fifty = fiftyOne;
  // The last comma stands before the 51st source, since the items have no commas of their own.
  // Cutting there removes that source and the closing bracket, which the text below puts back,
  // leaving exactly 50.
  fifty.erase(fifty.rfind(','), std::string::npos);
  // With false as the second argument the answer passes without a basis.
  EXPECT_NO_THROW((void)SpacesAPI::checkSharedAnswer(
      JSONValue::parse(R"({"sources":)" + fifty + "]}"), false));
}

TEST_F(SpacesAPITest, ReadsOneCodeFolder) {
  // A folder is read through the sources tool, and the handle's code: prefix is why this answer
  // needs no basis.
  answer("velto_space_project_sources",
         R"({"code":[{"state":"listed","repository":"r","machine":"m","truncated":true,
             "entries":[]}]})");
  const SpaceProjectCode code = api.projectCode(kSpace, kConnection, "code:r");
  EXPECT_TRUE(code.truncated);
  // One handle stands for one folder, so an answer with two is refused, though each of them would
  // read by itself.
  answer("velto_space_project_sources",
         R"({"code":[{"state":"offline","repository":"r","message":"a"},
                     {"state":"offline","repository":"r","message":"b"}]})");
  EXPECT_EQ(unreadableName([&] { (void)api.projectCode(kSpace, kConnection, "code:r"); }),
            "shared project code");
}

TEST_F(SpacesAPITest, RefusesBrokenSharedReadsWithoutSending) {
  // The lengths sit one step outside what is allowed: 25 and 27 for a Space id, 2,001 for a
  // cursor, 601 for a handle. An empty cursor is refused too, so a first page is asked for by
  // leaving the cursor out. A folder read insists on a connection, which a general read may omit.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* phrase;
  } cases[] = {
      {"another tool",
       [&] { (void)api.projectRead({.tool = "velto_spaces", .spaceID = kSpace}); }, "a shared project read"},
      {"space of 25",
       [&] { (void)api.projectRead({.tool = "velto_space_projects", .spaceID = kSpace.substr(1)}); },
       "a Space id"},
      {"space of 27",
       [&] { (void)api.projectRead({.tool = "velto_space_projects", .spaceID = kSpace + "X"}); },
       "a Space id"},
      {"connection not a UUID",
       [&] { (void)api.projectRead({.tool = "velto_space_projects", .spaceID = kSpace,
                                    .connectionID = "c1"}); },
       "an opaque connection id"},
      {"empty cursor", [&] { (void)api.projectRead({.tool = "velto_space_projects",
                                                    .spaceID = kSpace, .cursor = ""}); },
       "a bounded continuation"},
      {"cursor of 2,001",
       [&] {
         (void)api.projectRead({.tool = "velto_space_projects", .spaceID = kSpace,
                                .cursor = std::string(2001, 'c')});
       },
       "a bounded continuation"},
      {"handle of 601",
       [&] { (void)api.projectRead({.tool = "velto_space_source", .spaceID = kSpace,
                                    .handle = std::string(601, 'h')}); },
       "an exact bounded source handle"},
      {"code folder without code:",
       [&] { (void)api.projectCode(kSpace, kConnection, "repo"); }, "a code folder's handle"},
      {"code folder without a connection",
       [&] { (void)api.projectCode(kSpace, "", "code:r"); }, "an opaque connection id"},
  };
  expectRefusedBeforeSending(cases, kFile);
}

TEST(SpacesAPI, ReadsTheNotesOfASourcesAnswer) {
  // An empty access message counts as none. The notes then come in order, first those of folders
  // that aren't listed, trimmed, and then the memory message. The listed folder adds nothing.
  const auto notes = SpacesAPI::projectSourceNotes(JSONValue::parse(R"({"codeAccess":{"message":""},
      "code":[{"state":"listed","repository":"r","machine":"m","truncated":false,"entries":[]},
              {"state":"offline","repository":"r","message":" Asleep "}],
      "memory":{"message":"Memory is off"}})"));
  EXPECT_EQ(notes, (SpaceProjectSourceNotes{std::nullopt, {"Asleep", "Memory is off"}}));
  // At 2,001 characters the access message makes the whole answer unreadable and isn't cut short.
  const std::string longAccess =
      R"({"codeAccess":{"message":")" + std::string(2001, 'a') + R"("}})";
  EXPECT_EQ(unreadableName([&] { (void)SpacesAPI::projectSourceNotes(JSONValue::parse(longAccess)); }),
            "shared project sources");
}

}  // namespace
}  // namespace velto
