// Card: making a card from its arguments, its derived facts and the links it builds.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "client/agents/gmail_link.h"
#include "client/conversations/card.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {
namespace {

bool isOneOf(std::string_view text, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), text) != words.end();
}

// Missing text matches no word, so callers that negate the result treat a card without a source as
// not coming from the listed ones.
bool isOneOfOptional(const std::optional<std::string>& text,
                     std::initializer_list<std::string_view> words) {
  return text && isOneOf(std::string_view(*text), words);
}

// Checks length and character class only; a lowercase letter fails.
bool isUppercaseULID(std::string_view text) {
  return text.size() == 26 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
         });
}

// A link of at most 2000 bytes that splits, is https with a host, and has no query and no
// fragment; its path.
std::optional<URLParts> pageLinkParts(std::optional<std::string_view> text) {
  // The size is measured in bytes, not characters, and before any parsing, so an overlong text is
  // turned away cheaply.
  if (!text || text->size() > Card::maximumLinkBytes) return std::nullopt;
  return linkParts(*text, links::httpsPage);
}

bool isAlnumASCII(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes: "é" gives
// %C3%A9. The flag decides whether "-" and "_" stay as they are.
std::string percentEncodedExcept(std::string_view text, bool keepDashAndUnderscore) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (isAlnumASCII(c) || (keepDashAndUnderscore && (c == '-' || c == '_'))) {
      out.push_back(c);
    } else {
      // char may be signed; without the cast a byte above 127 could give a negative index into
      // kHex.
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0xF]);
    }
  }
  return out;
}

}  // namespace

bool Card::isWriterKind(std::string_view kind) {
  return isOneOf(kind, {"cap_draft", "sign_in", "secret"});
}

// Any option at all makes a card need the person, whatever its kind; the kinds listed do so even
// without options.
bool Card::needsYouKind(std::string_view kind, const std::vector<CardOption>& options) {
  return isOneOf(kind, {"approval", "use", "turn", "box_proposal"}) || !options.empty();
}

bool Card::hasOffer(CardOffer offer) const {
  return std::find(offers.begin(), offers.end(), offer) != offers.end();
}

