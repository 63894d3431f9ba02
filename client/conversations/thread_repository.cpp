/*
 * Makes a repository record and derives its short display name from the remote by cutting text,
 * without parsing it as a URL.
 */
#include "client/conversations/thread_repository.h"

#include <utility>

#include "contract/check.h"

namespace velto {

namespace {

// The last piece of `text` split at `separator`, empty pieces skipped; empty when none.
std::string_view lastPiece(std::string_view text, char separator) {
  while (text.ends_with(separator)) text.remove_suffix(1);
  const auto at = text.rfind(separator);
  return at == std::string_view::npos ? text : text.substr(at + 1);
}

}  // namespace

ThreadRepository ThreadRepository::make(std::string remote, std::optional<std::string> commit) {
  VELTO_PRE(!remote.empty(), "a repository has a remote");
  return ThreadRepository{std::move(remote), std::move(commit)};
}

std::string ThreadRepository::name() const {
  std::string_view text = remote;
  // The query goes first because it may hold slashes: "host/app?ref=a/b" would otherwise give "b".
  // Splitting at ":" after "/" handles remotes without a slash, so "git@host:app.git" gives "app".
  text = text.substr(0, text.find('?'));
  text = text.substr(0, text.find('#'));
  text = lastPiece(lastPiece(text, '/'), ':');
  if (text.ends_with(".git")) text.remove_suffix(4);
  if (text.empty()) return std::string(fallbackName);
  return std::string(text);
}

}  // namespace velto
