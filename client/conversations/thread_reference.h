// ThreadReference: one piece of work a message points to (an artifact version, the post of
// a job, or a project proposal), with its stable id, handle and label, the test that it is
// exactly published, the reader of one reference and of a list, and the finding of the
// reference that a link or file opened from a message stands for.
//
// Not for the message's other evidence (thread_message_evidence.h).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_REFERENCE_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_REFERENCE_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"

namespace velto {

// A reference, identified by id(); compared field by field. A plain value, safe to share
// between threads when not modified.
//
// Stored as {"kind": {"artifact": {"id", "version"}} | {"job": {"post"}} |
// {"project": {"key", "version"?}}, "title"?, "sourcePath"?, "manifestRevision"?,
// "manifestHash"?, "pathConflict"}. A kind object with none or several of the three case
// keys fails with "Invalid number of keys found, expected one.".
struct ThreadReference {
  // One version of an artifact; both are lowercased UUIDs.
  struct Artifact {
    std::string id;
    std::string version;
    friend bool operator==(const Artifact&, const Artifact&) = default;
  };
  // The post of a job; a lowercased UUID.
  struct Job {
    std::string post;
    friend bool operator==(const Job&, const Job&) = default;
  };
  // A project proposal: a key of 1 to 100 ASCII letters, digits, "_" or "-", and the
  // lowercased UUID of its view version when it has one.
  struct Project {
    std::string key;
    std::optional<std::string> version;
    friend bool operator==(const Project&, const Project&) = default;
  };
  // What is referenced.
  using Kind = std::variant<Artifact, Job, Project>;

  Kind kind;
  std::optional<std::string> title;              // trimmed and not empty when read from JSON
  std::optional<std::string> sourcePath;         // path of the captured source file
  std::optional<std::int64_t> manifestRevision;  // revision of the published manifest
  std::optional<std::string> manifestHash;       // digest text of the published manifest
  bool pathConflict = false;                     // the capture reported a path conflict

  // The words shown for a reference without a title, by kind.
  static constexpr std::string_view artifactLabel = "Read source";
  static constexpr std::string_view jobLabel = "Open job and result";
  static constexpr std::string_view projectLabel = "Project context";

  // "artifact:" id ":" version; "job:" post; "project:" key ":" (version, or "review").
  // References with the same id are the same reference wherever lists are made unique.
  [[nodiscard]] std::string id() const;
  // "a/" id "@" version for an artifact; none for the other kinds.
  [[nodiscard]] std::optional<std::string> handle() const;
  // The title when present and not empty, else the kind's label above.
  [[nodiscard]] std::string label() const;
  // True only for an artifact whose manifest revision is at least 1 and whose manifest hash
  // is exactly 64 hexadecimal digits (either case; the full-width forms count too).
  [[nodiscard]] bool exactlyPublished() const;

  // Whether `hash` is a manifest hash: exactly 64 hexadecimal digits, each in either case,
  // ASCII or its full-width form. Ill-formed UTF-8 is not one.
  [[nodiscard]] static bool isManifestHash(std::string_view hash);

  // The reference a JSON object describes: by "kind" ("artifact", "job" or "project",
  // exactly) with its required ids (artifactId and artifactVersionId; postId; proposalKey,
  // and a view version that must be a UUID when its key is present), then title, the
  // source path inside captureIdentity, manifest revision and hash, and the path conflict
  // flag (false unless a boolean). None when the object does not describe one.
  [[nodiscard]] static std::optional<ThreadReference> read(JSONValueRef json);

  // The references of `items` in order, items that give none dropped and only the first of
  // each id kept. Postcondition "each reference once".
  [[nodiscard]] static std::vector<ThreadReference> all(std::span<const JSONValue> items);

  // The reference of `references` that `url` stands for: a file URL (no scheme or "file",
  // no host, no query or fragment, a decoded path starting with "/") matches exactly
  // published references with that source path; "velto://work?post=<uuid>" matches the job
  // of that post (compared lowercased). None without a match, when the matches have
  // different ids, when a reference of that id has a path conflict, or when references of
  // that id carry different source paths; otherwise the first match. Postcondition "one of
  // the message's own".
  [[nodiscard]] static std::optional<ThreadReference> original(
      std::string_view url, std::span<const ThreadReference> references);

  friend bool operator==(const ThreadReference&, const ThreadReference&) = default;
};

VELTO_STORED_FIELDS(ThreadReference::Artifact, id, version)
VELTO_STORED_FIELDS(ThreadReference::Job, post)
VELTO_STORED_FIELDS(ThreadReference::Project, key, version)
VELTO_STORED_CASES(ThreadReference::Kind, "artifact", "job", "project")
VELTO_STORED_FIELDS(ThreadReference, kind, title, sourcePath, manifestRevision, manifestHash,
                    pathConflict)

}  // namespace velto

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_REFERENCE_H_
