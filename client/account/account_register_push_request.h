// AccountRegisterPushRequest: the push token AccountAPI::registerPush registers or clears, built
// with designated initialisers:
// `account.registerPush({.token = t, .clear = true})`.
//
// Not the operation itself (AccountAPI::registerPush), whose comment says what each member means.
#ifndef VELTO_CLIENT_ACCOUNT_ACCOUNT_REGISTER_PUSH_REQUEST_H_
#define VELTO_CLIENT_ACCOUNT_ACCOUNT_REGISTER_PUSH_REQUEST_H_

#include <string>

namespace velto {

// The arguments of AccountAPI::registerPush, by name; `token` is required. A plain value.
struct AccountRegisterPushRequest {
  std::string token;
  bool clear = false;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_ACCOUNT_REGISTER_PUSH_REQUEST_H_
