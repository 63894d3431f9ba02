/*
 * Builds the list of sources under one line from its JSON, giving up only when the line is not an
 * object or has no usable label of its own. Each element then passes or drops out alone, and its
 * handle and app link are checked for shape before they are kept. The finished value is held
 * against holdsInvariant, which ties each id to its position in the list.
 */
#include "client/memory/line_sources.h"

#include <algorithm>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/id_checks.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {

namespace {

// Whether `handle` is "a" or "o", "/" and a UUID, once split at its first "/" that follows
// a non-empty piece (leading "/"s skipped).
bool isSourceHandle(std::string_view handle) {
  // Leading slashes are skipped only for the check, so "/a/" and a UUID passes and is stored with
  // its slash. The second piece runs to the end, further slashes included.
  const auto start = handle.find_first_not_of('/');
  if (start == std::string_view::npos) return false;
  const std::string_view rest = handle.substr(start);
  const auto slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string_view first = rest.substr(0, slash);
  const std::string_view second = rest.substr(slash + 1);
  return (first == "a" || first == "o") && isUUIDString(second);
}

// A link on the app's own scheme: a URL reference with the scheme "velto" in any case.
bool isAppLink(std::string_view text) {
  const auto parts = URLParts::split(text);
  return parts && parts->scheme && text::lowercased(*parts->scheme) == "velto";
}

bool holdsInvariant(const LineSources& sources) {
  if (sources.label.empty() || sources.list.size() > LineSources::maximumSources) return false;
  for (std::size_t i = 0; i < sources.list.size(); ++i) {
    const LineSource& source = sources.list[i];
    if (source.id != static_cast<std::int64_t>(i) || source.label.empty()) return false;
  }
  return true;
}

}  // namespace

std::optional<LineSources> LineSources::read(JSONValueRef line) {
  if (line.object() == nullptr) return std::nullopt;
  auto label = reading::sentText(line["source"], maximumText);
  if (!label) return std::nullopt;

  LineSources sources;
  sources.label = std::move(*label);
  for (const JSONValue& element : reading::items(line["sources"], maximumSources)) {
    if (element.object() == nullptr) continue;
    auto words = reading::sentText(element["label"], maximumText);
    if (!words) continue;
    LineSource source;
    // The id comes from the sources kept so far, not from the element's index, so a dropped
    // element leaves no gap: good, bad, good get the ids 0 and 1.
    source.id = static_cast<std::int64_t>(sources.list.size());
    source.label = std::move(*words);
    // An unusable handle or app costs the source only that field; with neither, it stays listed
    // and opens() is false.
    if (auto handle = reading::sentText(element["handle"], maximumText);
        handle && isSourceHandle(*handle)) {
      source.handle = std::move(*handle);
    }
    if (auto app = reading::sentText(element["app"], maximumText); app && isAppLink(*app)) {
      source.app = std::move(*app);
    }
    source.kind = reading::sentText(element["kind"], maximumText)
                      .value_or(std::string(LineSource::defaultKind));
    sources.list.push_back(std::move(source));
  }

  JSONValueRef more = line["sourcesMore"];
  // The second spelling is tried only when the first is missing or null. A "sourcesMore" of the
  // wrong kind leaves `more` absent even beside a good "sources_more".
  if (!more || more.isNull()) more = line["sources_more"];
  sources.more = reading::sentText(more, maximumText);

  VELTO_INVARIANT(holdsInvariant(sources), "a label, and each source with its words, in order");
  return sources;
}

std::optional<LineSource> LineSources::newest() const {
  if (list.empty()) return std::nullopt;
  return list.front();
}

}  // namespace velto
