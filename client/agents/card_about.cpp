/*
 * Turns a mail card's JSON into short display text: a heading with sender, subject and Gmail link,
 * and one sentence about the sender. `read` and `line` work as a pair, the first filling optional
 * fields and the second joining whichever of them are present. `senderLine` needs no CardAbout; it
 * goes through its sources in a fixed order and stops at the first that settles the matter, ending
 * with the person's own answer and then the known facts. Input that does not read gives none
 * rather than an error.
 */
#include "client/agents/card_about.h"

#include <utility>

#include "client/agents/gmail_link.h"
#include "client/agents/result_words.h"
#include "client/conversations/internal/json_lookup.h"
#include "client/core/answer_reading.h"
#include "client/core/localized_date.h"
#include "contract/check.h"

namespace velto {
namespace {

using conversations_internal::firstPresent;

constexpr std::string_view kDot = " \u00B7 ";

std::string threads(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " thread" : " threads");
}

// The person's own first answer to a sender, in words; none when it does not read.
std::optional<std::string> ownAnswer(JSONValueRef sender) {
  // Only the first element counts: when its answer does not read, the result is none even if a
  // later one would read.
  const JSONValue* firstAnswer = nullptr;
  for (const JSONValue& answer : JSONValue::readItems(sender["answers"], 5)) {
    firstAnswer = &answer;
    break;
  }
  if (firstAnswer == nullptr) return std::nullopt;
  const JSONValue& first = *firstAnswer;
  const auto answer = reading::word(first["answer"], 200);
  if (!answer) return std::nullopt;
  std::optional<std::string> reason;
  // A reason is looked up only for "not_useful"; one sent with a different answer is left out of
  // the sentence.
  if (*answer == "not_useful") {
    if (const auto raw = reading::word(first["reason"], 200)) {
      reason = ResultWords::reason(*raw);
    }
  }
  return ResultWords::youSaid(ResultWords::answer(*answer), reason, reading::time(first["at"]));
}

// What is known of a sender that is an object, in words.
std::optional<std::string> knownFacts(JSONValueRef sender) {
  // The order of these checks ranks the facts, since the first that holds is the whole line. A
  // sender with both "own" set and "youWrote" at 3 is described only as one of the person's own
  // addresses.
  if (reading::flag(sender["own"])) return "From one of your own addresses";
  if (reading::flag(firstPresent(sender, "firstContact", "first_contact"))) {
    return "First email from this sender";
  }
  // Built before the checks below because both "You've written to them" sentences end with it; the
  // thread sentences do not use it.
  std::string suffix;
  if (const auto last = reading::time(firstPresent(sender, "youLastWrote", "you_last_wrote"))) {
    suffix = ", last " + ResultWords::day(*last, LocalizedDate::currentLocale(),
                                          LocalizedDate::currentTimeZone());
  }
  const JSONValueRef wrote = firstPresent(sender, "youWrote", "you_wrote");
  // A count of 1 gives "once" and 3 gives "3 times"; 0 or a negative number falls through to the
  // thread counts.
  if (const auto count = wrote.intValue(); count && *count >= 1) {
    return "You've written to them " +
           (*count == 1 ? std::string("once") : std::to_string(*count) + " times") + suffix;
  }
  // The same member may be a plain true in place of a number, which gives the sentence without a
  // count.
  if (wrote.boolValue() == true) return "You've written to them" + suffix;
  if (const auto shared = firstPresent(sender, "sharedThreads", "shared_threads").intValue();
      shared && *shared >= 1) {
    return "You've both written in " + threads(*shared);
  }
  // Reached only when "youWrote" gave no sentence and there are no shared threads; the second half
  // of this sentence rests on that order.
  if (const auto theirs = firstPresent(sender, "theyWroteThreads", "they_wrote_threads").intValue();
      theirs && *theirs >= 1) {
    return "They've written in " + threads(*theirs) + "; you haven't written to them";
  }
  return std::nullopt;
}

}  // namespace

std::optional<CardAbout> CardAbout::read(JSONValueRef items, JSONValueRef sender) {
  const JSONValue* item = nullptr;
  // Entries that are not objects are skipped but still use up the bound, so an object in ninth
  // place is not found.
  for (const JSONValue& candidate : JSONValue::readItems(items, 8)) {
    if (candidate.object() != nullptr) {
      item = &candidate;
      break;
    }
  }
  if (item == nullptr) return std::nullopt;
  const JSONValueRef about(item);
  CardAbout result;
  result.from = ResultWords::clipped(about["from"]);
  if (!result.from) result.from = ResultWords::clipped(sender["name"]);
  if (!result.from) result.from = ResultWords::clipped(sender["address"]);
  result.subject = ResultWords::clipped(about["subject"]);
  result.gmailLink = GmailLink::url(about["gmail"].string(),
                                    firstPresent(about, "threadId", "thread_id").string());
  // The slash after the host is part of the check: without it, a longer host name that merely
  // begins with GmailLink::host would pass too.
  VELTO_POST(!result.gmailLink ||
                 result.gmailLink->starts_with("https://" + std::string(GmailLink::host) + "/"),
             "only Gmail");
  return result;
}

std::optional<std::string> CardAbout::line() const {
  if (from) return subject ? "From " + *from + std::string(kDot) + *subject : "From " + *from;
  if (subject) return subject;
  if (gmailLink) return "Open in Gmail";
  return std::nullopt;
}

std::optional<std::string> CardAbout::senderLine(JSONValueRef card) {
  // The card's own line wins over everything else, even when the card also says that reading the
  // senders timed out.
  if (auto own = reading::trimmedText(firstPresent(card, "sender_line", "senderLine"), 300)) {
    return own;
  }
  const JSONValueRef senders = card["senders"];
  // The time-out is looked at only when "senders" is missing or null. An empty array goes on to
  // the list check below and gives none, whatever "senders_unread" says.
  if (!senders || senders.isNull()) {
    if (conversations_internal::isString(firstPresent(card, "senders_unread", "sendersUnread"),
                                         "timed_out")) {
      return std::string(timedOutLine);
    }
    return std::nullopt;
  }
  const auto list = reading::items(senders, 1);
  if (list.empty()) return std::nullopt;
  const JSONValueRef sender(list.front());

  if (auto line = reading::trimmedText(sender["line"], 300)) return line;
  // Tested before the person's answer and the known facts, so that a sender whose memory could not
  // be read is reported as such and not described from partial data.
  if (firstPresent(sender, "memory_available", "memoryAvailable").boolValue() == false ||
      conversations_internal::isString(sender["code"], "memory_unavailable")) {
    return std::string(memoryUnavailableLine);
  }
  if (sender.object() == nullptr) return std::nullopt;
  if (auto answer = ownAnswer(sender)) return answer;
  return knownFacts(sender);
}

}  // namespace velto
