// VeltoAPI: the root through which the host app, the assistant actions, the widget and the
// people map reach every area of one Core server. It holds the two clients all areas share
// (the tool client and the Core route client) and hands out each area's record on demand.
//
// Not where operations live: each area's record carries its own. Include the area's header
// (client/<area>/<name>_api.h) to use what a getter returns; each getter is defined in its
// area's source (client/<area>/<name>_api.cpp), so the root includes no area.
#ifndef VELTO_CLIENT_CORE_VELTO_API_H_
#define VELTO_CLIENT_CORE_VELTO_API_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/access_token_provider.h"
#include "client/core/active_org.h"
#include "client/core/core_client.h"
#include "client/core/tool_client.h"
#include "client/core/tool_client_options.h"
#include "client/core/velto_api_options.h"
#include "client/core/velto_http.h"
#include "client/core/velto_server.h"
#include "client/core/work_progress_clock.h"

namespace velto {

struct AccountAPI;
struct AgentsAPI;
struct AuthorityAPI;
struct BuilderRunsAPI;
struct BuiltinKeysAPI;
struct CapWriterMemoryAPI;
struct CapsAPI;
struct ChatAPI;
struct ChatAgentPlace;
enum class ChatListeningMode : int;
struct ChatListeningState;
struct CollaborationAPI;
struct DesktopAPI;
struct FirstSessionAPI;
struct KeysAPI;
struct ManageAPI;
struct MemoryAPI;
struct MemoryMapAPI;
struct NotificationsAPI;
struct PicturesAPI;
struct SameDomainAPI;
struct SharedAPI;
struct SpacesAPI;
struct StreamAPI;
struct SyncAPI;
struct VeltoAccessAPI;
struct WaitingAPI;
struct WorkingActivityAPI;
struct WorldAPI;
struct WorldFilingAPI;

// The API root of one signed-in server.
//
//   VeltoAPI api({.server = server, .tokens = tokens, .http = VeltoHTTP(options),
//                 .scope = activeOrg});
//   const SpacesAPI spaces = api.spaces();
//
// A host's `tokens` are usually its session holder (client/account/session_tokens.h).
//
// An immutable value, cheap to copy: copies, the roots made by inOrg() and every area record
// share one token provider, one HTTP transport, one progress clock and one org scope.
// Safe to share between threads; what is shared is guarded where it lives. Nothing here
// throws: broken rules are reported and the root is built all the same.
struct VeltoAPI {
  // The root of `options.server`. The tool client gets all five values (its rules "an org
  // is named by its id" and "the scope kept for this server" are reported only; every call
  // checks them again); the Core route client gets the server, `tokens` and `http`; the
  // progress clock is `http`'s own.
  explicit VeltoAPI(VeltoAPIOptions options);

  // The Core server every call goes to.
  VeltoServer server;
  // The clock of the HTTP client given at construction, moved by the Date of every 2xx
  // answer; the areas read the server's time for work progress from it.
  std::shared_ptr<WorkProgressClock> progressClock;
  // The tool client: server, token provider, HTTP client, optional org and org scope.
  ToolClient tools;
  // The Core route client: server, token provider, HTTP client.
  CoreClient core;

  // The tool client's org scope, or null.
  [[nodiscard]] const std::shared_ptr<ActiveOrg>& orgScope() const& noexcept { return scope_; }
  const std::shared_ptr<ActiveOrg>& orgScope() const&& = delete;  // would dangle

  // A root whose every tool call acts in `org`, keeping this root's server, token provider,
  // HTTP client, progress clock and org scope; this root is unchanged. An `org` that is not
  // 1 to 64 characters free of white space and control characters breaks "an org by its
  // id" (reported; the root is made in that org all the same).
  [[nodiscard]] VeltoAPI inOrg(std::string_view org) const;

  // The area records, each made from this root's clients. All hold the tool client except
  // authority() (the Core route client only) and chat() (both, expecting the account the
  // token provider names: AccessTokenProvider::account(), none when it names none).
  [[nodiscard]] VeltoAccessAPI access() const;
  [[nodiscard]] AccountAPI account() const;
  [[nodiscard]] AgentsAPI agents() const;
  [[nodiscard]] AuthorityAPI authority() const;
  [[nodiscard]] BuiltinKeysAPI builtinKeys() const;
  [[nodiscard]] CapWriterMemoryAPI capWriterMemory() const;
  [[nodiscard]] CapsAPI caps() const;
  [[nodiscard]] ChatAPI chat() const;
  [[nodiscard]] CollaborationAPI collaboration() const;
  [[nodiscard]] DesktopAPI desktop() const;
  [[nodiscard]] WorldFilingAPI filing() const;
  [[nodiscard]] FirstSessionAPI firstSession() const;
  [[nodiscard]] KeysAPI keys() const;
  [[nodiscard]] ManageAPI manage() const;
  [[nodiscard]] MemoryAPI memory() const;
  [[nodiscard]] MemoryMapAPI memoryMap() const;
  [[nodiscard]] NotificationsAPI notifications() const;
  [[nodiscard]] PicturesAPI pictures() const;
  [[nodiscard]] BuilderRunsAPI runs() const;
  [[nodiscard]] SameDomainAPI sameDomain() const;
  [[nodiscard]] SharedAPI shared() const;
  [[nodiscard]] SpacesAPI spaces() const;
  [[nodiscard]] StreamAPI stream() const;
  [[nodiscard]] SyncAPI sync() const;
  [[nodiscard]] WaitingAPI waiting() const;
  [[nodiscard]] WorkingActivityAPI workingActivity() const;
  [[nodiscard]] WorldAPI world() const;

  // How the person takes part in the conversation or space `place`, changed to `mode` when
  // given (velto_conversation_participation, 30 seconds: "conversationId" or "spaceId",
  // "mode" when given). Rules "a conversation is named" or "a Space is named" (the id not
  // empty): UnexpectedFailure, reported, nothing sent. Throws VeltoError unreadable naming
  // the tool for an answer that does not decode, a negative count, more than 1000 followers
  // or another mode than the one asked for. Its types are in
  // client/conversations/chat_listening.h, where it is defined. Blocks.
  [[nodiscard]] ChatListeningState chatListening(const ChatAgentPlace& place,
                                                 std::optional<ChatListeningMode> mode) const;

 private:
  // The tool client's org scope, owned here too: the tool client hands out only a plain
  // pointer to it.
  std::shared_ptr<ActiveOrg> scope_;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CORE_VELTO_API_H_
