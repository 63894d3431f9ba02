/*
 * Sorts an author run into one outcome by testing rules in order, the first match winning. The
 * run's own status comes first, then whether there is an answer, then an error in it; only after
 * that does the tool decide between the key assistant's rules and those for caps. What no rule
 * claims is read as an ImproveStep. Texts that are missing are replaced by fixed words, and page
 * links pass through CapLink::openable, so an outcome carries no link the host would not open.
 */
#include "client/agents/builder_end.h"

#include <utility>

#include "client/caps/cap_link.h"
#include "client/core/answer_reading.h"
#include "client/core/json_value.h"

namespace velto {
namespace {

constexpr std::string_view kKeyAssistant = "velto_key_assistant";

std::optional<std::string> textOf(JSONValueRef value) { return JSONValue::readText(value); }

std::string joined(std::string_view before, const std::string& middle, std::string_view after) {
  std::string line(before);
  line.append(middle).append(after);
  return line;
}

// The key assistant's turn, from an answer without "error".
BuilderEnd keyAssistantEnd(JSONValueRef answer) {
  const auto url = textOf(answer["openUrl"]);
  const std::optional<std::string> page = url ? CapLink::openable(*url) : std::nullopt;
  const JSONValueRef assistant = answer["assistant"];
  const std::string id = textOf(assistant["id"]).value_or("");
  const JSONValueRef pending = assistant["pending"];
  // A pending step is looked at before the status, so an assistant still waiting on the person is
  // not reported as connected.
  if (const auto kind = pending["kind"].string()) {
    if (*kind == "question") {
      // Without an id an answer could not be tied to an assistant, so the question becomes a plain
      // page line instead.
      if (!id.empty()) {
        return {BuilderEnd::AssistantAsks{
            id, textOf(pending["question"]).value_or(std::string(BuilderEnd::hasQuestion)), page}};
      }
      return {BuilderEnd::AssistantPage{std::string(BuilderEnd::hasQuestionLine), page}};
    }
    if (*kind == "retry") {
      std::string message = textOf(pending["message"]).value_or(std::string(BuilderEnd::pausedWords));
      // A retry whose message is exactly "Stopped." is the person's stop, not a pause to resume.
      if (message == BuilderEnd::stoppedWords) return {BuilderEnd::Stopped{}};
      return {BuilderEnd::AssistantPaused{id, std::move(message), page}};
    }
    std::string line;
    if (*kind == "connector") {
      line = joined("It wrote a connection for ", textOf(pending["title"]).value_or("it"),
                    ", for you to check and connect on Velto's page.");
    } else if (*kind == "secret") {
      line = joined("It needs your ", textOf(pending["label"]).value_or("secret"), ", on Velto's page");
    } else if (*kind == "sign_in") {
      line = joined("Sign in to ", textOf(pending["host"]).value_or("it"), " to go on");
    } else {
      // A pending kind not known here still sends the person to the page, with general words.
      line = std::string(BuilderEnd::signInToGoOn);
    }
    return {BuilderEnd::AssistantPage{std::move(line), page}};
  }
  // "done" counts only with a key id; otherwise the lines below supply the words of a failure.
  if (assistant["status"].string() == std::optional<std::string_view>("done") && textOf(assistant["keyId"])) {
    return {BuilderEnd::AssistantConnected{page}};
  }
  // Walks from the newest line back to the first not written by the person. With "No API found"
  // from the assistant and then "Try again" from the person, the failure says "No API found". If
  // that line has no text, the fixed words are used and no older line is tried.
  const auto lines = reading::items(assistant["lines"]);
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const bool persons = line->object() != nullptr && (*line)["who"].string() == std::optional<std::string_view>("person");
    if (persons) continue;
    return {BuilderEnd::Failed{textOf((*line)["text"]).value_or(std::string(BuilderEnd::noWayToConnect))}};
  }
  return {BuilderEnd::Failed{std::string(BuilderEnd::noWayToConnect)}};
}

}  // namespace

BuilderEnd BuilderEnd::of(const BuilderRun& run) {
  if (run.status == "running") return {Working{}};
  if (run.status == "interrupted") return {Interrupted{run.pickedUpBy}};
  // "stopped" decides only when there is no answer; a stopped run that has one is judged by it.
  if (!run.answer) {
    if (run.status == "stopped") return {Stopped{}};
    return {Failed{std::string(madeNothing)}};
  }
  const JSONValue& answer = *run.answer;
  if (answer["error"]) return {Failed{textOf(answer["error"]["message"]).value_or(std::string(couldNotDo))}};
  if (run.tool == kKeyAssistant) return keyAssistantEnd(answer);
  const auto status = answer["status"].string();
  if (status == std::optional<std::string_view>("made")) {
    const JSONValueRef cap = answer["cap"];
    std::optional<std::string> url = textOf(cap["shareUrl"]);
    // Falls back only when shareUrl does not read as text; one that reads but may not be opened
    // leaves no link.
    if (!url) url = textOf(cap["url"]);
    // A link the host opens: only one the one link rule of caps takes.
    return {Made{run.capID ? *run.capID : textOf(cap["capId"]).value_or(""), CapLink::openable(std::move(url))}};
  }
  if (status == std::optional<std::string_view>("preview")) return {Preview{textOf(answer["versionId"])}};
  // A refusal for another reason goes on to ImproveStep.
  if (status == std::optional<std::string_view>("refused") &&
      answer["why"].string() == std::optional<std::string_view>("stopped")) {
    return {Stopped{}};
  }
  ImproveStep step = ImproveStep::read(answer);
  if (auto* written = std::get_if<Written>(&step.step)) return {std::move(*written)};
  if (auto* question = std::get_if<Question>(&step.step)) return {std::move(*question)};
  if (auto* needsKey = std::get_if<NeedsKey>(&step.step)) return {std::move(*needsKey)};
  // std::get throws on any other alternative, so a new kind of step needs its own branch above.
  return {Failed{std::move(std::get<ImproveStep::Refused>(step.step).reason)}};
}

}  // namespace velto
