// The operations of MemoryAPI on the about-you card: reading it, marking a version seen, and
// reviewing one of its lines.
#include <optional>
#include <string>

#include "client/core/id_checks.h"
#include "client/core/json_value.h"
#include "client/core/no_input.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/memory/internal/memory_arguments.h"
#include "client/memory/memory_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = memory_internal::toolTimeout;

// The view key under which the card's lines are reviewed.
constexpr const char* kCardView = "card:self";

struct SeenInput {
  std::int64_t version = 0;
};
VELTO_STORED_FIELDS(SeenInput, version)

struct CardReviewInput {
  std::string viewKey;
  // None for an add, which has no existing line to name.
  std::optional<std::string> lineId;
  CardChoice action;
  // None for a withdraw, which gives no new words.
  std::optional<std::string> text;
  std::string idempotencyKey;
};
VELTO_STORED_FIELDS(CardReviewInput, viewKey, lineId, action, text, idempotencyKey)

}  // namespace

AboutYou MemoryAPI::aboutYou() const {
  // The checks on the answer's content are those of StoredCoding<AboutYou>, so a contradictory
  // card surfaces here as a failure, not as a partial value.
  return tools.call<AboutYou>("velto_about_you", NoInput{}, kTimeout);
}

void MemoryAPI::markCardSeen(std::int64_t version) const {
  // Matches the decoder, which accepts card versions from 1 up.
  VELTO_REQUIRE(version > 0, "a version of the card");
  const auto answer = tools.call<JSONValue>("velto_about_you_seen", SeenInput{version}, kTimeout);
  const JSONValueRef seen = answer["seen"];
  // Success needs a "seen" object with a whole-number version in the answer; that number is not
  // compared with the one sent.
  if (seen.object() == nullptr || !seen["version"].intValue()) {
    throw VeltoError::unreadable("velto_about_you_seen");
  }
}

TakeawayReviewed MemoryAPI::reviewCard(CardChoice choice, const std::optional<std::string>& line,
                                       const std::optional<std::string>& text,
                                       const std::string& idempotencyKey) const {
  const bool namesLine = choice != CardChoice::add;
  // Both checks work in two directions: a withdraw takes a line and no words, a correct takes
  // both, and an add takes words and no line. Presence is tested before the optional is
  // dereferenced.
  VELTO_REQUIRE(namesLine ? line && isUUIDString(*line) : !line,
                "a withdraw and a correct name a line, an add none");
  const bool saysWords = choice != CardChoice::withdraw;
  VELTO_REQUIRE(saysWords ? text && CardChoiceRule::isLine(*text) : !text,
                "a correct and an add say one line of up to 200 characters");
  VELTO_REQUIRE(isUUIDString(idempotencyKey), "one key per choice, a UUID");
  // Card lines go through the same tool as takeaways, so the fixed view key has to accompany each
  // review.
  return tools.call<TakeawayReviewed>(
      "velto_takeaway_review", CardReviewInput{kCardView, line, choice, text, idempotencyKey},
      kTimeout);
}

}  // namespace velto
