// BuiltinKeysAPI: making a built-in key on one of the person's machines (a folder key or a
// shell key) on the Core server and getting the link to send (builtin_keys_operations.cpp).
//
// Not for the area's records: the form and its request (builtin_key_request.h) and what was
// made (builtin_key_made.h).
#ifndef VELTO_CLIENT_CAPS_BUILTIN_KEYS_API_H_
#define VELTO_CLIENT_CAPS_BUILTIN_KEYS_API_H_

#include "client/caps/builtin_key_made.h"
#include "client/caps/builtin_key_request.h"
#include "client/core/tool_client.h"

namespace velto {

// The area of the built-in keys of caps: made from a tool client (`BuiltinKeysAPI{tools}`), or
// handed out by VeltoAPI::builtinKeys(). A value, cheap to copy (copies share the token
// provider, the HTTP client and the org scope); safe to share between threads.
struct BuiltinKeysAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // Makes the key `request` describes (velto_builtin_cap with BuiltinKeyInput::of(request),
  // 30 seconds) and returns the label, the link and what is past the ceiling.
  //
  // This hands out access on the person's machine, so the host confirms with the person
  // first, saying plainly what the key grants:
  // - a shell key: a shell on `machine`; whoever uses it runs commands there;
  // - a folder key: the folders named, whichever they are ("/" or a drive root is the whole
  //   disk);
  // - who: the people named, and with `signedIn` anyone signed in to Velto who has the link;
  // - how long: `days`, or with none no end date at all.
  //
  // Preconditions, each reported and thrown as `UnexpectedFailure` before anything is sent:
  // "a machine and folders" (a machine that is not empty, at least one folder); "anyone
  // signed in with the link, only for a folder key" (a shell key never opens to everyone);
  // "a key lasts 1 to 3,650 days, or has no end". An answer without a non-empty "label" and a
  // "url" the host may open is VeltoError unreadable naming velto_builtin_cap. Failures of
  // the call pass through as ToolClient::call throws them.
  [[nodiscard]] BuiltinKeyMade make(const BuiltinKeyRequest& request) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_CAPS_BUILTIN_KEYS_API_H_
