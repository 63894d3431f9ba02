// Card: the facts a card carries beside its question that are read from its own
// members: the setup change it presents, the consent page of an outside
// provider, the Space a filing drifted from and the space a proposal names.
// AgentSetupOutcome: the outcome of an agent setup change a card reports.
//
// Not for the card's options, links, gaps, provenance or closure (their own
// headers).
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// The outcome of an agent setup change. A plain value.
struct AgentSetupOutcome {
  bool failed = false;
  std::string message; // 1 to 2000 characters
  std::string path;    // the review page of the change
  std::string label;   // "Fix setup", "Open first run" or "View setup"

  // A non-empty object with "status" "failed" or "applied", "message" (as sent,
  // 1 to 2000 characters), "href" the review path of a change, "label" one of
  // the three labels. None otherwise. Never throws.
  [[nodiscard]] static std::optional<AgentSetupOutcome> read(JSONValueRef json);

  friend bool operator==(const AgentSetupOutcome &,
                         const AgentSetupOutcome &) = default;
};

// A card's own facts; this holds their readers. Pure, never throws.
struct Card {
  // One section of a presented setup change. A plain value.
  struct PresentedSection {
    std::string part;
    std::string title;
    std::string state;                 // "changed", "kept" or "default"
    std::optional<std::string> before; // at most 4000 characters
    std::string after;                 // at most 8000 characters
    bool decisionBearing = false;

    // A non-empty object with "part", "title", "state" and "after" (as sent);
    // none otherwise.
    [[nodiscard]] static std::optional<PresentedSection>
    read(JSONValueRef json);

    friend bool operator==(const PresentedSection &,
                           const PresentedSection &) = default;
  };

  // What a card's "presentation" gives: all none and no sections when it is
  // unreadable.
  struct SetupPresentation {
    std::optional<std::string> headline; // at most 200 characters
    std::optional<std::string> why;      // at most 8000 characters
    std::optional<std::string> effect;   // at most 1000 characters
    std::vector<PresentedSection> sections;

    friend bool operator==(const SetupPresentation &,
                           const SetupPresentation &) = default;
  };

  // The schema word of a setup presentation.
  static constexpr std::string_view setupSchema =
      "velto-agent-setup-presentation/v1";
  // The most sections of one presentation ("changes" and "unchanged" together).
  static constexpr std::size_t maximumSections = 32;

  // The setup change a card's "presentation" shows; empty when any part of it
  // fails.
  [[nodiscard]] static SetupPresentation setupPresentation(JSONValueRef json);

  // The action address when it is a consent page of an outside provider for
  // this card: one of the two consent prefixes followed by the card id as a
  // lower-case UUID.
  [[nodiscard]] static std::optional<std::string>
  consentPath(std::string_view action, std::string_view cardID);

  // The Space ULID a "world-filing-drift:" ref names.
  [[nodiscard]] static std::optional<std::string>
  driftSpace(std::string_view ref);

  // The space id of an action address whose path is exactly "/spaces/<id>".
  [[nodiscard]] static std::optional<std::string>
  proposalSpace(std::string_view action);
};

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CARD_H_
