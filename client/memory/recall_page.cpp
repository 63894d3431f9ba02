#include "client/memory/recall_page.h"

#include <utility>

#include "client/memory/internal/memory_reading.h"

namespace velto {

namespace {

using memory_internal::boundedContinuation;
using memory_internal::presentMember;
using memory_internal::stringOf;

std::optional<JSONValue> presentCopy(const JSONValue& value, std::string_view key) {
  if (const JSONValue* member = presentMember(value, key)) return *member;
  return std::nullopt;
}

}  // namespace

bool RecallPage::partlyUnavailable() const {
  const JSONValue::Object* members = coverage ? coverage->object() : nullptr;
  if (members == nullptr) return false;
  for (const auto& [key, member] : *members) {
    if (member["status"].string() == "unavailable") return true;
  }
  return false;
}

RecallPage StoredCoding<RecallPage>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  RecallPage page;
  page.passages = memory_internal::requiredItems<Passage>(value, path, "passages");
  page.cursor = boundedContinuation(keys.optional<std::string>("cursor"), RecallPage::cursorLimit);
  page.coverage = presentCopy(value, "coverage");
  return page;
}

Passage ShownOriginal::passage() const {
  const JSONValueRef provenanceRef = memory_internal::refTo(provenance);
  const JSONValueRef artifactRef = memory_internal::refTo(artifact);
  std::optional<std::string> source = stringOf(provenanceRef["source"]);
  if (!source) source = stringOf(artifactRef["sourceType"]);
  return Passage::make(handle, text, std::move(source), provenance, stringOf(artifactRef["title"]),
                       std::nullopt, std::nullopt);
}

ShownOriginal StoredCoding<ShownOriginal>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  ShownOriginal shown;
  shown.handle = keys.required<std::string>("handle");
  shown.text = keys.required<std::string>("text");
  shown.next = boundedContinuation(stringOf(value["next"]), ShownOriginal::nextLimit);
  shown.provenance = presentCopy(value, "provenance");
  shown.artifact = presentCopy(value, "artifact");
  shown.totalChars = value["totalChars"].intValue();
  return shown;
}

}  // namespace velto
