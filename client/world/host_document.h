// HostDocument: a document insertableDocument checks before it goes into a host message,
// built with designated initialisers: `insertableDocument({.document = map, .object = true})`.
//
// Not the message it goes into (host_envelope.h).
#ifndef VELTO_CLIENT_WORLD_HOST_DOCUMENT_H_
#define VELTO_CLIENT_WORLD_HOST_DOCUMENT_H_

#include <string_view>

namespace velto {

// The arguments of insertableDocument, by name; `document` is required. The document is a
// view, not a copy: it can run to megabytes, and the check only reads it during the call,
// so the text it views must outlive the call.
struct HostDocument {
  std::string_view document;
  bool object = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_WORLD_HOST_DOCUMENT_H_
