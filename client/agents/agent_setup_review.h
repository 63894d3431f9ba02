// AgentSetupReview: one setup draft of a new agent (or of a change to an agent) as the
// server presents it for review: its identity, version and review hash, status, the parts of
// the setup and who said each, the caps and their operations, what is still needed, the
// computer access it asks for, the card the new agent will show, and a decision; with the
// strict reader of the "draft" object of a draft tool's answer.
//
// Not the operations on drafts (AgentsAPI, agents_api_setup_drafts.cpp) nor what applying
// made (agent_setup_made.h).
#ifndef VELTO_CLIENT_AGENTS_AGENT_SETUP_REVIEW_H_
#define VELTO_CLIENT_AGENTS_AGENT_SETUP_REVIEW_H_

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/spaces/space_draft.h"

namespace velto {

// A setup draft as reviewed. A value; equality field by field. "Display text" below is
// JSONValue::readText; an "identifier" is a text SpacesAPI::isID takes.
struct AgentSetupReview {
  // One part of the setup; identified by `id`.
  struct Section {
    std::string id;     // display text of "part"
    std::string title;  // display text of "title"
    std::string text;   // "text" as sent, may be empty
    std::optional<SpaceDraftReview::Mark> mark;  // who said it; none for an unknown mark
    friend bool operator==(const Section&, const Section&) = default;
  };
  // One thing a cap lets the agent do; identified by `id`.
  struct Operation {
    std::string id;
    std::string text;
    bool critical = false;
    std::optional<bool> askBefore;  // always set by the reader
    friend bool operator==(const Operation&, const Operation&) = default;
  };
  // One cap of the draft; its id is its position in "caps", from 0.
  struct Cap {
    std::int64_t id = 0;
    std::string label;
    std::string verdict;
    std::optional<std::string> problem;
    std::optional<std::string> compromise;
    std::vector<Operation> operations;

    // The cap of one element of "caps" at `position`: an object with display text under
    // "label" and "verdict" and an "operations" array whose every element is an operation
    // (display text "id" and "text", booleans "critical" and "askBefore"), ids distinct.
    // None otherwise.
    [[nodiscard]] static std::optional<Cap> read(JSONValueRef json, std::int64_t position);
    friend bool operator==(const Cap&, const Cap&) = default;
  };
  // A computer the person may pick for full computer access; identified by `id`.
  struct ComputerChoice {
    std::string id;  // a UUID, as sent
    std::string name;
    friend bool operator==(const ComputerChoice&, const ComputerChoice&) = default;
  };
  // The decision the draft bears.
  struct Decision {
    std::string requestedBy;
    std::string effect;
    std::optional<std::string> reason;  // display text of the draft's own "said"
    bool inlineReason = false;
    std::vector<std::string> parts;       // section ids, each once
    std::vector<std::string> removeCaps;
    friend bool operator==(const Decision&, const Decision&) = default;
  };
  // One line of the presentation: a part, its state and what it was before.
  struct Presented {
    std::string part;
    std::string state;
    std::optional<std::string> before;
    bool decisionBearing = false;

    // The line of an object with display text under "part" and "state"; none otherwise.
    [[nodiscard]] static std::optional<Presented> read(JSONValueRef json);
    friend bool operator==(const Presented&, const Presented&) = default;
  };
  // The card the new agent will show.
  struct Card {
    std::string name;
    std::string job;
    std::string when;
    std::string uses;     // empty when not sent
    std::string ceiling;  // one of ceilings, as sent
    std::string authorityTitle;
    std::string authorityAsks;
    std::string place;  // "where"

    // The card of the "card" member: an object with display text under "name", "job",
    // "when" and "where", an "authority" with a "ceiling" among ceilings and display text
    // "title" and "asks"; name, when, where, title and asks at most 2000 characters, job at
    // most 40000. None otherwise.
    [[nodiscard]] static std::optional<Card> read(JSONValueRef json);
    friend bool operator==(const Card&, const Card&) = default;
  };

  // The schema of the presentation the reader understands.
  static constexpr std::string_view presentationSchema = "velto-agent-setup-presentation/v1";
  // The name the server gives a draft before the agent has one.
  static constexpr std::string_view placeholderName = "this agent";
  // The nine parts every readable draft has.
  static constexpr std::array<std::string_view, 9> parts{
      "org", "job", "caps", "accounts", "cadence", "advanced", "computerAccess", "spaces", "names"};
  // The authority ceilings of a card.
  static constexpr std::array<std::string_view, 4> ceilings{"ask", "reads", "full", "evolving"};
  // The computer access of full computer access.
  static constexpr std::string_view fullAccess = "full";
  // The space levels that need an unlock.
  static constexpr std::array<std::string_view, 2> unlockLevels{"folders", "full_computer"};

  std::string id;
  std::int64_t version = 1;  // 1 to 100000
  std::string hash;          // "reviewHash": 64 lower-case hexadecimal characters
  std::string status;        // "drafting" when not sent
  bool ready = false;        // "ready" true, status "ready" and nothing needed
  std::optional<std::string> name;
  bool updatesAgent = false;  // the draft changes an existing agent ("target")
  std::optional<Decision> decision;
  std::optional<std::string> headline;
  std::optional<std::string> presentationKind;
  std::vector<Presented> presented;  // "changes", then "unchanged"
  std::optional<std::string> job;    // "fields"."job" as sent
  std::vector<Section> sections;
  std::vector<Cap> caps;
  std::map<std::string, JSONValue> fields;  // as sent, whole
  std::optional<std::string> orgID;
  bool newCompany = false;
  std::vector<std::string> needs;
  std::optional<std::string> fullAccessWarning;
  std::vector<ComputerChoice> computerChoices;
  std::optional<std::string> conversation;  // the assistant conversation the draft came from
  std::optional<std::string> veltoProblem;
  bool needsUnlock = false;
  std::optional<Card> card;  // never for a draft that updates an agent

  // The review of the "draft" object of an answer, or none when the draft breaks a rule of
  // its identity (id, version, hash), sections (every element a section, ids distinct, all
  // nine parts), decision (requestedBy and effect, parts naming sections once, removeCaps),
  // needs, computer access (choices only while the full-computer choice is open, ids
  // distinct; a ready draft has its computer picked; a picked computer comes with a
  // warning) or caps. A bad card or presentation only leaves those fields empty. A list of
  // more than 10000 elements makes the draft unreadable; the members of "fields", the draft's
  // own stored form, are read entire. Never throws.
  [[nodiscard]] static std::optional<AgentSetupReview> read(JSONValueRef json);

  // Whether the server is still working on the draft: status "drafting", or a cap whose
  // verdict is "running".
  [[nodiscard]] bool pending() const;

  friend bool operator==(const AgentSetupReview&, const AgentSetupReview&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENT_SETUP_REVIEW_H_
