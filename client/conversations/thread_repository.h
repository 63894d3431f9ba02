// ThreadRepository: a code repository that the report carried by an answer used, with the
// short name the thread shows for it.
//
// Not for reading repositories from a message (ThreadMessageEvidence does that).
#ifndef VELTO_CLIENT_CONVERSATIONS_THREAD_REPOSITORY_H_
#define VELTO_CLIENT_CONVERSATIONS_THREAD_REPOSITORY_H_

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/core/stored_form.h"

namespace velto {

// A repository by its remote and optional commit. Equal and hashed by the remote, then the
// commit with its presence (no commit differs from every commit). Stored as {"remote",
// "commit"?}. A plain value, safe to share between threads when not modified.
struct ThreadRepository {
  std::string remote;  // never empty
  std::optional<std::string> commit;

  // The name shown when the remote gives none.
  static constexpr std::string_view fallbackName = "Repository context";

  // Precondition "a repository has a remote" (not empty) is reported when broken; the
  // repository is made all the same.
  [[nodiscard]] static ThreadRepository make(std::string remote, std::optional<std::string> commit);

  // The short name: the remote before any "?" and "#", its last "/"-separated piece, of
  // that the last ":"-separated piece (empty pieces skipped), without a trailing ".git";
  // fallbackName when nothing is left. "git@host:team/app.git" gives "app".
  [[nodiscard]] std::string name() const;

  friend bool operator==(const ThreadRepository&, const ThreadRepository&) = default;
};

VELTO_STORED_FIELDS(ThreadRepository, remote, commit)

}  // namespace velto

template <>
struct std::hash<velto::ThreadRepository> {
  std::size_t operator()(const velto::ThreadRepository& repository) const noexcept {
    std::size_t seed = std::hash<std::string>{}(repository.remote);
    const std::size_t commit =
        repository.commit ? std::hash<std::string>{}(*repository.commit) + 1 : 0;
    return seed ^ (commit + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
  }
};

#endif  // VELTO_CLIENT_CONVERSATIONS_THREAD_REPOSITORY_H_