// Works in two stages: facts derived from several inputs are worked out while the input is still
// whole, then the fields are moved across. A new derived fact belongs before the moves, or it
// would read emptied strings.
Card Card::make(Input input) {
  VELTO_PRE(!input.id.empty() && !input.title.empty(), "a card has an id and a title");
  VELTO_PRE(!input.capRequestReview ||
                reading::hasCharacters(*input.capRequestReview, 1, maximumCapRequestReview),
            "a bounded cap request review");
  VELTO_PRE(!input.filingDriftSpace || isUppercaseULID(*input.filingDriftSpace),
            "a drift notice names its Space by its ULID");
  VELTO_PRE(!input.messageID || isUUIDString(*input.messageID),
            "a card's message is named by its id");
  // The minimum of 3 characters means at least one must follow "a/".
  VELTO_PRE(!input.document || (input.document->starts_with("a/") &&
                                reading::hasCharacters(*input.document, 3, 200)),
            "a document is named by its a/ handle");
  VELTO_PRE(!input.agent || (!input.agent->empty() && !input.agent->starts_with("@")),
            "an agent is named by its slug");
  VELTO_PRE(!input.authorizationWorkID || isUUIDString(*input.authorizationWorkID),
            "an execution conversation id when linked");
  VELTO_PRE(!input.authorizationSourceMessageID ||
                isUUIDString(*input.authorizationSourceMessageID),
            "a retained original id when linked");

  Card card;
  // What the server says wins, including an explicit false; the kind and options decide only when
  // it says nothing.
  card.needsYou = input.needsYou.value_or(needsYouKind(input.kind, input.options));
  // A drift Space on any other kind is dropped, so in a card made here filingDrift() implies a
  // suggestion.
  if (input.kind == "suggestion") card.filingDriftSpace = std::move(input.filingDriftSpace);
  // Tests the server's own needsYou rather than the derived card.needsYou, so a consent card on
  // which the server is silent gets no path.
  if (input.source == "core" && input.kind == "provider_consent" && input.state == "waiting" &&
      input.needsYou == true && input.actionURL) {
    card.calendarConsentPath = consentPath(*input.actionURL, input.id);
  }
  if (input.actionURL && (input.kind == "box_proposal" || input.kind == "space_proposal")) {
    card.proposalSpace = proposalSpaceIn(*input.actionURL);
  }
  if (input.source == "edge" && input.body) {
    std::string_view rest = *input.body;
    // Stops at the first line that is a review link as a whole; a link in the middle of a sentence
    // does not count. Breaking at either "\r" or "\n" makes "\r\n" produce an empty line, which is
    // skipped.
    while (!rest.empty() && !card.setupReviewPage) {
      const std::size_t end = rest.find_first_of("\r\n");
      const std::string_view line = rest.substr(0, end);
      // With no line break left, the whole remainder was the line, and emptying `rest` ends the
      // loop.
      rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
      const std::string_view trimmedLine =
          text::trimmedWhere(line, [](char32_t c) { return c == U' ' || c == U'\t'; });
      if (!trimmedLine.empty()) card.setupReviewPage = setupReviewLink(trimmedLine);
    }
  }
  // An approval that carries options is answered through them, so it gets no project page.
  if (input.source == "edge" && input.kind == "approval" && input.options.empty() &&
      input.actionURL) {
    card.projectReviewPage = projectReviewLink(*input.actionURL);
  }
  // An id that is empty, longer than 210 characters or holds white space is left out rather than
  // trimmed or cut.
  if (input.homeSharedID && reading::hasCharacters(*input.homeSharedID, 1, 210) &&
      !reading::holdsWhiteSpace(*input.homeSharedID)) {
    card.homeSharedID = std::move(input.homeSharedID);
  }

  // From this point the input is being emptied and should no longer be read for decisions.
  card.setupOutcome = std::move(input.setupOutcome);
  card.capRequestReview = std::move(input.capRequestReview);
  card.id = std::move(input.id);
  card.kind = std::move(input.kind);
  card.title = std::move(input.title);
  card.body = std::move(input.body);
  card.options = std::move(input.options);
  card.state = std::move(input.state);
  card.answerTool = std::move(input.answerTool);
  card.from = std::move(input.from);
  card.conversationID = std::move(input.conversationID);
  card.messageID = std::move(input.messageID);
  card.at = input.at;
  card.draftID = std::move(input.draftID);
  card.heldDraft = std::move(input.heldDraft);
  card.companyInboxReview = input.companyInboxReview;
  card.source = std::move(input.source);
  card.offers = std::move(input.offers);
  card.agent = std::move(input.agent);
  card.run = std::move(input.run);
  card.document = std::move(input.document);
  card.sources = std::move(input.sources);
  card.provenance = std::move(input.provenance);
  card.gmailLink = std::move(input.gmailLink);
  card.band = std::move(input.band);
  card.authorizationState = std::move(input.authorizationState);
  card.authorizationScope = std::move(input.authorizationScope);
  card.authorizationReview = std::move(input.authorizationReview);
  card.authorizationReviewRequired = input.authorizationReviewRequired;
  card.authorizationNeedsPreparation = input.authorizationNeedsPreparation;
  card.authorizationClass = std::move(input.authorizationClass);
  card.links = std::move(input.links);
  card.authorizationWorkID = std::move(input.authorizationWorkID);
  card.authorizationSourceMessageID = std::move(input.authorizationSourceMessageID);
  card.gaps = std::move(input.gaps);
  card.machine = std::move(input.machine);
  card.about = std::move(input.about);
  card.dueAt = input.dueAt;
  card.senderLine = std::move(input.senderLine);
  card.feedback = std::move(input.feedback);
  card.takesFeedback = input.takesFeedback;
  card.lesson = std::move(input.lesson);
  card.quieter = std::move(input.quieter);
  card.closure = std::move(input.closure);
  return card;
}

std::optional<std::string> Card::setupReviewLink(std::optional<std::string_view> text) {
  const auto parts = pageLinkParts(text);
  constexpr std::string_view prefix = "/agents/add/review/";
  if (!parts || !parts->path.starts_with(prefix)) return std::nullopt;
  const std::string_view id = std::string_view(parts->path).substr(prefix.size());
  // The rest of the path must be exactly the 26-character id, so a trailing slash or a further
  // segment is refused.
  if (id.size() != 26 || !isSpaceULID(id)) return std::nullopt;
  // `text` holds a value here, since pageLinkParts() gives nothing for a missing one. The link is
  // returned as written, not rebuilt from its parts.
  return std::string(*text);
}

