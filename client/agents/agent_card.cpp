/*
 * Chooses the headline of a card, tests whether an agent of the fleet list raised it, first by id
 * and then by slug, and decodes a capped list of cards from an answer.
 */
#include "client/agents/agent_card.h"

#include "client/agents/internal/agent_reading.h"
#include "client/core/answer_reader.h"
#include "client/core/text.h"

namespace velto {
namespace {

// `slug` without its leading and trailing "@".
std::string_view bare(std::string_view slug) {
  const std::size_t first = slug.find_first_not_of('@');
  if (first == std::string_view::npos) return {};
  return slug.substr(first, slug.find_last_not_of('@') - first + 1);
}

}  // namespace

std::string AgentCard::headline() const {
  if (auto kept = agents_internal::firstFilled({&title, &body})) return std::move(*kept);
  return std::string(kind == "question" ? questionHeadline : otherHeadline);
}

bool AgentCard::belongs(const AgentSummary& summary) const {
  // Ids that differ do not settle it: the slugs are still compared below.
  if (agent && agent->id && text::lowercased(*agent->id) == text::lowercased(summary.id)) {
    return true;
  }
  if (!agent || !agent->slug) return false;
  const std::string_view mine = bare(*agent->slug);
  // Without the empty test a card slug of "@@" would match a summary slug of "@", since both strip
  // to nothing.
  if (mine.empty() || !summary.slug) return false;
  return text::lowercased(mine) == text::lowercased(bare(*summary.slug));
}

AgentCardList StoredCoding<AgentCardList>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  return AgentCardList{in.list<AgentCard>("cards", AgentCardList::maxCards)};
}

}  // namespace velto
