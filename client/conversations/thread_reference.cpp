/*
 * Reads references to work from JSON and finds the one that an opened link stands for. read()
 * turns one object into a reference and all() builds a list from many, using id() as the key that
 * decides which are the same. original() sorts a URL into a file path or a job post, looks for
 * references matching it, and gives an answer only when they agree on one id. File matches also
 * depend on exactlyPublished(), and so on the manifest fields that read() takes without checking.
 */
#include "client/conversations/thread_reference.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "client/core/id_checks.h"
#include "client/core/key_readers.h"
#include "client/core/text.h"
#include "client/core/url_parts.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::size_t kMaximumProjectKey = 100;
constexpr std::size_t kManifestHashLength = 64;

// A hexadecimal digit, ASCII or its full-width form.
bool isHexDigit(char32_t scalar) {
  // A full-width digit is one scalar but three bytes in UTF-8, so the test works on decoded
  // scalars; 64 such digits take 192 bytes and still count as 64.
  const auto in = [scalar](char32_t low, char32_t high) { return scalar >= low && scalar <= high; };
  return in(U'0', U'9') || in(U'a', U'f') || in(U'A', U'F') || in(U'\uFF10', U'\uFF19') ||
         in(U'\uFF21', U'\uFF26') || in(U'\uFF41', U'\uFF46');
}

// A missing or unacceptable required id refuses the whole reference instead of leaving a field
// blank, because id() is built from these values.
std::optional<ThreadReference::Kind> readKind(JSONValueRef json, std::string_view kind) {
  if (kind == "artifact") {
    auto id = firstUUID(json, {"artifactId", "artifact_id"});
    auto version = firstUUID(json, {"artifactVersionId", "artifact_version_id"});
    if (!id || !version) return std::nullopt;
    return ThreadReference::Artifact{std::move(*id), std::move(*version)};
  }
  if (kind == "job") {
    auto post = firstUUID(json, {"postId", "post_id"});
    if (!post) return std::nullopt;
    return ThreadReference::Job{std::move(*post)};
  }
  if (kind == "project") {
    auto key = firstText(json, {"proposalKey", "proposal_key"});
    if (!key || key->size() > kMaximumProjectKey || containsNonIDCharacter(*key)) {
      return std::nullopt;
    }
    std::optional<std::string> version;
    // Presence is tested apart from validity: without the key the project simply has no version,
    // while a value that is not a UUID refuses the reference. Reading the UUID alone would confuse
    // the two.
    if (firstValue(json, {"viewVersionId", "view_version_id"})) {
      version = firstUUID(json, {"viewVersionId", "view_version_id"});
      if (!version) return std::nullopt;
    }
    return ThreadReference::Project{std::move(*key), std::move(version)};
  }
  return std::nullopt;
}

// Whether `reference` matches the file path `path` or the job post `post`.
bool matches(const ThreadReference& reference, const std::optional<std::string>& path,
             const std::optional<std::string>& post) {
  // A path, when given, decides alone and `post` is not looked at. A reference without a
  // sourcePath never equals a path.
  if (path) return reference.exactlyPublished() && reference.sourcePath == *path;
  const auto* job = std::get_if<ThreadReference::Job>(&reference.kind);
  return job != nullptr && post && job->post == *post;
}

// The decoded path of a URL in file form, or none.
std::optional<std::string> filePath(const URLParts& parts) {
  const bool fileScheme = !parts.scheme || text::lowercased(*parts.scheme) == "file";
  const bool noHost = !parts.host || parts.host->empty();
  if (!fileScheme || !noHost || parts.query || parts.fragment) return std::nullopt;
  auto path = percentDecoded(parts.path);
  if (!path || !path->starts_with('/')) return std::nullopt;
  return path;
}

// The post named by a "velto://work?post=<value>" link, lowercased, or none.
std::optional<std::string> workPost(const URLParts& parts) {
  if (!parts.scheme || text::lowercased(*parts.scheme) != "velto") return std::nullopt;
  if (parts.host != std::optional<std::string>("work") || !parts.path.empty() || parts.fragment) {
    return std::nullopt;
  }
  if (!parts.query) return std::nullopt;
  const auto items = queryItems(*parts.query);
  // A second query item refuses the link, even if one of the two is "post". The value needs no
  // UUID check here, since one that is no UUID equals no post that read() produced. Lower-casing
  // matches the form in which posts are kept.
  if (items.size() != 1 || items.front().name != "post" || !items.front().value) {
    return std::nullopt;
  }
  return text::lowercased(*items.front().value);
}

}  // namespace

