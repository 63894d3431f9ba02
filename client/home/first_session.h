// The first-run onboarding of a new person as the server describes it: where Velto posted
// its briefing message (FirstMessage), and everything the first-run screen shows
// (FirstSession: a welcome, who of the team is here, an invitation form, the empty state's
// texts and a card of questions), with the results of answering and inviting.
//
// Not for the calls (FirstSessionAPI, MemoryAPI::firstMessage). The readers keep texts as
// sent (untrimmed); a member of the wrong JSON kind counts as missing; lists keep the
// readable elements of their first home_reading::kListBound, in order; optional parts that
// do not read are left out. Every reader is pure and never throws.
#ifndef VELTO_CLIENT_HOME_FIRST_SESSION_H_
#define VELTO_CLIENT_HOME_FIRST_SESSION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// Where the briefing message was posted. A plain value.
struct FirstMessage {
  // 1 to 210 characters.
  std::string conversationId;
  // Not empty.
  std::string messageId;
  // Whether the server reports the message as newly created.
  bool created = false;

  friend bool operator==(const FirstMessage&, const FirstMessage&) = default;
};

VELTO_STORED_FIELDS(FirstMessage, conversationId, messageId, created)

// A web link and an in-app link to one destination.
struct FirstSessionLink {
  // An https link with a host, as sent.
  std::string href;
  // Always begins with "velto://" (case-sensitive).
  std::string app;

  // An object whose "href" is an https link with a host (webLink) and whose "app" begins
  // with "velto://"; else none.
  [[nodiscard]] static std::optional<FirstSessionLink> read(JSONValueRef json);

  friend bool operator==(const FirstSessionLink&, const FirstSessionLink&) = default;
};

// The welcome screen: nine texts, all required.
struct FirstSessionWelcome {
  std::string title, lead, reads, disclosure, warning, action, skip, privacy, terms;

  [[nodiscard]] static std::optional<FirstSessionWelcome> read(JSONValueRef json);

  friend bool operator==(const FirstSessionWelcome&, const FirstSessionWelcome&) = default;
};

// Who of the person's team is here.
struct FirstSessionTeam {
  // One colleague already here; kept without a link when its link does not read.
  struct Here {
    std::string name;
    std::optional<FirstSessionLink> link;

    // `name` followed directly by the link's `app` (the name alone without a link).
    [[nodiscard]] std::string id() const;

    friend bool operator==(const Here&, const Here&) = default;
  };

  // The block for colleagues not yet confirmed; all three parts required.
  struct Unconfirmed {
    std::string action;
    std::string rest;
    FirstSessionLink link;

    friend bool operator==(const Unconfirmed&, const Unconfirmed&) = default;
  };

  std::vector<Here> here;
  std::optional<Unconfirmed> unconfirmed;

  // An object whose "here" is an array (elements: non-empty objects with a text "name");
  // "unconfirmed" left out unless "action", "rest" and "link" all read.
  [[nodiscard]] static std::optional<FirstSessionTeam> read(JSONValueRef json);

  friend bool operator==(const FirstSessionTeam&, const FirstSessionTeam&) = default;
};

// The invitation form.
struct FirstSessionInvite {
  std::string title, lead, placeholder, action;
  // The member "here".
  std::string hereLabel;
  std::string onward;
  std::optional<std::string> leftWords;
  // False when missing or of another kind.
  bool closed = false;

  [[nodiscard]] static std::optional<FirstSessionInvite> read(JSONValueRef json);

  friend bool operator==(const FirstSessionInvite&, const FirstSessionInvite&) = default;
};

// One choice offered for a question, identified by `id`.
struct FirstAnswerChoice {
  std::string id;     // not empty
  std::string label;  // not empty
  std::string says;
  // "mark"."path": a drawing path of 1 to 20,000 UTF-8 bytes.
  std::optional<std::string> mark;
  // "mark"."evenOdd": the mark is filled by the even-odd rule.
  bool evenOdd = false;
  std::optional<std::string> letter;

  // A non-empty object with non-empty texts "id" and "label" and a text "says"; a mark
  // that does not read is left out.
  [[nodiscard]] static std::optional<FirstAnswerChoice> read(JSONValueRef json);

  friend bool operator==(const FirstAnswerChoice&, const FirstAnswerChoice&) = default;
};

// One question of the card, identified by `id` (which may be empty).
struct FirstQuestion {
  std::string id, asked, begins;
  std::vector<FirstAnswerChoice> answers;

  // A non-empty object with texts "id", "asked", "begins" and an array "answers".
  [[nodiscard]] static std::optional<FirstQuestion> read(JSONValueRef json);

  friend bool operator==(const FirstQuestion&, const FirstQuestion&) = default;
};

// The card of the first-run conversation.
struct FirstSessionCard {
  struct Reading {
    std::string line;
    std::optional<std::string> read;
    bool counted = false;

    friend bool operator==(const Reading&, const Reading&) = default;
  };

  struct Connect {
    std::string line;
    std::string action;
    FirstSessionLink link;

    // An object with texts "line" and "action" and a readable "link"; else none.
    [[nodiscard]] static std::optional<Connect> read(JSONValueRef json);

    friend bool operator==(const Connect&, const Connect&) = default;
  };

  // The words onward, with the link read from the "next" object's own "href" and "app".
  struct Next {
    std::string words;
    FirstSessionLink link;

    friend bool operator==(const Next&, const Next&) = default;
  };

  // Not empty.
  std::string conversationID;
  std::string title, step, other;
  std::optional<Reading> reading;
  std::optional<Connect> connect;
  std::vector<FirstQuestion> questions;
  std::optional<Next> next;

  // The first question whose id equals `step`, or none.
  [[nodiscard]] std::optional<FirstQuestion> question() const;

  // A non-empty object with a non-empty text "conversationId", texts "title", "step" and
  // "other" and an array "questions"; "reading", "connect" and "next" left out when they do
  // not read.
  [[nodiscard]] static std::optional<FirstSessionCard> read(JSONValueRef json);

  friend bool operator==(const FirstSessionCard&, const FirstSessionCard&) = default;
};

// What the first-run screen shows.
struct FirstSession {
  std::optional<FirstSessionWelcome> welcome;
  std::optional<FirstSessionTeam> team;
  std::optional<FirstSessionInvite> invite;
  std::string emptyTitle;
  std::string emptyText;
  std::optional<FirstSessionCard> card;

  // A non-empty object whose "empty" holds texts "title" and "text"; none otherwise,
  // however complete the rest. The other parts are left out when they do not read.
  [[nodiscard]] static std::optional<FirstSession> read(JSONValueRef json);

  friend bool operator==(const FirstSession&, const FirstSession&) = default;
};

// The result of answering one question.
struct FirstAnswerResult {
  // The server's report that the answer was sent.
  bool sent = false;
  // The session after the answer.
  FirstSession session;

  friend bool operator==(const FirstAnswerResult&, const FirstAnswerResult&) = default;
};

// The result of inviting colleagues.
struct TeamInvited {
  // How many invitations went out, 0 or more.
  std::int64_t sent = 0;
  // The count the server reports as left.
  std::optional<std::int64_t> left;

  friend bool operator==(const TeamInvited&, const TeamInvited&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_HOME_FIRST_SESSION_H_
