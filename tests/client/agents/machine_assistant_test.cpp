/*
 * Checks the report of the assistant programs on a computer: which harnesses it has, their
 * accounts, models and problems, and the owner's choice and policy. A readable report time is the
 * gate for harnesses and inEffect, while choice and policy are read without it. Reading is lenient
 * and drops what breaks a rule; constructors called directly keep the value and report a contract
 * violation instead. Helpers wrap a fragment in a valid report, so a test can vary one harness or
 * account. The last test fetches the report over HTTP as part of a computer's page.
 */
#include "client/agents/machine_assistant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "client/agents/computer_view.h"
#include "client/core/curl_transport.h"
#include "client/core/tool_calls.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "tests/support/contract_recorder_fixture.h"
#include "tests/support/fake_core_server.h"
#include "tests/support/fake_token_provider.h"

namespace velto {
namespace {

using ::testing::ElementsAre;
using ::testing::Field;
using ::testing::IsEmpty;
using ::testing::SizeIs;
using Harness = MachineAssistant::Harness;
using Account = MachineAssistant::Account;

// A member without braces or a trailing comma. Fragments that expect harnesses to be read must
// include it, because a report without a time has none.
constexpr const char* kReported = R"("reportedAt":"2026-03-01T10:00:00Z")";

// Falls back to an empty report when the read fails, so that the test records the failure and goes
// on instead of dereferencing nothing.
MachineAssistant reportOf(const std::string& members) {
  const auto report = MachineAssistant::read(JSONValue::parse("{" + members + "}"));
  EXPECT_TRUE(report.has_value());
  return report.value_or(MachineAssistant{});
}

// A reported machine with the one harness `harness` (a JSON object).
std::optional<Harness> onlyHarness(const std::string& harness) {
  const MachineAssistant report = reportOf(std::string(kReported) + R"(,"harnesses":[)" + harness + "]");
  // Empty here means the reader refused the harness, which is how tests see a rejected fragment.
  if (report.harnesses.empty()) return std::nullopt;
  return report.harnesses.front();
}

// The harness around the account is fixed and valid, so nullopt tells that the account itself was
// refused.
std::optional<Account> onlyAccount(const std::string& account) {
  const auto harness = onlyHarness(R"({"id":"claude","name":"Claude","accounts":[)" + account + "]}");
  if (!harness || harness->accounts.empty()) return std::nullopt;
  return harness->accounts.front();
}

// Counts hours from midnight UTC, which matches the Z at the end of the times in the JSON.
Date march1(int hour) {
  return Date(std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}) + std::chrono::hours(hour);
}

TEST(MachineAssistant, ReadsAFullReport) {
  ScopedContractRecorder contracts;
  // The fragment starts with a comma because it follows the report time. Most members carry a
  // distinct value, so a mix-up of two fields would show.
  const MachineAssistant report = reportOf(std::string(kReported) + R"(,
      "harnesses":[{"id":"codex","name":"Codex","version":"1.2","path":"/usr/bin/codex",
        "runnable":true,"runtime":"node","configModel":"gpt-5","localModels":false,
        "modelsSource":"shipped","efforts":["low","high","low",7,""],
        "models":[{"id":"gpt-5","label":"GPT-5","efforts":["low"],"defaultEffort":"low","isDefault":true}],
        "accounts":[{"kind":"subscription","ref":"me@example.com","signedIn":true,"plan":"Pro",
          "observedAt":"2026-03-01T09:00:00Z",
          "windows":[{"type":"5h","usedPercent":42.5,"resetsAt":"2026-03-01T12:00:00Z"}],
          "problem":{"kind":"usage","at":"2026-03-01T09:30:00Z","model":"gpt-5","words":" Spent "}}]}],
      "inEffect":{"harness":"codex","account":"me@example.com","model":"gpt-5","effort":"low","source":"fleet"},
      "choice":{"harness":"codex","effort":"high"},
      "policy":{"fallback":false,"apiKey":{"allowed":true,"capUsd":50}})");
  EXPECT_TRUE(report.hasReported());
  EXPECT_EQ(report.reportedAt, march1(10));
  ASSERT_THAT(report.harnesses, SizeIs(1));
  const Harness& codex = report.harnesses[0];
  // The label is the name and the version with a space between them.
  EXPECT_EQ(codex.label(), "Codex 1.2");
  EXPECT_EQ(codex.path, "/usr/bin/codex");
  EXPECT_TRUE(codex.runnable);
  EXPECT_EQ(codex.runtime, "node");
  EXPECT_EQ(codex.configModel, "gpt-5");
  EXPECT_EQ(codex.modelsSource, "shipped");
  // The second "low", the number and the empty text are dropped, and the order of the rest is
  // kept.
  EXPECT_THAT(codex.efforts, ElementsAre("low", "high"));
  EXPECT_THAT(codex.models, ElementsAre(MachineAssistant::Model{"gpt-5", "GPT-5", {"low"}, "low", true}));
  ASSERT_THAT(codex.accounts, SizeIs(1));
  const Account& account = codex.accounts[0];
  EXPECT_EQ(account.kind, Account::Kind::subscription);
  EXPECT_EQ(account.ref, "me@example.com");
  // signedIn is an optional boolean. Comparing it with true checks presence and value together;
  // testing the optional alone would also pass for a present false.
  EXPECT_EQ(account.signedIn, true);
  EXPECT_EQ(account.plan, "Pro");
  EXPECT_EQ(account.observedAt, march1(9));
  EXPECT_THAT(account.windows, ElementsAre(MachineAssistant::Window{"5h", 42.5, march1(12)}));
  ASSERT_TRUE(account.problem.has_value());
  // The words of a problem keep their outer spaces, unlike many other texts in these readers.
  EXPECT_EQ(account.problem->words, " Spent ");
  EXPECT_EQ(account.problem->model, "gpt-5");
  EXPECT_EQ(report.inEffect, (MachineAssistant::InEffect{"codex", "me@example.com", "gpt-5", "low",
                                                         MachineAssistant::InEffect::Source::fleet}));
  // The choice named no account or model, so those stay absent instead of being filled from what
  // is in effect.
  EXPECT_EQ(report.choice, (MachineAssistant::Choice{"codex", std::nullopt, std::nullopt, "high"}));
  EXPECT_EQ(report.policy, (MachineAssistant::Policy{false, true, 50}));
  EXPECT_EQ(report.name("codex"), "Codex");
  // A harness that isn't in the report is named by its id, so name() gives usable text even for an
  // unknown one.
  EXPECT_EQ(report.name("claude"), "claude");
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

TEST(MachineAssistant, WithoutAReadableReportTimeOnlyTheChoiceAndPolicyRead) {
  // Each non-empty fragment brings its own comma, so that the empty one still leaves valid JSON. A
  // number isn't accepted as a time, even if it could be one.
  for (const char* reported : {"", R"("reportedAt":"yesterday",)", R"("reportedAt":1700000000,)"}) {
    SCOPED_TRACE(reported);
    const MachineAssistant report = reportOf(std::string(reported) + R"(
        "harnesses":[{"id":"codex","name":"Codex"}],"inEffect":{"harness":"codex","source":"local"},
        "choice":{"harness":"codex"},"policy":{"fallback":true,"apiKey":{"allowed":false}})");
    EXPECT_FALSE(report.hasReported());
    // The harness and inEffect in the text are well formed; they are missing here just because the
    // report has no time.
    EXPECT_THAT(report.harnesses, IsEmpty());
    EXPECT_EQ(report.inEffect, std::nullopt);
    EXPECT_TRUE(report.choice.has_value());
    // The standard policy allows fallback, disallows an API key and has no cap, which is what this
    // JSON says.
    EXPECT_EQ(report.policy, MachineAssistant::Policy::standard());
  }
  // An empty object is a valid report with nothing in it. An array or a missing value isn't a
  // report at all.
  EXPECT_EQ(MachineAssistant::read(JSONValue::parse("{}")), MachineAssistant{});
  EXPECT_EQ(MachineAssistant::read(JSONValue::parse("[]")), std::nullopt);
  EXPECT_EQ(MachineAssistant::read(JSONValueRef()), std::nullopt);
}

TEST(MachineAssistant, KeepsTheFirstSixteenHarnessesEachOnce) {
  std::string harnesses;
  // h0 to h19 are valid and distinct, so the cut from 20 to 16 is the cap at work.
  for (int i = 0; i < 20; ++i) {
    harnesses += (i ? "," : "") + std::string(R"({"id":"h)") + std::to_string(i) + R"(","name":"H"})";
  }
  EXPECT_THAT(reportOf(std::string(kReported) + R"(,"harnesses":[)" + harnesses + "]").harnesses,
              SizeIs(16));

  // The list mixes ids that break the rule, repeats, and overlong names and versions, and two
  // harnesses come through.
  const MachineAssistant report = reportOf(std::string(kReported) + R"(,"harnesses":[
      {"id":"Claude","name":"Upper"},{"id":"9lives","name":"Digit"},
      {"id":")" + std::string(41, 'a') + R"(","name":"Long"},
      {"id":"claude","name":"First"},{"id":"claude","name":"Second","version":"2"},
      {"id":"codex","name":")" + std::string(61, 'n') + R"("},
      {"id":"codex","name":"Codex","version":")" + std::string(81, 'v') + R"("},
      {"id":"codex\n","name":"Newline"},{},[]])");
  ASSERT_THAT(report.harnesses, SizeIs(2));
  EXPECT_EQ(report.harnesses[0].name, "First");
  // The second claude is dropped whole; its version 2 isn't merged into the first.
  EXPECT_EQ(report.harnesses[0].version, std::nullopt);
  // The codex with a name of 61 characters is refused and doesn't use up the id, so the next codex
  // is accepted.
  EXPECT_EQ(report.harnesses[1].id, "codex");
  // A version of 81 characters costs just the version, whereas an overlong name costs the harness.
  EXPECT_EQ(report.harnesses[1].version, std::nullopt);
}

TEST(MachineAssistant, HarnessIDRule) {
  const struct {
    std::string id;
    bool valid;
  } cases[] = {
      {"a", true},           {"claude", true},        {"open-code2", true},
      {std::string(40, 'a'), true}, {std::string(41, 'a'), false}, {"", false},
      {"Claude", false},     {"2claude", false},      {"-claude", false},
      {"clau de", false},    {"claude\n", false},     {"claudé", false},
      {"claude_code", false},
  };
  // An id has 1 to 40 characters, starts with a lowercase ASCII letter and goes on with such
  // letters, digits or hyphens. It isn't trimmed, so "claude\n" fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(MachineAssistant::isHarnessID(c.id), c.valid);
  }
}

TEST(MachineAssistant, AccountsWindowsAndModelsFollowTheirRules) {
  // In JSON the kind is spelled api_key; the enum's own spelling apiKey isn't recognised, and an
  // account without a known kind is dropped.
  EXPECT_EQ(onlyAccount(R"({"kind":"api_key"})")->kind, Account::Kind::apiKey);
  EXPECT_EQ(onlyAccount(R"({"kind":"apiKey"})"), std::nullopt);
  EXPECT_EQ(onlyAccount(R"({"kind":"Local"})"), std::nullopt);
  EXPECT_EQ(onlyAccount(R"({"signedIn":true})"), std::nullopt);
  // Text isn't a boolean, so whether the account is signed in becomes unknown, and the account
  // stays.
  EXPECT_EQ(onlyAccount(R"({"kind":"local","signedIn":"yes"})")->signedIn, std::nullopt);

  const auto windows = onlyAccount(R"({"kind":"local","windows":[
      {"type":"a","usedPercent":100},{"type":"b","usedPercent":100.5},{"type":"c","usedPercent":-1},
      {"type":"d","usedPercent":"50"},{"type":"a","usedPercent":1},{"usedPercent":5},{}]})")->windows;
  // A percentage of 100 is allowed. 100.5, -1 and the text "50" lose the number but keep the
  // window. The second a is a repeat, and windows without a type are dropped.
  EXPECT_THAT(windows, ElementsAre(MachineAssistant::Window{"a", 100.0, std::nullopt},
                                   MachineAssistant::Window{"b", std::nullopt, std::nullopt},
                                   MachineAssistant::Window{"c", std::nullopt, std::nullopt},
                                   MachineAssistant::Window{"d", std::nullopt, std::nullopt}));

  const auto models = onlyHarness(R"({"id":"codex","name":"Codex","models":[
      {"id":"m1","isDefault":false,"default":true},{"id":"m2","isDefault":"yes"},
      {"id":"m3","label":"Three","default":false},{"id":"m1","label":"Again"},{"label":"No id"}]})")->models;
  // Either isDefault or default can mark the default model: m1 has the first false and the second
  // true and counts as default. "yes" isn't a boolean, so m2 doesn't. A missing label is replaced
  // by the id.
  EXPECT_THAT(models, ElementsAre(MachineAssistant::Model{"m1", "m1", {}, std::nullopt, true},
                                  MachineAssistant::Model{"m2", "m2", {}, std::nullopt, false},
                                  MachineAssistant::Model{"m3", "Three", {}, std::nullopt, false}));
}

