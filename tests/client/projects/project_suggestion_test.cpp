/*
 * Checks the reading of project suggestions, of the receipt for a choice made on one, and of
 * collaborator suggestions. Nested entries are read leniently: a bad field takes a default or
 * becomes absent, and an unusable entry is left out of its list. The whole answers are stricter,
 * since a required member that is absent or has the wrong type raises a DecodingError.
 * failureDescription turns that error into text so the tests can compare its exact sentence.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/projects/collaborator_suggestion.h"
#include "client/projects/project_suggestion.h"
#include "client/projects/suggestion_chosen.h"
#include "tests/support/contract_recorder_fixture.h"

namespace velto {
namespace {

using ::testing::IsEmpty;

// Ids are a short prefix followed by 32 lower-case hexadecimal digits: "g-" for a group, "r-" for
// a repository, "f-" for a folder and "c-" for a collaborator.
const std::string kHex32 = "0123456789abcdef0123456789abcdef";
const std::string kGroup = "g-" + kHex32;
const std::string kUUID = "12345678-1234-1234-1234-123456789ABC";

// The extra fields are spliced in right after the kind, so a non-empty argument has to start with
// a comma.
std::optional<ProjectSuggestion> suggestionOf(const std::string& fields) {
  return ProjectSuggestion::read(
      JSONValue::parse(R"({"id":")" + kGroup + R"(","kind":"group")" + fields + "}"));
}

// Catches only DecodingError, so another exception still fails the test by itself. When nothing is
// thrown, the returned "no failure" differs from each expected sentence and shows up in the
// comparison.
std::string failureDescription(const std::function<void()>& body) {
  try {
    body();
  } catch (const DecodingError& error) {
    return error.debugDescription();
  }
  return "no failure";
}

// The name keeps its outer spaces, while a blank naming becomes "unnamed". Negative, fractional
// and text counts all read as 0. Of four members two stay: the second a is a repeat and the key of
// 621 characters is refused. A blank harness becomes absent, but an empty first prompt is kept.
TEST(ProjectSuggestion, ReadsFieldsWithTheirRules) {
  const auto suggestion = suggestionOf(R"(,"name":" Atlas ","naming":"  ","readings":-3,
      "days":2.5,"firstDay":"2024-05-01","moreMembers":"4","members":[
      {"readingKey":"a","harness":" ","firstPrompt":""},{"readingKey":"a"},
      {"readingKey":")" + std::string(621, 'k') + R"("},{"readingKey":"b","day":"d"}])");
  ASSERT_TRUE(suggestion);
  EXPECT_EQ(suggestion->name, " Atlas ");
  EXPECT_EQ(suggestion->naming, "unnamed");
  EXPECT_EQ(suggestion->readings, 0);
  EXPECT_EQ(suggestion->days, 0);
  EXPECT_EQ(suggestion->moreMembers, 0);
  EXPECT_EQ(suggestion->members,
            (std::vector<ProjectSuggestion::Member>{{"a", std::nullopt, std::nullopt, ""},
                                                    {"b", std::nullopt, "d", std::nullopt}}));
  EXPECT_FALSE(suggestion->pending);
}

// Both the id prefix and the kind are case-sensitive. A repository suggestion also needs a
// repository that is not blank, whereas a folder is accepted without one.
TEST(ProjectSuggestion, DropsASuggestionWithoutIdKindOrRepository) {
  const std::string repository = "r-" + kHex32;
  const std::string cases[] = {
      R"({"id":")" + kGroup + R"("})",
      R"({"id":"G-)" + kHex32 + R"(","kind":"group"})",
      R"({"id":")" + kGroup + R"(","kind":"Group"})",
      R"({"id":")" + repository + R"(","kind":"repository"})",
      R"({"id":")" + repository + R"(","kind":"repository","repository":" "})",
  };
  for (const std::string& json : cases) {
    EXPECT_FALSE(ProjectSuggestion::read(JSONValue::parse(json))) << json;
  }
  const auto folder = ProjectSuggestion::read(
      JSONValue::parse(R"({"id":"f-)" + kHex32 + R"(","kind":"folder"})"));
  ASSERT_TRUE(folder);
  EXPECT_FALSE(folder->repository);
}

// A trailing slash does not count as an empty last piece, so "acme/api/" still gives "api". Text
// with no piece at all is returned whole, and no repository gives no name.
TEST(ProjectSuggestion, NamesTheRepositoryByItsLastPiece) {
  const struct {
    const char* repository;
    const char* name;
  } cases[] = {{"acme/api", "api"}, {"api", "api"}, {"acme/api/", "api"}, {"//", "//"}};
  for (const auto& c : cases) {
    ProjectSuggestion suggestion;
    suggestion.repository = c.repository;
    EXPECT_EQ(suggestion.repositoryName(), c.name) << c.repository;
  }
  EXPECT_FALSE(ProjectSuggestion{}.repositoryName());
}

TEST(ProjectSuggestion, ReadsAPendingTrackOrAddUnderAUUID) {
  ScopedContractRecorder contracts;
  const auto pending = suggestionOf(R"(,"pending":{"choice":"add","project":"p",
      "idempotencyKey":")" + kUUID + R"(","failure":"not_found"})");
  ASSERT_TRUE(pending && pending->pending);
  EXPECT_EQ(pending->pending->idempotencyKey, kUUID);
  EXPECT_TRUE(pending->pending->lasting());
  // The second text is wrapped in std::string because the elements of a braced list in a
  // range-based for must all have one type, and the first is already a std::string. Neither
  // "dismiss" nor the key "k1" can be pending, yet only the pending part is lost and the
  // suggestion itself stays.
  for (const std::string& bad :
       {R"({"choice":"dismiss","idempotencyKey":")" + kUUID + R"("})",
        std::string(R"({"choice":"track","idempotencyKey":"k1"})")}) {
    const auto suggestion = suggestionOf(R"(,"pending":)" + bad);
    ASSERT_TRUE(suggestion) << bad;
    EXPECT_FALSE(suggestion->pending) << bad;
  }
  const auto unavailable = ProjectSuggestion::Pending::read(JSONValue::parse(
      R"({"choice":"track","idempotencyKey":")" + kUUID + R"(","failure":"unavailable"})"));
  // The failure code decides whether a pending choice has failed for good: "not_found" is lasting,
  // "unavailable" is not.
  EXPECT_FALSE(unavailable->lasting());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(SuggestionsRead, RequiresTheListAndKeepsTheFirstOfEachId) {
  EXPECT_EQ(failureDescription([] { (void)StoredForm::decodeJSON<SuggestionsRead>("{}"); }),
            "an answer lists the suggestions");
  EXPECT_EQ(failureDescription(
                [] { (void)StoredForm::decodeJSON<SuggestionsRead>(R"({"suggestions":null})"); }),
            "an answer lists the suggestions");
  EXPECT_EQ(StoredForm::decodeJSON<SuggestionsRead>(R"({"suggestions":[]})"), SuggestionsRead{});
  // Suggestions are reduced to the first of each id, but projects are not, so the repeated p
  // appears twice. The other projects go for a key of 101 characters, a slash in the key, or an
  // empty name.
  const auto read = StoredForm::decodeJSON<SuggestionsRead>(
      R"({"suggestions":[{"id":")" + kGroup + R"(","kind":"group","name":"first"},
      {"id":")" + kGroup + R"(","kind":"group","name":"second"}],
      "projects":[{"key":")" + std::string(101, 'k') + R"(","name":"n"},{"key":"a/b","name":"n"},
      {"key":"p","name":""},{"key":"p","name":"P"},{"key":"p","name":"P"}]})");
  ASSERT_EQ(read.suggestions.size(), 1u);
  EXPECT_EQ(read.suggestions[0].name, "first");
  EXPECT_EQ(read.projects, (std::vector<SuggestionProject>{{"p", "P"}, {"p", "P"}}));
}

SuggestionChosen chosenOf(const std::string& json) {
  return StoredForm::decodeJSON<SuggestionChosen>(json);
}

// A receipt needs a true "recorded" or, as the last case shows, a true "duplicate" in its place.
// The complete flag must be a real boolean in either case, and text such as "yes" is refused.
TEST(SuggestionChosen, RequiresAConfirmationAndACompleteFlag) {
  const char* kDescription = "a receipt says it recorded the choice, and whether it is done";
  for (const char* json : {R"({"recorded":true})", R"({"recorded":"true","complete":true})",
                           R"({"recorded":true,"complete":"yes"})"}) {
    EXPECT_EQ(failureDescription([&] { (void)chosenOf(json); }), kDescription) << json;
  }
  const auto duplicate = chosenOf(R"({"recorded":false,"duplicate":true,"complete":false})");
  EXPECT_TRUE(duplicate.duplicate);
  EXPECT_FALSE(duplicate.filed);
}

TEST(SuggestionChosen, AnswersItsQuestions) {
  // Being superseded can come from the outcome or from the code under "incomplete", and either one
  // keeps done() false although the receipt is complete. The outcome "finished" counts as done and
  // also as finished earlier. The unknown outcome "moved" is read as none.
  const struct {
    const char* json;
    bool done;
    bool superseded;
    bool finishedEarlier;
  } cases[] = {
      {R"({"recorded":true,"complete":true,"outcome":"applied"})", true, false, false},
      {R"({"recorded":true,"complete":true,"outcome":"superseded"})", false, true, false},
      {R"({"recorded":true,"complete":true,"incomplete":{"code":"superseded"}})", false, true,
       false},
      {R"({"recorded":true,"complete":true,"outcome":"finished"})", true, false, true},
      {R"({"recorded":true,"complete":false,"outcome":"moved"})", false, false, false},
  };
  for (const auto& c : cases) {
    const SuggestionChosen chosen = chosenOf(c.json);
    EXPECT_EQ(chosen.done(), c.done) << c.json;
    EXPECT_EQ(chosen.superseded(), c.superseded) << c.json;
    EXPECT_EQ(chosen.finishedEarlier(), c.finishedEarlier) << c.json;
  }
  EXPECT_FALSE(chosenOf(R"({"recorded":true,"complete":false,"outcome":"moved"})").outcome);
  EXPECT_TRUE(SuggestionChosen::lasting("not_found"));
  EXPECT_FALSE(SuggestionChosen::lasting("NOT_FOUND"));
  EXPECT_FALSE(SuggestionChosen::lasting(std::nullopt));
}

// The dotted project and the empty code become absent, while the message keeps its outer spaces.
// The bare 3 in the filed list adds to no count, as the list of plain numbers further down
// confirms.
TEST(SuggestionChosen, CountsTheFiledSessions) {
  ScopedContractRecorder contracts;
  const auto chosen = chosenOf(R"({"recorded":true,"complete":true,
      "choice":{"kind":"repository","project":"p.1","choice":"add"},
      "incomplete":{"message":" later ","code":""},
      "applied":{"filed":[{"filed":true},{"filed":false,"why":"filed_since"},{"filed":false},
      {"filed":false,"why":"kept_filed_by_you"},{"why":"kept_filed_by_you"},3]}})");
  EXPECT_EQ(chosen.gone, 3);
  EXPECT_EQ(chosen.filed, SuggestionChosen::Filed(1, 1, 1, 1));
  EXPECT_EQ(chosen.kind, ProjectSuggestion::Kind::repository);
  EXPECT_FALSE(chosen.project);
  EXPECT_EQ(chosen.recordedChoice, SuggestionChoice::add);
  EXPECT_EQ(chosen.incomplete, " later ");
  EXPECT_FALSE(chosen.incompleteCode);

  const auto numbers = chosenOf(R"({"recorded":true,"complete":true,"applied":{"filed":[1,2]}})");
  EXPECT_EQ(numbers.filed, SuggestionChosen::Filed(0, 0, 0, 0));
  EXPECT_EQ(numbers.gone, 0);
  // An empty list leaves the counts absent, whereas a list holding only unreadable entries gives
  // four zeros, so callers must tell the two apart.
  EXPECT_FALSE(chosenOf(R"({"recorded":true,"complete":true,"applied":{"filed":[]}})").filed);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The caption must be there and not empty, but a single space is enough and is kept. An absent
// "invites" means false, while one of the wrong type is refused instead of taking that default.
TEST(CollaboratorsRead, RequiresTheListAndACaption) {
  EXPECT_EQ(failureDescription(
                [] { (void)StoredForm::decodeJSON<CollaboratorsRead>(R"({"suggestions":[]})"); }),
            "an answer says what they are from");
  EXPECT_EQ(failureDescription([] {
              (void)StoredForm::decodeJSON<CollaboratorsRead>(R"({"suggestions":[],"caption":""})");
            }),
            "an answer says what they are from");
  EXPECT_EQ(failureDescription(
                [] { (void)StoredForm::decodeJSON<CollaboratorsRead>(R"({"caption":"c"})"); }),
            "an answer lists the suggestions");
  EXPECT_THROW((void)StoredForm::decodeJSON<CollaboratorsRead>(
                   R"({"suggestions":[],"caption":"c","invites":"yes"})"),
               DecodingError);
  EXPECT_THROW(
      (void)StoredForm::decodeJSON<CollaboratorsRead>(R"({"suggestions":[],"caption":3})"),
      DecodingError);
  const auto blank =
      StoredForm::decodeJSON<CollaboratorsRead>(R"({"suggestions":[],"caption":" "})");
  EXPECT_EQ(blank, (CollaboratorsRead{{}, false, " "}));
}

TEST(CollaboratorsRead, KeepsReadableSuggestionsOnce) {
  const std::string key = "c-" + kHex32;
  // Only the first suggestion survives. The second repeats its key, the third has the right length
  // but an upper-case digit, and the last two have valid keys but an empty or absent invite.
  // Inside "same", the key of 201 characters and the entry without a label are dropped, and the
  // empty "sub" becomes absent.
  const auto read = StoredForm::decodeJSON<CollaboratorsRead>(R"({"caption":"From mail",
      "invites":true,"suggestions":[
      {"key":")" + key + R"(","line":"Ann","invite":"Invite Ann","sub":"",
       "same":[{"key":"p1","label":"Ann S"},{"key":")" + std::string(201, 'k') + R"(","label":"x"},
               {"key":"p2"}]},
      {"key":")" + key + R"(","line":"again","invite":"i"},
      {"key":"c-)" + kHex32.substr(0, 31) + R"(A","line":"l","invite":"i"},
      {"key":"c-)" + kHex32.substr(0, 31) + R"(1","line":"l","invite":""},
      {"key":"c-)" + kHex32.substr(0, 31) + R"(2","line":"l"}]})");
  EXPECT_TRUE(read.invites);
  ASSERT_EQ(read.suggestions.size(), 1u);
  EXPECT_EQ(read.suggestions[0],
            (CollaboratorSuggestion{key, "Ann", "Invite Ann", std::nullopt, {{"p1", "Ann S"}}}));
}

}  // namespace
}  // namespace velto
