// The approval operations of StreamAPI: deciding, reviewing a use request and a cap's limits.
#include <string>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/answer_reader.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/waiting/internal/operation_rules.h"
#include "client/waiting/stream_api.h"

namespace velto {

namespace {

using waiting_internal::kTimeout;

constexpr const char* kDecide = "velto_approval_decide";
// Names the tool both in the call and in the unreadable errors of `use`, so the error points at
// the tool that was asked.
constexpr const char* kCards = "velto_card_list";
constexpr const char* kCaps = "velto_caps";

// Whether `card` is a use card whose "ref" names `request` (lower-cased), both compared
// lower-cased.
bool namesRequest(const JSONValue& card, const std::string& request) {
  // A card without a string "kind" or "ref" counts as no match, so one odd card does not end the
  // search. Only the card's side is lower-cased here; `request` must arrive lower-cased.
  if (!reading::isFilledObject(card)) return false;
  const auto kind = card["kind"].string();
  const auto ref = card["ref"].string();
  return kind && ref && text::lowercased(*kind) == "use" && text::lowercased(*ref) == request;
}

}  // namespace

StreamAPI::Answer StoredCoding<StreamAPI::Answer>::decode(const JSONValue& value,
                                                          StoredPath& path) {
  const AnswerReader in(value, path);
  return StreamAPI::Answer{in.list<StreamCapLimits>("caps", StreamAPI::Answer::maxCaps)};
}

JSONValue StreamAPI::decide(const StreamDecideRequest& request) const {
  const auto& approvalId = request.approvalId;
  const auto& kind = request.kind;
  const auto& decision = request.decision;
  const auto& hold = request.hold;
  const auto& shown = request.shown;
  VELTO_REQUIRE(reading::hasCharacters(approvalId, 1, maxApprovalID),
                        "an approval is named by its id");
  VELTO_REQUIRE(!hold || decision == ApprovalDecision::allow, "only an Allow is held");
  // Reads as an implication: without `shown` it holds at once, and with it all three conditions
  // must hold, so a cap's Allow that carries a hash is stopped here.
  VELTO_REQUIRE(!shown || (kind == ApprovalKind::use &&
                                   decision == ApprovalDecision::allow &&
                                   UseReview::isHash(*shown)),
                        "only a use's Allow says what was shown, by its hash");
  // A `hold` of false becomes none, which leaves the member out.
  const Decide input{approvalId, kind, decision, hold ? std::optional<bool>(true) : std::nullopt,
                     shown};
  return tools.call<JSONValue>(kDecide, input, kTimeout);
}

std::optional<UseReview> StreamAPI::use(const std::string& requestID) const {
  if (!reading::hasCharacters(requestID, 1, maxRequestID) ||
      reading::holdsWhiteSpace(requestID)) {
    // An unusable id is an error for the caller to handle here, while `decide` and `limits` treat
    // theirs as a broken precondition.
    throw VeltoError::invalidInput(std::string(unnamedRequest));
  }
  const JSONValue input =
      JSONValue::Object{{"state", "waiting"}, {"kind", "use"}, {"limit", useCardLimit}};
  const auto answer = tools.call<JSONValue>(kCards, input, kTimeout);
  // Without this test a malformed answer could pass for an empty list, and none would wrongly say
  // that no such request waits.
  if (answer["cards"].array() == nullptr) throw VeltoError::unreadable(kCards);
  const std::string request = text::lowercased(requestID);
  for (const JSONValue& card : reading::items(answer["cards"], useCardLimit)) {
    if (!namesRequest(card, request)) continue;
    auto review = UseReview::of(card["detail"], requestID);
    // The first matching card settles the result: if its detail does not read, later cards are not
    // tried.
    if (!review) throw VeltoError::unreadable(kCards);
    // Exact, unlike the match on "ref": for "AB1" a card with ref "ab1" matches, but a review
    // whose id is "ab1" fails here.
    if (!VELTO_POST(review->id == requestID, "the use asked for")) throw UnexpectedFailure();
    return review;
  }
  // Also reached when the request lies beyond the cards looked at.
  return std::nullopt;
}

std::optional<StreamCapLimits> StreamAPI::limits(const std::string& capID) const {
  VELTO_REQUIRE(reading::hasCharacters(capID, 1, maxCapID), "a cap is named by its id");
  auto answer = tools.call<Answer>(kCaps, NoInput{}, kTimeout);
  for (StreamCapLimits& cap : answer.caps) {
    // Case counts here, unlike in `use`.
    if (cap.capId != capID) continue;
    if (!VELTO_POST(cap.capId == capID, "the cap asked for")) throw UnexpectedFailure();
    // `cap` refers into the local `answer`, which is dropped on return, so its strings and
    // operations can be moved out.
    return std::move(cap);
  }
  return std::nullopt;
}

}  // namespace velto
