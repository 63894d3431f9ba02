// SpacesStartSecurityDraftRequest: the draft SpacesAPI::startSecurityDraft starts, built with
// designated initialisers:
// `spaces.startSecurityDraft({.request = words})`.
//
// Not the operation itself (SpacesAPI::startSecurityDraft), whose comment says what each member
// means.
#ifndef VELTO_CLIENT_SPACES_SPACES_START_SECURITY_DRAFT_REQUEST_H_
#define VELTO_CLIENT_SPACES_SPACES_START_SECURITY_DRAFT_REQUEST_H_

#include <optional>
#include <string>

namespace velto {

// The arguments of SpacesAPI::startSecurityDraft, by name; `request` is required. A plain value.
struct SpacesStartSecurityDraftRequest {
  std::optional<std::string> spaceID = std::nullopt;
  std::optional<std::string> name = std::nullopt;
  std::optional<std::string> about = std::nullopt;
  std::string request;
  std::optional<std::string> draftID = std::nullopt;
};

}  // namespace velto

#endif  // VELTO_CLIENT_SPACES_SPACES_START_SECURITY_DRAFT_REQUEST_H_
