/*
 * Runs the approval calls of the stream API against canned tool answers: deciding an approval,
 * finding the use request behind a card, and reading a cap's limits. A test sets a tool's answer,
 * makes the call, then compares the path and body of the request as exact text. Three outcomes are
 * kept apart: a bad argument stops the call before anything is sent, an answer without the item
 * asked for gives nullopt, and an answer that can't be read throws an error naming the tool.
 * Length limits are tried at the last accepted value and one past it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "client/core/velto_error.h"
#include "client/waiting/stream_api.h"
#include "contract/unexpected_failure.h"
#include "tests/client/waiting/waiting_api_test_support.h"
#include "tests/client/waiting/waiting_test_json.h"
#include "tests/support/velto_error_matcher.h"

namespace velto {
namespace {

using ::testing::IsEmpty;
using ::testing::Throws;
using testing::failureOf;
using testing::jsonArray;
using testing::toolPath;
using testing::WaitingAreaTest;

constexpr const char* kFile = "VeltoClient/approval_operations.cpp";
// Must agree with the command text in kUseDetail, which spells the same digest out again. A digest
// that does not belong to its text makes the answer unreadable, so a change to the text needs a
// new digest in both places.
constexpr const char* kPushHash =
    "16f880284c51ff513ff5465f0082c75d9c7ebb186e65e98b4fa362534044846a";
// The smallest detail these tests read as a use: its kind, who asks, the cap's title and the
// command with its digest. Adjacent literals join into one line of JSON.
constexpr const char* kUseDetail =
    R"({"kind":"use","who":"Scout","cap":{"title":"Deploys"},"command":{"text":)"
    R"("git push origin main","folder":"/srv","sha256":)"
    R"("16f880284c51ff513ff5465f0082c75d9c7ebb186e65e98b4fa362534044846a"}})";

// Compares the whole message, so the tool's name and the wording are both fixed here.
MATCHER_P(IsUnreadable, tool, "") {
  return arg.code == VeltoError::Code::unreadable &&
         arg.message == "Velto's answer to " + std::string(tool) +
                            " couldn't be read. This app may need an update.";
}

// A card of the card list.
std::string card(const std::string& kind, const std::string& ref,
                 const std::string& detail = kUseDetail) {
  // detail goes in as raw JSON and must be a complete value. kind and ref are put between quotes
  // without escaping, so they can't contain quotes or backslashes.
  return R"({"kind":")" + kind + R"(","ref":")" + ref + R"(","detail":)" + detail + "}";
}

// The bodies are compared as text, so member order counts: it is alphabetical, whatever the order
// of the fields in the call. Optional members appear only when set.
TEST_F(WaitingAreaTest, DecidesApprovalsWithExactlyTheMembersAsked) {
  answer("velto_approval_decide", R"({"status":"held","effectiveAt":"2024-05-01T10:20:30Z"})");
  // The longest id that is accepted; the next test refuses 211.
  const std::string id210(210, 'a');
  const struct {
    const char* name;
    // Kept as a function so that the request is sent inside the loop, after the earlier ones are
    // cleared.
    std::function<JSONValue()> call;
    std::string body;
  } cases[] = {
      {"allow held",
       [&] {
         return stream.decide({.approvalId = "ap1",
                               .kind = ApprovalKind::cap,
                               .decision = ApprovalDecision::allow,
                               .hold = true});
       },
       R"({"approvalId":"ap1","decision":"allow","hold":true,"kind":"cap"})"},
      {"allow not held",
       [&] {
         // hold is left at its default, and the body then has no "hold" member at all, rather than
         // a false one.
         return stream.decide({.approvalId = "ap1",
                               .kind = ApprovalKind::turns,
                               .decision = ApprovalDecision::allow});
       },
       R"({"approvalId":"ap1","decision":"allow","kind":"turns"})"},
      {"a use allowed as shown",
       [&] {
         // The digest of the command the user saw goes along as "shown". Only allowing a use may
         // carry it, as the refusals in the next test spell out.
         return stream.decide({.approvalId = "ap1",
                               .kind = ApprovalKind::use,
                               .decision = ApprovalDecision::allow,
                               .shown = std::string(kPushHash)});
       },
       R"({"approvalId":"ap1","decision":"allow","kind":"use","shown":")" + std::string(kPushHash) +
           R"("})"},
      {"a space proposal withdrawn",
       [&] {
         // The kind's name on the wire is in snake case: spaceProposal is sent as
         // "space_proposal", and publicCap below as "public_cap".
         return stream.decide({.approvalId = "ap1",
                               .kind = ApprovalKind::spaceProposal,
                               .decision = ApprovalDecision::withdraw});
       },
       R"({"approvalId":"ap1","decision":"withdraw","kind":"space_proposal"})"},
      {"a public cap denied, id of 210",
       [&] {
         return stream.decide({.approvalId = id210,
                               .kind = ApprovalKind::publicCap,
                               .decision = ApprovalDecision::deny});
       },
       R"({"approvalId":")" + id210 + R"(","decision":"deny","kind":"public_cap"})"},
      {"a version",
       [&] {
         return stream.decide({.approvalId = "ap1",
                               .kind = ApprovalKind::version,
                               .decision = ApprovalDecision::allow});
       },
       R"({"approvalId":"ap1","decision":"allow","kind":"version"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, requests of earlier cases would still be on record and onlyRequest() could not
    // single out this one.
    core.clearRequests();
    const JSONValue answerValue = c.call();
    const RecordedRequest request = onlyRequest();
    EXPECT_EQ(request.path, toolPath("velto_approval_decide"));
    EXPECT_EQ(request.body, c.body);
    // The tool's answer comes back to the caller as JSON, so "held" can be read straight from it.
    EXPECT_EQ(answerValue["status"].string(), "held");
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, RefusesBrokenApprovalPreconditionsWithoutSending) {
  // Both tools have an answer ready, so a refusal can't be mistaken for a call that failed for
  // lack of one.
  answer("velto_approval_decide", "{}");
  answer("velto_caps", R"({"caps":[]})");
  std::string upper(kPushHash);
  // Raises only the letters a to f and keeps the digits. The result is the same number in hex, yet
  // it must be refused, because digests are taken in lower case only.
  for (char& c : upper) c = c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
  const auto use = ApprovalKind::use;
  const auto allow = ApprovalDecision::allow;
  const struct {
    const char* name;
    std::function<void()> call;
    // The words expected in the refusal. Several cases share a phrase because they break the same
    // rule in different ways, such as a digest of 63 characters and one given with a deny.
    const char* phrase;
  } cases[] = {
      {"an empty approval id",
       [&] { (void)stream.decide({.approvalId = "", .kind = use, .decision = allow}); },
       "an approval is named by its id"},
      {"an approval id of 211",
       [&] {
         (void)stream.decide({.approvalId = std::string(211, 'a'), .kind = use, .decision = allow});
       },
       "an approval is named by its id"},
      {"a held deny",
       [&] {
         (void)stream.decide({.approvalId = "ap1",
                              .kind = ApprovalKind::cap,
                              .decision = ApprovalDecision::deny,
                              .hold = true});
       },
       "only an Allow is held"},
      {"a held withdrawal",
       [&] {
         (void)stream.decide({.approvalId = "ap1",
                              .kind = ApprovalKind::cap,
                              .decision = ApprovalDecision::withdraw,
                              .hold = true});
       },
       "only an Allow is held"},
      {"an upper-case digest",
       [&] {
         (void)stream.decide({.approvalId = "ap1", .kind = use, .decision = allow, .shown = upper});
       },
       "only a use's Allow says what was shown, by its hash"},
      {"a digest of 63",
       [&] {
         (void)stream.decide(
             {.approvalId = "ap1", .kind = use, .decision = allow, .shown = std::string(63, 'a')});
       },
       "only a use's Allow says what was shown, by its hash"},
      {"shown for a cap",
       [&] {
         (void)stream.decide({.approvalId = "ap1",
                              .kind = ApprovalKind::cap,
                              .decision = allow,
                              .shown = std::string(kPushHash)});
       },
       "only a use's Allow says what was shown, by its hash"},
      {"shown with a deny",
       [&] {
         (void)stream.decide({.approvalId = "ap1",
                              .kind = use,
                              .decision = ApprovalDecision::deny,
                              .shown = std::string(kPushHash)});
       },
       "only a use's Allow says what was shown, by its hash"},
      {"an empty cap id", [&] { (void)stream.limits(""); }, "a cap is named by its id"},
      {"a cap id of 41", [&] { (void)stream.limits(std::string(41, 'c')); },
       "a cap is named by its id"},
  };
  // kFile goes along as the source file that the refusals are expected to come from.
  expectRefusedBeforeSending(cases, kFile);
}

TEST_F(WaitingAreaTest, FindsTheUseRequestBehindAWaitingCard) {
  // Entries that are no card, such as 7 and {}, are passed over without spoiling the list. The
  // last card has the ref asked for, but its detail is of kind "cap" and names nobody. Scout and
  // Deploys can come only from kUseDetail, so that card must not be the one read.
  answer("velto_card_list",
         R"({"cards":[7,{},)" + card("cap", "u-1") + "," + card("use", "u-2") + "," +
             card("USE", "U-1") + "," + card("use", "u-1", R"({"kind":"cap"})") + "]}");
  const auto review = stream.use("u-1");
  const RecordedRequest request = onlyRequest();
  EXPECT_EQ(request.path, toolPath("velto_card_list"));
  // The tool is asked for waiting uses in general, at most 100. The id is not sent, so the match
  // is made on this side.
  EXPECT_EQ(request.body, R"({"kind":"use","limit":100,"state":"waiting"})");
  ASSERT_TRUE(review.has_value());
  EXPECT_EQ(review->id, "u-1");
  EXPECT_EQ(review->who, "Scout");
  EXPECT_EQ(review->cap, "Deploys");
  ASSERT_TRUE(review->command.has_value());
  EXPECT_EQ(review->command->sha256, kPushHash);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

// The limit holds even when the tool sends more cards than the 100 it was asked for.
TEST_F(WaitingAreaTest, LooksAtTheFirstHundredCardsOnly) {
  answer("velto_card_list",
         R"({"cards":)" + jsonArray(101, [](int i) {
           // Indexes start at 0, so the only match, at index 100, is the 101st card, one past the
           // bound.
           return card("use", i == 100 ? "u-1" : "other-" + std::to_string(i));
         }) + "}");
  EXPECT_EQ(stream.use("u-1"), std::nullopt);

  // An empty list is a valid answer that finds nothing, not an error.
  answer("velto_card_list", R"({"cards":[]})");
  EXPECT_EQ(stream.use("u-1"), std::nullopt);
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, RefusesARequestIDItCannotName) {
  answer("velto_card_list", R"({"cards":[]})");
  // A tab, a line break, a space, 201 characters and no characters at all are each refused with an
  // invalidInput error whose message can be shown to the user.
  for (const std::string& id : {std::string("u\t1"), std::string("u\n1"), std::string("u 1"),
                                std::string(201, 'u'), std::string()}) {
    // Shortens the trace, as one of the ids is 201 characters long.
    SCOPED_TRACE(id.substr(0, 10));
    EXPECT_THAT([&] { (void)stream.use(id); },
                Throws<VeltoError>(IsVeltoError(VeltoError::Code::invalidInput,
                                                "Velto couldn't name that request.")));
  }
  // Has to come before the next line, which sends a request. There an id of 200 characters is
  // accepted and simply not found in the empty list.
  EXPECT_EQ(core.requestCount(), 0u);
  EXPECT_EQ(stream.use(std::string(200, 'u')), std::nullopt);
}

// A missing or misshapen card list is an error, not an empty result. So is a broken detail on the
// card asked for: it throws instead of being skipped like the stray entries in the test above.
TEST_F(WaitingAreaTest, RefusesAnUnreadableCardListOrUseDetail) {
  const struct {
    const char* name;
    std::string answer;
  } cases[] = {
      {"cards an object", R"({"cards":{}})"},
      {"no cards", "{}"},
      {"a detail without a who", R"({"cards":[)" +
                                     card("use", "u-1", R"({"kind":"use","cap":{"title":"T"}})") +
                                     "]}"},
      {"a command whose digest is not of its words",
       R"({"cards":[)" +
           card("use", "u-1",
                R"({"kind":"use","who":"W","cap":{"title":"T"},"command":{"text":"rm -rf /",)"
                R"("folder":"","sha256":")" +
                    std::string(kPushHash) + R"("}})") +
           "]}"},
  };
  // The last case pairs the digest of the push command with other words. Reading it must fail, so
  // that a command is not presented under a digest that belongs to another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    answer("velto_card_list", c.answer);
    EXPECT_THAT([&] { (void)stream.use("u-1"); },
                Throws<VeltoError>(IsUnreadable("velto_card_list")));
  }
  // A bad answer is the tool's doing and not a broken rule in the app, so it leaves no contract
  // report.
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST_F(WaitingAreaTest, ReadsTheLimitsOfTheCapAskedFor) {
  // Ids are matched exactly and the first match wins: "CAP-1" is passed over, and the later
  // "cap-1" titled "Second" is never returned.
  answer("velto_caps",
         R"({"caps":[{"capId":"CAP-1"},{"capId":"cap-1","handle":"deploy","title":"Deploys",)"
         R"("expiresAt":"soon","turnsLeft":4,"operations":[{"op":"git.push","does":"Pushes",)"
         R"("category":"write"}]},{"capId":"cap-1","title":"Second"}]})");
  const auto limits = stream.limits("cap-1");
  const RecordedRequest request = onlyRequest();
  EXPECT_EQ(request.path, toolPath("velto_caps"));
  // The request names no cap. All of them are asked for, and the one wanted is picked from the
  // answer.
  EXPECT_EQ(request.body, "{}");
  ASSERT_TRUE(limits.has_value());
  EXPECT_EQ(limits->title, "Deploys");
  EXPECT_EQ(limits->handle, "deploy");
  // The expiry is handed on as the text received, so even "soon" passes without being read as a
  // date.
  EXPECT_EQ(limits->expiresAt, "soon");
  EXPECT_EQ(limits->turnsLeft, 4);
  ASSERT_TRUE(limits->operations.has_value());
  // The outer parentheses keep the commas in the braces from splitting the macro's arguments.
  EXPECT_EQ(limits->operations->at(0),
            (StreamCapLimits::Operation{"git.push", "Pushes", "write"}));
  EXPECT_EQ(stream.limits("Cap-1"), std::nullopt);
  // 40 characters is the longest cap id accepted; 41 is refused in the preconditions test.
  EXPECT_EQ(stream.limits(std::string(40, 'c')), std::nullopt);

  // The cap past the bound of 1,000 is never read.
  answer("velto_caps", R"({"caps":)" + jsonArray(1001, [](int i) {
           return R"({"capId":"c)" + std::to_string(i) + R"("})";
         }) + "}");
  // The ids count from c0, so c999 is the 1,000th cap and still found, while c1000 is the 1,001st.
  EXPECT_TRUE(stream.limits("c999").has_value());
  EXPECT_EQ(stream.limits("c1000"), std::nullopt);

  // No list, a cap without its id, and an operation without its "op". Unlike a stray entry among
  // the cards, a cap without an id makes the whole answer unreadable.
  for (const char* bad : {"{}", R"({"caps":[{"title":"T"}]})",
                          R"({"caps":[{"capId":"c","operations":[{"does":"x"}]}]})"}) {
    SCOPED_TRACE(bad);
    answer("velto_caps", bad);
    EXPECT_THAT([&] { (void)stream.limits("c"); }, Throws<VeltoError>(IsUnreadable("velto_caps")));
  }
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
