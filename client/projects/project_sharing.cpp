// The operations of SpacesAPI that share a project into a space: the spaces it may go into,
// the preparation of the share (polled while Core prepares it), and the person's decision on
// the review shown.
#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "client/core/answer_reading.h"
#include "client/core/clock.h"
#include "client/core/json_value.h"
#include "client/core/no_input.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_error.h"
#include "client/projects/project_keys.h"
#include "client/projects/project_share.h"
#include "client/spaces/spaces_api.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
constexpr std::int64_t kMostSpaces = 500;
// Bounds the polling in prepareShare by the number of "preparing" answers, not by time. With waits
// of at most 5,000 ms, ten of them sleep for at most 50 seconds, plus the time the calls take.
constexpr int kMostPreparations = 10;
constexpr std::chrono::milliseconds kDefaultWait{1000};
constexpr std::int64_t kShortestWaitMs = 250;
constexpr std::int64_t kLongestWaitMs = 5000;
constexpr std::size_t kLongestFailureMessage = 1000;
constexpr std::size_t kLongestSpaceID = 40;

constexpr const char* kStillPreparing =
    "Velto is still getting this sharing ready. Nothing was shared; try again in a moment.";
constexpr const char* kPreparationFailed =
    "Velto couldn't get this sharing ready. Nothing was shared.";

// How long to wait before asking again: "retryAfterMs" (a whole number or a plain decimal
// text) within 250 to 5,000 ms; 1 second when Core names none.
std::chrono::milliseconds waitBeforeRetry(const JSONValue& answer) {
  const auto retryAfter = JSONValue::readInt(answer["retryAfterMs"]);
  if (!retryAfter) return kDefaultWait;
  // The lower limit keeps a zero or negative value from turning the polling into a busy loop, and
  // the upper one keeps a huge value from blocking the caller: 0 becomes 250 ms, 60000 becomes
  // 5,000 ms.
  return std::chrono::milliseconds(std::clamp(*retryAfter, kShortestWaitMs, kLongestWaitMs));
}

}  // namespace

// Elements that cannot be offered are dropped one by one by ProjectShareSpace::read, so an empty
// result is valid and means that no listed space qualified.
std::vector<ProjectShareSpace> SpacesAPI::shareChoices() const {
  const JSONValue answer = tools.call<JSONValue>("velto_spaces", NoInput{}, kTimeout);
  const JSONValueRef spaces = answer["spaces"];
  // A missing list must fail here, or a malformed answer would look like a person without spaces.
  if (spaces.array() == nullptr) throw VeltoError::unreadable("velto_spaces");
  std::vector<ProjectShareSpace> choices;
  std::set<std::string> seen;
  // The same `seen` goes to each read, which is how a repeated id is refused the second time.
  for (const JSONValue& item : reading::items(spaces, kMostSpaces)) {
    if (auto choice = ProjectShareSpace::read(item, seen)) choices.push_back(std::move(*choice));
  }
  // Counts the ids from the result itself, not from `seen`. The views point into `choices`, which
  // must not change while `ids` is in use.
  std::set<std::string_view> ids;
  for (const ProjectShareSpace& choice : choices) ids.insert(choice.id);
  if (!VELTO_POST(ids.size() == choices.size(), "each space once")) throw UnexpectedFailure();
  return choices;
}

// Repeats one request until Core answers "ready" or "failed", or the limit of "preparing" answers
// is reached. It blocks the calling thread while it waits; passing a `clock` replaces the system
// clock for those waits.
ProjectShareReview SpacesAPI::prepareShare(const std::string& project, const std::string& in,
                                           const std::string& key,
                                           const Clock* clock) const {
  VELTO_REQUIRE(ProjectKey::valid(project), "a project is named by its id");
  VELTO_REQUIRE(isID(in) && text::characterCount(in) <= kLongestSpaceID,
                        "a space is named by its id");
  VELTO_REQUIRE(isSharingKey(key), "one key per sharing choice");
  // Keeps the system clock alive for the whole call. It stays null when the caller passes a clock,
  // which must then outlive the call.
  const std::shared_ptr<const Clock> system = clock ? nullptr : Clock::system();
  const Clock& waiting = clock ? *clock : *system;
  // Built once, outside the loop, so each repeat carries the same key and asks about the same
  // sharing choice.
  const JSONValue input(
      JSONValue::Object{{"spaceId", in}, {"projectKey", project}, {"key", key}});
  int calls = 0;
  while (true) {
    const JSONValue answer =
        tools.call<JSONValue>("velto_space_project_prepare", input, kTimeout);
    const auto state =
        answer.object() != nullptr ? JSONValue::readText(answer["state"]) : std::nullopt;
    if (state == "ready") {
      auto review = ProjectShareReview::read(answer["proposal"], project);
      if (!review) throw VeltoError::unreadable("velto_space_project_prepare");
      return std::move(*review);
    }
    if (state == "preparing") {
      waiting.sleepFor(waitBeforeRetry(answer));
      // The tenth "preparing" answer ends the call with `unavailable`, so there is no eleventh
      // request.
      if (++calls == kMostPreparations) {
        throw VeltoError(VeltoError::Code::unavailable, kStillPreparing);
      }
      continue;
    }
    if (state == "failed") {
      const auto message = JSONValue::readText(answer["message"]);
      throw VeltoError(VeltoError::Code::unavailable,
                       message ? std::string(text::prefixCharacters(*message,
                                                                    kLongestFailureMessage))
                               : std::string(kPreparationFailed));
    }
    // Reached for a state not handled above, and for an answer that is no object or has no
    // readable state.
    throw VeltoError::unreadable("velto_space_project_prepare");
  }
}

// Sends the person's answer to one review and returns Core's status text as it came, so the caller
// has to interpret it.
std::string SpacesAPI::decideShare(const ProjectShareReview& share, bool allow) const {
  VELTO_REQUIRE(isShownReview(share.requestID, share.hash),
                        "the exact review shown, by its request and hash");
  const JSONValue input(JSONValue::Object{
      {"approvalId", share.requestID},
      {"kind", "space_memory"},
      {"decision", allow ? "allow" : "deny"},
      {"review", JSONValue(JSONValue::Object{{"version", ProjectShareReview::reviewVersion},
                                             {"hash", share.hash}})}});
  const JSONValue answer = tools.call<JSONValue>("velto_approval_decide", input, kTimeout);
  auto status = JSONValue::readText(answer["status"]);
  // The call has already returned here, so this error does not mean that the decision went
  // unreceived.
  if (!status) throw VeltoError::unreadable("velto_approval_decide");
  return std::move(*status);
}

}  // namespace velto
