#include "client/projects/project_session.h"

#include <cmath>

#include "client/core/text.h"
#include "client/core/velto_instant.h"
#include "client/projects/internal/project_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

using projects_internal::nonEmptyString;
using projects_internal::stringOf;

// The most elements of "scores" looked at.
constexpr std::int64_t kMostScores = 1000;

std::optional<double> finiteNumber(JSONValueRef value) {
  const auto number = value.number();
  if (!number || !std::isfinite(*number)) return std::nullopt;
  return number;
}

std::optional<Date> instant(JSONValueRef value) {
  const auto text = value.string();
  if (!text || text->empty()) return std::nullopt;
  return VeltoInstant::parse(*text);
}

}  // namespace

SessionFiling SessionFiling::read(JSONValueRef json) {
  SessionFiling filing;
  if (json.object() == nullptr) return filing;
  filing.by = stringOf(json["by"]);
  if (auto status = stringOf(json["status"])) filing.status = std::move(*status);
  filing.project = nonEmptyString(json["project"]);
  filing.projectName = nonEmptyString(json["projectName"]);
  filing.repository = nonEmptyString(json["repository"]);
  filing.score = finiteNumber(json["score"]);
  for (const JSONValue& item : JSONValue::readItems(json["scores"], kMostScores)) {
    auto project = nonEmptyString(item["project"]);
    const auto score = finiteNumber(item["score"]);
    if (project && score) filing.scores.push_back({std::move(*project), *score});
  }
  const JSONValueRef pending = json["withdrawalsPending"];
  if (const JSONValue::Array* items = pending.array()) {
    filing.withdrawalsPending = static_cast<std::int64_t>(items->size());
  } else {
    filing.withdrawalsPending = projects_internal::count(pending);
  }
  bool wellFormed = true;
  for (const Score& score : filing.scores) wellFormed = wellFormed && !score.project.empty();
  (void)VELTO_POST(wellFormed, "a filing as far as it is well formed");
  return filing;
}

std::optional<SessionFiling::Score> SessionFiling::closest() const {
  std::optional<Score> best;
  for (const Score& score : scores) {
    if (!best || score.score > best->score) best = score;
  }
  return best;
}

std::optional<ProjectSession> ProjectSession::fromJSON(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto readingKey = projects_internal::stringOfLength(json["readingKey"], 1, longestReadingKey);
  auto sessionID = nonEmptyString(json["sessionId"]);
  auto harness = nonEmptyString(json["harness"]);
  if (!readingKey || !sessionID || !harness) return std::nullopt;
  ProjectSession session;
  session.readingKey = std::move(*readingKey);
  session.sessionID = std::move(*sessionID);
  session.harness = std::move(*harness);
  session.machine = nonEmptyString(json["machine"]);
  session.folder = nonEmptyString(json["folder"]);
  session.day = nonEmptyString(json["day"]);
  session.firstAt = instant(json["firstAt"]);
  session.lastAt = instant(json["lastAt"]);
  session.firstPrompt = stringOf(json["firstPrompt"]);
  session.turns = projects_internal::count(json["turns"]);
  session.read = stringOf(json["reading"]["status"]);
  session.lines = projects_internal::count(json["lines"]);
  session.filing = SessionFiling::read(json["filing"]);
  (void)VELTO_POST(!session.readingKey.empty(), "the session by its reading");
  return session;
}

std::string ProjectSession::sessionScope() const { return "session:" + harness + ":" + sessionID; }

}  // namespace velto