TEST(MachineAssistant, AProblemNeedsAKnownKindATimeAndCleanWords) {
  const struct {
    const char* name;
    std::string problem;
    bool kept;
  } cases[] = {
      {"usage", R"({"kind":"usage","at":"2026-03-01T09:00:00Z","words":"Spent"})", true},
      {"auth, words with spaces", R"({"kind":"auth","at":"2026-03-01T09:00:00Z","words":"  Sign in  "})", true},
      {"unknown kind", R"({"kind":"quota","at":"2026-03-01T09:00:00Z","words":"Spent"})", false},
      {"no time", R"({"kind":"usage","words":"Spent"})", false},
      {"unreadable time", R"({"kind":"usage","at":"soon","words":"Spent"})", false},
      {"blank words", R"({"kind":"usage","at":"2026-03-01T09:00:00Z","words":"   "})", false},
      {"a line feed", R"({"kind":"usage","at":"2026-03-01T09:00:00Z","words":"Spent\nnow"})", false},
      {"a tab", R"({"kind":"usage","at":"2026-03-01T09:00:00Z","words":"Spent\tnow"})", false},
      {"a format character", R"({"kind":"usage","at":"2026-03-01T09:00:00Z","words":"Spent\u200b"})", false},
      {"301 characters", R"({"kind":"usage","at":"2026-03-01T09:00:00Z","words":")" + std::string(301, 'w') + "\"}", false},
  };
  // Blank words and words with a line feed, a tab or an invisible format character are refused, as
  // are 301 characters. Plain spaces around the words are fine.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto account = onlyAccount(R"({"kind":"local","problem":)" + c.problem + "}");
    // The account must survive even when its problem is dropped, which is why the two are checked
    // separately.
    ASSERT_TRUE(account.has_value());
    EXPECT_EQ(account->problem.has_value(), c.kept);
  }
  // The words are checked for being blank but stored as sent, with both pairs of spaces.
  EXPECT_EQ(onlyAccount(R"({"kind":"local","problem":{"kind":"auth","at":"2026-03-01T09:00:00Z","words":"  Sign in  "}})")
                ->problem->words,
            "  Sign in  ");
}

