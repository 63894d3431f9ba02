#include "client/core/velto_api.h"

#include <utility>

#include "client/access/authority_api.h"
#include "client/access/velto_access_api.h"
#include "client/account/account_api.h"
#include "client/agents/agents_api.h"
#include "client/agents/builder_runs_api.h"
#include "client/caps/builtin_keys_api.h"
#include "client/caps/cap_writer_memory_api.h"
#include "client/caps/caps_api.h"
#include "client/caps/shared_api.h"
#include "client/collaboration/collaboration_api.h"
#include "client/conversations/chat_api.h"
#include "client/home/desktop_api.h"
#include "client/home/first_session_api.h"
#include "client/home/manage_api.h"
#include "client/home/notifications_api.h"
#include "client/keys/keys_api.h"
#include "client/memory/memory_api.h"
#include "client/memory/memory_map_api.h"
#include "client/people/pictures_api.h"
#include "client/people/same_domain_api.h"
#include "client/spaces/spaces_api.h"
#include "client/waiting/stream_api.h"
#include "client/waiting/sync_api.h"
#include "client/waiting/waiting_api.h"
#include "client/world/working_activity_api.h"
#include "client/world/world_api.h"
#include "client/world/world_filing_api.h"
#include "contract/check.h"

namespace velto {

VeltoAPI::VeltoAPI(VeltoServer server, std::shared_ptr<AccessTokenProvider> tokens,
                   VeltoHTTP http, std::optional<std::string> org,
                   std::shared_ptr<ActiveOrg> scope)
    : server(server),
      progressClock(http.progressClock()),
      tools(server, tokens, http, std::move(org), std::move(scope)),
      core(std::move(server), std::move(tokens), std::move(http)) {}

VeltoAPI VeltoAPI::inOrg(std::string_view org) const {
  VELTO_PRE(ActiveOrg::orgID(org).has_value(), "an org by its id");
  // The Core route client carries the same token provider and HTTP client as the tool client.
  VeltoAPI root(server, core.tokens, core.http, std::string(org), tools.scope());
  VELTO_POST(root.tools.org() == std::optional<std::string>(org), "every call in that org");
  return root;
}

VeltoAccessAPI VeltoAPI::access() const { return {tools}; }
AccountAPI VeltoAPI::account() const { return {tools}; }
AgentsAPI VeltoAPI::agents() const { return {tools}; }
AuthorityAPI VeltoAPI::authority() const { return {core}; }
BuiltinKeysAPI VeltoAPI::builtinKeys() const { return {tools}; }
CapWriterMemoryAPI VeltoAPI::capWriterMemory() const { return {tools}; }
CapsAPI VeltoAPI::caps() const { return {tools}; }
ChatAPI VeltoAPI::chat() const { return {tools, core, std::nullopt}; }
CollaborationAPI VeltoAPI::collaboration() const { return {tools}; }
DesktopAPI VeltoAPI::desktop() const { return {tools}; }
WorldFilingAPI VeltoAPI::filing() const { return {tools}; }
FirstSessionAPI VeltoAPI::firstSession() const { return {tools}; }
KeysAPI VeltoAPI::keys() const { return {tools}; }
ManageAPI VeltoAPI::manage() const { return {tools}; }
MemoryAPI VeltoAPI::memory() const { return {tools}; }
MemoryMapAPI VeltoAPI::memoryMap() const { return {tools}; }
NotificationsAPI VeltoAPI::notifications() const { return {tools}; }
PicturesAPI VeltoAPI::pictures() const { return {tools}; }
BuilderRunsAPI VeltoAPI::runs() const { return {tools}; }
SameDomainAPI VeltoAPI::sameDomain() const { return {tools}; }
SharedAPI VeltoAPI::shared() const { return {tools}; }
SpacesAPI VeltoAPI::spaces() const { return {tools}; }
StreamAPI VeltoAPI::stream() const { return {tools}; }
SyncAPI VeltoAPI::sync() const { return {tools}; }
WaitingAPI VeltoAPI::waiting() const { return {tools}; }
WorkingActivityAPI VeltoAPI::workingActivity() const { return {tools}; }
WorldAPI VeltoAPI::world() const { return {tools}; }

}  // namespace velto
