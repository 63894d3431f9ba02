/*
 * Checks how BuilderEnd::of turns a builder run into a single end. The first table covers cap
 * runs, the second runs of the velto_key_assistant tool, whose answers are read by rules of their
 * own. Each case pairs a run built by the helper with the exact end expected, fallback words
 * included, so a change of wording fails here too.
 */
#include "client/agents/builder_end.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace velto {
namespace {

using E = BuilderEnd;

// Fills a BuilderRun by position: the id is r1, live is false, and the start time, lines and
// continued run stay empty. The answer is given as JSON text.
BuilderRun run(std::string status, std::optional<std::string> answer, std::optional<std::string> tool = std::nullopt,
               std::optional<std::string> capID = std::nullopt, std::optional<std::string> pickedUpBy = std::nullopt) {
  std::optional<JSONValue> json;
  // Leaving the optional empty keeps a run without an answer apart from one whose answer holds
  // JSON.
  if (answer) json = JSONValue::parse(*answer);
  return BuilderRun{"r1", std::move(status), false, std::nullopt, {}, std::move(json), std::move(capID),
                    std::nullopt, std::move(pickedUpBy), std::move(tool)};
}

TEST(BuilderEnd, TellsHowACapRunEnds) {
  const struct {
    const char* name;
    // The status is weighed before the answer: a running run is Working even with an error in it.
    // Once done, the mere presence of an error key decides, so a null error with status made still
    // gives Failed.
    BuilderRun run;
    // For a made cap the run's own cap id beats the answer's, c1 over c9, and shareUrl beats url.
    // The javascript link is dropped without turning Made into a failure.
    BuilderEnd end;
  } cases[] = {
      {"running", run("running", R"({"error":{}})"), {E::Working{}}},
      {"interrupted", run("interrupted", std::nullopt, std::nullopt, std::nullopt, "r2"), {E::Interrupted{"r2"}}},
      {"interrupted alone", run("interrupted", std::nullopt), {E::Interrupted{std::nullopt}}},
      {"stopped without an answer", run("stopped", std::nullopt), {E::Stopped{}}},
      {"done without an answer", run("done", std::nullopt), {E::Failed{"Velto made nothing of it."}}},
      {"an error message", run("done", R"({"error":{"message":"  No room. "}})"), {E::Failed{"No room."}}},
      {"an error as text", run("done", R"({"error":"boom"})"), {E::Failed{"Velto couldn't do that."}}},
      {"a null error", run("done", R"({"error":null,"status":"made"})"), {E::Failed{"Velto couldn't do that."}}},
      {"made with nothing", run("done", R"({"status":"made"})"), {E::Made{"", std::nullopt}}},
      {"made with the share link",
       run("done", R"({"status":"made","cap":{"capId":"c9","shareUrl":"https://velto.app/s/1","url":"https://velto.app/c/1"}})",
           std::nullopt, "c1"),
       {E::Made{"c1", "https://velto.app/s/1"}}},
      {"made with its link", run("done", R"({"status":"made","cap":{"capId":"c9","url":" https://velto.app/c/1 "}})"),
       {E::Made{"c9", "https://velto.app/c/1"}}},
      {"made with a link it may not open", run("done", R"j({"status":"made","cap":{"url":"javascript:alert(1)"}})j"),
       {E::Made{"", std::nullopt}}},
      {"preview", run("done", R"({"status":"preview","versionId":"v2"})"), {E::Preview{"v2"}}},
      {"refused as stopped", run("done", R"({"status":"refused","why":"stopped"})"), {E::Stopped{}}},
      {"refused otherwise", run("done", R"({"status":"refused","why":"x","next":"Try later"})"), {E::Failed{"Try later"}}},
      {"refused without words", run("done", R"({"status":"refused"})"), {E::Failed{"Velto didn't change it."}}},
      {"written but unreadable", run("done", R"({"status":"written"})"), {E::Failed{"Velto wrote a change it couldn't show."}}},
      {"a question", run("done", R"({"status":"question","sessionId":"s1","assumptions":["a"]})"),
       {E::Question{"s1", "Velto has a question.", {"a"}}}},
      {"a key needed", run("done", R"({"status":"needs_key"})"), {E::NeedsKey{"Add a connection it needs first.", std::nullopt}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuilderEnd::of(c.run), c.end);
  }
}

TEST(BuilderEnd, TellsTheKeyAssistantsTurn) {
  const std::string page = "https://velto.app/keys/1";
  // The tool name marks these as assistant runs; apart from it they are built like the done runs
  // above.
  const auto assistant = [](const std::string& json) { return run("done", json, "velto_key_assistant"); };
  const struct {
    const char* name;
    // A question becomes AssistantAsks when the assistant has an id and AssistantPage when it has
    // none. A retry counts as Stopped for the exact message with a capital S; the lowercase one
    // gives AssistantPaused, which also accepts a missing id as empty text.
    BuilderRun run;
    // When no key comes of it, the last line not spoken by the person supplies the words: three
    // person lines are skipped to reach "Found nothing". A last entry that is not an object is not
    // skipped, so 5 yields the default words instead of "earlier". An openUrl that is not a link
    // becomes nullopt.
    BuilderEnd end;
  } cases[] = {
      {"a question", assistant(R"({"openUrl":"https://velto.app/keys/1","assistant":{"id":"k1","pending":{"kind":"question"}}})"),
       {E::AssistantAsks{"k1", "It has a question for you.", page}}},
      {"a question without an id", assistant(R"({"assistant":{"pending":{"kind":"question","question":"Which?"}}})"),
       {E::AssistantPage{"It has a question for you", std::nullopt}}},
      {"a retry that stopped", assistant(R"({"assistant":{"pending":{"kind":"retry","message":"Stopped."}}})"), {E::Stopped{}}},
      {"a retry in other case", assistant(R"({"assistant":{"id":"k1","pending":{"kind":"retry","message":"stopped."}}})"),
       {E::AssistantPaused{"k1", "stopped.", std::nullopt}}},
      {"a retry without words", assistant(R"({"assistant":{"pending":{"kind":"retry"}}})"),
       {E::AssistantPaused{"", "It paused.", std::nullopt}}},
      {"a connector", assistant(R"({"assistant":{"pending":{"kind":"connector","title":"Linear"}}})"),
       {E::AssistantPage{"It wrote a connection for Linear, for you to check and connect on Velto's page.", std::nullopt}}},
      {"a secret", assistant(R"({"assistant":{"pending":{"kind":"secret"}}})"),
       {E::AssistantPage{"It needs your secret, on Velto's page", std::nullopt}}},
      {"a sign-in", assistant(R"({"assistant":{"pending":{"kind":"sign_in"}}})"),
       {E::AssistantPage{"Sign in to it to go on", std::nullopt}}},
      {"another kind", assistant(R"({"openUrl":"not a url","assistant":{"pending":{"kind":"other"}}})"),
       {E::AssistantPage{"Sign in to go on", std::nullopt}}},
      {"connected", assistant(R"({"openUrl":"https://velto.app/keys/1","assistant":{"status":"done","keyId":"k"}})"),
       {E::AssistantConnected{page}}},
      {"done without a key", assistant(R"({"assistant":{"status":"done","lines":[{"text":"Found nothing"},
          {"who":"person","text":"a"},{"who":"person","text":"b"},{"who":"person","text":"c"}]}})"),
       {E::Failed{"Found nothing"}}},
      {"a last line without text", assistant(R"({"assistant":{"lines":[{"text":"earlier"},5]}})"),
       {E::Failed{"It found no way to connect it."}}},
      {"no assistant", assistant(R"({})"), {E::Failed{"It found no way to connect it."}}},
      {"an error first", assistant(R"({"error":{},"assistant":{"status":"done","keyId":"k"}})"),
       {E::Failed{"Velto couldn't do that."}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BuilderEnd::of(c.run), c.end);
  }
}

}  // namespace
}  // namespace velto