TEST(MachineAssistant, DerivedValuesOfAHarness) {
  const auto offered = onlyHarness(R"({"id":"codex","name":"Codex","models":[{"id":"own"}],
      "accounts":[{"kind":"local"},{"kind":"local","models":[{"id":"a"},{"id":"b"}]},
                  {"kind":"local","models":[{"id":"c"}]}]})");
  // The first account that lists models decides. The first account here has none, the second
  // offers a and b, and neither c nor the harness's own model is added.
  EXPECT_THAT(offered->offeredModels(), ElementsAre(Field(&MachineAssistant::Model::id, "a"),
                                                   Field(&MachineAssistant::Model::id, "b")));
  // With no account to list models, the harness's own list is offered.
  EXPECT_THAT(onlyHarness(R"({"id":"codex","name":"Codex","models":[{"id":"own"}]})")->offeredModels(),
              ElementsAre(Field(&MachineAssistant::Model::id, "own")));

  // The columns after the accounts are whether there are local models, whether the harness is
  // usable, and its signed-in state.
  const struct {
    const char* name;
    std::string accounts;
    bool local;
    bool usable;
    std::optional<bool> signedIn;
  } cases[] = {
      {"no accounts", "", false, false, std::nullopt},
      {"no accounts, local models", "", true, true, std::nullopt},
      {"unknown", R"({"kind":"local"})", false, true, std::nullopt},
      {"signed out", R"({"kind":"local","signedIn":false})", false, false, false},
      {"signed out, local models", R"({"kind":"local","signedIn":false})", true, true, false},
      {"out and unknown", R"({"kind":"local","signedIn":false},{"kind":"local"})", false, true, std::nullopt},
      {"out and out", R"({"kind":"local","signedIn":false},{"kind":"local","signedIn":false})", false, false, false},
      {"unknown and in", R"({"kind":"local"},{"kind":"local","signedIn":true})", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The accounts are pasted between the brackets, so a case with two of them carries its own
    // comma.
    const auto harness = onlyHarness(R"({"id":"codex","name":"Codex","localModels":)" +
                                     std::string(c.local ? "true" : "false") + R"(,"accounts":[)" +
                                     c.accounts + "]}");
    ASSERT_TRUE(harness.has_value());
    // Local models make a harness usable by themselves. Otherwise it takes an account that isn't
    // known to be signed out, so an unknown state counts as usable.
    EXPECT_EQ(harness->usable(), c.usable);
    // One signed-in account is enough for true. False needs each account to be signed out; one
    // signed out and one unknown gives no answer, and so does having no accounts.
    EXPECT_EQ(harness->signedIn(), c.signedIn);
  }
}

