#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "contract/unexpected_failure.h"
#include "tests/client/spaces/spaces_api_test_support.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;
using testing::RefusedCase;
using testing::SendCase;
using testing::SpacesAPITest;
using testing::failureOf;
using testing::toolPath;

using Ask = SpaceSecurityAsk;

// Goes to expectRefusedBeforeSending together with the refusal cases; the other tests don't use
// it.
constexpr const char* kFile = "VeltoClient/space_security_operations.cpp";
// An answer every reader of these operations takes.
constexpr const char* kAnyAnswer =
    R"({"now":"t","groups":[],"entries":[],"verdict":"v","words":"w"})";

// One reply serves every tool here because kAnyAnswer carries the keys each reader insists on: now
// and groups for settings, entries for the catalog, verdict and words for a check. The author call
// takes it as a whole answer, since it has no status.
TEST_F(SpacesAPITest, SendsEachSecurityInputAsGiven) {
  core.onPrefix("POST", "/agent/api/v1/", Reply::json(kAnyAnswer));
  // 1 + 198 + 1 = 200 characters, the longest search accepted. The outer spaces must arrive in the
  // body, which shows the search isn't trimmed.
  const std::string search200 = " " + std::string(198, 'q') + " ";
  // Sixty characters is the longest name that passes; the refusal test tries 61.
  const std::string name60(60, 'n');
  // Expected bodies are compared as text with their keys in alphabetical order, so a new field has
  // to be placed accordingly. Without a space the catalog sends forNewSpace instead of spaceId. An
  // absent search leaves q out, but an empty one is sent as "". The run and remove flags come from
  // the api methods themselves, not from the arguments.
  const SendCase cases[] = {
      {"settings", [&] { (void)api.security("s1"); }, "velto_space_security", R"({"spaceId":"s1"})"},
      {"presets for a new space", [&] { (void)api.securityCatalog(std::nullopt); },
       "velto_space_security_catalog", R"({"forNewSpace":true})"},
      {"presets for a new space, empty search", [&] { (void)api.securityCatalog(std::nullopt, ""); },
       "velto_space_security_catalog", R"({"forNewSpace":true,"q":""})"},
      {"presets of a space, searched", [&] { (void)api.securityCatalog("s1", search200); },
       "velto_space_security_catalog", R"({"q":")" + search200 + R"(","spaceId":"s1"})"},
      {"preview a preset", [&] { (void)api.securityPreview("s1", Ask::entry("open")); },
       "velto_space_security_preview", R"({"entry":"open","spaceId":"s1"})"},
      {"preview turning a row off", [&] { (void)api.securityPreview("s1", Ask::set("mail row", false)); },
       "velto_space_security_preview", R"({"set":{"mail row":false},"spaceId":"s1"})"},
      {"apply turning a snake_case row off", [&] { (void)api.securityApply("s1", Ask::set("start_work", false)); },
       "velto_space_security_apply", R"({"set":{"start_work":false},"spaceId":"s1"})"},
      {"preview an account", [&] { (void)api.securityPreview("s1", Ask::account("mail", "k1", true)); },
       "velto_space_security_preview", R"({"account":{"keyId":"k1","on":true,"reach":"mail"},"spaceId":"s1"})"},
      {"preview a reset", [&] { (void)api.securityPreview("s1", Ask::reset("files")); },
       "velto_space_security_preview", R"({"reset":"files","spaceId":"s1"})"},
      {"apply a draft without version", [&] { (void)api.securityApply("s1", Ask::draft("d1")); },
       "velto_space_security_apply", R"({"draftId":"d1","spaceId":"s1"})"},
      {"apply a draft at a version", [&] { (void)api.securityApply("s1", Ask::draft("d1", 3)); },
       "velto_space_security_apply", R"({"draftId":"d1","draftVersion":3,"spaceId":"s1"})"},
      {"apply dismissing", [&] { (void)api.securityApply("s1", Ask::dismissUnapplied()); },
       "velto_space_security_apply", R"({"dismissUnapplied":true,"spaceId":"s1"})"},
      {"preview a written draft", [&] { (void)api.securityPreview(" "); },
       "velto_space_security_preview", R"({"draftId":" "})"},
      {"check", [&] { (void)api.securityCheck("s1", " guest ", "send"); }, "velto_space_security_check",
       R"({"action":"send","asker":" guest ","spaceId":"s1"})"},
      {"write for a new space", [&] { (void)api.startSecurityDraft({.name = " Team",
                                                                    .about = "About",
                                                                    .request = " calm "}); },
       "velto_space_security_author", R"({"about":"About","name":" Team","request":" calm ","run":true})"},
      {"write again for a space", [&] { (void)api.startSecurityDraft({.spaceID = "s1",
                                                                      .request = "calm",
                                                                      .draftID = "d1"}); },
       "velto_space_security_author", R"({"draftId":"d1","request":"calm","run":true,"spaceId":"s1"})"},
      {"keep", [&] { api.keepSecurityDraft("d1", name60); }, "velto_space_security_keep",
       R"({"draftId":"d1","name":")" + name60 + R"("})"},
      {"remove", [&] { api.removeKeptSecurity("e1"); }, "velto_space_security_keep",
       R"({"entryId":"e1","remove":true})"},
  };
  // The lambdas hold api and the strings above by reference, so the cases have to run while this
  // scope is alive.
  expectSends(cases);
  // Values right at a limit, such as the 200-character search and the 60-character name, must pass
  // without a contract violation being recorded.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// Each case breaks one rule and names the contract text it should trip. A space id fails when it
// is empty, contains a space or has 201 characters.
TEST_F(SpacesAPITest, RefusesBrokenSecurityArgumentsBeforeSending) {
  // 2 + 3996 + 2 = 4000 characters, exactly the limit. One case adds a single space to reach 4,001
  // and must fail, so the length is taken before any trimming; trimmed, it would be only 3,996.
  const std::string words4000 = "  " + std::string(3996, 'w') + "  ";
  // For a space that already exists, giving name or about at all is the error: about = "" is
  // refused too, so presence counts and not content. Request words made only of whitespace count
  // as missing, whereas a draft id of one space is accepted by the preview call.
  const RefusedCase cases[] = {
      {"settings of an empty space", [&] { (void)api.security(""); }, "a space is named by its id"},
      {"settings of a spaced space", [&] { (void)api.security("s 1"); }, "a space is named by its id"},
      {"presets of a spaced space", [&] { (void)api.securityCatalog("s 1"); }, "a space is named by its id"},
      {"a search of 201", [&] { (void)api.securityCatalog(std::nullopt, std::string(201, 'q')); },
       "a search of up to 200 characters"},
      {"preview in a bad space", [&] { (void)api.securityPreview("", Ask::entry("e")); },
       "a space is named by its id"},
      {"preview an empty draft", [&] { (void)api.securityPreview(std::string()); }, "a draft"},
      {"apply in a bad space", [&] { (void)api.securityApply(std::string(201, 's'), Ask::reset("r")); },
       "a space is named by its id"},
      {"check without asker", [&] { (void)api.securityCheck("s1", "", "send"); },
       "a space, who asks and what they ask"},
      {"check without action", [&] { (void)api.securityCheck("s1", "g", ""); },
       "a space, who asks and what they ask"},
      {"write in a bad space", [&] { (void)api.startSecurityDraft({.spaceID = "s 1",
                                                                   .request = "w"}); },
       "a space is named by its id"},
      {"write naming a space that is", [&] { (void)api.startSecurityDraft({.spaceID = "s1",
                                                                           .name = "Team",
                                                                           .request = "w"}); },
       "a space that is has its own name"},
      {"write about a space that is", [&] { (void)api.startSecurityDraft({.spaceID = "s1",
                                                                          .about = "",
                                                                          .request = "w"}); },
       "a space that is has its own name"},
      {"write blank words", [&] { (void)api.startSecurityDraft({.request = " \n "}); },
       "the person's words, at most 4,000 characters"},
      {"write 4,001 characters", [&] { (void)api.startSecurityDraft({.request = words4000 + " "}); },
       "the person's words, at most 4,000 characters"},
      {"keep a name of 61", [&] { api.keepSecurityDraft("d1", std::string(61, 'n')); }, "a draft and a short name"},
      {"keep without a name", [&] { api.keepSecurityDraft("d1", ""); }, "a draft and a short name"},
      {"keep without a draft", [&] { api.keepSecurityDraft("", "Mine"); }, "a draft and a short name"},
      {"remove without an entry", [&] { api.removeKeptSecurity(""); }, "an entry"},
  };
  // Runs before any reply is set in this test, as none of these calls should reach the core.
  expectRefusedBeforeSending(cases, kFile);

  // The accepted side of the limit: all 4,000 characters go out, outer spaces included. The reply
  // "{}" is enough because an answer without a status is taken whole.
  core.on("POST", toolPath("velto_space_security_author"), Reply::json("{}"));
  EXPECT_NO_THROW((void)api.startSecurityDraft({.request = words4000}));
  EXPECT_EQ(lastBody("velto_space_security_author"), R"({"request":")" + words4000 + R"(","run":true})");
}

// A server that doesn't know forNewSpace answers with invalid_input. The catalog call turns that
// into a message about updating the server, but only when no space was named.
TEST_F(SpacesAPITest, CatalogForANewSpaceTellsOfAnOldServer) {
  const auto refusal = Reply::json(R"({"error":{"code":"invalid_input","message":"Unknown field."}})", 400);
  core.on("POST", toolPath("velto_space_security_catalog"), refusal);
  const auto failure = failureOf<VeltoError>([&] { (void)api.securityCatalog(std::nullopt, "open"); });
  ASSERT_TRUE(failure);
  // The code changes from invalid_input to unknownTool and the message is replaced, while the HTTP
  // status of the reply, 400, is kept.
  EXPECT_EQ(failure->code, VeltoError::Code::unknownTool);
  EXPECT_EQ(failure->message,
            "This Velto server needs an update before a new space can start from a draft or a preset.");
  EXPECT_EQ(failure->status, 400);
  EXPECT_EQ(failure->reason, std::nullopt);
  EXPECT_EQ(failure->openURL, std::nullopt);

  // The same refusal is still in place, but this call names a space and so didn't send
  // forNewSpace. The server's own code and message must come through unchanged.
  const auto forSpace = failureOf<VeltoError>([&] { (void)api.securityCatalog("s1"); });
  ASSERT_TRUE(forSpace);
  EXPECT_EQ(forSpace->code, VeltoError::Code::invalidInput);
  EXPECT_EQ(forSpace->message, "Unknown field.");

  // Other refusals of a new-space request aren't rewritten: not_found keeps its code and message,
  // so a real failure isn't mistaken for an old server.
  core.on("POST", toolPath("velto_space_security_catalog"),
          Reply::json(R"({"error":{"code":"not_found","message":"No such thing."}})", 404));
  EXPECT_THAT([&] { (void)api.securityCatalog(std::nullopt); },
              Throws<VeltoError>(IsVeltoError(VeltoError::Code::notFound, "No such thing.")));

  // The reply succeeds, but entries is an object where a list is needed, which makes the answer
  // unreadable rather than an empty catalog.
  core.on("POST", toolPath("velto_space_security_catalog"), Reply::json(R"({"entries":{}})"));
  EXPECT_THAT([&] { (void)api.securityCatalog(std::nullopt); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_security_catalog")));
}

// Checks the api methods end to end with one good and, where the reader is strict, one bad answer
// per tool; the finer rules of reading are tested on the records themselves.
TEST_F(SpacesAPITest, ReadsEachSecurityAnswer) {
  answer("velto_space_security", R"({"now":"t","groups":[],"name":"Team"})");
  // The answer carries no space id, so the "s1" in the state comes from the argument of the call.
  const auto state = api.security("s1");
  EXPECT_EQ(state.spaceID, "s1");
  EXPECT_EQ(state.name, "Team");
  // Without now the settings can't be read, even though groups is a proper list.
  answer("velto_space_security", R"({"groups":[]})");
  EXPECT_THAT([&] { (void)api.security("s1"); }, Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_security")));

  // A missing why reads as an empty string, but missing words, as in the next answer, make the
  // verdict unreadable.
  answer("velto_space_security_check", R"({"verdict":"allowed","words":"Yes"})");
  EXPECT_EQ(api.securityCheck("s1", "g", "send"), (SpaceSecurityVerdict{"allowed", "Yes", ""}));
  answer("velto_space_security_check", R"({"verdict":"allowed"})");
  EXPECT_THAT([&] { (void)api.securityCheck("s1", "g", "send"); },
              Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_security_check")));

  // Preview and apply are lenient: a bare list gives a preview without a draft instead of a
  // failure.
  answer("velto_space_security_preview", "[]");
  EXPECT_EQ(api.securityPreview("d1").draft, std::nullopt);
  // An item that has a label but no message gets the stock sentence after the colon.
  answer("velto_space_security_apply", R"({"notApplied":[{"label":"Mail"}]})");
  EXPECT_EQ(api.securityApply("s1", Ask::entry("e")).notApplied,
            std::vector<std::string>{"Mail: It didn't happen."});
  // Keeping and removing need only a successful reply; a plain JSON string in place of an object
  // doesn't make them throw.
  answer("velto_space_security_keep", R"("anything")");
  EXPECT_NO_THROW(api.keepSecurityDraft("d1", "Mine"));
  EXPECT_NO_THROW(api.removeKeptSecurity("e1"));
}

// Only the exact status "running" means a run has started, and then a usable run id is required.
// Any other status, or none, hands the whole answer back to the caller.
TEST_F(SpacesAPITest, StartsASecurityDraftAsARunOrAWholeAnswer) {
  // One character sequence of 41 is too long for a run id, both in this answer and as an argument
  // to securityRun.
  const std::string runID41(41, 'r');
  // The id is trimmed and a number becomes text, so " r1 " gives "r1" and 42 gives "42". The
  // status gets no such help: "Running" and " running" both end up as whole answers, even with a
  // run id beside them.
  const struct {
    const char* name;
    std::string answer;
    std::optional<BuilderStarted> started;  // none: unreadable
  } cases[] = {
      {"running", R"({"status":"running","runId":" r1 "})", BuilderStarted::run("r1")},
      {"running, number id", R"({"status":"running","runId":42})", BuilderStarted::run("42")},
      {"running without id", R"({"status":"running"})", std::nullopt},
      {"running with a long id", R"({"status":"running","runId":")" + runID41 + R"("})", std::nullopt},
      {"another status", R"({"status":"Running","runId":"r1"})",
       BuilderStarted::answered(JSONValue::parse(R"({"status":"Running","runId":"r1"})"))},
      {"a padded status", R"({"status":" running","runId":"r1"})",
       BuilderStarted::answered(JSONValue::parse(R"({"status":" running","runId":"r1"})"))},
      {"a status of another kind", R"({"status":1})", BuilderStarted::answered(JSONValue::parse(R"({"status":1})"))},
      {"no status", R"({"draftId":"d1"})", BuilderStarted::answered(JSONValue::parse(R"({"draftId":"d1"})"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_space_security_author", c.answer);
    // Kept as a lambda so that the call happens inside the expectation of whichever branch is
    // taken.
    const auto start = [&] {
      return api.startSecurityDraft({.request = "calm"});
    };
    if (c.started) {
      EXPECT_EQ(start(), *c.started);
    } else {
      EXPECT_THAT([&] { (void)start(); }, Throws<VeltoError>(IsUnreadableAnswerTo("velto_space_security_author")));
    }
  }
}

// securityRun uses the velto_author_run_show tool. Its second argument says how many lines the
// caller already has, and the body depends on it.
TEST_F(SpacesAPITest, FollowsASecurityRunThroughTheAuthorRunFollower) {
  std::string lines;
  // Builds 61 lines, "step 0" to "step 60", with a comma before each one except the first so that
  // the list stays valid JSON.
  for (int i = 0; i < 61; ++i) lines += std::string(i ? "," : "") + R"({"text":"step )" + std::to_string(i) + R"("})";
  answer("velto_author_run_show", R"({"run":{"runId":"r1","status":"running","live":true,"lines":[)" + lines + "]}}");

  // With no count, both after and waitMs are left out. With a count, the call also asks for a wait
  // of 15000, and after is capped at 60: 12 is sent as 12, but 61 is sent as 60.
  const struct {
    const char* name;
    std::optional<std::int64_t> after;
    const char* body;
  } cases[] = {
      {"no lines yet", std::nullopt, R"({"runId":"r1"})"},
      {"twelve lines", 12, R"({"after":12,"runId":"r1","waitMs":15000})"},
      {"sixty-one lines", 61, R"({"after":60,"runId":"r1","waitMs":15000})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // onlyBody expects a single request, so those of the previous case have to go first.
    core.clearRequests();
    const BuilderRun run = api.securityRun("r1", c.after);
    EXPECT_EQ(run.lines.size(), 61u);
    EXPECT_EQ(run.lines.back().text, "step 60");
    EXPECT_EQ(onlyBody("velto_author_run_show"), c.body);
  }

  // Starts the count from zero, so that the check below proves neither broken call was sent.
  core.clearRequests();
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.securityRun("r1", -1); }));
  EXPECT_TRUE(failureOf<UnexpectedFailure>([&] { (void)api.securityRun(std::string(41, 'r'), 0); }));
  EXPECT_EQ(core.requestCount(), 0u);
  // Zero is a valid count, so this request does go out. The reply still describes r1, and an
  // answer about another run than the one asked for is unreadable.
  EXPECT_THAT([&] { (void)api.securityRun("r2", 0); }, Throws<VeltoError>(IsUnreadableAnswerTo("velto_author_run_show")));
}

}  // namespace
}  // namespace velto
