// AgentCard: a card that waits on the person and was raised by one of the person's agents
// (a question, or something to look at), with its headline and the test that ties it to an
// agent of the fleet list.
//
// Not the cards of a conversation (the conversations area) nor the waiting list as a whole.
#ifndef VELTO_CLIENT_AGENTS_AGENT_CARD_H_
#define VELTO_CLIENT_AGENTS_AGENT_CARD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/agents/agent_summary.h"
#include "client/core/stored_form.h"

namespace velto {

// One agent's card, identified by `id`. Decoded through its stored form: "id" is required,
// the rest optional; a value of another kind fails. A value; equality member by member.
struct AgentCard {
  // The agent that raised it.
  struct Agent {
    std::optional<std::string> id;
    std::optional<std::string> slug;  // with or without "@"
    friend bool operator==(const Agent&, const Agent&) = default;
  };

  std::string id;
  std::optional<std::string> kind = std::nullopt;  // "question" marks a question
  std::optional<std::string> title = std::nullopt;
  std::optional<std::string> body = std::nullopt;
  std::optional<std::string> conversationId = std::nullopt;
  std::optional<Agent> agent = std::nullopt;
  std::optional<std::string> createdAt = std::nullopt;

  // The headlines of a card without a title or body.
  static constexpr std::string_view questionHeadline = "A question for you";
  static constexpr std::string_view otherHeadline = "Something for you";

  // `title` trimmed when not blank, else `body` trimmed when not blank, else
  // questionHeadline for the kind exactly "question" and otherHeadline for any other.
  [[nodiscard]] std::string headline() const;
  // Whether `summary` raised it: the agent's id equals the summary's, both lower-cased; or
  // else the card's slug and the summary's, each with every leading and trailing "@"
  // stripped (nothing left: no match), are equal lower-cased.
  [[nodiscard]] bool belongs(const AgentSummary& summary) const;

  friend bool operator==(const AgentCard&, const AgentCard&) = default;
};

VELTO_STORED_FIELDS(AgentCard::Agent, id, slug)
VELTO_STORED_FIELDS(AgentCard, id, kind, title, body, conversationId, agent, createdAt)

// The answer of the card list: "cards", required, its first maxCards elements.
struct AgentCardList {
  std::vector<AgentCard> cards;
  static constexpr std::size_t maxCards = 1000;
  friend bool operator==(const AgentCardList&, const AgentCardList&) = default;
};

template <>
struct StoredCoding<AgentCardList> {
  static AgentCardList decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_CARD_H_
