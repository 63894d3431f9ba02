#include "client/conversations/chat_context_chip.h"

#include <utility>
#include <variant>

#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

constexpr std::size_t kDigestLength = 64;

// A hexadecimal digit, ASCII or its full-width form.
bool isHexDigit(char32_t scalar) {
  const auto in = [scalar](char32_t low, char32_t high) { return scalar >= low && scalar <= high; };
  return in(U'0', U'9') || in(U'a', U'f') || in(U'A', U'F') || in(U'\uFF10', U'\uFF19') ||
         in(U'\uFF21', U'\uFF26') || in(U'\uFF41', U'\uFF46');
}

bool isDigest(std::string_view digest) {
  std::size_t count = 0;
  for (const char32_t scalar : text::Scalars(digest)) {
    if (!isHexDigit(scalar)) return false;
    ++count;
  }
  return count == kDigestLength;
}

bool hasLength(const std::optional<std::string>& text, std::size_t low, std::size_t high) {
  if (!text) return false;
  const std::size_t count = text::characterCount(*text);
  return count >= low && count <= high;
}

bool isOriginalParts(const std::optional<std::string>& artifact,
                     const std::optional<std::string>& version,
                     std::optional<std::int64_t> revision, const std::optional<std::string>& hash) {
  return hasLength(artifact, 1, ChatContextChip::maximumPart) &&
         hasLength(version, 1, ChatContextChip::maximumPart) && revision && *revision >= 1 &&
         hash && isDigest(*hash);
}

void reportOriginal(const ChatContextChip& chip) {
  (void)VELTO_PRE(!text::trimmed(chip.title).empty(), "a chip is named");
  (void)VELTO_PRE(chip.isProject() || chip.isOriginal(),
                  "a project, or an original named exactly");
}

}  // namespace

ChatContextChip ChatContextChip::original(std::string artifactID, std::string versionID,
                                          std::int64_t manifestRevision,
                                          std::string manifestHash, std::string title) {
  ChatContextChip chip{std::move(title), std::nullopt,          std::nullopt,
                       std::move(artifactID), std::move(versionID), manifestRevision,
                       std::move(manifestHash)};
  reportOriginal(chip);
  return chip;
}

std::optional<ChatContextChip> ChatContextChip::about(const ThreadReference& reference) {
  const auto* artifact = std::get_if<ThreadReference::Artifact>(&reference.kind);
  if (artifact == nullptr || !reference.manifestRevision || !reference.manifestHash) {
    return std::nullopt;
  }
  if (!isOriginalParts(artifact->id, artifact->version, reference.manifestRevision,
                       reference.manifestHash)) {
    return std::nullopt;
  }
  std::string title = "Original";
  if (reference.title && !text::trimmed(*reference.title).empty()) title = *reference.title;
  return original(artifact->id, artifact->version, *reference.manifestRevision,
                  *reference.manifestHash, std::move(title));
}

bool ChatContextChip::isProject() const {
  return hasLength(projectId, 1, maximumProjectID) &&
         (!viewVersionId || text::characterCount(*viewVersionId) <= maximumPart) && !artifactId &&
         !artifactVersionId && !manifestRevision && !manifestHash;
}

bool ChatContextChip::isOriginal() const {
  return !projectId && !viewVersionId &&
         isOriginalParts(artifactId, artifactVersionId, manifestRevision, manifestHash);
}

bool ChatContextChip::isWellFormed() const {
  return !text::trimmed(title).empty() && (isProject() || isOriginal());
}

std::string ChatContextChip::id() const {
  if (projectId) return "project:" + *projectId;
  return "original:" + artifactId.value_or("") + ":" + artifactVersionId.value_or("");
}

JSONValue ChatContextChip::wire() const {
  JSONValue::Object object;
  if (projectId) object.insertOrAssign("projectId", JSONValue(*projectId));
  if (viewVersionId) object.insertOrAssign("viewVersionId", JSONValue(*viewVersionId));
  if (artifactId) object.insertOrAssign("artifactId", JSONValue(*artifactId));
  if (artifactVersionId) object.insertOrAssign("artifactVersionId", JSONValue(*artifactVersionId));
  if (manifestRevision) object.insertOrAssign("manifestRevision", JSONValue(*manifestRevision));
  if (manifestHash) object.insertOrAssign("manifestHash", JSONValue(*manifestHash));
  return JSONValue(std::move(object));
}

JSONValue StoredCoding<ChatContextChip>::encode(const ChatContextChip& chip) {
  JSONValue value = chip.wire();
  value.object()->insertOrAssign("title", JSONValue(chip.title));
  return value;
}

ChatContextChip StoredCoding<ChatContextChip>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  ChatContextChip chip{keys.required<std::string>("title"),
                       keys.optional<std::string>("projectId"),
                       keys.optional<std::string>("viewVersionId"),
                       keys.optional<std::string>("artifactId"),
                       keys.optional<std::string>("artifactVersionId"),
                       keys.optional<std::int64_t>("manifestRevision"),
                       keys.optional<std::string>("manifestHash")};
  if (!chip.isWellFormed()) keys.corrupted("title", "a chip is a project or an exact original");
  reportOriginal(chip);
  return chip;
}

}  // namespace velto