TEST(MachineAssistant, PolicyAndChoiceRules) {
  const struct {
    std::string policy;
    std::optional<MachineAssistant::Policy> expected;
  } cases[] = {
      {R"({"fallback":true,"apiKey":{"allowed":true,"capUsd":10000}})", MachineAssistant::Policy{true, true, 10000}},
      {R"({"fallback":true,"apiKey":{"allowed":true,"capUsd":0}})", MachineAssistant::Policy{true, true, std::nullopt}},
      {R"({"fallback":true,"apiKey":{"allowed":true,"capUsd":10001}})", MachineAssistant::Policy{true, true, std::nullopt}},
      {R"({"fallback":true,"apiKey":{"allowed":true,"capUsd":2.5}})", MachineAssistant::Policy{true, true, std::nullopt}},
      {R"({"fallback":true,"apiKey":{"allowed":true,"capUsd":"5"}})", MachineAssistant::Policy{true, true, std::nullopt}},
      {R"({"fallback":true})", std::nullopt},
      {R"({"fallback":"yes","apiKey":{"allowed":true}})", std::nullopt},
      {R"({"fallback":true,"apiKey":{"allowed":1}})", std::nullopt},
      {R"({})", std::nullopt},
  };
  // fallback and allowed must both be booleans, or there is no policy. A bad cap costs just the
  // cap: 10000 is kept, while 0, 10001, 2.5 and "5" leave it absent.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.policy);
    EXPECT_EQ(reportOf(R"("policy":)" + c.policy).policy, c.expected);
  }
  // A choice needs a valid harness id, but a model of 121 characters is dropped without losing the
  // choice.
  EXPECT_EQ(reportOf(R"("choice":{"harness":"Codex"})").choice, std::nullopt);
  EXPECT_EQ(reportOf(R"("choice":{"harness":"codex","model":")" + std::string(121, 'm') + R"("})").choice,
            (MachineAssistant::Choice{"codex", std::nullopt, std::nullopt, std::nullopt}));
  // An unknown source drops the whole inEffect, even though its harness is valid.
  EXPECT_EQ(reportOf(std::string(kReported) + R"(,"inEffect":{"harness":"codex","source":"Fleet"})").inEffect,
            std::nullopt);
}

