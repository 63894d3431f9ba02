// The agents area's operations on the Core server: the person's agents and what they may
// do. For now it holds only the rule of an agent reference.
//
// Not for the records of an agent; those sit in their own headers in this folder.
#ifndef VELTO_CLIENT_AGENTS_AGENTS_API_H_
#define VELTO_CLIENT_AGENTS_AGENTS_API_H_

#include <string_view>

#include "client/core/text.h"
#include "client/core/tool_client.h"

namespace velto {

// The record that holds the agents area's operations: made from a tool client
// (`AgentsAPI{tools}`), or handed out by VeltoAPI::agents(). A value, cheap to copy (copies
// share the token provider, the HTTP client and the org scope); safe to share between
// threads.
struct AgentsAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // Whether `text` can name an agent, by its id or by its handle: 1 to 200 characters
  // (grapheme clusters) and no U+0020 space. Tabs and newlines do not fail it.
  [[nodiscard]] static bool isRef(std::string_view text) {
    return !text.empty() && text.find(' ') == std::string_view::npos &&
           text::characterCount(text) <= 200;
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_AGENTS_API_H_
