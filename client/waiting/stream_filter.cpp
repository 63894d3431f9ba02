#include "client/waiting/stream_filter.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

bool namesID(const std::optional<std::string>& id) {
  return !id || reading::hasCharacters(*id, 1, StreamFilter::maxID);
}

}  // namespace

StreamFilter::StreamFilter(std::optional<std::string> capId, std::optional<std::string> keyId,
                           std::optional<std::string> agentId,
                           std::optional<std::string> personId,
                           std::optional<std::string> spaceId, std::optional<std::string> kind)
    : capId(std::move(capId)),
      keyId(std::move(keyId)),
      agentId(std::move(agentId)),
      personId(std::move(personId)),
      spaceId(std::move(spaceId)),
      kind(std::move(kind)) {
  VELTO_PRE(namesID(this->capId) && namesID(this->keyId) && namesID(this->agentId) &&
                namesID(this->personId) && namesID(this->spaceId),
            "a filter names an id of up to 40 characters");
}

}  // namespace velto
