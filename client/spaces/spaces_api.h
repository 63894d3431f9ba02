// The spaces area's operations on the Core server: shared spaces, their people,
// invitations, discussions and the rest. For now it holds only the rule of a space id.
//
// Not for the records of a space; those sit in their own headers in this folder.
#ifndef VELTO_CLIENT_SPACES_SPACES_API_H_
#define VELTO_CLIENT_SPACES_SPACES_API_H_

#include <string_view>

#include "client/core/text.h"
#include "client/core/tool_client.h"

namespace velto {

// The record that holds the spaces area's operations: made from a tool client
// (`SpacesAPI{tools}`), or handed out by VeltoAPI::spaces(). A value, cheap to copy (copies
// share the token provider, the HTTP client and the org scope); safe to share between
// threads.
struct SpacesAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // Whether `text` can name a space: 1 to 200 characters (grapheme clusters) and no
  // U+0020 space. Other white space (tabs, newlines) does not fail it.
  [[nodiscard]] static bool isID(std::string_view text) {
    return !text.empty() && text.find(' ') == std::string_view::npos &&
           text::characterCount(text) <= 200;
  }
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_API_H_
