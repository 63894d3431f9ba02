// BuilderEnd: how an author run ends, told from the run as the author run show gives it:
// still working, stopped, interrupted, a cap made or previewed, a change written, a question
// for the person, a key needed, a turn of the key assistant, or a failure with its words.
//
// Not the run itself (BuilderRun) nor the operations that start and follow runs.
#ifndef VELTO_CLIENT_AGENTS_BUILDER_END_H_
#define VELTO_CLIENT_AGENTS_BUILDER_END_H_

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/agents/builder_run.h"
#include "client/caps/improve_step.h"

namespace velto {

// One outcome. A value; equal when the same case with equal values. Pages and a made cap's
// link are links the host may open (CapLink::opens); another text gives none.
struct BuilderEnd {
  // The cap writer's own outcomes, as ImproveStep reads them.
  using Question = ImproveStep::Question;
  using NeedsKey = ImproveStep::NeedsKey;
  using Written = ImproveStep::Written;
  struct Made {
    std::string capID;
    std::optional<std::string> url;
    friend bool operator==(const Made&, const Made&) = default;
  };
  struct Preview {
    std::optional<std::string> versionID;
    friend bool operator==(const Preview&, const Preview&) = default;
  };
  struct AssistantAsks {
    std::string assistantID;
    std::string question;
    std::optional<std::string> page;
    friend bool operator==(const AssistantAsks&, const AssistantAsks&) = default;
  };
  struct AssistantPage {
    std::string line;
    std::optional<std::string> page;
    friend bool operator==(const AssistantPage&, const AssistantPage&) = default;
  };
  struct AssistantPaused {
    std::string assistantID;
    std::string message;
    std::optional<std::string> page;
    friend bool operator==(const AssistantPaused&, const AssistantPaused&) = default;
  };
  struct AssistantConnected {
    std::optional<std::string> page;
    friend bool operator==(const AssistantConnected&, const AssistantConnected&) = default;
  };
  struct Failed {
    std::string words;
    friend bool operator==(const Failed&, const Failed&) = default;
  };
  struct Interrupted {
    std::optional<std::string> pickedUpBy;
    friend bool operator==(const Interrupted&, const Interrupted&) = default;
  };
  struct Working {
    friend bool operator==(const Working&, const Working&) = default;
  };
  struct Stopped {
    friend bool operator==(const Stopped&, const Stopped&) = default;
  };

  std::variant<Question, NeedsKey, Written, Made, Preview, AssistantAsks, AssistantPage, AssistantPaused,
               AssistantConnected, Failed, Interrupted, Working, Stopped>
      value;

  // Fixed words.
  static constexpr std::string_view madeNothing = "Velto made nothing of it.";
  static constexpr std::string_view couldNotDo = "Velto couldn't do that.";
  static constexpr std::string_view hasQuestion = "It has a question for you.";
  static constexpr std::string_view hasQuestionLine = "It has a question for you";
  static constexpr std::string_view pausedWords = "It paused.";
  static constexpr std::string_view stoppedWords = "Stopped.";
  static constexpr std::string_view noWayToConnect = "It found no way to connect it.";
  static constexpr std::string_view signInToGoOn = "Sign in to go on";

  // The outcome of `run`: the first rule that applies of running, interrupted, no answer,
  // an "error" in the answer, the key assistant's turn, "made", "preview", "refused" because
  // "stopped", and otherwise the cap writer's step (ImproveStep). Never fails.
  [[nodiscard]] static BuilderEnd of(const BuilderRun& run);

  friend bool operator==(const BuilderEnd&, const BuilderEnd&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_BUILDER_END_H_
