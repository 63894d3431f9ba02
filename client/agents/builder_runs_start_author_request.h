// BuilderRunsStartAuthorRequest: the new cap BuilderRunsAPI::startAuthor asks for from a
// template, built with designated initialisers:
// `runs.startAuthor({.request = words, .from = AuthorTemplate::make(id, conversation)})`.
//
// Not the operation itself (BuilderRunsAPI::startAuthor), whose comment says what each member
// means.
#ifndef VELTO_CLIENT_AGENTS_BUILDER_RUNS_START_AUTHOR_REQUEST_H_
#define VELTO_CLIENT_AGENTS_BUILDER_RUNS_START_AUTHOR_REQUEST_H_

#include <cstdint>
#include <optional>
#include <string>

#include "client/agents/builder_run.h"

namespace velto {

// The arguments of BuilderRunsAPI::startAuthor from a template, by name; `request` and `from`
// are required. A plain value.
struct BuilderRunsStartAuthorRequest {
  std::string request;
  std::optional<std::string> label = std::nullopt;
  std::optional<std::int64_t> ttlSeconds = std::nullopt;
  AuthorTemplate from;
  std::optional<std::string> spaceID = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_AGENTS_BUILDER_RUNS_START_AUTHOR_REQUEST_H_
