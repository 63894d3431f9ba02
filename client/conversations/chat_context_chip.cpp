/*
 * Builds, tests, stores and hashes the context chips of a message. A chip comes from explicit
 * parts, from a thread reference, or from stored JSON; the reference path screens its parts and
 * then hands them to the same builder the explicit parts use. A title with more than white space
 * and one of the two permitted shapes are wanted on each path, but the outcomes differ: the
 * builder only reports a broken rule, a reference gives none, and decoding refuses. The fields are
 * public, so a chip filled in by hand is untested until isWellFormed() is asked.
 */
#include "client/conversations/chat_context_chip.h"

#include <utility>
#include <variant>

#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "contract/check.h"

namespace velto {
namespace {

bool isNamed(std::string_view title) { return !text::trimmed(title).empty(); }

// The seed's own shifted bits enter the sum, so the order of calls matters and swapping two
// fields' texts normally changes the hash. Unsigned overflow simply wraps.
void mix(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

// Mixing presence first keeps an absent text (0) apart from an empty one (1, then the hash of ""),
// as == does.
void mix(std::size_t& seed, const std::optional<std::string>& text) {
  mix(seed, text.has_value() ? 1 : 0);
  if (text) mix(seed, std::hash<std::string>{}(*text));
}

}  // namespace

ChatContextChip::Wire ChatContextChip::Wire::of(const ChatContextChip& chip) {
  // Filled by position: the order must follow Wire's declaration, since two swapped strings would
  // still compile.
  return Wire{chip.projectId,         chip.viewVersionId,    chip.artifactId,
              chip.artifactVersionId, chip.manifestRevision, chip.manifestHash};
}

ChatContextChip ChatContextChip::original(std::string artifactID, std::string versionID,
                                          std::int64_t manifestRevision,
                                          std::string manifestHash, std::string title) {
  ChatContextChip chip;
  chip.title = std::move(title);
  chip.artifactId = std::move(artifactID);
  chip.artifactVersionId = std::move(versionID);
  chip.manifestRevision = manifestRevision;
  chip.manifestHash = std::move(manifestHash);
  VELTO_PRE(isNamed(chip.title), "a chip is named");
  VELTO_PRE(chip.isProjectOrOriginal(), "a project, or an original named exactly");
  return chip;
}

std::optional<ChatContextChip> ChatContextChip::about(const ThreadReference& reference) {
  const auto* artifact = std::get_if<ThreadReference::Artifact>(&reference.kind);
  if (artifact == nullptr || !reference.manifestRevision || !reference.manifestHash) {
    return std::nullopt;
  }
  // The same bounds as isProjectOrOriginal(), tested first so that original() has nothing to
  // report for a chip made here.
  if (!reading::hasCharacters(artifact->id, 1, maximumArtifactID) ||
      !reading::hasCharacters(artifact->version, 1, maximumArtifactID) ||
      *reference.manifestRevision < 1 ||
      !ThreadReference::isManifestHash(*reference.manifestHash)) {
    return std::nullopt;
  }
  std::string title = reference.title && isNamed(*reference.title) ? *reference.title
                                                                   : std::string(originalTitle);
  return original(artifact->id, artifact->version, *reference.manifestRevision,
                  *reference.manifestHash, std::move(title));
}

// Leaves out the view version, revision and digest, so unequal chips can share an id: two view
// versions of project P are both "project:P".
std::string ChatContextChip::id() const {
  if (projectId) return "project:" + *projectId;
  return "original:" + artifactId.value_or("") + ":" + artifactVersionId.value_or("");
}

bool ChatContextChip::isProjectOrOriginal() const {
  // One stray original field is enough to spoil a project chip.
  const bool noOriginal = !artifactId && !artifactVersionId && !manifestRevision && !manifestHash;
  if (projectId) {
    return reading::hasCharacters(*projectId, 1, maximumProjectID) &&
           (!viewVersionId || reading::hasCharacters(*viewVersionId, 0, maximumViewVersionID)) &&
           noOriginal;
  }
  // Each presence test stands before the dereference that relies on it.
  return !viewVersionId && artifactId &&
         reading::hasCharacters(*artifactId, 1, maximumArtifactID) && artifactVersionId &&
         reading::hasCharacters(*artifactVersionId, 1, maximumArtifactID) && manifestRevision &&
         *manifestRevision >= 1 && manifestHash && ThreadReference::isManifestHash(*manifestHash);
}

bool ChatContextChip::isWellFormed() const { return isNamed(title) && isProjectOrOriginal(); }

JSONValue StoredCoding<ChatContextChip>::encode(const ChatContextChip& chip) {
  return stored_form_internal::encodeRecord(
      chip, veltoStoredFields(std::type_identity<ChatContextChip>{}));
}

ChatContextChip StoredCoding<ChatContextChip>::decode(const JSONValue& value, StoredPath& path) {
  const StoredKeyedReader keys(value, path);
  ChatContextChip chip;
  chip.title = keys.required<std::string>("title");
  chip.projectId = keys.optional<std::string>("projectId");
  chip.viewVersionId = keys.optional<std::string>("viewVersionId");
  chip.artifactId = keys.optional<std::string>("artifactId");
  chip.artifactVersionId = keys.optional<std::string>("artifactVersionId");
  chip.manifestRevision = keys.optional<std::int64_t>("manifestRevision");
  chip.manifestHash = keys.optional<std::string>("manifestHash");
  // The error names "title" whichever field is at fault.
  if (!chip.isWellFormed()) keys.corrupted("title", std::string(notAChip));
  VELTO_PRE(isNamed(chip.title), "a chip is named");
  VELTO_PRE(chip.isProjectOrOriginal(), "a project, or an original named exactly");
  return chip;
}

}  // namespace velto

// Any field mixed in here must also take part in ==, or equal chips could hash differently.
std::size_t std::hash<velto::ChatContextChip>::operator()(
    const velto::ChatContextChip& chip) const noexcept {
  std::size_t seed = std::hash<std::string>{}(chip.title);
  velto::mix(seed, chip.projectId);
  velto::mix(seed, chip.viewVersionId);
  velto::mix(seed, chip.artifactId);
  velto::mix(seed, chip.artifactVersionId);
  velto::mix(seed, chip.manifestRevision.has_value() ? 1 : 0);
  if (chip.manifestRevision) velto::mix(seed, std::hash<std::int64_t>{}(*chip.manifestRevision));
  velto::mix(seed, chip.manifestHash);
  return seed;
}
