// LineSources: the sources under one line that Velto wrote about the person's work (a line of
// the about-you card, a takeaway of a project): a label for them as a whole, up to 50 single
// sources, and words for the ones left out. One lenient reader builds them from the JSON
// object of a line and drops bad sources one by one.
//
// Not how a source is opened: the host opens `handle` with show() and `app` as an app link.
#ifndef VELTO_CLIENT_MEMORY_LINE_SOURCES_H_
#define VELTO_CLIENT_MEMORY_LINE_SOURCES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"

namespace velto {

// One source of a line, identified by `id`. A value compared field by field; texts are kept
// untrimmed, as sent.
struct LineSource {
  // The kind of a source the server names none for.
  static constexpr std::string_view defaultKind = "memory";

  // The position in LineSources::list, from 0, without gaps.
  std::int64_t id = 0;
  // What sort of source it is, as the server names it.
  std::string kind;
  // The words shown for it; never blank, at most 600 characters.
  std::string label;
  // "a/" or "o/" and a UUID (any letter case), as sent: the handle of an original or an
  // observation.
  std::optional<std::string> handle;
  // A link into the app on its own scheme "velto" (any letter case), as sent.
  std::optional<std::string> app;

  // Whether the source has a handle or an app link.
  [[nodiscard]] bool opens() const { return handle.has_value() || app.has_value(); }

  friend bool operator==(const LineSource&, const LineSource&) = default;
};

// The sources of one line. A value compared field by field.
struct LineSources {
  // The most sources kept, and the most elements of "sources" ever read.
  static constexpr std::size_t maximumSources = 50;
  // The longest text kept, in characters (grapheme clusters).
  static constexpr std::size_t maximumText = 600;

  // Words for the sources as a whole; never blank, at most 600 characters.
  std::string label;
  // Words for the sources left out of the list, as the server phrases them.
  std::optional<std::string> more;
  // At most 50 sources, in the server's order, each id its position.
  std::vector<LineSource> list;

  // The sources of a line object, or none when `line` is not an object or its "source" is
  // not a string that is not blank and has at most 600 characters. Only the first 50
  // elements of "sources" are read; an element without a usable "label" is dropped; a
  // "handle", "app" or "kind" that is not usable is left out ("kind" then "memory"). "more"
  // is "sourcesMore", else (when missing or null) "sources_more", when usable. States the
  // invariant "a label, and each source with its words, in order". Never throws.
  [[nodiscard]] static std::optional<LineSources> read(JSONValueRef line);

  // The first source (the server sends the newest first); none for an empty list.
  [[nodiscard]] std::optional<LineSource> newest() const;

  friend bool operator==(const LineSources&, const LineSources&) = default;
};

}  // namespace velto

#endif  // VELTO_CLIENT_MEMORY_LINE_SOURCES_H_
