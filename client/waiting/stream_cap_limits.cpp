/*
 * Builds one cap's limits from JSON, as a step in decoding the velto_caps answer that
 * StreamAPI::limits searches.
 */
#include "client/waiting/stream_cap_limits.h"

#include "client/core/answer_reader.h"

namespace velto {

StreamCapLimits StoredCoding<StreamCapLimits>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  StreamCapLimits limits;
  // StreamAPI::limits finds a cap by this id alone; the other members may be none.
  limits.capId = in.required<std::string>("capId");
  limits.handle = in.optional<std::string>("handle");
  limits.title = in.optional<std::string>("title");
  limits.expiresAt = in.optional<std::string>("expiresAt");
  limits.turnsLeft = in.optional<std::int64_t>("turnsLeft");
  limits.operations =
      in.optionalList<StreamCapLimits::Operation>("operations", StreamCapLimits::maxOperations);
  return limits;
}

}  // namespace velto
