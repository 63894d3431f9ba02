// The one line shown under a routed message: to whom the request goes and where it stands.
#include <string>
#include <string_view>

#include "client/conversations/thread_velto_routing.h"
#include "client/core/server_refusal.h"

namespace velto {

namespace {

// The separator includes the space on either side of the dot, so the parts joined with it need no
// spaces of their own.
constexpr std::string_view kSeparator = ThreadVeltoRouting::separator;
constexpr std::string_view kDanglingSeparator = "words without a dangling separator";

// Both members are views of string literals in the tables below, so words looked up stay valid for
// the whole run.
struct StateWords {
  std::string_view state;
  std::string_view words;
};

// The base words of the states whose words need nothing else; "no_velto" and "replied"
// have none.
constexpr StateWords kFixedWords[] = {
    {"queued", "Waiting to start"},
    {"not_considered", "Not considered by Velto"},
    {"blocked", "Velto request blocked · choose Velto"},
    {"waiting", "Waiting for pickup"},
    {"started", "Velto started"},
    {"finished", "Finished · no reply recorded"},
    {"unknown", "Recovering automatically"},
    {"failed", "Work failed"},
    {"interrupted", "Work interrupted"},
    {"stood_down", "Stood down"},
};

// The status of a finished request whose final result is being delivered.
constexpr StateWords kResultDelivery[] = {
    {"pending", "Finished; sharing the result"},
    {"retrying", "Finished; sharing the result"},
    {"outcome_unknown", "Finished; checking result sharing"},
    {"delivered", ""},
    {"withheld", "Finished; result sharing withheld"},
    {"exhausted", "Finished; result sharing needs attention"},
    {"superseded", "Finished; selected update superseded"},
};

// The status of a finished request whose update is being delivered ("delivered" depends on
// whether the task is complete).
constexpr StateWords kUpdateDelivery[] = {
    {"pending", "Sharing the selected update"},
    {"retrying", "Sharing the selected update"},
    {"outcome_unknown", "Checking update sharing"},
    {"withheld", "Update sharing withheld"},
    {"exhausted", "Update sharing needs attention"},
    {"superseded", "Selected update superseded"},
};

// None means that the state is not in the table, which is not the same as empty words. In
// kResultDelivery "delivered" yields an empty text, so no status is shown, while an unlisted state
// yields none and sends the caller to baseWords.
template <std::size_t N>
std::optional<std::string_view> wordsOf(const StateWords (&table)[N], std::string_view state) {
  for (const StateWords& entry : table) {
    if (entry.state == state) return entry.words;
  }
  return std::nullopt;
}

// Words for the state alone, without progress or delivery. The states whose wording depends on the
// reason, the waiting words or the task are handled first, and the rest come from the table.
std::string baseWords(const ThreadVeltoRouting& routing) {
  const std::string& state = routing.state;
  if (state == "routing") {
    return routing.reason ? "Still finding the right Velto…" : "Finding the right Velto…";
  }
  if (state == "needs_recipient") {
    // An absent reason compares unequal to the word, so it gives the second text.
    return routing.reason == "recipient_unclear" ? "Waiting for the sender to choose a Velto"
                                                 : "Velto could not determine the recipient";
  }
  if (state == "needs_task") {
    // The server's own words, when kept by the reader, go before the fixed questions.
    if (routing.waitingWords) return *routing.waitingWords;
    // No reason and "task_unclear" ask the same question; any other reason says that the context
    // is unavailable.
    return !routing.reason || routing.reason == "task_unclear"
               ? "Which task is this about?"
               : "Context unavailable · choose the task";
  }
  if (state == "handed_over") {
    return routing.task ? "joins the request above" : "Input retained for the existing task";
  }
  // The empty fallback covers "no_velto" and "replied", and also a state outside the known ones,
  // which a decoded routing may hold because decoding does not check it.
  return std::string(wordsOf(kFixedWords, state).value_or(""));
}

bool isOneOf(std::string_view state, std::initializer_list<std::string_view> states) {
  for (const std::string_view s : states) {
    if (s == state) return true;
  }
  return false;
}

// The first source that applies wins: an earlier request in the way, the progress's task words,
// the delivery of a finished request, a received reply, and last the base words. Changing the
// order changes what people read, since several can apply at once.
std::string statusWords(const ThreadVeltoRouting& routing, bool you,
                        std::optional<std::string_view> name) {
  const std::string& state = routing.state;
  // Has to come before the task words, which are drawn from the same progress and could otherwise
  // hide that the request is next in line.
  if (routing.progress && routing.progress->delayReason == "earlier_request" &&
      isOneOf(state, {"queued", "waiting"})) {
    return "next, after the request above";
  }
  // A replied request skips the task words, so its line comes from the delivery or stays without a
  // status. When the progress has no words to give, the later sources are tried.
  if (state != "replied" && routing.progress) {
    if (auto words = routing.progress->taskStateWords(you, name)) return std::move(*words);
  }
  const bool done = isOneOf(state, {"finished", "replied"});
  if (done && routing.delivery) {
    const WorkDelivery& delivery = *routing.delivery;
    // A terminal delivery of a complete task uses the result table: "withheld" reads "Finished;
    // result sharing withheld", where the update table below would say "Update sharing withheld".
    // An unlisted delivery state falls back to the base words, for "finished" the text "Finished ·
    // no reply recorded".
    if (delivery.terminal == true && delivery.taskComplete == true) {
      if (const auto words = wordsOf(kResultDelivery, delivery.state)) return std::string(*words);
      return baseWords(routing);
    }
    // Handled apart from the table because its words depend on taskComplete: false tells the
    // reader that the task is still open.
    if (delivery.state == "delivered") {
      return delivery.taskComplete == false ? "Reply shared · task open" : "Selected update shared";
    }
    if (const auto words = wordsOf(kUpdateDelivery, delivery.state)) return std::string(*words);
    return baseWords(routing);
  }
  // An empty list counts as no reply. The state test keeps this text from replacing the words of
  // states such as "started" or "failed".
  if (routing.deliveredQuestions && !routing.deliveredQuestions->empty() &&
      isOneOf(state, {"handed_over", "queued", "waiting"})) {
    return "Reply received";
  }
  return baseWords(routing);
}

}  // namespace

// Builds the recipient part and the status part separately and joins them. Named recipients go
// before the existing agent, which is mentioned only when the list is empty.
std::string ThreadVeltoRouting::label(bool you, std::optional<std::string_view> name) const {
  std::string recipientPart;
  if (!recipients.empty()) {
    recipientPart = "To ";
    for (std::size_t i = 0; i < recipients.size(); ++i) {
      if (i > 0) recipientPart += ", ";
      recipientPart += recipients[i].answerer();
    }
  } else if (otherAgent) {
    recipientPart = "To the existing agent";
  }
  const std::string status = statusWords(*this, you, name);
  std::string line = recipientPart;
  // The separator goes in only between two non-empty parts: "To Support's Velto" and "Work failed"
  // give "To Support's Velto · Work failed", and an empty status leaves the recipient part alone.
  if (!line.empty() && !status.empty()) line += kSeparator;
  line += status;
  // The words come from the server (the waiting words, an assistant's name), so a dangling
  // separator is reported, never a contract check; the line is returned either way.
  if (line.starts_with(kSeparator) || line.ends_with(kSeparator)) {
    reading::reportBrokenRule("velto_routing", "label", kDanglingSeparator);
  }
  return line;
}

}  // namespace velto
