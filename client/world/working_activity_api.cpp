/*
 * Calls the server's tools for the work board and turns their answers into typed values. A read
 * checks its arguments, calls the activity tool, and passes the raw answer to activityOf, which
 * either accepts it whole or gives none; none then becomes an unreadable error. The activity
 * itself is not interpreted beyond its schema and observation time, but written out again as text
 * for the page.
 */
#include "client/world/working_activity_api.h"

#include <algorithm>
#include <utility>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/velto_api.h"
#include "client/core/velto_error.h"
#include "client/core/velto_time.h"
#include "client/world/world_bridge.h"
#include "client/world/world_id.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr double kTimeout = 30;
// Larger than activityBytes, because the answer carries the text beside the activity as well.
constexpr std::int64_t kAnswerBytes = 5'000'000;
constexpr const char* kActivity = "velto_board_activity";
constexpr const char* kFallback = "velto_working_activity";
constexpr std::string_view kSchema = "velto.working.activity/1";

struct ActivityInput {
  std::string span;
  std::optional<std::string> spaceId;
  std::string tz;
};
// The member names are also the names sent to the server, hence spaceId here and spaceID
// elsewhere.
VELTO_STORED_FIELDS(ActivityInput, span, spaceId, tz)

struct TakeNextInput {
  std::optional<std::string> spaceId;
  bool run = true;
};
VELTO_STORED_FIELDS(TakeNextInput, spaceId, run)

bool spaceOrNone(const std::optional<std::string>& spaceID) {
  return !spaceID || WorldID::ulid(*spaceID);
}

// The read of an activity answer; none when it breaks a rule.
std::optional<WorkingActivityRead> activityOf(std::string_view data) {
  const auto answer = JSONValue::tryParse(data);
  if (!answer || answer->object() == nullptr) return std::nullopt;
  const JSONValueRef activity = (*answer)["activity"];
  const auto text = (*answer)["text"].string();
  if (activity.object() == nullptr || !text ||
      !text::hasCharacterCount(*text, 0, WorldBridge::textAnswer)) {
    return std::nullopt;
  }
  const auto observedAt = activity["observedAt"].string();
  // A missing schema compares unequal and is refused too. The time is parsed only as a test; the
  // result keeps the server's own string.
  if (activity["schema"].string() != kSchema || !observedAt || !VeltoTime::date(*observedAt)) {
    return std::nullopt;
  }
  // The limit applies to the compact form written here, so white space in the answer does not
  // count towards it.
  std::string written = activity->encoded();
  if (written.size() > static_cast<std::size_t>(WorkingActivityAPI::activityBytes)) {
    return std::nullopt;
  }
  return WorkingActivityRead{std::string(*observedAt), std::move(written), std::string(*text)};
}

}  // namespace

WorkingActivityRead WorkingActivityAPI::read(std::string_view span,
                                             const std::optional<std::string>& spaceID,
                                             const std::string& tz) const {
  VELTO_REQUIRE(std::find(spans.begin(), spans.end(), span) != spans.end(),
                "a span the read covers");
  VELTO_REQUIRE(spaceOrNone(spaceID), "a space by its id, or every space");
  VELTO_REQUIRE(text::hasCharacterCount(tz, 1, 64), "an IANA zone");
  const ActivityInput input{std::string(span), spaceID, tz};
  std::string data;
  try {
    data = tools.callData(kActivity, input, kAnswerBytes, kTimeout);
  } catch (const VeltoError& error) {
    // Only an unknown tool leads to the second name; any other error goes to the caller without
    // another call. The second call gets its own 30 seconds.
    if (error.code != VeltoError::Code::unknownTool) throw;
    data = tools.callData(kFallback, input, kAnswerBytes, kTimeout);
  }
  auto read = activityOf(data);
  // Names the first tool even when the fallback gave the answer.
  if (!read) throw VeltoError::unreadable(kActivity);
  VELTO_ENSURE(!read->activity.empty(), "the read as Velto wrote it");
  // `*read` is an lvalue inside an optional, so without the move the strings would be copied.
  return std::move(*read);
}

BoardClaim WorkingActivityAPI::takeNext(const std::optional<std::string>& spaceID) const {
  VELTO_REQUIRE(spaceOrNone(spaceID), "a space by its id, or Your space");
  // The answer is fetched as plain JSON, and BoardClaim::read applies the rules of a claim.
  return BoardClaim::read(
      tools.call<JSONValue>("velto_board_claim", TakeNextInput{spaceID, true}, kTimeout),
      "the answer");
}

// The API root's getter of this area, defined here so that the root includes no area.
WorkingActivityAPI VeltoAPI::workingActivity() const { return {tools}; }

}  // namespace velto
