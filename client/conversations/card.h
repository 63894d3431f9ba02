// Card: one thing in a conversation that waits on the person or was put before them (a
// question with options, an approval, a mail draft, a proposal, a notice), read leniently
// from a card object of velto_card_list or velto_card_show, with the facts derived from it
// and its stored form. AgentSetupOutcome: the outcome of an agent setup change a card
// reports.
//
// Not for the card operations (ChatAPI) nor for pages of cards (card_page.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_CARD_H_
#define VELTO_CLIENT_CONVERSATIONS_CARD_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/access/velto_tool_scope.h"
#include "client/agents/card_about.h"
#include "client/agents/card_feedback.h"
#include "client/agents/card_lesson.h"
#include "client/agents/card_quieter.h"
#include "client/conversations/card_closure.h"
#include "client/conversations/card_gap.h"
#include "client/conversations/card_offer.h"
#include "client/conversations/card_option.h"
#include "client/conversations/card_page_link.h"
#include "client/conversations/card_provenance.h"
#include "client/conversations/card_run.h"
#include "client/core/date.h"
#include "client/core/held_allow.h"
#include "client/core/json_value.h"
#include "client/core/stored_form.h"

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

VELTO_STORED_FIELDS(AgentSetupOutcome, failed, message, path, label)

// A card, identified by `id`; two cards are equal when every field is. Fields up to
// `closure` are fixed when the card is made (make(), read()); the fields from `board` on
// start empty and read() fills them after making the card.
//
// A plain value: cheap enough to copy, safe to share between threads once made.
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
  proposalSpaceIn(std::string_view action);

  // ---- Fields, in declaration order.

  // The outcome of an agent setup change the card reports.
  std::optional<AgentSetupOutcome> setupOutcome{};
  // For an approval, the review text of the cap request it asks about; at most 60,000
  // characters.
  std::optional<std::string> capRequestReview{};
  // Never empty.
  std::string id{};
  // "approval", "use", "turn", "box_proposal", ...; "item" when the server names none.
  std::string kind{};
  // Never empty.
  std::string title{};
  std::optional<std::string> body{};
  // The answers offered.
  std::vector<CardOption> options{};
  // "waiting" when the server names none; "open" also waits; anything else is settled.
  std::string state{};
  // The tool that answers the card; "velto_card_answer" when the server names none.
  std::string answerTool{};
  // Who the card is from, as shown.
  std::optional<std::string> from{};
  std::optional<std::string> conversationID{};
  // The shared conversation the card lives in: 1 to 210 characters, no white space.
  std::optional<std::string> homeSharedID{};
  // The message the card is about, a lowercased UUID.
  std::optional<std::string> messageID{};
  std::optional<Date> at{};
  // Whether the card needs the person; always decided.
  bool needsYou = false;
  // The mail draft the card carries.
  std::optional<std::string> draftID{};
  // A send or discard of that draft the server holds for a short window.
  std::optional<HeldDraft> heldDraft{};
  // The card reviews a company inbox.
  bool companyInboxReview = false;
  // Only on a "suggestion": the Space ULID a filing drifted from.
  std::optional<std::string> filingDriftSpace{};
  // Only on a proposal: the plain space id its action page names.
  std::optional<std::string> proposalSpace{};
  // Only on an "edge" card: the agent review page its body links to (https).
  std::optional<std::string> setupReviewPage{};
  // Only on an "edge" approval without options: the space memory page of its action (https).
  std::optional<std::string> projectReviewPage{};
  // Which part of the system raised the card: "edge", "core", "velto" or another name.
  std::optional<std::string> source{};
  // What the card offers, in the server's order, repeats kept.
  std::vector<CardOffer> offers{};
  // The slug of the agent the card concerns, never starting with "@".
  std::optional<std::string> agent{};
  std::optional<CardRun> run{};
  // The document the card is about: an "a/" handle of 3 to 200 characters.
  std::optional<std::string> document{};
  std::vector<std::string> sources{};
  std::optional<CardProvenance> provenance{};
  // The Gmail web page of the card's draft or mail thread (https, GmailLink::host).
  std::optional<std::string> gmailLink{};
  // "fresh" marks a report.
  std::optional<std::string> band{};
  std::optional<std::string> authorizationState{};
  std::optional<VeltoToolScope> authorizationScope{};
  // The exact review of that scope an approval must carry.
  std::optional<VeltoGrantReview> authorizationReview{};
  bool authorizationReviewRequired = false;
  bool authorizationNeedsPreparation = false;
  // "reads", "changes" or "acts".
  std::optional<std::string> authorizationClass{};
  // At most 4.
  std::vector<CardPageLink> links{};
  // Only on a provider-consent card: the path of its consent page.
  std::optional<std::string> calendarConsentPath{};
  // The conversation where the authorized work runs, a lowercased UUID.
  std::optional<std::string> authorizationWorkID{};
  // The retained original message behind the authorization, a lowercased UUID.
  std::optional<std::string> authorizationSourceMessageID{};
  // At most 32 permissions a computer lacks for the card's work.
  std::vector<CardGap> gaps{};
  // The computer the card concerns; at most 80 characters.
  std::optional<std::string> machine{};
  std::optional<CardAbout> about{};
  std::optional<Date> dueAt{};
  std::optional<std::string> senderLine{};
  std::optional<CardFeedback> feedback{};
  // The card accepts a "not useful" answer.
  bool takesFeedback = false;
  std::optional<CardLesson> lesson{};
  std::optional<CardQuieter> quieter{};
  std::optional<CardClosure> closure{};
  // ---- Filled after the card is made.
  std::optional<CardBoard> board{};
  // "check_again", "resume_agent", "review_access", "reconnect_account" or "waiting".
  std::optional<std::string> recovery{};
  // At most 2 lines of at most 200 characters.
  std::vector<std::string> recoveryDetails{};
  // Only on an approval: the operation it approves, a lowercased UUID.
  std::optional<std::string> operationID{};
  std::optional<std::string> setupHeadline{};
  std::optional<std::string> setupWhy{};
  std::optional<std::string> setupEffect{};
  // At most 32.
  std::vector<PresentedSection> presented{};
  // One of writerKinds.
  std::optional<std::string> writerKind{};

  // What make() takes: the 48 arguments of the designated initializer, by name, so that
  // two neighbours of one type cannot be swapped unseen:
  //   Card::make({.id = "c1", .kind = "item", .title = "Lunch?", .state = "waiting",
  //               .answerTool = "velto_card_answer"});
  // Each carries the field of its name, except `needsYou` (none lets make() decide) and
  // `actionURL` (not stored; it feeds the derived pages).
  struct Input {
    std::string id{};
    std::string kind{};
    std::string title{};
    std::optional<std::string> body{};
    std::vector<CardOption> options{};
    std::string state{};
    std::string answerTool{};
    std::optional<std::string> from{};
    std::optional<std::string> conversationID{};
    std::optional<Date> at{};
    std::optional<std::string> draftID{};
    std::optional<std::string> source{};
    std::vector<CardOffer> offers{};
    std::optional<std::string> agent{};
    std::optional<CardRun> run{};
    std::optional<std::string> document{};
    std::vector<std::string> sources{};
    std::optional<CardProvenance> provenance{};
    std::optional<std::string> gmailLink{};
    std::optional<std::string> band{};
    std::optional<std::string> authorizationState{};
    std::optional<VeltoToolScope> authorizationScope{};
    std::optional<VeltoGrantReview> authorizationReview{};
    bool authorizationReviewRequired = false;
    bool authorizationNeedsPreparation = false;
    std::vector<CardGap> gaps{};
    std::optional<std::string> machine{};
    std::optional<CardAbout> about{};
    std::optional<Date> dueAt{};
    std::optional<std::string> senderLine{};
    std::optional<CardFeedback> feedback{};
    bool takesFeedback = false;
    std::optional<CardLesson> lesson{};
    std::optional<CardQuieter> quieter{};
    std::optional<CardClosure> closure{};
    std::optional<bool> needsYou{};
    std::optional<std::string> homeSharedID{};
    std::optional<std::string> authorizationSourceMessageID{};
    std::optional<std::string> authorizationWorkID{};
    std::optional<std::string> messageID{};
    std::vector<CardPageLink> links{};
    std::optional<std::string> authorizationClass{};
    std::optional<std::string> actionURL{};
    std::optional<HeldDraft> heldDraft{};
    bool companyInboxReview = false;
    std::optional<std::string> filingDriftSpace{};
    std::optional<std::string> capRequestReview{};
    std::optional<AgentSetupOutcome> setupOutcome{};
  };

  // The longest cap request review, in characters.
  static constexpr std::size_t maximumCapRequestReview = 60'000;
  // The longest link text the review-page readers look at, in UTF-8 bytes.
  static constexpr std::size_t maximumLinkBytes = 2000;

  // The kinds of writer a card may name: "cap_draft", "sign_in", "secret".
  [[nodiscard]] static bool isWriterKind(std::string_view kind);

  // An empty card, all fields at their defaults; what a stored form is decoded into. Use
  // make() to make a card.
  Card() = default;

  // The card of `input`: every field as handed over, except that `needsYou` is decided by
  // needsYouKind() when none, `filingDriftSpace` is kept only on a "suggestion", the consent
  // path, proposal space and both review pages are derived from `actionURL`, `body`,
  // `source`, `kind` and `state`, and `homeSharedID` is kept only with 1 to 210 characters
  // and no white space. The fields after `closure` start empty. The card's rules ("a card
  // has an id and a title", ...) are reported when broken; the card is made all the same.
  [[nodiscard]] static Card make(Input input);

  // The card of one card object, or none when no id or no title can be read. Lenient:
  // camelCase and snake_case keys, defaults "item", "waiting" and "velto_card_answer",
  // values that break a bound left out. Lists without a bound of their own ("options",
  // "actions", "sources") are read up to the house bound, reading::kListBound. `now` is the
  // time a held draft is checked against. Never throws.
  [[nodiscard]] static std::optional<Card> read(JSONValueRef json,
                                                Date now = Date::clock::now());

  // Whether a card of `kind` with `options` needs the person: "approval", "use", "turn",
  // "box_proposal", or any options at all.
  [[nodiscard]] static bool needsYouKind(std::string_view kind,
                                         const std::vector<CardOption> &options);

  // Whether `offers` holds `offer`.
  [[nodiscard]] bool hasOffer(CardOffer offer) const;

  // The agent review page of one line of a card's body: an https link of at most 2000
  // bytes with a host, no query and no fragment, whose path is "/agents/add/review/"
  // and a 26-character ULID. None otherwise. Plain http is refused.
  [[nodiscard]] static std::optional<std::string>
  setupReviewLink(std::optional<std::string_view> text);

  // The space memory page of an action link: as setupReviewLink, also without user or
  // password, whose path is "/spaces/<ULID>/memory/<ULID>".
  [[nodiscard]] static std::optional<std::string>
  projectReviewLink(std::optional<std::string_view> text);

  // The Gmail web page of a draft ("#drafts?compose=" and the id, encoded but for ASCII
  // letters, digits, "-" and "_"), else of a thread ("#all/" and the last ":"-part of the
  // id, encoded but for ASCII letters and digits), under "https://" GmailLink::host "/mail/u/0/". None
  // without either.
  [[nodiscard]] static std::optional<std::string>
  gmailLinkDraft(std::optional<std::string_view> draft,
                 std::optional<std::string_view> thread);

  // ---- Derived facts, computed on each call.

  // `state` is "waiting" or "open".
  [[nodiscard]] bool waiting() const;
  // `kind` is "approval", "use" or "turn".
  [[nodiscard]] bool edgeRequest() const;
  // `band` is "fresh".
  [[nodiscard]] bool report() const;
  // None while waiting; else the closure's time.
  [[nodiscard]] std::optional<Date> settledAt() const;
  // "agent_needs" not raised by "edge" or "velto".
  [[nodiscard]] bool agentNeeds() const;
  // "apps_offer" not raised by "edge" or "velto".
  [[nodiscard]] bool appsOffer() const;
  // "box_proposal" or "space_proposal".
  [[nodiscard]] bool proposal() const;
  // A "suggestion" from "core" without a drift Space.
  [[nodiscard]] bool projectSuggestion() const;
  // A drift Space is present.
  [[nodiscard]] bool filingDrift() const;
  // A "provider_consent" from "core".
  [[nodiscard]] bool providerConsent() const;
  // Judged by the person's agent: never for "edge", "velto" or "core" cards; otherwise
  // unless the kind is one of the system's own kinds.
  [[nodiscard]] bool judged() const;
  // An authorization that can be decided with what the card holds.
  [[nodiscard]] bool authorizationReviewSupported() const;

  friend bool operator==(const Card &, const Card &) = default;
};

VELTO_STORED_FIELDS(Card::PresentedSection, part, title, state, before, after,
                    decisionBearing)
VELTO_STORED_FIELDS(Card, setupOutcome, capRequestReview, id, kind, title, body, options,
                    state, answerTool, from, conversationID, homeSharedID, messageID, at,
                    needsYou, draftID, heldDraft, companyInboxReview, filingDriftSpace,
                    proposalSpace, setupReviewPage, projectReviewPage, source, offers,
                    agent, run, document, sources, provenance, gmailLink, band,
                    authorizationState, authorizationScope, authorizationReview,
                    authorizationReviewRequired, authorizationNeedsPreparation,
                    authorizationClass, links, calendarConsentPath, authorizationWorkID,
                    authorizationSourceMessageID, gaps, machine, about, dueAt, senderLine,
                    feedback, takesFeedback, lesson, quieter, closure, board, recovery,
                    recoveryDetails, operationID, setupHeadline, setupWhy, setupEffect,
                    presented, writerKind)

} // namespace velto

#endif // VELTO_CLIENT_CONVERSATIONS_CARD_H_
