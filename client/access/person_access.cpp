#include "client/access/person_access.h"

#include <utility>

#include "client/access/internal/access_page_reading.h"
#include "contract/check.h"

namespace velto {

namespace {

namespace reading = access_page_reading;

constexpr std::size_t kLongestHeading = 200;
constexpr std::size_t kLongestSentence = 1000;
constexpr std::size_t kLongestID = 200;
constexpr std::size_t kLongestName = 200;
constexpr std::size_t kLongestLess = 500;

std::optional<AccessAgentLevel> readAgent(const JSONValue& json) {
  if (json.object() == nullptr) return std::nullopt;
  auto id = reading::boundedText(json, "agentId", kLongestID);
  if (!id) return std::nullopt;
  auto name = reading::cutText(json, "name", kLongestName);
  if (!name) return std::nullopt;
  auto level = AgentLevel::read(json, "why");
  if (!level) return std::nullopt;
  return AccessAgentLevel{std::move(*id), std::move(*name), std::move(*level)};
}

}  // namespace

std::optional<AccessDirection> AccessDirection::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto heading = reading::cutText(json, "heading", kLongestHeading);
  if (!heading) return std::nullopt;
  AccessDirection direction;
  direction.heading = std::move(*heading);
  for (const JSONValue& element : reading::list(json, "agents", maxAgents)) {
    if (auto agent = readAgent(element)) direction.agents.push_back(std::move(*agent));
  }
  const auto idOf = [](const AccessAgentLevel& agent) { return agent.id; };
  reading::keepFirstOfEachID(direction.agents, idOf);
  direction.sentence = reading::cutText(json, "sentence", kLongestSentence);
  (void)VELTO_POST(reading::idsAreDistinct(direction.agents, idOf), "each agent once");
  return direction;
}

std::optional<PersonAccess> PersonAccess::read(JSONValueRef json) {
  if (json.object() == nullptr) return std::nullopt;
  auto canAskYours = AccessDirection::read(json["canAskYours"]);
  auto letsYouAsk = AccessDirection::read(json["letsYouAsk"]);
  if (!canAskYours || !letsYouAsk) return std::nullopt;
  return PersonAccess{std::move(*canAskYours), std::move(*letsYouAsk),
                      reading::cutText(json, "less", kLongestLess)};
}

}  // namespace velto
