/*
 * Covers making, changing, renaming and leaving a space and choosing the org to act as there.
 * Accepted calls are checked by the exact body they send, refused ones by the contract phrase they
 * report before anything is sent. After that come the answers: what is required, what has a
 * default, and how the security report becomes a note for the user. The limits in the first two
 * tests belong together, with the largest accepted value in one and the next larger in the other,
 * so change them as a pair.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "client/core/velto_error.h"
#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Optional;
using testing::SpacesAPITest;
using testing::failureOf;

// The source the violations must name, which proves that the public call itself checked the
// argument.
constexpr const char* kFile = "VeltoClient/space_change_operations.cpp";

// All tags are the same text. That is fine here, because the limits are on count and length and
// repeats are sent as given.
std::vector<std::string> tags(std::size_t count, std::size_t length) {
  return std::vector<std::string>(count, std::string(length, 't'));
}

TEST_F(SpacesAPITest, SendsEachMakeAndChangeInputObject) {
  // One reply suits every call in the table: create needs space.id, hereAs needs the org under
  // "as", and leave takes the status.
  core.onPrefix("POST", "/agent/api/v1/",
                Reply::json(R"({"space":{"id":"s9"},"as":{"id":"o1","name":"Acme"},"status":"ok"})"));
  const std::string org64(64, 'o');
  // Exactly 80 characters with the leading space, the longest name rename accepts. It is expected
  // back with that space, because rename does not trim.
  const std::string name80 = " " + std::string(79, 'n');
  std::string twentyTags;
  // Builds the JSON for 20 tags of 40 characters, both at their upper limit, with a comma before
  // each tag but the first.
  for (int i = 0; i < 20; ++i) twentyTags += std::string(i ? "," : "") + '"' + std::string(40, 't') + '"';
  // Create trims the name and the about text and leaves out an about that is blank, but sends an
  // empty preset as "" and a draft with its spaces. Update sends about untrimmed and includes only
  // the fields it was given, so an empty tag list is sent as [] and differs from no tags at all.
  // Leave adds close only when it is true.
  const struct {
    const char* name;
    std::function<void()> call;
    const char* tool;
    std::string body;
  } cases[] = {
      {"create trimmed", [&] {
         (void)api.create({.name = "  Team \n", .about = " For planning ", .key = "k-1_A"});
       }, "velto_space_create", R"({"about":"For planning","clientRequestKey":"k-1_A","name":"Team"})"},
      {"create with a blank about", [&] {
         (void)api.create({.name = "Team", .about = " \t ", .preset = "", .key = "k"});
       }, "velto_space_create", R"({"clientRequestKey":"k","name":"Team","preset":""})"},
      {"create from a draft in an org", [&] {
         (void)api.create({.name = "Team", .draft = " d1 ", .draftVersion = 3, .key = "k",
                           .org = org64});
       }, "velto_space_create",
       R"({"clientRequestKey":"k","draft":" d1 ","draftVersion":3,"name":"Team","org":")" + org64 + R"("})"},
      {"update shelf only", [&] { (void)api.update("s1", std::nullopt, std::nullopt, false); },
       "velto_space_update", R"({"shelf":false,"spaceId":"s1"})"},
      {"update with no tags", [&] { (void)api.update("s1", std::nullopt, std::vector<std::string>{}); },
       "velto_space_update", R"({"spaceId":"s1","tags":[]})"},
      {"update 20 tags and about", [&] { (void)api.update("s1", " " + std::string(999, 'a'), tags(20, 40)); },
       "velto_space_update",
       R"({"about":" )" + std::string(999, 'a') + R"(","spaceId":"s1","tags":[)" + twentyTags + "]}"},
      {"rename untrimmed", [&] { (void)api.rename("s1", name80); }, "velto_space_update",
       R"({"name":")" + name80 + R"(","spaceId":"s1"})"},
      {"leave", [&] { (void)api.leave({.spaceID = "s1"}); }, "velto_space_leave", R"({"spaceId":"s1"})"},
      {"close", [&] { (void)api.leave({.spaceID = "s1", .close = true}); }, "velto_space_leave",
       R"({"close":true,"spaceId":"s1"})"},
      {"here as", [&] { (void)api.hereAs("s1", org64); }, "velto_space_as",
       R"({"orgId":")" + org64 + R"(","spaceId":"s1"})"},
  };
  expectSends(cases);
  // Values right at the limits, such as the org id of 64 and the about of 1,000, must not be
  // reported.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(SpacesAPITest, RefusesBrokenMakeAndChangeArgumentsBeforeSending) {
  // Short enough to spell out each unused field, so a row shows plainly which argument is the
  // broken one.
  const auto none = std::nullopt;
  // Where the length is measured matters. Create counts the name after trimming, so 81 letters
  // between two spaces fail as 81. It counts about before trimming, so a space, 999 letters and a
  // space fail as 1,001 although 999 would be left. Rename counts untrimmed, so one space and 80
  // letters fail as 81, while create would accept that name. An empty preset and an empty draft
  // still count as both given.
  const struct {
    const char* name;
    std::function<void()> call;
    // Several causes share one phrase: a key that is empty, too long or holds a colon is reported
    // the same way. The row's name tells them apart.
    const char* phrase;
  } cases[] = {
      {"blank name", [&] { (void)api.create({.name = " \n ", .about = none, .preset = none,
                                             .draft = none, .draftVersion = none, .key = "k"}); },
       "a space has a name of up to 80 characters"},
      {"81 characters once trimmed",
       [&] { (void)api.create({.name = " " + std::string(81, 'n') + " ", .about = none,
                               .preset = none, .draft = none, .draftVersion = none, .key = "k"}); },
       "a space has a name of up to 80 characters"},
      {"about of 1,001 before trimming",
       [&] { (void)api.create({.name = "T", .about = " " + std::string(999, 'a') + " ",
                               .preset = none, .draft = none, .draftVersion = none, .key = "k"}); },
       "what it is for, in at most 1,000 characters"},
      {"empty preset and draft", [&] { (void)api.create({.name = "T", .about = none, .preset = "",
                                                         .draft = "", .draftVersion = none,
                                                         .key = "k"}); },
       "a preset or a draft, never both"},
      {"key with a colon", [&] { (void)api.create({.name = "T", .about = none, .preset = none,
                                                   .draft = none, .draftVersion = none,
                                                   .key = "app:1"}); },
       "a request key of letters, digits, - and _"},
      {"empty key", [&] { (void)api.create({.name = "T", .about = none, .preset = none,
                                            .draft = none, .draftVersion = none, .key = ""}); },
       "a request key of letters, digits, - and _"},
      {"key of 201", [&] { (void)api.create({.name = "T", .about = none, .preset = none,
                                             .draft = none, .draftVersion = none,
                                             .key = std::string(201, 'k')}); },
       "a request key of letters, digits, - and _"},
      {"org with a space", [&] { (void)api.create({.name = "T", .about = none, .preset = none,
                                                   .draft = none, .draftVersion = none, .key = "k",
                                                   .org = "o 1"}); },
       "an org by its id"},
      {"org with a tab", [&] { (void)api.create({.name = "T", .about = none, .preset = none,
                                                 .draft = none, .draftVersion = none, .key = "k",
                                                 .org = "o\t1"}); },
       "an org by its id"},
      {"org of 65", [&] { (void)api.create({.name = "T", .about = none, .preset = none,
                                            .draft = none, .draftVersion = none, .key = "k",
                                            .org = std::string(65, 'o')}); },
       "an org by its id"},
      {"update a bad space", [&] { (void)api.update("s 1", "a"); }, "a space is named by its id"},
      {"update nothing", [&] { (void)api.update("s1", none, none, none); },
       "what it is for, its tags, or whether it's a shelf"},
      {"update an about of 1,001", [&] { (void)api.update("s1", std::string(1001, 'a')); },
       "what it is for, in at most 1,000 characters"},
      {"21 tags", [&] { (void)api.update("s1", none, tags(21, 1)); },
       "at most 20 tags of up to 40 characters"},
      {"a tag of 41", [&] { (void)api.update("s1", none, tags(1, 41)); },
       "at most 20 tags of up to 40 characters"},
      {"an empty tag", [&] { (void)api.update("s1", none, tags(1, 0)); },
       "at most 20 tags of up to 40 characters"},
      {"rename blank", [&] { (void)api.rename("s1", "   "); }, "a name of up to 80 characters"},
      {"rename to 81", [&] { (void)api.rename("s1", " " + std::string(80, 'n')); },
       "a name of up to 80 characters"},
      {"leave a bad space", [&] { (void)api.leave({.spaceID = ""}); }, "a space is named by its id"},
      {"here as a bad space", [&] { (void)api.hereAs("s 1", "o1"); }, "a space, by its id"},
      {"here as an org of 65", [&] { (void)api.hereAs("s1", std::string(65, 'o')); },
       "an org by its id"},
      {"here as an org with a tab", [&] { (void)api.hereAs("s1", "o\t1"); }, "an org by its id"},
  };
  // The expected file is the same for all rows, so it is passed once and not repeated in the
  // table.
  expectRefusedBeforeSending(cases, kFile);
}

// Create takes the id from the space object, trimmed, and the org from "org", while hereAs reads
// its org from "as".
TEST_F(SpacesAPITest, CreateReadsTheSpaceOrgAndNote) {
  answer("velto_space_create", R"({"space":{"id":" s9 "},"org":{"id":"o1","name":"Acme"},
    "security":{"noAccount":[{"label":"Maps","words":"Connect it first."}]}})");
  const SpaceMade made = api.create({.name = "Team", .key = "k"});
  EXPECT_EQ(made.id, "s9");
  // The label and the words are joined with a full stop: "Maps" and "Connect it first." become one
  // line.
  EXPECT_THAT(made.note, Optional(std::string("Maps. Connect it first.")));
  ASSERT_TRUE(made.org);
  EXPECT_EQ(made.org->id, "o1");

  // No id, an id with an inner space, and an id outside the space object. Without a usable id the
  // caller could not open what was made, so each one fails the call.
  for (const char* body : {R"({"space":{"name":"Team"}})", R"({"space":{"id":"s 9"}})", R"({"id":"s9"})"}) {
    SCOPED_TRACE(body);
    answer("velto_space_create", body);
    EXPECT_THAT([&] { (void)api.create({.name = "Team", .key = "k"}); },
                ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_create")));
  }
  // A bad answer is the service's failure and throws VeltoError; it must not be recorded as a
  // broken contract.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The opening sentence appears when notApplied yields a line, or when applied is false and
// alreadyMade is true, both as real booleans. Missing accounts alone give their lines without it.
TEST(SpaceMade, BuildsTheNoteFromTheSecurityReport) {
  const struct {
    const char* name;
    const char* report;
    std::optional<std::string> note;
  } cases[] = {
      {"label without a message", R"({"notApplied":[{"label":"Guests"}]})",
       "Some of that didn't happen. Guests: It didn't happen."},
      {"every kind of line, in list order", R"({"notApplied":[{"message":" Not shared "},
         {"label":"Caps","message":"No caps."},{},"text",{"label":" "}],
         "noAccount":[{"label":"Maps"},{"words":"Mail needs an account."},{"label":"A","words":"B"},{}]})",
       "Some of that didn't happen. Not shared Caps: No caps. Maps Mail needs an account. A. B"},
      {"already made and not applied", R"({"applied":false,"alreadyMade":true})",
       "Some of that didn't happen."},
      {"already made, not applied, with no-account lines",
       R"({"applied":false,"alreadyMade":true,"noAccount":[{"label":"Maps"}]})",
       "Some of that didn't happen. Maps"},
      {"applied", R"({"applied":true,"alreadyMade":true})", std::nullopt},
      {"not applied, not said to be made", R"({"applied":false})", std::nullopt},
      {"flags as strings", R"({"applied":"false","alreadyMade":"true"})", std::nullopt},
      {"only no-account", R"({"noAccount":[{"label":"Maps","words":"Connect it."}]})",
       "Maps. Connect it."},
      {"a report that is a list", R"([{"label":"x"}])", std::nullopt},
  };
  ScopedContractRecorder contracts;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONValue report = JSONValue::parse(c.report);
    EXPECT_EQ(SpaceMade::make("s1", report, std::nullopt).note, c.note);
  }
  // No report at all means no note, the same as a report with nothing to tell.
  EXPECT_EQ(SpaceMade::make("s1", JSONValueRef(), std::nullopt).note, std::nullopt);
  // Checked before the bad id is tried, so the single violation expected below can only come from
  // that call.
  EXPECT_THAT(contracts.violations(), IsEmpty());
  (void)SpaceMade::make("s 1", JSONValueRef(), std::nullopt);
  // The call above is not wrapped to catch anything, so make has to report the bad id and still
  // return.
  EXPECT_THAT(contracts.violations(),
              ::testing::ElementsAre(IsViolation(ContractKind::precondition, "a space, by its id",
                                                 "VeltoClient/space_made.cpp")));
}

// Without a status in the answer, the word follows the request: "left", or "closed" when close was
// asked for. A status that is present wins and is trimmed.
TEST_F(SpacesAPITest, LeaveAndHereAsReadTheirAnswers) {
  answer("velto_space_leave", R"({})");
  EXPECT_EQ(api.leave({.spaceID = "s1"}), "left");
  EXPECT_EQ(api.leave({.spaceID = "s1", .close = true}), "closed");
  answer("velto_space_leave", R"({"status":" archived "})");
  EXPECT_EQ(api.leave({.spaceID = "s1"}), "archived");

  std::string many = "[";
  // Zeros are enough, because entries are counted whatever they hold.
  for (int i = 0; i < 12000; ++i) many += i ? ",0" : "0";
  many += "]";
  const struct {
    const char* name;
    std::string capsOut;
    // The count stops at 10,000, so 12,000 entries give 10,000. Anything but an array counts as
    // zero and does not fail the answer.
    std::int64_t count;
  } cases[] = {{"12,000 entries", many, 10000}, {"two", R"([{},1])", 2}, {"an object", "{}", 0},
               {"a number", "3", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_space_as", R"({"as":{"id":"o1","name":"Acme"},"capsOut":)" + c.capsOut + "}");
    const SpaceHereAs hereAs = api.hereAs("s1", "o1");
    EXPECT_EQ(hereAs.org.id, "o1");
    EXPECT_EQ(hereAs.capsOut, c.count);
  }
  // The org's id is required even when the rest is readable, since the caller must know whom it
  // now acts as.
  answer("velto_space_as", R"({"as":{"name":"Acme"},"capsOut":[]})");
  EXPECT_THAT([&] { (void)api.hereAs("s1", "o1"); },
              ::testing::Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_as")));
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Both calls read the same account status but treat a missing admin flag in opposite ways. For an
// org without the flag, orgAdmin is false while the maker status has admin true; only an explicit
// false makes the maker a plain member. Someone with no org also counts as an admin maker.
TEST_F(SpacesAPITest, OrgStandingComesFromTheAccountStatus) {
  const struct {
    const char* name;
    const char* status;
    bool orgAdmin;
    // The org here is its name, so the admin row, whose org has only an id, expects none.
    SpaceMakerStatus maker;
  } cases[] = {
      {"no org", R"({"person":{"id":"p1"}})", false, {.admin = true, .org = std::nullopt}},
      {"org without a flag", R"({"person":{"id":"p1"},"org":{"id":"o1","name":"Acme"}})", false,
       {.admin = true, .org = "Acme"}},
      {"admin", R"({"person":{"id":"p1"},"org":{"id":"o1","admin":true}})", true,
       {.admin = true, .org = std::nullopt}},
      {"member", R"({"person":{"id":"p1"},"org":{"id":"o1","name":"Acme","admin":false}})", false,
       {.admin = false, .org = "Acme"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_status", c.status);
    EXPECT_EQ(api.orgAdmin(), c.orgAdmin);
    EXPECT_EQ(api.makerStatus(), c.maker);
  }
  // Replaces the status answer with an error to show that a failed lookup is not taken for the
  // no-org case, which would give admin true.
  core.on("POST", testing::toolPath("velto_status"),
          Reply::json(R"({"error":{"code":"unavailable","message":"Down."}})", 503));
  const auto failure = failureOf<VeltoError>([&] { (void)api.makerStatus(); });
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, VeltoError::Code::unavailable);
}

}  // namespace
}  // namespace velto
