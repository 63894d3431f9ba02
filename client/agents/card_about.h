// CardAbout: what a mail card is about (sender, subject and the link to its thread) and the
// line about the sender that the card shows (what the person's memory knows of them, or the
// person's own earlier answer), read from a card's "about", "senders" and sender line.
//
// Not the card itself (the chat card reader keeps these pieces on it) nor its offers.
#ifndef VELTO_CLIENT_AGENTS_CARD_ABOUT_H_
#define VELTO_CLIENT_AGENTS_CARD_ABOUT_H_

#include <optional>
#include <string>
#include <string_view>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// What a card is about. A value; equality member by member; safe to share between threads.
struct CardAbout {
  // The sender and the subject, clipped (ResultWords::clipped).
  std::optional<std::string> from;
  std::optional<std::string> subject;
  // The link to the message's thread in Gmail on the web.
  std::optional<std::string> gmailLink;

  static constexpr std::string_view timedOutLine =
      "Velto couldn't read what it knows about this sender just now";
  static constexpr std::string_view memoryUnavailableLine =
      "Velto couldn't read what it knows about this sender just now (memory unavailable)";

  // The about of the first object among the first 8 `items`; none without one. `from` is the
  // item's "from", else the sender's "name", else its "address"; the link is built from the
  // item's "gmail" and "threadId" (else "thread_id").
  [[nodiscard]] static std::optional<CardAbout> read(JSONValueRef items, JSONValueRef sender);

  // "From <from> · <subject>", "From <from>", the subject, or "Open in Gmail" with only a
  // link; none when the about holds nothing.
  [[nodiscard]] std::optional<std::string> line() const;

  // The line about the sender that `card` shows: its own sender line; the timed-out or
  // memory-unavailable line; the first sender's line, the person's own first answer ("You
  // said Not useful: not urgent, Mar 5"), or what is known of the sender ("From one of your
  // own addresses", "First email from this sender", "You've written to them 3 times, last
  // Mar 5", "You've both written in 1 thread", "They've written in 2 threads; you haven't
  // written to them"); none when nothing reads.
  [[nodiscard]] static std::optional<std::string> senderLine(JSONValueRef card);

  friend bool operator==(const CardAbout&, const CardAbout&) = default;
};

VELTO_STORED_FIELDS(CardAbout, from, subject, gmailLink)

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_CARD_ABOUT_H_
