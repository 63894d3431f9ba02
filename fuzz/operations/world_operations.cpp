// The rows of the world areas: every operation of WorldAPI, WorldFilingAPI and
// WorkingActivityAPI, called with valid arguments, and the lists and site paths of what came
// back checked against their bounds and the site-path rule.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/world/burst_row.h"
#include "client/world/filing_read.h"
#include "client/world/filing_receipt.h"
#include "client/world/space_bridges.h"
#include "client/world/working_activity_api.h"
#include "client/world/world_api.h"
#include "client/world/world_edition_head.h"
#include "client/world/world_filing_api.h"
#include "client/world/world_filing_id.h"
#include "client/world/world_map_read.h"
#include "client/world/world_page_message.h"
#include "client/world/world_scene.h"
#include "fuzz/operations/operation_table.h"

namespace velto::fuzz {
namespace {

// Stands for the revision in both the readMap and seen rows. The seen row passes it twice, as the
// argument and inside the positions, so the two agree.
constexpr const char* kRevision =
    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
constexpr const char* kSpace = "01HZX3K5V9Q8W7E6R5T4Y3M2N1";
// Both filing writes, nameProjects and file, send this same key, on every run.
constexpr const char* kKey = "8b0e5c8e-2f4a-4c7e-9d1a-3b5f6a7c8d9e";
constexpr const char* kConversation = "c-7d2f";
constexpr const char* kZone = "Europe/Berlin";

// Shared by the read and readMap rows, so a scene keeps the same bounds whether it comes alone or
// with a map.
void checkScene(const WorldScene& scene) {
  keepsBound(scene.contexts, WorldScene::maxContexts);
  keepsBound(scene.items, WorldScene::maxItems);
  keepsBound(scene.links, WorldScene::maxLinks);
  // Evidence of a context is held to the default bound of keepsBound, while items and links below
  // use maxEvidence.
  for (const WorldContext& context : scene.contexts) keepsBound(context.evidence);
  for (const WorldItem& item : scene.items) {
    keepsBound(item.evidence, WorldScene::maxEvidence);
    staysOnSite(item.href);
  }
  for (const WorldConnection& link : scene.links)
    keepsBound(link.evidence, WorldScene::maxEvidence);
  // Each of the three coverage lists may reach maxCoverageLines by itself; the bound is not shared
  // among them.
  keepsBound(scene.coverage.acquired, WorldScene::maxCoverageLines);
  keepsBound(scene.coverage.interpreted, WorldScene::maxCoverageLines);
  keepsBound(scene.coverage.gaps, WorldScene::maxCoverageLines);
}

// Runs only when readMap brings back a map that holds a WorldEdition.
void checkHead(const WorldEditionHead& head) {
  using Head = WorldEditionHead;
  keepsBound(head.places, Head::maxPlaces);
  keepsBound(head.agents, Head::maxAgents);
  keepsBound(head.machines, Head::maxMachines);
  keepsBound(head.waits.records, Head::maxWaits);
  for (const Head::Place& place : head.places) {
    staysOnSite(place.href);
    // The bridges come from a call on the place, not a plain field, so this also runs that reading
    // for every place. A place without bridges is passed over.
    if (const auto bridges = place.spaceBridges()) {
      keepsBound(bridges->projects, SpaceBridges::maxProjects);
    }
  }
  for (const Head::Agent& agent : head.agents) staysOnSite(agent.href);
  if (head.people) {
    keepsBound(head.people->direct, Head::maxDirectPeople);
    keepsBound(head.people->coast, Head::maxCoastRows);
    for (const Head::Person& person : head.people->direct) staysOnSite(person.href);
  }
}

// The caller gives the bound for the rows, while the projects of a filed row are held to the
// class's own limit. A row that is not filed has no projects to count.
void checkBursts(const std::vector<BurstRow>& bursts, std::int64_t bound) {
  keepsBound(bursts, bound);
  for (const BurstRow& row : bursts) {
    if (row.filed) keepsBound(row.filed->projects, BurstRow::maxFiledProjects);
  }
}

// Used by both filing reads. The project limit applies to each space separately, and absent bursts
// skip their check.
void checkFiling(const FilingRead& read) {
  keepsBound(read.spaces, 200);
  for (const SpaceFiling& space : read.spaces) keepsBound(space.named, WorldFilingID::projectLimit);
  keepsBound(read.score, 20);
  if (read.bursts) checkBursts(*read.bursts, 200);
}

}  // namespace

// Rows share no results: each makes its own call with fixed arguments, so any row can run first or
// alone.
std::vector<Operation> worldOperations() {
  return {
      {"WorldAPI::read", [](const VeltoAPI& api) { checkScene(api.world().read(kSpace)); }},
      {"WorldAPI::readMap",
       [](const VeltoAPI& api) {
         const WorldMapRead read = api.world().readMap(kRevision, "2024-05-01T10:20:30Z", kZone);
         checkScene(read.scene);
         if (read.map) {
           // std::get_if takes a pointer to the variant and gives null for another alternative,
           // where std::get would throw. The scene has been checked by then in either case.
           if (const auto* edition = std::get_if<WorldEdition>(&*read.map))
             checkHead(edition->head);
         }
       }},
      {"WorldAPI::focus",
       [](const VeltoAPI& api) {
         // The focus result is a temporary that lives until checkBursts returns, so the rows stay
         // valid even if bursts() hands out a reference into it.
         checkBursts(api.world().focus("capital", std::nullopt, kZone).bursts(), 200);
       }},
      {"WorldAPI::seen",
       [](const VeltoAPI& api) {
         // One position is enough for a valid call, and its numbers cover a fraction and a
         // negative value.
         const WorldPositions positions{kRevision, {WorldPosition{"capital", 0.5, -1, 0.25}}};
         (void)api.world().seen(kRevision, positions);
       }},

      {"WorldFilingAPI::trackedProjects",
       [](const VeltoAPI& api) { keepsBound(api.filing().trackedProjects(), 500); }},
      {"WorldFilingAPI::filingSpace",
       [](const VeltoAPI& api) { checkFiling(api.filing().filingSpace(kSpace)); }},
      {"WorldFilingAPI::filingConversation",
       [](const VeltoAPI& api) { checkFiling(api.filing().filingConversation(kConversation)); }},
      {"WorldFilingAPI::nameProjects",
       [](const VeltoAPI& api) {
         keepsBound(api.filing().nameProjects(kSpace, {"project:alpha"}, kKey).projects);
       }},
      {"WorldFilingAPI::file",
       [](const VeltoAPI& api) {
         // The left side must be a std::string, since two character pointers cannot be added. The
         // result is "conversation:c-7d2f".
         const std::string scope = std::string("conversation:") + kConversation;
         // Files under two projects in one call, where the nameProjects row sends a single name.
         keepsBound(api.filing().file(scope, {"project:alpha", "project:beta"}, kKey).projects);
       }},

      {"WorkingActivityAPI::read",
       [](const VeltoAPI& api) { (void)api.workingActivity().read("7d", kSpace, kZone); }},
      {"WorkingActivityAPI::takeNext",
       [](const VeltoAPI& api) { (void)api.workingActivity().takeNext(kSpace); }},
  };
}

}  // namespace velto::fuzz