std::string ThreadReference::id() const {
  if (const auto* artifact = std::get_if<Artifact>(&kind)) {
    return "artifact:" + artifact->id + ":" + artifact->version;
  }
  if (const auto* job = std::get_if<Job>(&kind)) return "job:" + job->post;
  // Project is the only kind left at this point. A new kind needs its own branch above, or
  // std::get throws std::bad_variant_access.
  const auto& project = std::get<Project>(kind);
  return "project:" + project.key + ":" + project.version.value_or("review");
}

std::optional<std::string> ThreadReference::handle() const {
  const auto* artifact = std::get_if<Artifact>(&kind);
  if (artifact == nullptr) return std::nullopt;
  return "a/" + artifact->id + "@" + artifact->version;
}

std::string ThreadReference::label() const {
  if (title && !title->empty()) return *title;
  if (std::holds_alternative<Artifact>(kind)) return std::string(artifactLabel);
  if (std::holds_alternative<Job>(kind)) return std::string(jobLabel);
  return std::string(projectLabel);
}

bool ThreadReference::isManifestHash(std::string_view hash) {
  std::size_t count = 0;
  for (const char32_t scalar : text::Scalars(hash)) {
    if (!isHexDigit(scalar)) return false;
    ++count;
  }
  // Each hex digit is a character of its own, so scalars count characters here.
  return count == kManifestHashLength;
}

bool ThreadReference::exactlyPublished() const {
  return std::holds_alternative<Artifact>(kind) && manifestRevision && *manifestRevision >= 1 &&
         manifestHash && isManifestHash(*manifestHash);
}

std::optional<ThreadReference> ThreadReference::read(JSONValueRef json) {
  const auto kindText = firstText(json, {"kind"});
  if (!kindText) return std::nullopt;
  auto kind = readKind(json, *kindText);
  if (!kind) return std::nullopt;
  // Only the kind and its ids can refuse a reference. The fields below may each be absent, and a
  // bad manifest hash is kept as read; it just keeps exactlyPublished() false.
  return ThreadReference{
      std::move(*kind),
      firstText(json, {"title"}),
      firstText(firstValue(json, {"captureIdentity", "capture_identity"}),
                {"sourcePath", "source_path"}),
      firstInt(json, {"manifestRevision", "manifest_revision"}),
      firstText(json, {"manifestHash", "manifest_hash"}),
      firstValue(json, {"capturePathConflict", "capture_path_conflict"})
          .boolValue()
          .value_or(false),
  };
}

std::vector<ThreadReference> ThreadReference::all(std::span<const JSONValue> items) {
  std::vector<ThreadReference> references;
  std::unordered_set<std::string> seen;
  for (const JSONValue& item : items) {
    auto reference = read(item);
    // The null test comes first so that id() is only called on a real reference. Of two items with
    // one id the later is dropped whole, even if its title or manifest differs.
    if (!reference || !seen.insert(reference->id()).second) continue;
    references.push_back(std::move(*reference));
  }
  VELTO_POST(seen.size() == references.size(), "each reference once");
  return references;
}

std::optional<ThreadReference> ThreadReference::original(
    std::string_view url, std::span<const ThreadReference> references) {
  const auto parts = URLParts::split(url);
  if (!parts) return std::nullopt;
  const auto path = filePath(*parts);
  const auto post = path ? std::nullopt : workPost(*parts);
  if (!path && !post) return std::nullopt;

  const ThreadReference* first = nullptr;
  std::string matchedID;
  // Several matches are fine while they share an id. If two artifact versions were both published
  // from "/src/a.cc", their ids differ and the link is ambiguous, so nothing is returned.
  for (const ThreadReference& reference : references) {
    if (!matches(reference, path, post)) continue;
    if (first == nullptr) {
      first = &reference;
      matchedID = reference.id();
    } else if (reference.id() != matchedID) {
      return std::nullopt;
    }
  }
  if (first == nullptr) return std::nullopt;

  const std::optional<std::string>* knownPath = nullptr;
  // This pass covers every reference with the matched id, not just those that matched, so an entry
  // that is not exactly published can still veto the answer by a conflict or another path. Entries
  // without a path have no say. With "/a.cc" matched and "/b.cc" on a second entry of the same id,
  // the result is none.
  for (const ThreadReference& reference : references) {
    if (reference.id() != matchedID) continue;
    if (reference.pathConflict) return std::nullopt;
    const auto& sourcePath = reference.sourcePath;
    if (!sourcePath) continue;
    if (knownPath == nullptr) {
      knownPath = &sourcePath;
    } else if (**knownPath != *sourcePath) {
      return std::nullopt;
    }
  }
  // Addresses are compared, not values: `first` must point into `references` itself, and an equal
  // copy from elsewhere would not do.
  VELTO_POST(std::any_of(references.begin(), references.end(),
                         [&](const ThreadReference& reference) { return &reference == first; }),
             "one of the message's own");
  return *first;
}

}  // namespace velto