std::optional<std::string> Card::projectReviewLink(std::optional<std::string_view> text) {
  const auto parts = pageLinkParts(text);
  // User info in the address is refused here, a test setupReviewLink() does not make itself.
  if (!parts || parts->user || parts->password) return std::nullopt;
  // "/spaces/" ULID "/memory/" ULID
  const std::string_view path = parts->path;
  constexpr std::string_view spaces = "/spaces/";
  constexpr std::string_view memory = "/memory/";
  // The full length is 8 + 26 + 8 + 26 = 68: the first id starts at 8, "/memory/" at 34 and the
  // second id at 42. The length test must come first, because substr() throws when its start lies
  // past the end.
  if (path.size() != spaces.size() + 26 + memory.size() + 26 || !path.starts_with(spaces) ||
      path.substr(spaces.size() + 26, memory.size()) != memory ||
      !isSpaceULID(path.substr(spaces.size(), 26)) ||
      !isSpaceULID(path.substr(spaces.size() + 26 + memory.size()))) {
    return std::nullopt;
  }
  return std::string(*text);
}

std::optional<std::string> Card::gmailLinkDraft(std::optional<std::string_view> draft,
                                                std::optional<std::string_view> thread) {
  const std::string base = "https://" + std::string(GmailLink::host) + "/mail/u/0/";
  // A draft wins over a thread; an empty draft id counts as none, so the thread still gets its
  // turn.
  if (draft && !draft->empty()) {
    return base + "#drafts?compose=" + percentEncodedExcept(*draft, true);
  }
  if (thread) {
    // Keeps the last non-empty piece between colons: "gmail:thread:18c2" gives "18c2", and "a:b:"
    // gives "b". A thread of colons alone gives no link.
    std::string_view last;
    std::string_view rest = *thread;
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view part = rest.substr(0, colon);
      if (!part.empty()) last = part;
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
    // Here "-" and "_" are escaped as well, unlike in a draft id: "a-b" becomes "a%2Db".
    if (!last.empty()) return base + "#all/" + percentEncodedExcept(last, false);
  }
  return std::nullopt;
}

bool Card::waiting() const { return state == "waiting" || state == "open"; }

bool Card::edgeRequest() const { return isOneOf(kind, {"approval", "use", "turn"}); }

bool Card::report() const { return band == "fresh"; }

std::optional<Date> Card::settledAt() const {
  // A card that still waits has no settling time, even if it already carries a closure.
  if (waiting() || !closure) return std::nullopt;
  return closure->at;
}

bool Card::agentNeeds() const {
  // A card without a source passes this test; only the two named sources rule it out.
  return kind == "agent_needs" && !isOneOfOptional(source, {"edge", "velto"});
}

bool Card::appsOffer() const { return kind == "apps_offer" && !isOneOfOptional(source, {"edge", "velto"}); }

bool Card::proposal() const { return isOneOf(kind, {"box_proposal", "space_proposal"}); }

bool Card::projectSuggestion() const {
  // The drift test keeps this apart from filingDrift(): a suggestion that names a drift Space is
  // never also a project suggestion.
  return kind == "suggestion" && source == "core" && !filingDriftSpace;
}

bool Card::filingDrift() const { return filingDriftSpace.has_value(); }

bool Card::providerConsent() const { return kind == "provider_consent" && source == "core"; }

bool Card::judged() const {
  // A missing source does not end the test here; such a card is decided by its kind alone.
  if (isOneOfOptional(source, {"edge", "velto", "core"})) return false;
  return !isOneOf(kind, {"approval", "use", "turn", "box_proposal", "space_proposal",
                         "agent_needs", "apps_offer", "failure", "held_wake", "lesson_offer",
                         "quieter_offer"});
}

bool Card::authorizationReviewSupported() const {
  // Pending preparation blocks first, even when no review is required. A required review then
  // needs both scope and review to have been read: a readable scope with an unreadable review
  // gives false.
  if (authorizationNeedsPreparation) return false;
  if (!authorizationReviewRequired) return true;
  return authorizationScope.has_value() && authorizationReview.has_value();
}

}  // namespace velto
