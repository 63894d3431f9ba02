#include "client/world/world_scene.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "client/core/site_path.h"
#include "client/core/text.h"
#include "client/core/velto_error.h"
#include "client/core/velto_instant.h"
#include "contract/check.h"
#include "contract/unexpected_failure.h"

namespace velto {

namespace {

constexpr std::string_view kTool = "velto_world_read";

template <typename Records>
std::unordered_set<std::string_view> idsOf(const Records& records) {
  std::unordered_set<std::string_view> ids;
  ids.reserve(records.size());
  for (const auto& record : records) ids.insert(record.id);
  return ids;
}

template <std::size_t N>
bool oneOf(const std::string_view (&words)[N], std::string_view word) {
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

bool atMost(std::string_view text, std::size_t max) {
  return text::hasCharacterCount(text, 0, max);
}

bool filled(std::string_view text, std::size_t max) {
  return text::hasCharacterCount(text, 1, max);
}

bool evidenceHolds(const std::vector<WorldEvidence>& evidence) {
  if (evidence.size() > static_cast<std::size_t>(WorldScene::maxEvidence)) return false;
  return std::all_of(evidence.begin(), evidence.end(), [](const WorldEvidence& e) {
    if (!e.handle.starts_with("a/") && !e.handle.starts_with("o/")) return false;
    if (!atMost(e.handle, 200)) return false;
    if (!e.start) return !e.end || *e.end >= 0;
    return *e.start >= 0 && (!e.end || *e.end >= *e.start);
  });
}

bool hrefHolds(const std::optional<std::string>& href) {
  return !href || (isSitePath(*href) && href->find('\\') == std::string::npos &&
                   atMost(*href, 1000));
}

bool scopeHolds(const WorldScene& scene) {
  return scene.schemaVersion == 1 &&
         (scene.scope.kind == "private" || scene.scope.kind == "space") &&
         atMost(scene.scope.label, 160) && text::hasCharacterCount(scene.revision, 64, 64);
}

}  // namespace

const WorldScene& WorldScene::validated() const {
  const auto itemIDs = idsOf(items);
  const auto contextIDs = idsOf(contexts);
  const auto linkIDs = idsOf(links);
  const auto itemCount = static_cast<std::int64_t>(items.size());
  const auto refuse = [] { return VeltoError::unreadable(kTool); };

  if (!scopeHolds(*this)) throw refuse();
  if (itemCount > maxItems || static_cast<std::int64_t>(contexts.size()) > maxContexts ||
      static_cast<std::int64_t>(links.size()) > maxLinks) {
    throw refuse();
  }
  if (itemIDs.size() != items.size() || contextIDs.size() != contexts.size() ||
      linkIDs.size() != links.size()) {
    throw refuse();
  }
  if (!VeltoInstant::parse(observedAt) || !VeltoInstant::parse(expiresAt)) throw refuse();
  if (coverage.displayed != itemCount || coverage.mapped < itemCount ||
      coverage.remaining != coverage.mapped - itemCount) {
    throw refuse();
  }
  for (const WorldContext& context : contexts) {
    if (context.id.empty() || !filled(context.title, 160) || !atMost(context.summary, 1000)) {
      throw refuse();
    }
  }
  for (const WorldItem& item : items) {
    const bool holds = filled(item.id, 300) && oneOf(roles, item.role) &&
                       oneOf(provenances, item.provenance) && filled(item.title, 160) &&
                       atMost(item.summary, 1000) && atMost(item.qualification, 1000) &&
                       contextIDs.contains(item.context) && hrefHolds(item.href) &&
                       evidenceHolds(item.evidence);
    if (!holds) throw refuse();
  }
  for (const WorldConnection& link : links) {
    const bool holds = itemIDs.contains(link.from) && itemIDs.contains(link.to) &&
                       link.from != link.to && filled(link.label, 160) &&
                       atMost(link.qualification, 1000) && oneOf(provenances, link.provenance) &&
                       evidenceHolds(link.evidence);
    if (!holds) throw refuse();
  }
  const std::size_t lines =
      coverage.acquired.size() + coverage.interpreted.size() + coverage.gaps.size();
  if (lines > static_cast<std::size_t>(maxCoverageLines)) throw refuse();
  for (const auto* list : {&coverage.acquired, &coverage.interpreted, &coverage.gaps}) {
    for (const std::string& line : *list) {
      if (!atMost(line, 4000)) throw refuse();
    }
  }
  VELTO_ENSURE(itemIDs.size() == items.size(), "admitted unique World identities");
  return *this;
}

}  // namespace velto