TEST(MachineAssistant, ConstructorsReportBrokenRulesAndStillBuild) {
  ScopedContractRecorder contracts;
  // Each argument breaks its own rule: a capital in the id, an empty account, a model of 121
  // characters and an effort of 21.
  const MachineAssistant::Choice choice("Codex", "", std::string(121, 'm'), std::string(21, 'e'));
  EXPECT_EQ(choice.harness, "Codex");
  const MachineAssistant::Policy policy(true, true, 0);
  // The cap of 0 is stored as given, where the JSON reader would have left it absent. Code that
  // builds these values must check them first.
  EXPECT_EQ(policy.capUsd, 0);
  constexpr const char* kFile = "VeltoClient/machine_assistant.cpp";
  // The violations come in the order in which the values are checked: four from the choice, then
  // the cap from the policy.
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a harness by its id", kFile),
                          IsViolation(ContractKind::precondition, "an account of 1 to 512 characters", kFile),
                          IsViolation(ContractKind::precondition, "a model of 1 to 120 characters", kFile),
                          IsViolation(ContractKind::precondition, "an effort of 1 to 20 characters", kFile),
                          IsViolation(ContractKind::precondition, "a cap of 1 to 10000 dollars", kFile)));
  // Both ends of the cap range are allowed values.
  EXPECT_TRUE(MachineAssistant::capRange.contains(1));
  EXPECT_TRUE(MachineAssistant::capRange.contains(10000));
  EXPECT_FALSE(MachineAssistant::capRange.contains(10001));
  EXPECT_EQ(MachineAssistant::Policy::standard(), (MachineAssistant::Policy{true, false, std::nullopt}));
}

