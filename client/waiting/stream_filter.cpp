/*
 * Builds a stream filter by moving the given fields in, then checks the five ids.
 */
#include "client/waiting/stream_filter.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

bool namesID(const std::optional<std::string>& id) {
  // None passes, but an empty string has 0 characters and breaks the rule.
  return !id || reading::hasCharacters(*id, 1, StreamFilter::maxID);
}

}  // namespace

StreamFilter::StreamFilter(StreamFilterFields fields)
    : capId(std::move(fields.capId)),
      keyId(std::move(fields.keyId)),
      agentId(std::move(fields.agentId)),
      personId(std::move(fields.personId)),
      spaceId(std::move(fields.spaceId)),
      kind(std::move(fields.kind)) {
  // Tests the members, since `fields` has been moved from by now.
  VELTO_PRE(namesID(this->capId) && namesID(this->keyId) && namesID(this->agentId) &&
                namesID(this->personId) && namesID(this->spaceId),
            "a filter names an id of up to 40 characters");
}

}  // namespace velto
