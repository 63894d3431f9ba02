/*
 * Decodes a page of recalled passages and a single shown original, and reduces both to the Passage
 * type. The coverage, provenance and artifact stay as raw JSON and are searched only when
 * partlyUnavailable() or passage() is called.
 */
#include "client/memory/recall_page.h"

#include <utility>

#include "client/core/answer_reading.h"
#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

using memory_internal::boundedContinuation;

}  // namespace

bool RecallPage::partlyUnavailable() const {
  // An answer without coverage counts as fully available.
  if (!coverage) return false;
  for (const auto& member : reading::members(*coverage)) {
    // One unavailable member is enough, so the search stops at the first.
    if (member.value()["status"].string() == "unavailable") return true;
  }
  return false;
}

RecallPage StoredCoding<RecallPage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  RecallPage page;
  page.passages = keys.list<Passage>("passages", memory_internal::listBound);
  page.cursor = boundedContinuation(keys.optional<std::string>("cursor"), RecallPage::cursorLimit);
  page.coverage = keys.optional<JSONValue>("coverage");
  return page;
}

Passage ShownOriginal::passage() const {
  const JSONValueRef provenanceRef = provenance;
  const JSONValueRef artifactRef = artifact;
  std::optional<std::string> source = reading::string(provenanceRef["source"]);
  if (!source) source = reading::string(artifactRef["sourceType"]);
  // The artifact's title becomes the pinTitle, so a title string in the provenance still wins in
  // Passage::title. Availability is left unset, and since the text is always set, isGone() is
  // false for the result.
  return Passage::make(handle, text, std::move(source), provenance,
                       reading::string(artifactRef["title"]), std::nullopt, std::nullopt);
}

ShownOriginal StoredCoding<ShownOriginal>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  ShownOriginal shown;
  shown.handle = keys.required<std::string>("handle");
  shown.text = keys.required<std::string>("text");
  shown.next = boundedContinuation(reading::string(value["next"]), ShownOriginal::nextLimit);
  shown.provenance = keys.optional<JSONValue>("provenance");
  shown.artifact = keys.optional<JSONValue>("artifact");
  shown.totalChars = value["totalChars"].intValue();
  return shown;
}

}  // namespace velto
