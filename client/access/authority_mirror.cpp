// AuthorityAPI::mirror: one bounded read of the mirror route.
#include <string>
#include <vector>

#include "client/access/authority_api.h"
#include "client/core/core_client.h"
#include "client/core/http_answer.h"
#include "client/core/velto_error.h"
#include "contract/check.h"

namespace velto {

namespace {

constexpr std::string_view kRoute = "/api/authz/mirror";
constexpr std::string_view kUnreadable = "authority mirror";
constexpr std::string_view kResume = "authority mirror resume";

}  // namespace

AuthorityMirrorRead AuthorityAPI::mirror(const std::optional<AuthorityDocument>& holding,
                                         bool resume) const {
  VELTO_PRE(!resume || holding.has_value(), "only a held mirror resumes");
  std::vector<URLQueryItem> query;
  if (holding) {
    // The hash goes along even without `resume`, since it tells the server which lists the client
    // holds.
    query.push_back({"policy", holding->policyHash});
    if (resume) query.push_back({"after", holding->cursor});
  }
  // The route percent-encodes every query value, so a cursor holding "&", "=", "#", "+" or
  // "%" arrives as it stands.
  const HTTPAnswer answer = core->boundedGet(kRoute, query, {}, maximumBytes);
  std::optional<JSONValue> json = JSONValue::tryParse(answer.data);
  if (!json || json->object() == nullptr) throw VeltoError::unreadable(kUnreadable);

  // The held document is passed even when not resuming, because the answer may leave out the
  // policy lists and read then takes them from it.
  AuthorityMirrorRead read = AuthorityMirrorRead::read(*json, holding ? &*holding : nullptr);
  // AuthorityMirrorRead::read accepts an unchanged answer whenever the held document matches.
  // Whether one was asked for is known only here.
  if (read.kind == AuthorityMirrorRead::Kind::unchanged && !resume) {
    throw VeltoError::unreadable(kResume);
  }
  return read;
}

}  // namespace velto
