/*
 * Joins the root's own rows and those of the areas into one table, and defines the checks that
 * rows run on their results. A caller walks the returned rows and runs each one on an API root;
 * the row makes its call and hands parts of the result to the checks, which all end in require.
 * The table is built anew on each call, and the rows share no state through it.
 */
#include "fuzz/operations/operation_table.h"

#include <iterator>

#include "client/conversations/chat_agent_ref.h"
#include "client/conversations/chat_listening.h"
#include "client/core/site_path.h"
#include "fuzz/fuzz_support.h"

namespace velto::fuzz {

namespace {

// The root's own operation (defined with the conversations area's types).
std::vector<Operation> rootOperations() {
  return {
      {"VeltoAPI::chatListening",
       [](const VeltoAPI& api) {
         const ChatListeningState state = api.chatListening(
             ChatAgentPlace::conversation("5f0c6e2a-8d4b-4c1e-9a7f-3b2d1e0c9a8b"),
             ChatListeningMode::mentionOnly);
         keepsBound(state.followers, 1000);
       }},
  };
}

}  // namespace

std::vector<Operation> allOperations() {
  std::vector<Operation> rows = rootOperations();
  // An area's rows reach the table only if its function stands in this list, so a new area has to
  // be added here by hand.
  for (auto area : {accessOperations, accountOperations, agentsOperations, capsOperations,
                    collaborationOperations, conversationsOperations, homeOperations,
                    keysOperations, memoryOperations, peopleOperations, spacesOperations,
                    waitingOperations, worldOperations}) {
    std::vector<Operation> more = area();
    rows.insert(rows.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
  }
  return rows;
}

void keepsBound(std::size_t size, std::int64_t bound) {
  // The sign is tested first: a bound of -1 would otherwise turn into the largest size_t and let
  // any size pass.
  require(bound >= 0 && size <= static_cast<std::size_t>(bound));
}

void opensOnly(const std::optional<std::string>& link, const LinkRule& rule) {
  // An absent link passes, since there is nothing to open.
  if (link) require(webLink(*link, rule).has_value());
}

void staysOnSite(const std::optional<std::string>& path) {
  if (path) require(isSitePath(*path));
}

}  // namespace velto::fuzz
