// Card::read: one card object of a card answer, read step by step into a Card.
#include <string>
#include <string_view>
#include <utility>

#include "client/caps/template_gallery.h"
#include "client/conversations/card.h"
#include "client/conversations/card_document_handle.h"
#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/key_readers.h"
#include "client/core/text.h"

namespace velto {
namespace {

// The sub-object under `key`, absent when it is not an object.
JSONValueRef objectAt(JSONValueRef object, std::string_view key) {
  // The absent value can be indexed again, which lets callers chain a lookup such as
  // objectAt(json, "draft")["draftId"] without a check between.
  const JSONValueRef found = object[key];
  return found.object() != nullptr ? found : JSONValueRef();
}

// Any single sign is enough to require a review, and the signs may sit in the scope or beside it,
// so the whole authorization is passed in. Both spellings of the outer keys are honoured.
bool reviewRequired(JSONValueRef authorization) {
  const JSONValueRef scope = objectAt(authorization, "scope");
  if (scope["action"].string() == "tools.use") return true;
  // A version that is present but not a whole number yields no value, which differs from 1, so it
  // requires a review. An absent version does not.
  const JSONValueRef version = firstValue(scope, {"version"});
  if (version && version.intValue() != 1) return true;
  if (authorization["review"].object() != nullptr) return true;
  // Unlike the version inside the scope, an unreadable value here is ignored; 1 passes and 2
  // requires a review.
  const auto scopeVersion = firstValue(authorization, {"scope_version", "scopeVersion"}).intValue();
  if (scopeVersion && *scopeVersion > 1) return true;
  if (reading::flag(authorization["review_required"])) return true;
  return reading::flag(authorization["reviewRequired"]);
}

// A known recovery word is taken whatever the card's state. Without one, a waiting card whose
// resume id names its own agent is read as "resume_agent". Other words are dropped.
std::optional<std::string> recoveryOf(JSONValueRef json, const Card& card) {
  const auto recovery = json["recovery"].string();
  for (const std::string_view word :
       {"check_again", "resume_agent", "review_access", "reconnect_account", "waiting"}) {
    if (recovery == word) return std::string(word);
  }
  // Compares with "waiting" exactly, so a card in state "open" gets no inferred recovery although
  // Card::waiting() holds for it.
  if (card.state != "waiting") return std::nullopt;
  const auto resumeID = firstValue(json, {"resumeAgentId", "resume_agent_id"}).string();
  const auto agentID = objectAt(json, "agent")["id"].string();
  // The two ids are compared as text, so a difference in letter case counts as a mismatch.
  // Checking one for UUID form covers both once they are equal.
  if (resumeID && isUUIDString(*resumeID) && agentID && *resumeID == *agentID) {
    return std::string("resume_agent");
  }
  return std::nullopt;
}

}  // namespace

std::optional<Card> Card::read(JSONValueRef json, Date now) {
  Input in;
  // Id and title are the only parts a card cannot do without; whatever else is missing falls back
  // to a default or stays empty.
  auto id = firstText(json, {"id", "cardId"});
  if (!id) return std::nullopt;
  auto title = firstText(json, {"title", "question", "summary"});
  if (!title) return std::nullopt;
  in.id = std::move(*id);
  in.title = std::move(*title);

  const JSONValueRef agent = objectAt(json, "agent");
  if (const auto slug = JSONValue::readText(agent["slug"])) {
    // " @ops " becomes "ops". A slug of nothing but "@" and spaces leaves the agent unset, because
    // make() expects a slug that is neither empty nor led by "@".
    const std::string_view bare =
        text::trimmedWhere(*slug, [](char32_t c) { return c == U'@' || c == U' '; });
    if (!bare.empty()) in.agent = std::string(bare);
  }

  // These are views into the answer's own strings, so `json` must stay alive while they are used.
  // They are walked twice below, for the offers and for the feedback flag.
  std::vector<std::string_view> actions;
  for (const JSONValue& item : reading::items(json["actions"])) {
    if (const auto text = item.string()) actions.push_back(*text);
  }
  in.options = reading::records(json["options"], &CardOption::read);
  if (const JSONValueRef cycle = firstValue(json, {"cycle"})) in.run = CardRun::read(cycle);
  in.kind = firstText(json, {"kind", "type"}).value_or("item");
  in.body = firstText(json, {"body", "detail", "why"});
  in.state = firstText(json, {"state", "status"}).value_or("waiting");
  in.answerTool = JSONValue::readText(json["answerTool"]).value_or("velto_card_answer");
  in.from = firstText(json, {"from", "agentName"});
  // Needs in.agent from above: a named sender wins, then "@" and the slug, and the agent's plain
  // name only when there is no usable slug.
  if (!in.from) {
    in.from = in.agent ? std::optional<std::string>("@" + *in.agent)
                       : JSONValue::readText(agent["name"]);
  }
  in.conversationID = firstText(json, {"conversationId", "conversation_id"});
  in.at = reading::time(json["createdAt"]);
  // Tried when "createdAt" gives no time, whether it is missing or unreadable.
  if (!in.at) in.at = reading::time(json["at"]);
  in.draftID = JSONValue::readText(json["draftId"]);
  if (!in.draftID) in.draftID = JSONValue::readText(objectAt(json, "draft")["draftId"]);
  in.source = JSONValue::readText(json["source"]);
  for (const std::string_view action : actions) {
    // Actions that match no CardOffer are skipped; the rest keep their order, repeats included.
    if (const auto offer = fromRawValue<CardOffer>(action)) in.offers.push_back(*offer);
  }
  const JSONValueRef refs = objectAt(json, "refs");
  in.document = cardDocumentHandle(refs["artifact"]);
  if (json["sources"].array() != nullptr) in.sources = jsonStrings(reading::items(json["sources"]));
  in.provenance = CardProvenance::read(json["provenance"]);
  const auto gmailDraft = JSONValue::readText(refs["gmailDraftId"]);
  const auto gmailThread = JSONValue::readText(refs["thread"]);
  in.gmailLink = gmailLinkDraft(gmailDraft, gmailThread);
  in.band = JSONValue::readText(json["band"]);

  const JSONValueRef authorization = objectAt(json, "authorization");
  // Without an authorization object these fields keep the defaults of Input, so no review is asked
  // for.
  if (authorization) {
    in.authorizationState = JSONValue::readText(authorization["state"]);
    in.authorizationScope = VeltoToolScope::read(authorization["scope"]);
    in.authorizationReview = VeltoGrantReview::read(authorization["review"]);
    in.authorizationReviewRequired = reviewRequired(authorization);
    in.authorizationNeedsPreparation = reading::flag(authorization["needs_preparation"]) ||
                                       reading::flag(authorization["needsPreparation"]);
    in.authorizationSourceMessageID =
        reading::uuid(firstValue(authorization, {"sourceMessageId", "source_message_id"}));
    in.authorizationWorkID = reading::uuid(firstValue(authorization, {"workId", "work_id"}));
    const auto kind = authorization["class"].string();
    // A class outside these three words is dropped rather than passed on.
    if (kind == "reads" || kind == "changes" || kind == "acts") {
      in.authorizationClass = std::string(*kind);
    }
  }
  in.gaps = CardGap::readList(json["gaps"]);
  in.machine = reading::displayText(json["machine"], 80);
  // Only the first sender is considered; when there is none, CardAbout gets an absent value.
  const auto senders = reading::items(json["senders"], 1);
  in.about = CardAbout::read(json["about"],
                             senders.empty() ? JSONValueRef() : JSONValueRef(&senders.front()));
  in.dueAt = reading::time(firstValue(json, {"dueAt", "due_at"}));
  if (!in.dueAt) in.dueAt = reading::time(firstValue(json, {"deadlineAt", "deadline_at"}));
  in.senderLine = CardAbout::senderLine(json);
  in.feedback = CardFeedback::read(json["feedback"]);
  // The key alone turns feedback on, even when its content could not be read; a "not_useful"
  // action does so too.
  in.takesFeedback = firstValue(json, {"feedback"}).has_value();
  for (const std::string_view action : actions) {
    if (action == "not_useful") in.takesFeedback = true;
  }
  in.lesson = CardLesson::read(json);
  in.quieter = CardQuieter::read(json);
  in.closure = CardClosure::read(json);
  in.needsYou = firstValue(json, {"needsYou", "needs_you"}).boolValue();
  in.homeSharedID = JSONValue::readText(firstValue(json, {"homeSharedId", "home_shared_id"}));
  in.messageID = reading::uuid(firstValue(json, {"messageId", "message_id"}));
  in.links = CardPageLink::readList(json["links"]);
  in.actionURL = reading::string(firstValue(json, {"actionUrl", "action_url"}));
  // The held draft is tied to the card's id, so this has to run before `in` is moved into make().
  if (const JSONValueRef held = firstValue(json, {"held"})) {
    in.heldDraft = HeldDraft::make(held, in.id, now);
  }
  const auto ref = json["ref"].string();
  in.companyInboxReview =
      json["source"].string() == "edge" && ref && ref->starts_with("company-inbox:");
  if (ref) in.filingDriftSpace = driftSpace(*ref);
  // Looks at "kind" itself, while in.kind may have come from "type" or the default. The length
  // limit is the one make() checks for this text.
  if (json["kind"].string() == "approval") {
    in.capRequestReview =
        reading::displayText(json["detail"]["reviewText"], maximumCapRequestReview);
  }
  in.setupOutcome = AgentSetupOutcome::read(json["setupOutcome"]);

  // Taken now because in.kind is gone once `in` has been moved.
  const bool approval = in.kind == "approval";
  Card card = make(std::move(in));

  // From here on values are set on the finished card directly, since they do not pass through
  // Input.
  SetupPresentation presentation = setupPresentation(json["presentation"]);
  card.setupHeadline = std::move(presentation.headline);
  card.setupWhy = std::move(presentation.why);
  card.setupEffect = std::move(presentation.effect);
  card.presented = std::move(presentation.sections);
  if (const auto writer = objectAt(json, "writer")["kind"].string();
      writer && isWriterKind(*writer)) {
    card.writerKind = std::string(*writer);
  }
  card.board = CardBoard::make(json["board"]);
  // At most two entries are looked at; one that is no string or is longer than 200 is skipped, and
  // no later entry takes its place.
  for (const JSONValue& item :
       reading::items(firstValue(json, {"recoveryDetails", "recovery_details"}), 2)) {
    if (auto line = reading::stringOfLength(item, 0, 200)) {
      card.recoveryDetails.push_back(std::move(*line));
    }
  }
  // Runs after make() because it depends on the card's final state.
  card.recovery = recoveryOf(json, card);
  if (approval) card.operationID = reading::uuid(objectAt(json, "detail")["operationId"]);
  return card;
}

}  // namespace velto
