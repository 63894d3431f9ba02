// Card::read: one card object of a card answer, read step by step into a Card.
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "client/caps/template_gallery.h"
#include "client/conversations/card.h"
#include "client/conversations/card_document_handle.h"
#include "client/conversations/velto_time.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"

namespace velto {
namespace {

// The member under `key`; absent when missing or null.
JSONValueRef member(JSONValueRef object, std::string_view key) {
  const JSONValueRef found = object[key];
  return found.isNull() ? JSONValueRef() : found;
}

// The member under `first`, or, only when the object has no such member, under `second`.
JSONValueRef memberElse(JSONValueRef object, std::string_view first, std::string_view second) {
  const JSONValueRef found = member(object, first);
  return found ? found : member(object, second);
}

// The text of the first of `keys` that gives one.
std::optional<std::string> firstText(JSONValueRef object,
                                     std::initializer_list<std::string_view> keys) {
  for (const std::string_view key : keys) {
    if (auto text = JSONValue::readText(object[key])) return text;
  }
  return std::nullopt;
}

// The date of a string member; none for any other kind.
std::optional<Date> dateOf(JSONValueRef value) {
  const auto text = value.string();
  return text ? VeltoTime::date(*text) : std::nullopt;
}

// The text of `value` in lower case when it is a UUID.
std::optional<std::string> uuidOf(JSONValueRef value) {
  const auto text = JSONValue::readText(value);
  return text ? lowercasedUUID(*text) : std::nullopt;
}

// The sub-object under `key`, absent when it is not an object.
JSONValueRef objectAt(JSONValueRef object, std::string_view key) {
  const JSONValueRef found = object[key];
  return found.object() != nullptr ? found : JSONValueRef();
}

bool isTrue(JSONValueRef value) { return value.boolValue() == true; }

bool reviewRequired(JSONValueRef authorization) {
  const JSONValueRef scope = objectAt(authorization, "scope");
  if (scope["action"].string() == "tools.use") return true;
  const JSONValueRef version = member(scope, "version");
  if (version && version.intValue() != 1) return true;
  if (authorization["review"].object() != nullptr) return true;
  const auto scopeVersion = memberElse(authorization, "scope_version", "scopeVersion").intValue();
  if (scopeVersion && *scopeVersion > 1) return true;
  if (isTrue(authorization["review_required"])) return true;
  return authorization["reviewRequired"].boolValue().value_or(false);
}

std::optional<std::string> recoveryOf(JSONValueRef json, const Card& card) {
  const auto recovery = json["recovery"].string();
  for (const std::string_view word :
       {"check_again", "resume_agent", "review_access", "reconnect_account", "waiting"}) {
    if (recovery == word) return std::string(word);
  }
  if (card.state != "waiting") return std::nullopt;
  const auto resumeID = memberElse(json, "resumeAgentId", "resume_agent_id").string();
  const auto agentID = objectAt(json, "agent")["id"].string();
  if (resumeID && isUUIDString(*resumeID) && agentID && *resumeID == *agentID) {
    return std::string("resume_agent");
  }
  return std::nullopt;
}

}  // namespace

std::optional<Card> Card::read(JSONValueRef json, Date now) {
  Input in;
  auto id = firstText(json, {"id", "cardId"});
  if (!id) return std::nullopt;
  auto title = firstText(json, {"title", "question", "summary"});
  if (!title) return std::nullopt;
  in.id = std::move(*id);
  in.title = std::move(*title);

  const JSONValueRef agent = objectAt(json, "agent");
  if (const auto slug = JSONValue::readText(agent["slug"])) {
    const std::string_view bare =
        text::trimmedWhere(*slug, [](char32_t c) { return c == U'@' || c == U' '; });
    if (!bare.empty()) in.agent = std::string(bare);
  }

  std::vector<std::string_view> actions;
  if (const auto* items = json["actions"].array()) {
    for (const JSONValue& item : *items) {
      if (const auto text = item.string()) actions.push_back(*text);
    }
  }
  if (const auto* items = json["options"].array()) {
    for (const JSONValue& item : *items) {
      if (auto option = CardOption::read(item)) in.options.push_back(std::move(*option));
    }
  }
  if (const JSONValueRef cycle = member(json, "cycle")) in.run = CardRun::read(cycle);
  in.kind = firstText(json, {"kind", "type"}).value_or("item");
  in.body = firstText(json, {"body", "detail", "why"});
  in.state = firstText(json, {"state", "status"}).value_or("waiting");
  in.answerTool = JSONValue::readText(json["answerTool"]).value_or("velto_card_answer");
  in.from = firstText(json, {"from", "agentName"});
  if (!in.from) {
    in.from = in.agent ? std::optional<std::string>("@" + *in.agent)
                       : JSONValue::readText(agent["name"]);
  }
  in.conversationID = firstText(json, {"conversationId", "conversation_id"});
  in.at = dateOf(json["createdAt"]);
  if (!in.at) in.at = dateOf(json["at"]);
  in.draftID = JSONValue::readText(json["draftId"]);
  if (!in.draftID) in.draftID = JSONValue::readText(objectAt(json, "draft")["draftId"]);
  in.source = JSONValue::readText(json["source"]);
  for (const std::string_view action : actions) {
    if (const auto offer = fromRawValue<CardOffer>(action)) in.offers.push_back(*offer);
  }
  const JSONValueRef refs = objectAt(json, "refs");
  in.document = cardDocumentHandle(refs["artifact"]);
  if (const auto* items = json["sources"].array()) {
    in.sources = jsonStrings(std::span<const JSONValue>(items->begin(), items->end()));
  }
  in.provenance = CardProvenance::read(json["provenance"]);
  const auto gmailDraft = JSONValue::readText(refs["gmailDraftId"]);
  const auto gmailThread = JSONValue::readText(refs["thread"]);
  in.gmailLink = gmailLinkDraft(gmailDraft, gmailThread);
  in.band = JSONValue::readText(json["band"]);

  const JSONValueRef authorization = objectAt(json, "authorization");
  if (authorization) {
    in.authorizationState = JSONValue::readText(authorization["state"]);
    in.authorizationScope = VeltoToolScope::read(authorization["scope"]);
    in.authorizationReview = VeltoGrantReview::read(authorization["review"]);
    in.authorizationReviewRequired = reviewRequired(authorization);
    in.authorizationNeedsPreparation =
        isTrue(authorization["needs_preparation"]) ||
        authorization["needsPreparation"].boolValue().value_or(false);
    in.authorizationSourceMessageID =
        uuidOf(memberElse(authorization, "sourceMessageId", "source_message_id"));
    in.authorizationWorkID = uuidOf(memberElse(authorization, "workId", "work_id"));
    const auto kind = authorization["class"].string();
    if (kind == "reads" || kind == "changes" || kind == "acts") {
      in.authorizationClass = std::string(*kind);
    }
  }
  in.gaps = CardGap::readList(json["gaps"]);
  in.machine = JSONValue::readText(json["machine"]);
  if (in.machine && text::characterCount(*in.machine) > 80) in.machine.reset();
  const auto* senders = json["senders"].array();
  in.about = CardAbout::read(json["about"],
                             senders && !senders->empty() ? JSONValueRef(&(*senders)[0])
                                                          : JSONValueRef());
  in.dueAt = dateOf(memberElse(json, "dueAt", "due_at"));
  if (!in.dueAt) in.dueAt = dateOf(memberElse(json, "deadlineAt", "deadline_at"));
  in.senderLine = CardAbout::senderLine(json);
  in.feedback = CardFeedback::read(json["feedback"]);
  in.takesFeedback = member(json, "feedback").has_value();
  for (const std::string_view action : actions) {
    if (action == "not_useful") in.takesFeedback = true;
  }
  in.lesson = CardLesson::read(json);
  in.quieter = CardQuieter::read(json);
  in.closure = CardClosure::read(json);
  in.needsYou = memberElse(json, "needsYou", "needs_you").boolValue();
  in.homeSharedID = JSONValue::readText(memberElse(json, "homeSharedId", "home_shared_id"));
  in.messageID = uuidOf(memberElse(json, "messageId", "message_id"));
  in.links = CardPageLink::readList(json["links"]);
  if (const auto action = memberElse(json, "actionUrl", "action_url").string()) {
    in.actionURL = std::string(*action);
  }
  if (const JSONValueRef held = member(json, "held")) {
    in.heldDraft = HeldDraft::make(held, in.id, now);
  }
  const auto ref = json["ref"].string();
  in.companyInboxReview =
      json["source"].string() == "edge" && ref && ref->starts_with("company-inbox:");
  if (ref) in.filingDriftSpace = driftSpace(*ref);
  if (json["kind"].string() == "approval") {
    in.capRequestReview = JSONValue::readText(objectAt(json, "detail")["reviewText"]);
    if (in.capRequestReview &&
        text::characterCount(*in.capRequestReview) > maximumCapRequestReview) {
      in.capRequestReview.reset();
    }
  }
  in.setupOutcome = AgentSetupOutcome::read(json["setupOutcome"]);

  const bool approval = in.kind == "approval";
  Card card = make(std::move(in));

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
  for (const JSONValue& item :
       JSONValue::readItems(memberElse(json, "recoveryDetails", "recovery_details"), 2)) {
    const auto line = item.string();
    if (line && text::characterCount(*line) <= 200) card.recoveryDetails.emplace_back(*line);
  }
  card.recovery = recoveryOf(json, card);
  if (approval) card.operationID = uuidOf(objectAt(json, "detail")["operationId"]);
  return card;
}

}  // namespace velto
