// AssistantActions: the voice-assistant actions that the host app's Siri and Shortcuts
// intents run and the widget uses, each a short call on the Core server through an API root
// that ends in a small, speakable result; the spoken words for a failure and the shortening
// that keeps every text speakable; and how an asking's reply is found in a page.
//
// Not the assistant's sign-in (assistant.h) and not the places of the app.
#ifndef VELTO_CLIENT_ASSISTANT_ASSISTANT_ACTIONS_H_
#define VELTO_CLIENT_ASSISTANT_ASSISTANT_ACTIONS_H_

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/assistant/assistant_waiting.h"
#include "client/collaboration/collaboration_participant.h"
#include "client/conversations/card.h"
#include "client/conversations/thread_page.h"
#include "client/core/clock.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/spaces/space_summary.h"

namespace velto {

// The best memory hit of a spoken search: the passage's text shortened to
// AssistantActions::spoken characters, and where it came from in words (none without a
// source). A plain value.
struct AssistantSearchHit {
  std::string text;
  std::optional<std::string> source;

  friend bool operator==(const AssistantSearchHit&, const AssistantSearchHit&) = default;
};

// The result of asking Velto: the reply (at most AssistantActions::spoken characters), or
// the news that Velto is still working on it. Equal when the kinds and replies are equal.
struct AssistantAnswer {
  enum class Kind { answered, working };

  Kind kind = Kind::working;
  std::string reply{};  // empty unless answered

  [[nodiscard]] static AssistantAnswer answered(std::string reply) {
    return {Kind::answered, std::move(reply)};
  }
  [[nodiscard]] static AssistantAnswer working() { return {Kind::working, {}}; }

  friend bool operator==(const AssistantAnswer&, const AssistantAnswer&) = default;
};

// The actions over one API root (for the voice assistant, Assistant::api's) and the clock
// that asking waits on. A value, cheap to copy; holds nothing else. The static members are
// pure and safe on any thread.
struct AssistantActions {
  // The longest text an action hands back to be spoken, in characters.
  static constexpr std::int64_t spoken = 600;
  // The longest id the actions pass on or accept, in characters.
  static constexpr std::size_t longestID = 200;

  // Spoken words of failures.
  static constexpr std::string_view needsYou = "That needs you. Open Velto to do it yourself.";
  static constexpr std::string_view sessionEnded =
      "Siri's session with Velto ended. Turn Siri and Shortcuts off and on again in Velto's "
      "settings.";
  static constexpr std::string_view unreachable =
      "Velto couldn't be reached. Try again in a moment.";
  static constexpr std::string_view couldNot = "Velto couldn't do that.";

  // The longest request asking takes, in characters once trimmed.
  static constexpr std::size_t longestRequest = 10'000;
  // The longest asking waits for the reply.
  static constexpr std::chrono::seconds longestWait{60};
  // The invalid-input message of a request that is blank or too long.
  static constexpr std::string_view sayWhatToAsk =
      "Say what to ask your Velto, in under 10,000 characters.";

  VeltoAPI api;
  std::shared_ptr<const Clock> clock = Clock::system();

  // What waits on the person, for the widget and the what-waits intent: the waiting cards
  // (velto_card_list: waiting, needs input, a limit of 3) and the waiting questions, read
  // side by side. `cards` is the larger of the answer's count of what waits on the person
  // less the questions, and the cards that wait on the page; `titles` the first three of
  // those, leaving out "edge" cards and approval, use and turn requests, each shortened to
  // 80 characters. Throws the first read's failure (the cards' first), unchanged; nothing is
  // returned in part.
  [[nodiscard]] AssistantWaiting waiting() const;

  // The waiting cards themselves: the cards of a page of 100 (waiting, needs input) that
  // wait, in page order. Throws the card list's failures, and `UnexpectedFailure` when a
  // card comes twice ("each card once").
  [[nodiscard]] std::vector<Card> waitingCards() const;

  // Asks Velto: sends `request`, trimmed, into the person's default conversation under a
  // new random client key, then reads the newest 20 messages of that conversation every
  // 2 seconds (the first read 2 seconds after the send) until the reply to it comes or
  // `wait` has passed on the continuous clock, and returns the reply shortened to `spoken`
  // characters, or `working`. A wait of 0 sends and returns `working` without reading.
  // The reads are the show page alone: the API root acts without an expected account, so
  // the conversation sync would refuse them. Sends exactly once.
  // Throws VeltoError invalidInput sayWhatToAsk for a request that is blank or longer than
  // `longestRequest` characters once trimmed, and UnexpectedFailure for a wait outside 0 to
  // 60 seconds ("a wait of at most a minute", reported), both before anything is sent; the
  // default conversation's and the send's failures unchanged; VeltoError unreadable naming
  // velto_conversation_default for a default conversation whose id fails isPlainID (nothing
  // sent); a read's failure, unless it is unavailable or offline, which only waits for the
  // next read; CancellationError when the calling task is cancelled. Blocks.
  [[nodiscard]] AssistantAnswer ask(std::string_view request, std::chrono::nanoseconds wait) const;

