// MemoryLinks: the one rule by which a link that memory holds becomes a web link the host
// may open.
//
// Not for in-app links (line sources keep those, on the app's own scheme) and not a URL
// parser of general use.
#ifndef VELTO_CLIENT_MEMORY_MEMORY_LINKS_H_
#define VELTO_CLIENT_MEMORY_MEMORY_LINKS_H_

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// A namespace of static rules; never made. Pure and thread-safe.
struct MemoryLinks {
  MemoryLinks() = delete;

  // `text`, unchanged, when it is safe to open as a web link: at most 4,000 characters and
  // the link rule's http-or-https variant in any letter case (webLink with
  // links::webAnyCase: a URL the client's reader splits, with a host). None otherwise.
  //   web("HTTPS://example.com/a") == "HTTPS://example.com/a";  web("mailto:a@b") == none
  [[nodiscard]] static std::optional<std::string> web(std::optional<std::string_view> text);
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_MEMORY_LINKS_H_
