// SessionKeychainOptions: which item a SessionKeychain keeps its session in, in which store
// and under which rule, built with designated initialisers:
// `SessionKeychain({.item = name, .store = store})`.
//
// Not the keychain itself (SessionKeychain), whose constructor's comment says what each member
// means.
#ifndef VELTO_CLIENT_ACCOUNT_SESSION_KEYCHAIN_OPTIONS_H_
#define VELTO_CLIENT_ACCOUNT_SESSION_KEYCHAIN_OPTIONS_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/account/kept_session.h"
#include "client/account/secret_store.h"

namespace velto {

// The arguments of SessionKeychain's constructor, by name; every member may be left out. A
// value; copying copies the rule and shares the store.
struct SessionKeychainOptions {
  // The item a host program keeps its person's session in.
  static constexpr std::string_view hostService = "com.velto.app";
  static constexpr std::string_view hostAccount = "session";

  SecretItemName item = {std::string(hostService), std::string(hostAccount), std::nullopt};
  std::shared_ptr<SecretStore> store = SecretStore::system();
  std::function<bool(const KeptSession&)> rule = {};
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_SESSION_KEYCHAIN_OPTIONS_H_
