// The agents at work shown on a conversation page: one line per agent, and the links where
// the person approves what an agent waits for (ThreadPage.readAgentsWorking and
// ThreadPage.readApprovalLinks).
//
// Not for the assistant's own working state (thread_working.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_AGENTS_WORKING_H_
#define VELTO_CLIENT_CONVERSATIONS_AGENTS_WORKING_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// At most this many agents at work are read, and each line holds at most
// maximumAgentWorkingLine characters.
inline constexpr std::int64_t maximumAgentsWorking = 20;
inline constexpr std::size_t maximumAgentWorkingLine = 500;
// The longest approval link, in characters.
inline constexpr std::size_t maximumApprovalLink = 2000;

// The lines of a page's agents-at-work array: among its first 20 elements, each non-empty
// object whose "words" is display text of at most 500 characters (a longer one is dropped,
// not cut). Postcondition "at most twenty agents at work". Never throws.
[[nodiscard]] std::vector<std::string> readAgentsWorking(JSONValueRef value);

// The approval links of those lines, by the line's position in readAgentsWorking: a shown
// element whose "waiting" is a non-empty object with a "reason" (display text) of exactly
// "approval" and an "approvalUrl" (display text) that starts with "https://" (exact case),
// has at most 2000 characters, no white space and parses as a URL. Postcondition "a page
// only for a line shown". Never throws.
[[nodiscard]] std::map<std::int64_t, std::string> readApprovalLinks(JSONValueRef value);

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_AGENTS_WORKING_H_
