/*
 * Decodes project JSON and checks the values, titles and state questions that come out of it. A
 * project by itself is read leniently, with unusable list items dropped and wrong types treated as
 * absent, while ProjectsRead and ProjectReviewed throw DecodingError when their own shape or a
 * project's id is wrong. The remaining tests cover the page rule for ids, the wire names of
 * ProjectReview and the hashing of the two nested types. readProject and person only shorten the
 * cases and keep no state.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/memory/memory_project.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

MemoryProject readProject(const std::string& json) {
  return StoredForm::decodeJSON<MemoryProject>(json);
}

MemoryProject::Person person(std::string name, std::optional<std::string> contact, bool onVelto) {
  return MemoryProject::Person{std::move(name), std::move(contact), onVelto};
}

// Comparing with a default-built project that has only its id set covers the fields in operator==
// at once, so decoding must not put in a default of its own. With no state, the project counts as
// set aside.
TEST(MemoryProject, ReadsABareProjectWithEveryDefault) {
  const MemoryProject project = readProject(R"({"id":"p1"})");
  MemoryProject expected;
  expected.id = "p1";
  EXPECT_EQ(project, expected);
  EXPECT_EQ(project.title(), "p1");
  EXPECT_TRUE(project.isSetAside());
  EXPECT_FALSE(project.isTracked() || project.isRejected() || project.isMerged());
}

// The two lists follow different rules. collaborators takes the label first, then the name as
// written, and accepts plain strings. people takes the name first, trimmed, and uses the label
// only when there is no name: "Ed" gets in, but the entry with a blank name and a label does not.
// A contact that is a string rules out identityHint even when empty, so Cy has no contact, while
// Di's numeric contact lets the hint through.
TEST(MemoryProject, ReadsCollaboratorsAsNamesAndAsPeople) {
  const MemoryProject project = readProject(R"({"id":"p","collaborators":[
      {"label":"Ann","name":" Ann Smith ","contact":"ann@x.org","veltoAccount":false},
      {"name":"  ","label":"Blank name"},
      {"name":"  "},
      "Plain",
      {"name":"Cy","contact":"","identityHint":"cy@x.org","veltoAccount":null},
      {"name":"Di","contact":4,"identityHint":"di@x.org"},
      {"label":"Ed","identityHint":""},
      {},
      7]})");
  EXPECT_THAT(project.collaborators,
              ElementsAre("Ann", "Blank name", "  ", "Plain", "Cy", "Di", "Ed"));
  EXPECT_THAT(project.people,
              ElementsAre(person("Ann Smith", "ann@x.org", true), person("Cy", std::nullopt, false),
                          person("Di", "di@x.org", false), person("Ed", std::nullopt, false)));
}

TEST(MemoryProject, ReadsListsLeniently) {
  // Upper case on purpose: heads must accept it as a UUID and keep it as written, not in lower
  // case.
  const std::string upperUUID = "ABCDEF78-1234-1234-1234-123456789ABC";
  const MemoryProject project = readProject(
      R"({"id":"p","name":"Alpha","state":"Tracked","evidence":[1,{},"x"],"added":"true",
          "description":" Our plan ","repositories":["r1","",3],"folders":"/home",
          "repositoriesShared":[{"repository":"r","ownedBy":"me"},{"repository":"r","ownedBy":""},
                                {"repository":"r"},"r"],
          "heads":[")" +
      upperUUID + R"(","word",""],"mergedInto":""})");
  // sources counts the evidence items whatever their type, so 1, {} and "x" make 3.
  EXPECT_EQ(project.sources, 3);
  EXPECT_FALSE(project.added);
  EXPECT_EQ(project.description, " Our plan ");
  EXPECT_THAT(project.repositories, ElementsAre("r1"));
  EXPECT_THAT(project.folders, IsEmpty());
  // A shared repository needs both strings, neither of them empty; the other three entries each
  // miss that and are dropped.
  EXPECT_THAT(project.shared, ElementsAre(MemoryProject::SharedRepository{"r", "me"}));
  EXPECT_THAT(project.heads, ElementsAre(upperUUID));
  EXPECT_EQ(project.mergedInto, std::nullopt);
  // "Tracked" with a capital is an unknown state, and a project with an unknown state is set
  // aside.
  EXPECT_FALSE(project.isTracked());
  EXPECT_TRUE(project.isSetAside());

  // Evidence that is an object has no items to count, so it gives 0 and not 1.
  EXPECT_EQ(readProject(R"({"id":"p","evidence":{"a":1},"description":" \n "})").sources, 0);
  EXPECT_EQ(readProject(R"({"id":"p","description":" \n "})").description, std::nullopt);
  EXPECT_TRUE(readProject(R"({"id":"p","state":"rejected"})").isSetAside());
  EXPECT_TRUE(readProject(R"({"id":"p","state":"merged","mergedInto":"q"})").isMerged());
}

// currentName wins as soon as it is a string. A blank one therefore leads to the id "p" and not to
// "Alpha", while the number 3 is passed over in favour of name. The chosen name is trimmed,
// newlines included.
TEST(MemoryProject, TitlesItselfByItsCurrentName) {
  const struct {
    const char* json;
    const char* title;
  } cases[] = {
      {R"({"id":"p","currentName":"  ","name":"Alpha"})", "p"},
      {R"({"id":"p","name":"  Alpha \n"})", "Alpha"},
      {R"({"id":"p","currentName":" Beta ","name":"Alpha"})", "Beta"},
      {R"({"id":"p","currentName":3,"name":"Alpha"})", "Alpha"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(readProject(c.json).title(), c.title);
  }
}

// The accepted ids here use ASCII letters, digits, underscore and hyphen, up to 100 characters;
// 101, an empty id, a dot, a space and an accented letter are refused.
TEST(MemoryProject, HasAPageOnlyForAnIDOfIDCharacters) {
  const struct {
    std::string id;
    bool page;
  } cases[] = {{std::string(100, 'a'), true},
               {std::string(101, 'a'), false},
               {"a_b-C9", true},
               {"a.b", false},
               {"a b", false},
               {"", false},
               {"\u00e9", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    MemoryProject project;
    // The id is set directly, so hasPage() is tested apart from what decoding accepts.
    project.id = c.id;
    EXPECT_EQ(project.hasPage(), c.page);
  }
}

TEST(MemoryProject, ReadsItsAnswersStrictlyAroundTheProject) {
  // Has to exist before the first decode, so that the check at the end covers the whole test.
  // Malformed answers must surface as DecodingError and leave no contract violation behind.
  ScopedContractRecorder contracts;
  EXPECT_EQ(StoredForm::decodeJSON<ProjectsRead>(R"({"projects":[{"id":"a"},{"id":"b"}]})")
                .projects.size(),
            2u);
  // Strictness stops at the project's edge: added is 1, not a boolean, and the answer still
  // decodes. A null duplicate is read as absent.
  const auto reviewed = StoredForm::decodeJSON<ProjectReviewed>(
      R"({"recorded":true,"duplicate":null,"observationId":"o1","project":{"id":"p","added":1}})");
  EXPECT_EQ(reviewed.recorded, true);
  EXPECT_EQ(reviewed.duplicate, std::nullopt);
  EXPECT_EQ(reviewed.project->id, "p");
  EXPECT_EQ(StoredForm::decodeJSON<ProjectReviewed>("{}"), ProjectReviewed{});

  for (const char* json : {R"({})", R"({"projects":{}})", R"({"projects":[{"name":"x"}]})",
                           R"({"projects":["p"]})", R"({"projects":[{"id":1}]})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<ProjectsRead>(json), DecodingError);
  }
  for (const char* json : {R"({"recorded":"yes"})", R"({"observationId":1})",
                           R"({"project":{"name":"x"}})", R"({"project":"p"})"}) {
    SCOPED_TRACE(json);
    EXPECT_THROW((void)StoredForm::decodeJSON<ProjectReviewed>(json), DecodingError);
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The enumerator is notNow but its wire name is "defer", and "not_now" is not understood. The list
// also pins the order in which allCases returns the values.
TEST(ProjectReview, SendsDeferForNotNow) {
  EXPECT_EQ(fromRawValue<ProjectReview>("defer"), ProjectReview::notNow);
  EXPECT_EQ(fromRawValue<ProjectReview>("not_now"), std::nullopt);
  EXPECT_EQ(fromRawValue<ProjectReview>("Track"), std::nullopt);
  std::vector<std::string_view> raw;
  for (const ProjectReview review : allCases<ProjectReview>()) raw.push_back(rawValue(review));
  EXPECT_THAT(raw,
              ElementsAre("track", "rename", "reject", "defer", "merge", "collaborators", "undo"));
}

// The sets merge the equal pair and keep values that differ in a single field, so four people
// leave three and three repositories leave two. This needs equality and hash to agree: equal
// values must hash alike.
TEST(MemoryProject, HashesPeopleAndRepositoriesByEveryField) {
  const std::unordered_set<MemoryProject::Person> people{
      person("Ann", std::nullopt, false), person("Ann", std::nullopt, false),
      person("Ann", "a@x.org", false), person("Ann", std::nullopt, true)};
  EXPECT_EQ(people.size(), 3u);
  const std::unordered_set<MemoryProject::SharedRepository> shared{
      {"r", "me"}, {"r", "me"}, {"r", "you"}};
  EXPECT_EQ(shared.size(), 2u);
}

}  // namespace
}  // namespace velto
