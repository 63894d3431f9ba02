/*
 * Turns one JSON session into a record in a single pass. ProjectSession::fromJSON gives up when
 * one of three identifying texts is missing; the remaining members fall back to none or a default.
 * It hands the "filing" member to SessionFiling::read, which gives a value for any input, so a bad
 * filing can't cost the session.
 */
#include "client/projects/project_session.h"

#include <cmath>

#include "client/core/answer_reading.h"
#include "client/core/velto_instant.h"
#include "contract/check.h"

namespace velto {

namespace {

// The most elements of "scores" looked at.
constexpr std::int64_t kMostScores = 1000;

// A JSON number that is finite; none for anything else.
std::optional<double> finiteNumber(JSONValueRef value) {
  // Keeping NaN out matters to closest: a NaN compares false with everything, so one in first
  // place would never be replaced.
  const auto number = value.number();
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

}  // namespace

SessionFiling SessionFiling::read(JSONValueRef json) {
  SessionFiling filing;
  if (json.object() == nullptr) return filing;
  filing.by = reading::string(json["by"]);
  // Assigned just when a string was sent; otherwise the default "unknown" stays.
  if (auto status = reading::string(json["status"])) filing.status = std::move(*status);
  filing.project = reading::stringOfLength(json["project"], 1, reading::kAnyLength);
  filing.projectName = reading::stringOfLength(json["projectName"], 1, reading::kAnyLength);
  filing.repository = reading::stringOfLength(json["repository"], 1, reading::kAnyLength);
  filing.score = finiteNumber(json["score"]);
  for (const JSONValue& item : reading::items(json["scores"], kMostScores)) {
    auto project = reading::stringOfLength(item["project"], 1, reading::kAnyLength);
    const auto score = finiteNumber(item["score"]);
    // An entry needs both a non-empty project and a finite score. One that lacks either is
    // skipped, and the order of the rest is kept.
    if (project && score) filing.scores.push_back({std::move(*project), *score});
  }
  const JSONValueRef pending = json["withdrawalsPending"];
  // The member is accepted in two forms: a list, whose elements are counted, or a number, which is
  // taken as the count.
  if (pending.array() != nullptr) {
    filing.withdrawalsPending = static_cast<std::int64_t>(reading::items(pending).size());
  } else {
    filing.withdrawalsPending = reading::count(pending);
  }
  bool wellFormed = true;
  for (const Score& score : filing.scores) wellFormed = wellFormed && !score.project.empty();
  (void)VELTO_POST(wellFormed, "a filing as far as it is well formed");
  return filing;
}

std::optional<SessionFiling::Score> SessionFiling::closest() const {
  std::optional<Score> best;
  for (const Score& score : scores) {
    // The strict comparison keeps the earlier of two equal scores: of 0.4, 0.9 and 0.9 the second
    // entry wins.
    if (!best || score.score > best->score) best = score;
  }
  return best;
}

std::optional<ProjectSession> ProjectSession::fromJSON(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto readingKey = reading::stringOfLength(json["readingKey"], 1, longestReadingKey);
  auto sessionID = reading::stringOfLength(json["sessionId"], 1, reading::kAnyLength);
  auto harness = reading::stringOfLength(json["harness"], 1, reading::kAnyLength);
  // Tested before a session is built, because the three texts are moved out of their optionals
  // below.
  if (!readingKey || !sessionID || !harness) return std::nullopt;
  ProjectSession session;
  session.readingKey = std::move(*readingKey);
  session.sessionID = std::move(*sessionID);
  session.harness = std::move(*harness);
  session.machine = reading::stringOfLength(json["machine"], 1, reading::kAnyLength);
  session.folder = reading::stringOfLength(json["folder"], 1, reading::kAnyLength);
  session.day = reading::stringOfLength(json["day"], 1, reading::kAnyLength);
  session.firstAt = VeltoInstant::parse(json["firstAt"].string());
  session.lastAt = VeltoInstant::parse(json["lastAt"].string());
  session.firstPrompt = reading::string(json["firstPrompt"]);
  session.turns = reading::count(json["turns"]);
  session.read = reading::string(json["reading"]["status"]);
  session.lines = reading::count(json["lines"]);
  session.filing = SessionFiling::read(json["filing"]);
  (void)VELTO_POST(!session.readingKey.empty(), "the session by its reading");
  return session;
}

// The parts are joined without escaping, so harness "a" and id "b:c" give "session:a:b:c".
std::string ProjectSession::sessionScope() const { return "session:" + harness + ":" + sessionID; }

}  // namespace velto
