// The operations of KeysAPI that make new connections: the catalog and one service's page,
// connecting a service by one of its ways, official and other servers of the Model Context
// Protocol, webhooks, and removing one of the org's own connectors.
#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "client/core/secret_echo.h"
#include "client/core/stored_form.h"
#include "client/core/text.h"
#include "client/core/tool_calls.h"
#include "client/core/url_encoding.h"
#include "client/core/url_parts.h"
#include "client/keys/entered_address.h"
#include "client/keys/internal/operation_rules.h"
#include "client/keys/keys_api.h"

namespace velto {

namespace {

using keys_internal::kTimeout;
using keys_internal::requireAnswer;

// The names unreadable answers of the three routes go by.
constexpr std::string_view kServicesRoute = "POST /api/v1/keys/services";
constexpr std::string_view kServerRoute = "POST /api/v1/keys/mcp";
constexpr std::string_view kWebhookRoute = "POST /api/v1/keys/webhook";

// What the person reads when the address they entered cannot be sent.
constexpr std::string_view kServerAddressRefused =
    "Enter the server's address, beginning with https:// or http://.";
constexpr std::string_view kWebhookAddressRefused =
    "Enter the webhook's address, beginning with https:// or http://.";

// ---- The input of each tool.

struct CatalogInput {
  std::optional<std::string> q;
  std::optional<std::string> category;
};
VELTO_STORED_FIELDS(CatalogInput, q, category)

struct ServiceInput {
  std::string serviceId;
};
VELTO_STORED_FIELDS(ServiceInput, serviceId)

struct OfficialInput {
  std::string service;
  std::string server;
};
VELTO_STORED_FIELDS(OfficialInput, service, server)

struct ConnectInput {
  std::string url;
  std::optional<std::string> title;
  std::optional<std::string> registryName;
};
VELTO_STORED_FIELDS(ConnectInput, url, title, registryName)

struct FindInput {
  std::string query;
  std::optional<std::string> part;
};
VELTO_STORED_FIELDS(FindInput, query, part)

// The answer of the webhook route.
struct WebhookAnswer {
  KeyAdded::Key key;
};
VELTO_STORED_FIELDS(WebhookAnswer, key)

bool isCategoryID(std::string_view id) {
  // Lower-case ASCII letters only, 2 to 20 of them: "mail" passes, while "Mail", "e-mail" and "m"
  // do not.
  return id.size() >= 2 && id.size() <= 20 &&
         std::all_of(id.begin(), id.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// Tab is a control character in Unicode, not a space separator, so it has to be named on its own.
bool isSpaceOrTab(char32_t scalar) { return scalar == U'\t' || text::isSpaceSeparator(scalar); }

// Every string value inside `value`, at any depth.
void collectStrings(const JSONValue& value, std::vector<std::string>& into) {
  if (const auto text = value.string()) {
    // Empty strings are left out because an empty text is found inside any text, which would make
    // it useless as a value to look for.
    if (!text->empty()) into.emplace_back(*text);
  } else if (const auto* items = value.array()) {  // walked whole: a cut would let secrets through
    for (const JSONValue& item : *items) collectStrings(item, into);
  } else if (const auto* object = value.object()) {
    // Only the members' values are collected, not their keys. Numbers, booleans and null add
    // nothing.
    for (const auto& [key, member] : *object) collectStrings(member, into);
  }
}

// The values of a body that carry what the person typed: every string in it except the
// members named in `plain`.
std::vector<std::string> typedValues(const JSONValue::Object& body,
                                     std::initializer_list<std::string_view> plain) {
  std::vector<std::string> values;
  for (const auto& [key, member] : body) {
    // `plain` is matched against the outermost members only; a member of the same name deeper
    // inside is still collected.
    if (std::find(plain.begin(), plain.end(), key) == plain.end()) collectStrings(member, values);
  }
  return values;
}

// An address the person typed, with the parts of it that usually carry a key: its user
// information and the value of each query item.
std::vector<std::string> addressValues(const std::string& address) {
  // The whole address goes in first, so one that can't be split still yields a value.
  std::vector<std::string> values{address};
  const auto parts = URLParts::split(address);
  if (!parts) return values;
  if (parts->user && !parts->user->empty()) values.push_back(*parts->user);
  if (parts->password && !parts->password->empty()) values.push_back(*parts->password);
  // Kept in a named string because `query` and `item` are views into it; a view of value_or()'s
  // temporary would dangle.
  const std::string items = parts->query.value_or("");
  std::string_view query = items;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    // The cut is at the first "=", so "token=a=b" gives "a=b". Items without "=" or with nothing
    // after it are skipped: "key=abc&v=&flag" yields "abc" alone.
    if (const auto equals = item.find('='); equals != std::string_view::npos && equals + 1 < item.size()) {
      values.emplace_back(item.substr(equals + 1));
    }
    // An emptied view ends the loop after the last item; otherwise it moves past the "&", so each
    // round shortens the query.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
  }
  return values;
}

}  // namespace

ServiceCatalog KeysAPI::services(const std::optional<std::string>& search,
                                 const std::optional<std::string>& category) const {
  const std::optional<std::string_view> trimmed =
      search ? std::optional<std::string_view>(text::trimmed(*search)) : std::nullopt;
  // The length is counted after trimming, so blanks around the search don't use up the limit.
  VELTO_REQUIRE(!trimmed || text::characterCount(*trimmed) <= 200,
                     "a search of up to 200 characters");
  VELTO_REQUIRE(!category || isCategoryID(*category), "a category by its id");
  CatalogInput input{std::nullopt, category};
  // A search of blanks only is the same as no search: `q` is left out.
  if (trimmed && !trimmed->empty()) input.q = std::string(*trimmed);

  constexpr std::string_view tool = "velto_service_list";
  auto catalog = tools.call<ServiceCatalog>(Tool(std::string(tool)), input, kTimeout);
  // Holds views of the ids inside `catalog`, so the catalog's services must not be changed while
  // the set is in use.
  std::set<std::string_view> ids;
  for (const ServiceSummary& service : catalog.services) {
    const auto recommended = std::count_if(service.ways.begin(), service.ways.end(),
                                           [](const auto& way) { return way.recommended; });
    // Exactly one way must be recommended, which also refuses a service that lists no ways, as its
    // count is 0.
    requireAnswer(recommended == 1, tool);
  }
  for (const ServiceSummary& service : catalog.services) {
    // insert() reports false for an id already present, so a catalog that lists a service twice is
    // unreadable. The line after it holds the answer to the category asked for.
    requireAnswer(ids.insert(service.id).second, tool);
    requireAnswer(!category || service.category == *category, tool);
  }
  return catalog;
}

ServiceDetail KeysAPI::service(const std::string& serviceID) const {
  VELTO_REQUIRE(ServiceSummary::isID(serviceID), "a service by its catalog id");
  constexpr std::string_view tool = "velto_service_show";
  auto detail =
      tools.call<ServiceDetail>(Tool(std::string(tool)), ServiceInput{serviceID}, kTimeout);
  // An answer about another service than the one asked for is refused.
  requireAnswer(detail.service.id == serviceID, tool);
  // The empty test must come first: front() and begin() + 1 are undefined on an empty list. What
  // follows requires the recommended way to lead the list and to be the only one.
  requireAnswer(!detail.ways.empty() && detail.ways.front().recommended &&
                    std::none_of(detail.ways.begin() + 1, detail.ways.end(),
                                 [](const auto& way) { return way.recommended; }),
                tool);
  for (const HeldServiceKey& held : detail.held) {
    // Each key held must belong to a way in the same answer, so a lookup by wayId finds its way.
    // No held keys at all is fine.
    requireAnswer(std::any_of(detail.ways.begin(), detail.ways.end(),
                              [&](const auto& way) { return way.id == held.wayId; }),
                  tool);
  }
  return detail;
}

ServiceConnected KeysAPI::connect(const std::string& service, const std::string& way,
                                  const ServiceEntry& entry) const {
  VELTO_REQUIRE(ServiceSummary::isID(service), "a service by its id");
  VELTO_REQUIRE(text::hasCharacterCount(way, 1, 200), "one of its ways, by its id");
  JSONValue::Object body = entry.body();
  // Taken before "way" is added, so the way's id, which the person did not type, is not among the
  // secrets. Swapping these two lines would include it.
  const auto secrets = typedValues(body, {});
  // Overwrites a "way" the entry's body might already have, so the argument wins.
  body.insertOrAssign("way", way);
  // The id is encoded as one path segment, so no character in it can split the path or begin a
  // query.
  const std::string path = "/api/v1/keys/services/" + percentEncodePathSegment(service);
  auto connected = withoutSecretEcho(secrets, [&] { return tools.ownerPost<ServiceConnected>(path, body); });
  const std::string& status = connected.status;
  requireAnswer(status == "connected" || status == "sign_in" || status == "account",
                kServicesRoute);
  // Written as "not this status, or the value it needs": "connected" must bring a key and
  // "sign_in" an address to sign in at, while "account" needs neither.
  requireAnswer(status != "connected" || connected.key.has_value(), kServicesRoute);
  requireAnswer(status != "sign_in" || connected.signInURL().has_value(), kServicesRoute);
  return connected;
}

OfficialConnected KeysAPI::addOfficial(const std::string& server) const {
  VELTO_REQUIRE(text::hasCharacterCount(server, 1, 200), "an official server, by its name");
  constexpr std::string_view tool = "velto_key_add";
  auto added = tools.call<OfficialConnected>(Tool(std::string(tool)),
                                             OfficialInput{"official_mcp", server}, kTimeout);
  const std::string& status = added.status;
  // "web" is accepted with nothing further, but "sign_in" without its address would leave the
  // caller nowhere to send the person.
  requireAnswer(status == "connected" || status == "sign_in" || status == "web", tool);
  requireAnswer(status != "sign_in" || added.signInURL().has_value(), tool);
  return added;
}

std::string KeysAPI::removeService(const std::string& serviceID) const {
  // Both tests are needed: the prefix limits removal to the org's own connectors, and isID()
  // checks the id as a whole.
  VELTO_REQUIRE(serviceID.starts_with("org-") && ServiceSummary::isID(serviceID),
                     "one of the org's own connectors, by its id");
  constexpr std::string_view tool = "velto_service_remove";
  const auto answer =
      tools.call<JSONValue>(Tool(std::string(tool)), ServiceInput{serviceID}, kTimeout);
  // Compared with an optional holding true, so false and a value that is not a boolean are both
  // refused.
  requireAnswer(answer["removed"].boolValue() == std::optional<bool>(true), tool);
  // The title is only for display, so its absence is no error and the id is returned in its place.
  return JSONValue::readText(answer["title"]).value_or(serviceID);
}

ServerConnected KeysAPI::connect(const ServerForm& server) const {
  // A mistyped address is the person's to correct, so it is thrown as invalidInput with a sentence
  // to show them, before anything is sent.
  if (!isEnteredServerAddress(server.url)) {
    throw VeltoError::invalidInput(std::string(kServerAddressRefused));
  }
  const JSONValue::Object body = server.body();
  // "auth" and "title" are left out of the secrets; every other string in the body counts as one.
  auto secrets = typedValues(body, {"auth", "title"});
  // The body holds the address as the person gave it, but a password or query value may turn up on
  // its own, so the address's parts are added separately.
  for (auto& value : addressValues(server.url)) secrets.push_back(std::move(value));
  auto connected =
      withoutSecretEcho(secrets, [&] { return tools.ownerPost<ServerConnected>("/api/v1/keys/mcp", body); });
  // Each status is accepted only with the value it needs, and any other status makes the answer
  // unreadable.
  requireAnswer((connected.status == "connected" && connected.key) ||
                    (connected.status == "sign_in" && connected.signInURL()),
                kServerRoute);
  return connected;
}

KeyAdded::Key KeysAPI::addWebhook(const std::string& name, const std::string& url,
                                  const std::string& notes) const {
  // Trimmed once, so the address that is checked, sent and searched for secrets is the same text.
  const std::string trimmedURL(text::trimmed(url));
  // The address must not be empty, but the name and notes may be. Those two are counted as typed,
  // before the trimming below.
  VELTO_REQUIRE(text::hasCharacterCount(trimmedURL, 1, 2100) &&
                    text::characterCount(name) <= 200 && text::characterCount(notes) <= 1000,
                "a URL, a name and notes the route takes");
  if (!isEnteredServerAddress(trimmedURL)) {
    throw VeltoError::invalidInput(std::string(kWebhookAddressRefused));
  }
  const JSONValue::Object body{{"name", std::string(text::trimmed(name))},
                               {"url", trimmedURL},
                               {"notes", std::string(text::trimmed(notes))}};
  // Only the address and its parts are given as secrets; the name and notes are not.
  auto answer = withoutSecretEcho(addressValues(trimmedURL), [&] {
    return tools.ownerPost<WebhookAnswer>("/api/v1/keys/webhook", body);
  });
  requireAnswer(!answer.key.id.empty(), kWebhookRoute);
  // `answer.key` is a member, not a local variable, so without std::move it would be copied.
  return std::move(answer.key);
}

KeyConnected KeysAPI::connect(const std::string& url, const std::optional<std::string>& title,
                              const std::optional<std::string>& registryName) const {
  VELTO_REQUIRE(!text::allWhere(url, isSpaceOrTab) && text::characterCount(url) <= 2000,
                "a server's address");
  VELTO_REQUIRE((!title || text::characterCount(*title) <= 80) &&
                         (!registryName || text::characterCount(*registryName) <= 200),
                     "a title and a registry name the tool takes");
  if (!isEnteredServerAddress(text::trimmed(url))) {
    throw VeltoError::invalidInput(std::string(kServerAddressRefused));
  }
  constexpr std::string_view tool = "velto_connect";
  // The address can carry a key here too, so this tool call is wrapped just like the posts above.
  auto connected = withoutSecretEcho(addressValues(std::string(text::trimmed(url))), [&] {
    return tools.call<KeyConnected>(Tool(std::string(tool)),
                                    ConnectInput{url, title, registryName}, kTimeout);
  });
  // Any non-empty status is passed on; unlike the other ways to connect, no list of known ones is
  // applied.
  requireAnswer(!connected.status.empty(), tool);
  return connected;
}

FoundServers KeysAPI::findServers(const std::string& search, std::optional<FindPart> part) const {
  const std::string_view trimmed = text::trimmed(search);
  // Blanks alone are refused here, while services() takes them as no search.
  VELTO_REQUIRE(text::hasCharacterCount(trimmed, 1, 100),
                "a service's name, of up to 100 characters");
  FindInput input{std::string(trimmed), std::nullopt};
  // Without a part the member stays unset and the caller accepts servers of either kind.
  if (part) input.part = std::string(rawValue(*part));
  constexpr std::string_view tool = "velto_find_mcp";
  auto found = tools.call<FoundServers>(Tool(std::string(tool)), input, kTimeout);
  // A server without an address could not be connected to, so one such entry makes the whole
  // answer unreadable. Finding none passes.
  for (const FoundServer& server : found.all()) requireAnswer(!server.url.empty(), tool);
  // Official servers are ruled out only when the registry was asked for; an unset `part` differs
  // from FindPart::registry, so it passes.
  requireAnswer(part != FindPart::registry || found.official.empty(), tool);
  return found;
}

}  // namespace velto