TEST(MachineAssistantProblem, OffersTheVendorsUsagePageForASpentWindow) {
  ScopedContractRecorder contracts;
  // Built directly with a kind, a time, no model and the words, so no JSON rule affects the
  // result.
  MachineAssistant::Problem usage{"usage", march1(9), std::nullopt, "Spent"};
  const struct {
    const char* harness;
    std::optional<std::string> url;
  } cases[] = {
      {"claude", "https://claude.ai/settings/usage"},
      {"codex", "https://chatgpt.com/codex/settings/usage"},
      {"gemini", std::nullopt},
      {"Claude", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.harness);
    // A spent window gives the same title and action for any of these harnesses, but just claude
    // and codex get a link. The id is matched exactly, so "Claude" has none.
    EXPECT_EQ(usage.failed(c.harness), (MachineAssistant::Failed{"Out of credits", "Top up", c.url}));
  }
  // One origin ends in a slash and the other doesn't. The results show that the slash isn't
  // doubled when the page's path is added.
  const VendorUsagePages staging{"https://claude.staging.example/", "https://chat.staging.example"};
  EXPECT_EQ(usage.failed("claude", staging)->url, "https://claude.staging.example/settings/usage");
  EXPECT_EQ(usage.failed("codex", staging)->url, "https://chat.staging.example/codex/settings/usage");

  MachineAssistant::Problem auth = usage;
  auth.kind = "auth";
  // A failed sign-in has nothing to top up, so it yields no such message.
  EXPECT_EQ(auth.failed("claude"), std::nullopt);
  // Checked before the empty harness is passed, so the violation found afterwards must come from
  // that call.
  EXPECT_THAT(contracts.violations(), IsEmpty());

  (void)usage.failed("");
  EXPECT_THAT(contracts.violations(),
              ElementsAre(IsViolation(ContractKind::precondition, "a harness",
                                      "VeltoClient/machine_assistant.cpp")));
}

