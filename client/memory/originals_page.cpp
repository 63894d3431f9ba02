/*
 * Turns a search answer into hits and the hits into passages. Decoding is strict about the
 * artifact id and the presence of a list of hits, and lenient about the descriptive fields, which
 * are simply left empty. The page's passages() joins what each hit's passages() gives, and the
 * provenance built there uses the keys that Passage later reads for its title, time, link and
 * authorship.
 */
#include "client/memory/originals_page.h"

#include <iterator>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

// The rule phrase of a search answer without its hits.
constexpr const char* kSearchAnswers = "a search answers its passages";

}  // namespace

std::string OriginalHit::handle() const {
  std::string handle = "a/" + artifactId;
  // Artifact "42" with version "3" gives "a/42@3"; with a missing or empty version it gives
  // "a/42", with no trailing "@".
  if (artifactVersionId && !artifactVersionId->empty()) handle += "@" + *artifactVersionId;
  return handle;
}

std::vector<Passage> OriginalHit::passages() const {
  JSONValue::Object provenance{{"kind", "original"}};
  // A missing field leaves its key out, so the provenance holds no null for it.
  if (source) provenance.insertOrAssign("source", *source);
  if (title) provenance.insertOrAssign("title", *title);
  if (uri) provenance.insertOrAssign("uri", *uri);
  if (at) provenance.insertOrAssign("at", *at);
  const JSONValue shared(std::move(provenance));
  const std::string named = handle();
  std::vector<Passage> out;
  if (excerpts.empty()) {
    // The text is empty rather than missing on purpose of Passage::isGone, which would report a
    // passage without text as gone.
    out.push_back(Passage::make(named, std::string(), source, shared, std::nullopt, std::nullopt,
                                std::nullopt));
    return out;
  }
  out.reserve(excerpts.size());
  for (const std::string& excerpt : excerpts) {
    out.push_back(
        Passage::make(named, excerpt, source, shared, std::nullopt, std::nullopt, std::nullopt));
  }
  return out;
}

OriginalHit StoredCoding<OriginalHit>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  OriginalHit hit;
  hit.artifactId = keys.required<std::string>("artifactId");
  hit.artifactVersionId = reading::string(value["artifactVersionId"]);
  const JSONValueRef source = value["sourceEnvelope"]["source"];
  if (source) {
    hit.source = reading::string(source["sourceType"]);
    hit.title = reading::string(source["title"]);
    hit.uri = reading::string(source["uri"]);
    hit.at = reading::string(source["sourceModifiedAt"]);
    // Also reached when the modified time is present but is not a string.
    if (!hit.at) hit.at = reading::string(source["sourceCreatedAt"]);
  }
  for (const JSONValue& excerpt :
       reading::items(value["excerpts"], memory_internal::listBound)) {
    // A malformed excerpt is skipped and the hit survives, unlike a missing artifact id, which
    // fails the answer.
    if (!reading::isFilledObject(excerpt)) continue;
    if (auto text = reading::string(excerpt["text"])) hit.excerpts.push_back(std::move(*text));
  }
  return hit;
}

std::vector<Passage> OriginalsPage::passages() const {
  std::vector<Passage> out;
  for (const OriginalHit& hit : hits) {
    std::vector<Passage> more = hit.passages();
    out.insert(out.end(), std::make_move_iterator(more.begin()),
               std::make_move_iterator(more.end()));
  }
  return out;
}

OriginalsPage StoredCoding<OriginalsPage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  auto passages = keys.optionalList<OriginalHit>("passages", memory_internal::listBound);
  auto results = keys.optionalList<OriginalHit>("results", memory_internal::listBound);
  // Presence decides, not content: an empty "passages" list still wins over a filled "results".
  if (passages) return OriginalsPage{std::move(*passages)};
  if (results) return OriginalsPage{std::move(*results)};
  keys.corrupted("passages", kSearchAnswers);
}

}  // namespace velto
