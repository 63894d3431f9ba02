/*
 * Builds passages and derives from them what a reader is shown. The decoder keeps the provenance
 * as free-form JSON, and title(), at(), link() and authorship() look into it anew on each call, so
 * nothing derived is stored or can go stale. Each falls back to another field, a default or none
 * when a key is missing.
 */
#include "client/memory/passage.h"

#include <array>
#include <string_view>
#include <utility>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/core/velto_instant.h"
#include "client/memory/internal/memory_reading.h"
#include "client/memory/memory_links.h"
#include "contract/check.h"

namespace velto {

namespace {

// The provenance keys that may carry a passage's time, in the order they are tried.
constexpr std::array<std::string_view, 4> kTimeKeys{"at", "authoredAt", "publishedAt",
                                                    "modifiedAt"};

}  // namespace

Passage Passage::make(std::string handle, std::optional<std::string> text,
                      std::optional<std::string> source, std::optional<JSONValue> provenance,
                      std::optional<std::string> title, std::optional<bool> available,
                      std::optional<std::string> reason) {
  VELTO_PRE(!handle.empty(), "a passage has its handle");
  return Passage{std::move(handle), std::move(text), std::move(source), std::move(provenance),
                 std::move(title),  available,       std::move(reason)};
}

std::optional<std::string> Passage::title() const {
  const JSONValueRef provenanceRef = provenance;
  std::optional<std::string> candidate = reading::string(provenanceRef["title"]);
  // The pin is used only when the provenance has no title string: a provenance title of two spaces
  // with the pin "Plan" gives no title at all.
  if (!candidate) candidate = pinTitle;
  if (!candidate || text::trimmed(*candidate).empty()) return std::nullopt;
  return candidate;
}

std::optional<Date> Passage::at() const {
  const JSONValueRef provenanceRef = provenance;
  for (const std::string_view key : kTimeKeys) {
    // A key that is missing, not a string or not readable as a time does not end the search; the
    // next key is tried.
    if (const auto date = VeltoInstant::parse(provenanceRef[key].string())) return date;
  }
  return std::nullopt;
}

std::optional<std::string> Passage::link() const {
  const JSONValueRef provenanceRef = provenance;
  return MemoryLinks::web(provenanceRef["uri"].string());
}

Authorship Passage::authorship() const {
  const JSONValueRef provenanceRef = provenance;
  const auto kind = provenanceRef["kind"].string();
  // Tested first, so a "v/" handle is a view even when the provenance calls it an observation.
  if (kind == "view" || memory_internal::beginsWith(handle, "v/")) {
    return Authorship::of(Authorship::Kind::view);
  }
  // Either sign is enough to go on as an observation: a handle "o/7" does so even with the kind
  // "original".
  if (kind != "observation" && !memory_internal::beginsWith(handle, "o/")) {
    return Authorship::of(Authorship::Kind::original);
  }
  const std::string_view author = provenanceRef["author"].string().value_or("");
  // The agent test comes before the user test, so "agent_authored" with the author "user" gives
  // agent, not yours.
  if (provenanceRef["representation"].string() == "agent_authored" || author == "agent") {
    return Authorship::of(Authorship::Kind::agent);
  }
  if (author == "user") return Authorship::of(Authorship::Kind::yours);
  if (!author.empty()) return Authorship::someone(std::string(author));
  return Authorship::of(Authorship::Kind::original);
}

bool Passage::isGone() const {
  // An unset `available` is not equal to false and falls through to the text. Even when it is
  // true, a passage without text is gone.
  if (available == false) return true;
  return !text.has_value();
}

Passage StoredCoding<Passage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  Passage passage;
  passage.handle = keys.required<std::string>("handle");
  passage.text = reading::string(value["text"]);
  passage.provenance = keys.optional<JSONValue>("provenance");
  const JSONValueRef source = value["source"];
  if (const auto text = source.string()) {
    passage.source = std::string(*text);
  } else if (source.object() != nullptr) {
    passage.source = reading::string(source["source"]);
    if (!passage.source) passage.source = reading::string(source["sourceType"]);
  }
  // This needs the provenance read above. A "source" that is an empty string already counts as
  // given, so it keeps the provenance from being asked.
  if (!passage.source) {
    passage.source = reading::string(JSONValueRef(passage.provenance)["source"]);
  }
  passage.pinTitle = reading::string(value["title"]);
  passage.available = value["available"].boolValue();
  passage.reason = reading::string(value["reason"]);
  return passage;
}

}  // namespace velto