  // One card by its id (velto_card_show), unchanged. Throws VeltoError notFound
  // "That card isn't there any more." without a call for an id that fails isPlainID or has
  // more than 64 characters (not trimmed first); the card read's failures unchanged.
  [[nodiscard]] Card card(std::string_view cardID) const;

  // Lines of the work under way in the space `space` (its shared id, a UUID, sent as given)
  // or, without one, across the person's fleet: the first page of who collaborates there,
  // one line (underWayLine) per context that has not ended, whose progress is neither
  // "done" nor "failed" and that says what it is doing, at most `limit` of them in page
  // order (a snapshot's contexts, then a changes page's upserts). Throws UnexpectedFailure
  // for a limit outside 1 to 20 ("a few lines"), VeltoError notFound "That space's work
  // can't be read here." without a call for a space id that is not a UUID, and the page
  // read's failures unchanged.
  [[nodiscard]] std::vector<std::string> underWay(std::optional<std::string_view> space,
                                                  std::int64_t limit) const;

  // The best memory hit for `query` (trimmed): the first of up to 3 recalled passages
  // whose text is not blank, or none. Throws VeltoError invalidInput "Say what to search
  // for, in under 4,000 characters." for a query that is blank or longer, and the recall's
  // failures unchanged.
  [[nodiscard]] std::optional<AssistantSearchHit> search(std::string_view query) const;

  // The person's spaces in list order, the first of each id. Throws the list's failures,
  // and UnexpectedFailure when an id still comes twice ("each space once").
  [[nodiscard]] std::vector<SpaceSummary> spaces() const;

  // Sends `text` (trimmed) into the main discussion of the space `space`'s chat under the
  // caller's client message key `key` (sent unchanged). Checks in this order, all before
  // anything is sent: VeltoError invalidInput "Say what to send, in under 10,000
  // characters." for a blank or longer text; UnexpectedFailure for a key that is not 1 to
  // 200 characters ("a client message key"); VeltoError notFound "That space isn't one of
  // yours." for a space id that fails isPlainID. Then reads the space's discussions and
  // throws VeltoError notFound "That space has no chat yet." when they name no chat that
  // passes isPlainID. The discussions' and the send's failures pass unchanged.
  void send(std::string_view space, std::string_view text, std::string_view key) const;

  // The line of one piece of work: the name, " (owner)" when there is an owner name, ": "
  // and the statement shortened to 160 characters; then ". " and the progress words (the
  // label, else the state with "_" as spaces and its first character upper-cased) when
  // there is progress; then ", blocked by " and the reason shortened to 120 characters when
  // the state is "blocked" or "waiting_on_person" and the reason is not empty.
  //   "Ada (Bo): Fixing the login page. Blocked, blocked by needs a key"
  [[nodiscard]] static std::string underWayLine(const CollaborationParticipant& participant);

  // Where a search hit came from, in words: "Gmail" for "gmail_thread", "your calendar",
  // "Google Docs", "Evernote", "Obsidian", "something you told Velto", "a conversation with
  // Velto" for the sources of the table; any other source with every "_" as a space.
  [[nodiscard]] static std::string sourceName(std::string_view source);

  // The sentence to speak for `error`: needsYou for needs_person and not_allowed; the
  // turn-on-first words for unauthorized with reason "assistant_off"; sessionEnded for any
  // other unauthorized; unreachable for offline; else the message shortened to 300
  // characters. couldNot when that is empty. Postcondition "words to say".
  [[nodiscard]] static std::string words(const VeltoError& error);

  // `text` trimmed and, when longer than `limit` characters, cut to fit with "…" (U+2026):
  // its first limit - 1 characters, cut again before their last white space when more than
  // limit / 2 characters stand before it. Precondition "room to say something" (limit over
  // 9), reported only; a limit below 1 gives the empty text. Postcondition "at most <limit>
  // characters", reported only.
  //   shortened("hello wonderful world", 20) == "hello wonderful…"
  //   shortened("hello wonderful world", 12) == "hello wonde…"
  [[nodiscard]] static std::string shortened(std::string_view text, std::int64_t limit);

  // Whether `text` passes the actions' id check: not empty, at most 200 characters and no
  // white-space character.
  [[nodiscard]] static bool isPlainID(std::string_view text);

  // "at most <limit> characters".
  [[nodiscard]] static std::string atMost(std::int64_t limit);

  // The reply to the message sent with `key` (or starting the turn `turnID`) in `page`:
  // the text of the first matching turn's assistant message, trimmed, when the turn is no
  // longer running and the page holds that message (none when it is blank); else, when the
  // page holds the turn's person message, the last assistant message with text after it,
  // untrimmed; else none. Precondition "the send's key" (not empty), reported only.
  [[nodiscard]] static std::optional<std::string> reply(const ThreadPage& page,
                                                        std::string_view key,
                                                        std::optional<std::string_view> turnID);
};

}  // namespace velto

#endif  // VELTO_CLIENT_ASSISTANT_ASSISTANT_ACTIONS_H_