TEST(MachineAssistant, FixedWordsAndRawValues) {
  // ElementsAre fixes the order as well as the contents of these kinds.
  EXPECT_THAT(MachineAssistant::Problem::kinds, ElementsAre("model", "auth", "usage"));
  // Listed in the order of allCases, because the loop below compares the two by index. A reordered
  // enum needs the same change here.
  const std::pair<Account::Kind, const char*> kinds[] = {
      {Account::Kind::subscription, "subscription"}, {Account::Kind::apiKey, "api_key"},
      {Account::Kind::local, "local"}, {Account::Kind::unknown, "unknown"}};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    EXPECT_EQ(rawValue(kinds[i].first), kinds[i].second);
    EXPECT_EQ(allCases<Account::Kind>()[i], kinds[i].first);
  }
  using Source = MachineAssistant::InEffect::Source;
  EXPECT_THAT(allCases<Source>(), ElementsAre(Source::fleet, Source::local, Source::automatic));
  EXPECT_EQ(rawValue(Source::automatic), "automatic");
  // These defaults are the origins used when failed() is called without pages of its own.
  EXPECT_EQ(VendorUsagePages{}.claudeOrigin, "https://claude.ai");
  EXPECT_EQ(VendorUsagePages{}.chatGPTOrigin, "https://chatgpt.com");
}

// The report as it reaches the client inside a computer's page, over the loopback fake
// Core server through the tool client.
TEST(MachineAssistant, ReadFromAComputerPageFetchedOverHTTP) {
  ScopedContractRecorder contracts;
  FakeCoreServer core;
  // The device id is sent in capitals and the report time has microseconds, to cover both on the
  // way through a real response.
  core.on("POST", "/agent/api/v1/velto_computer_show", Reply::json(R"({"computer":{
      "deviceId":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Studio",
      "assistant":{"reportedAt":"2026-03-01T10:00:00.123456Z",
        "harnesses":[{"id":"claude","name":"Claude Code","accounts":[{"kind":"subscription",
          "signedIn":true,"problem":{"kind":"usage","at":"2026-03-01T09:00:00Z","words":"Spent"}}]}],
        "inEffect":{"harness":"claude","source":"automatic"},
        "policy":{"fallback":true,"apiKey":{"allowed":false}}}}})"));
  const auto tokens = std::make_shared<FakeTokenProvider>();
  const VeltoHTTP http{VeltoHTTP::Options{}};
  const ToolClient tools({.server = VeltoServer::fromOrigin(core.origin()),
                          .tokens = tokens,
                          .http = http});

  const auto answer = tools.call<JSONValue>(Tool("velto_computer_show"),
                                            JSONValue(JSONValue::Object{{"deviceId", "0f8fad5b-d9cb-469f-a165-70867728950e"}}),
                                            30);
  // The page sits under the member computer of the answer, so the view is read from there and not
  // from the whole answer.
  const auto view = ComputerView::read(answer["computer"]);

  EXPECT_EQ(core.lastRequest().body, R"({"deviceId":"0f8fad5b-d9cb-469f-a165-70867728950e"})");
  // The assistant is optional inside an optional view; both are checked before the reference below
  // is taken.
  ASSERT_TRUE(view.has_value() && view->assistant.has_value());
  const MachineAssistant& report = *view->assistant;
  // The time was sent with .123456 seconds and is kept to the millisecond: 123 stays and the last
  // three digits are cut.
  EXPECT_EQ(report.reportedAt, march1(10) + std::chrono::milliseconds(123));
  ASSERT_THAT(report.harnesses, SizeIs(1));
  EXPECT_EQ(report.name("claude"), "Claude Code");
  EXPECT_EQ(report.harnesses[0].signedIn(), true);
  // The link depends on the harness id passed in, because the problem itself doesn't know which
  // harness it belongs to.
  EXPECT_EQ(report.harnesses[0].accounts[0].problem->failed("claude")->url,
            "https://claude.ai/settings/usage");
  EXPECT_EQ(report.inEffect->source, MachineAssistant::InEffect::Source::automatic);
  EXPECT_EQ(report.policy, MachineAssistant::Policy::standard());
  EXPECT_THAT(contracts.violations(), IsEmpty());
}

}  // namespace
}  // namespace velto
