// ServerFormFields: what the person filled in to connect a server by its address, the
// fields a ServerForm is made from, built with designated initialisers:
// `ServerForm({.url = address, .auth = ServerFormAuth::bearer, .token = token})`.
//
// Not the form itself (server_form.h), which trims what it is given and makes the body.
#ifndef VELTO_CLIENT_KEYS_SERVER_FORM_FIELDS_H_
#define VELTO_CLIENT_KEYS_SERVER_FORM_FIELDS_H_

#include <map>
#include <string>

namespace velto {

// How the client signs in to the server (ServerForm::Auth); `automatic` is the raw value
// "auto".
enum class ServerFormAuth { automatic, none, bearer, headers };

// The form as typed. `url` is required; every other field is empty (or automatic) unless
// given. The values are credentials. A plain value.
struct ServerFormFields {
  std::string url;
  // The name to show, or empty.
  std::string title = {};
  ServerFormAuth auth = ServerFormAuth::automatic;
  // A bearer token, or empty.
  std::string token = {};
  // Request headers to send to the server, by name.
  std::map<std::string, std::string> headers = {};
  // Named arguments for the server.
  std::map<std::string, std::string> arguments = {};
  // The id of the person's own sign-in app, or empty.
  std::string clientID = {};
  std::string clientSecret = {};
  std::string scope = {};
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_SERVER_FORM_FIELDS_H_
