// BuiltinKeyForm: the built-in key form as the person typed it, for BuiltinKeyRequest::read,
// built with designated initialisers:
// `BuiltinKeyRequest::read({.kind = BuiltinKeyKind::folder, .machine = m, .folders = typed, ...})`.
//
// Not the checked request the form reads into (builtin_key_request.h).
#ifndef VELTO_CLIENT_CAPS_BUILTIN_KEY_FORM_H_
#define VELTO_CLIENT_CAPS_BUILTIN_KEY_FORM_H_

#include <optional>
#include <string>

#include "client/caps/builtin_key_kind.h"

namespace velto {

// The form's values, unchecked. Every member is required. A plain value.
struct BuiltinKeyForm {
  BuiltinKeyKind kind;
  std::optional<std::string> machine;
  std::string folders;
  std::string people;
  bool signedIn;
  std::string days;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_BUILTIN_KEY_FORM_H_
