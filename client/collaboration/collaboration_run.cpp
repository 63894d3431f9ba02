/*
 * Reads the run behind a work context. Only a bad request time refuses it; the names, observation
 * time and conversation id each fall back to none by themselves.
 */
#include "client/collaboration/collaboration_run.h"

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/velto_instant.h"

namespace velto {
namespace {

bool isHorizontalSpace(char32_t scalar) { return scalar == U'\t' || text::isSpaceSeparator(scalar); }

bool isLineBreak(char32_t scalar) {
  return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 ||
         scalar == 0x2029;
}

}  // namespace

std::optional<std::string> CollaborationRun::oneLineText(JSONValueRef value) {
  const auto sent = value.string();
  if (!sent) return std::nullopt;
  // Line breaks are not trimmed here, so "Mac\n" keeps its break and the scan below refuses it.
  // The length is measured after trimming, so outer spaces do not count towards the 200.
  const std::string_view line = text::trimmedWhere(*sent, isHorizontalSpace);
  if (!reading::hasCharacters(line, 1, 200)) return std::nullopt;
  for (const char32_t scalar : text::Scalars(line)) {
    if (isLineBreak(scalar)) return std::nullopt;
  }
  return std::string(line);
}

std::optional<CollaborationRun> CollaborationRun::read(JSONValueRef value) {
  if (value.object() == nullptr) return std::nullopt;
  const auto requested = VeltoInstant::parse(value["requestedAt"].string());
  if (!requested) return std::nullopt;
  CollaborationRun run;
  run.agentName = oneLineText(value["agentName"]);
  run.machine = oneLineText(value["machine"]);
  run.requestedAt = *requested;
  run.observedAt = VeltoInstant::parse(value["observedAt"].string());
  // Text that is not a UUID leaves the conversation id empty instead of refusing the run.
  if (const auto id = value["conversationId"].string()) run.conversationID = lowercasedUUID(*id);
  return run;
}

}  // namespace velto
