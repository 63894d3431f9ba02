// SignInPostRequest: what SignInAPI::post sends, built with designated initialisers:
// `signIn.post({.path = "/auth/x", .members = m, .allowRedirects = true, .timeout = 30})`.
//
// Not the operation itself (SignInAPI::post), whose comment says what each member means.
#ifndef VELTO_CLIENT_ACCOUNT_SIGN_IN_POST_REQUEST_H_
#define VELTO_CLIENT_ACCOUNT_SIGN_IN_POST_REQUEST_H_

#include <map>
#include <string>

namespace velto {

// The arguments of SignInAPI::post, by name; `path`, `members`, `allowRedirects` and `timeout`
// are required. A plain value; its members carry secrets.
struct SignInPostRequest {
  std::string path;
  std::map<std::string, std::string> members;
  bool allowRedirects;
  double timeout;
  bool bounded = true;
};

}  // namespace velto

#endif  // VELTO_CLIENT_ACCOUNT_SIGN_IN_POST_REQUEST_H_
