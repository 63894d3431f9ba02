// The sentences of a work projection and of an update a computer needs: the members of
// ConversationWork and WorkUpdateDetail that turn what was read into words.
#include <span>
#include <string_view>

#include "client/conversations/conversation_work.h"
#include "client/conversations/work_update_detail.h"
#include "contract/check.h"

namespace velto {

namespace {

// The harness named when the work names none.
constexpr std::string_view kAskedHarness = "The harness asked for";
// The subject of an update without an owner or a computer.
constexpr std::string_view kAnsweringComputer = "The computer that would answer";
// The computer of a lost machine without a label.
constexpr std::string_view kTheComputer = "The computer";

// One row of a lookup table; both views point at string literals, so they stay valid for the whole
// run.
struct Words {
  std::string_view key;
  std::string_view words;
};

// Keys are matched exactly, and the first match wins. Several keys may share a sentence, as the
// three spellings of exhausted retries do.
constexpr Words kDeliveryIssues[] = {
    {"audience_scope_changed",
     "The conversation’s audience or access changed. The result remains private."},
    {"task_stopped", "This task was stopped. The result remains private."},
    {"stopped", "This task was stopped. The result remains private."},
    {"authority_revoked", "The task’s authority ended. The result remains private."},
    {"selection_invalid", "The selected report needs correction before it can be shared."},
    {"retries_exhausted",
     "Automatic sharing retries ended. The saved result is available privately."},
    {"retry_exhausted",
     "Automatic sharing retries ended. The saved result is available privately."},
    {"delivery_retry_exhausted",
     "Automatic sharing retries ended. The saved result is available privately."},
};
// Used for an issue the table does not list, so a new key still gives the reader a sentence.
constexpr std::string_view kOtherDeliveryIssue =
    "The selected result could not be shared. Open the private conversation for its "
    "disposition.";

// Holds just the reasons whose sentence is fixed; those that name a harness or a computer are
// composed in waitingWords() before this table is consulted.
constexpr Words kWaitingReasons[] = {
    {"signed_out", "The selected computer is signed out."},
    {"paused", "The selected computer is paused."},
    {"work_disabled", "The selected computer is not taking assistant work."},
    {"offline", "Waiting for the selected computer to reconnect."},
};
constexpr std::string_view kOtherWaitingReason = "Waiting for the selected computer.";

// None means the key is not listed, which leaves the choice of a fallback sentence to the caller.
std::optional<std::string_view> wordsOf(std::span<const Words> table, std::string_view key) {
  for (const Words& entry : table) {
    if (entry.key == key) return entry.words;
  }
  return std::nullopt;
}

// The label of a computer that may be named: present, not empty and not "Velto".
std::optional<std::string> namedMachine(const std::optional<std::string>& label) {
  if (!label || label->empty() || *label == ConversationWork::veltoLabel) return std::nullopt;
  return label;
}

}  // namespace

// Picks one sentence by precedence: a result returned to the parent is described by its response
// flags alone, and the state counts only when it was not returned.
std::optional<std::string> ConversationWork::deliveryWords() const {
  if (!delivery) return std::nullopt;
  const WorkDelivery& d = *delivery;
  if (d.returnedToParent) {
    // Complete is tested before withheld, so a delivery carrying both flags reads as included in
    // the response.
    if (d.responseComplete) return "Included in Velto’s response.";
    if (d.responseWithheld) return "Returned to Velto; response withheld.";
    return "Returned to Velto; response pending.";
  }
  // Comparing an optional with true is false for none as well, so the wording for a final result
  // needs both flags known and true. Terminal true with taskComplete none still reads as a
  // selected update.
  const bool final = d.terminal == true && d.taskComplete == true;
  if (d.state == "pending" || d.state == "retrying") {
    return final ? "The selected result is saved; sharing is pending."
                 : "Sharing the selected update.";
  }
  if (d.state == "delivered") {
    // The order decides between overlapping facts: recovery outranks an open question, and an open
    // question outranks the final result. With openCount 0 the question sentence is passed over.
    if (d.recovered) return "Reply recovered; earlier notice retained.";
    if (needsInput && questions && questions->openCount > 0) return "Question shared.";
    return final ? "Result shared." : "Selected update shared.";
  }
  if (d.state == "withheld") return "Result sharing withheld.";
  if (d.state == "outcome_unknown") return "Checking whether the selected result was shared.";
  if (d.state == "exhausted") return "Result sharing needs attention.";
  if (d.state == "superseded") return "A later selected update replaces this update.";
  // WorkDelivery::read admits only the states handled above, but decoding the stored form does not
  // check the state, so other text can arrive here and gives no sentence.
  return std::nullopt;
}

std::optional<std::string> ConversationWork::deliveryIssueWords() const {
  if (!deliveryIssue) return std::nullopt;
  return std::string(wordsOf(kDeliveryIssues, *deliveryIssue).value_or(kOtherDeliveryIssue));
}

// Reasons that need names are handled first, each with its own return; what remains goes to the
// fixed table. None comes back only when there is no reason at all.
std::optional<std::string> ConversationWork::waitingWords() const {
  if (!waitingReason) return std::nullopt;
  const std::string& reason = *waitingReason;
  const std::string harness = harnessName.value_or(std::string(kAskedHarness));
  if (reason == "harness_not_on_machine") {
    return "Waiting for " + harness +
           " on the selected computer. It never runs on another harness.";
  }
  if (reason == "harness_no_runtime") {
    return harness + " can't take this yet, so it waits. It never runs on another harness.";
  }
  if (reason == "update_required") {
    // Either name may be missing. Owner "First Last" with label "Studio" gives "First's Studio";
    // the owner alone gives "First's computer", the label alone "Studio", and neither gives the
    // general subject.
    const auto owner = waitingOwnerName ? ownerFirstWord(*waitingOwnerName) : std::nullopt;
    const auto machine = namedMachine(deviceLabel);
    std::string subject;
    if (owner && machine) {
      subject = *owner + "'s " + *machine;
    } else if (owner) {
      subject = *owner + "'s computer";
    } else if (machine) {
      subject = *machine;
    } else {
      subject = kAnsweringComputer;
    }
    // The kind only refines this one reason: when it is none or some other text, the sentence
    // about a needed update is used.
    if (waitingKind == "claude_setup") {
      return subject + " needs its assistant setup finished before it can answer.";
    }
    if (waitingKind == "checking") return "Checking " + subject + " before this can start.";
    return subject + " needs a Velto update before it can answer.";
  }
  return std::string(wordsOf(kWaitingReasons, reason).value_or(kOtherWaitingReason));
}

// A name containing "@" is refused whole, so an address used as a name is never shown in part.
// Only the space character separates words; a tab stays inside the word.
std::optional<std::string> ConversationWork::ownerFirstWord(std::string_view name) {
  if (name.find('@') != std::string_view::npos) return std::nullopt;
  const std::size_t start = name.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = name.find(' ', start);
  // For "  First Last" start is 2 and end is 7, so 5 characters are taken. Without a later space,
  // npos as the length takes everything to the end.
  return std::string(name.substr(start, end == std::string_view::npos ? end : end - start));
}

std::optional<std::string> ConversationWork::lostWords() const {
  // Work that is live again, or still live, gives no sentence even when its computer was marked
  // lost.
  if (!computerLost || isLive()) return std::nullopt;
  return lostMachine().value_or(std::string(kTheComputer)) + " went offline. Nobody stopped it.";
}

std::optional<std::string> ConversationWork::watchersWords(bool mine) const {
  std::optional<std::string> words;
  // The log's sentence is passed on only for the viewer's own live work; the check below guards
  // against a sentence that is present but empty.
  if (mine && isLive() && log) words = log->watchers;
  VELTO_POST(!words || !words->empty(), "one sentence, or none");
  return words;
}

// Builds the text in two parts: one sentence chosen by the action, then the known versions. Each
// later piece begins with its own space, so leaving one out leaves no double space.
std::string WorkUpdateDetail::words(std::string_view machine) const {
  VELTO_PRE(!machine.empty(), "the computer needing attention");
  const std::string on(machine);
  std::string words;
  if (action == "none") {
    words = "Velto is checking this computer. This request resumes automatically when it is "
            "ready.";
  } else if (action == "open_machine") {
    words = "On " + on + ", open Connect apps in Velto and finish the Claude Code setup.";
  } else if (action == "install_cli") {
    words = "Update Velto on " + on + " to install its bundled command-line helper.";
  } else if (action == "run_velto_upgrade") {
    words = "Update Velto on " + on +
            ". If the Velto CLI was installed separately, run velto upgrade there.";
  } else {
    // Reached for "check_app_update", the one listed action not tested above, and for text outside
    // the list in a detail that did not come from read().
    words = "On " + on +
            ", choose Velto → Check for updates, install the update, then reopen Velto. You do "
            "not need to send this request again.";
  }
  // Only the exact component "cli" is called CLI; none or other text is called the app. With "cli"
  // and 1.2.3 this adds " Velto CLI 1.2.3.".
  if (observedVersion) {
    words += std::string(" Velto ") + (component == "cli" ? "CLI" : "app") + " " +
             *observedVersion + ".";
  }
  if (requiredVersion) words += " Required helper: " + *requiredVersion + ".";
  if (publishedVersion) words += " Latest app: " + *publishedVersion + ".";
  return words;
}

}  // namespace velto
