// KeysAPI: the record of the area of keys to outside services on the Core server: the
// person's keys (list, show, add, see what removing one would stop, remove, refresh,
// change, ask) and connecting new ones (the catalog of services and their ways, servers of
// the Model Context Protocol, webhooks).
//
// Not for the area's records: they sit in their own headers in this folder. The key
// operations are defined in key_operations.cpp, the connecting ones in
// connect_operations.cpp.
#ifndef VELTO_CLIENT_KEYS_KEYS_API_H_
#define VELTO_CLIENT_KEYS_KEYS_API_H_

#include <optional>
#include <string>
#include <vector>

#include "client/agents/keys_listing.h"
#include "client/core/tool_client.h"
#include "client/keys/connection_answers.h"
#include "client/keys/key_answers.h"
#include "client/keys/key_change.h"
#include "client/keys/key_record.h"
#include "client/keys/server_form.h"
#include "client/keys/service_catalog.h"
#include "client/keys/service_detail.h"
#include "client/keys/service_entry.h"

namespace velto {

// The area of keys to outside services: made from a tool client (`KeysAPI{tools}`), or handed
// out by VeltoAPI::keys(). A value, cheap to copy (copies share the token provider, the HTTP
// client and the org scope); safe to share between threads. Keeps no state: every
// operation is one tool call or one owner-route POST of 30 seconds.
//
// Every operation checks its arguments first: a broken rule is reported with its phrase and
// throws `UnexpectedFailure` before anything is sent. Then it throws what the tool road
// throws (VeltoError for transport failures, refused answers, an ended session, and
// unreadable for an answer that does not decode). An answer that decodes but breaks the
// operation's rules is VeltoError unreadable naming the tool or route; bad server data
// never fires a contract check. Lengths count characters as a person sees them unless said
// otherwise.
struct KeysAPI {
  // The tool client every operation of the area calls through.
  ToolClient tools;

  // ---- The person's keys.

  // The person's keys and, when the server sends them, their computers (velto_keys with
  // "detail" true). A key that does not read is left out, and so is a later key with a
  // handle already listed; "keys" itself must be a list (up to 1,000 read).
  [[nodiscard]] KeysListing list() const;

  // One key, by its id or its handle of 1 to 64 characters ("a key is named by its id or
  // its handle"), sent unchanged (velto_key_show). The answer must be that key: its id
  // equal to `key`, or its handle equal to `key` lower-cased.
  [[nodiscard]] KeyDetail key(const std::string& key) const;

  // Adds a key for `service`, or reconnects the key `keyID` (velto_key_add); `extras` are
  // names sent along. Rules: "a key to reconnect is named by its id" (1 to 40 characters),
  // "a local source is registered by the daemon on its machine, not by the app" (not
  // KeyService::local), "extras by name" (each 1 to 40 characters). "keyId" and "extras"
  // are sent only when given and not empty. The answer must carry a page to finish on
  // (KeyAdded::openURL) or the key.
  [[nodiscard]] KeyAdded add(KeyService service, const std::optional<std::string>& keyID = std::nullopt,
                             const std::vector<std::string>& extras = {}) const;

  // Adds a Google key with the words of the disclosure the person was shown (1 to 1,000
  // characters, "the words the person read"), sent unchanged, and whether the host showed
  // the disclosure and the warning (velto_key_add with "service" "google"). The answer must
  // carry a page to finish on.
  [[nodiscard]] KeyAdded addGoogleFirstRead(const std::string& showing, bool disclosed,
                                            bool warned) const;

  // What would stop if the key `keyID` (1 to 40 characters, "a key is named by its id")
  // were removed: velto_key_remove without confirmation. Each use once, by id (up to
  // 1,000 read).
  [[nodiscard]] std::vector<KeyUse> uses(const std::string& keyID) const;

  // Removes the key `keyID` (1 to 40 characters), confirmed; `deleteData` asks the server
  // to delete its data too. An answer whose "removed" is false is unreadable.
  [[nodiscard]] KeyRemoved remove(const std::string& keyID, bool deleteData) const;

  // Asks the server to refresh one aspect of the key `keyID` (1 to 40 characters).
  [[nodiscard]] KeyRefreshed refresh(const std::string& keyID, KeyRefresh what) const;

  // Changes the key `keyID` (velto_key_update). Rules, in order: "a key is named by its
  // id" (1 to 40 characters), "something changes" (the change is not empty), "a handle of
  // up to 40 characters" (absent or 1 to 40), "at most 50 notes and 500 makers". The
  // answer's key must be `keyID`.
  [[nodiscard]] KeyUpdated update(const std::string& keyID, const KeyChange& change) const;

  // Asks the key named by its handle `key` (1 to 64 characters) a question, or none
  // (velto_ask). Rule "a question of up to 2,000 characters": not blank once trimmed and
  // at most 2,000 UTF-16 code units; both are sent unchanged. The answer must hold words.
  [[nodiscard]] KeyAnswer ask(const std::string& key,
                              const std::optional<std::string>& question = std::nullopt) const;

  // ---- Connecting services and servers.

  // The catalog of connectable services, optionally searched (at most 200 characters once
  // trimmed, "a search of up to 200 characters"; sent trimmed, left out when blank) and
  // narrowed to a category ("a category by its id": ^[a-z]{2,20}$) (velto_service_list).
  // Every service must have exactly one recommended way, each service once, and only the
  // category asked for.
  [[nodiscard]] ServiceCatalog services(const std::optional<std::string>& search = std::nullopt,
                                        const std::optional<std::string>& category =
                                            std::nullopt) const;

  // One service's page ("a service by its catalog id", ServiceSummary::isID)
  // (velto_service_show). The page must be of that service, its first way the one
  // recommended way, and each held key of one of its ways.
  [[nodiscard]] ServiceDetail service(const std::string& serviceID) const;

  // Connects the service `service` ("a service by its id") by its way `way` (1 to 200
  // characters, "one of its ways, by its id") with what the person entered: POST
  // /api/v1/keys/services/<service> with the entry's body and "way". The status must be
  // "connected" (with a key), "sign_in" (with a page) or "account". A failure whose words
  // echo a value of the entry is shown with its code's own words instead.
  [[nodiscard]] ServiceConnected connect(const std::string& service, const std::string& way,
                                         const ServiceEntry& entry) const;

  // Adds the official server of the Model Context Protocol named `server` (1 to 200
  // characters, "an official server, by its name") (velto_key_add with "service"
  // "official_mcp"). The status must be "connected", "sign_in" (with a page) or "web".
  [[nodiscard]] OfficialConnected addOfficial(const std::string& server) const;

  // Removes one of the org's own connectors ("one of the org's own connectors, by its id":
  // "org-" and a catalog id) (velto_service_remove) and returns its title, or the id when
  // the answer names none. The answer's "removed" must be the boolean true.
  [[nodiscard]] std::string removeService(const std::string& serviceID) const;

  // Connects a server of the Model Context Protocol described by a form: POST
  // /api/v1/keys/mcp with the form's body. Throws VeltoError invalid_input before sending
  // unless the form's address is http or https with a host and no control character. The
  // answer must be "connected" with a key or "sign_in" with a page. A failure whose words
  // echo a value of the form is shown with its code's own words instead.
  [[nodiscard]] ServerConnected connect(const ServerForm& server) const;

  // Adds a webhook key: POST /api/v1/keys/webhook with "name", "url" and "notes", each
  // trimmed and always sent. Rule "a URL, a name and notes the route takes": the trimmed
  // url 1 to 2,100 characters, the name at most 200, the notes at most 1,000 (as given).
  // Throws VeltoError invalid_input before sending unless the trimmed url is http or https
  // with a host and no control character. The key made must have an id. A failure whose
  // words echo the url is shown with its code's own words instead.
  [[nodiscard]] KeyAdded::Key addWebhook(const std::string& name, const std::string& url,
                                         const std::string& notes) const;

  // Connects a server of the Model Context Protocol by its address (velto_connect), with
  // an optional title (at most 80 characters) and registry name (at most 200), all sent
  // unchanged. Rule "a server's address": not blank once spaces and tabs are trimmed, at
  // most 2,000 characters. Throws VeltoError invalid_input before sending unless the
  // address, trimmed, is http or https with a host and no control character. The answer's
  // status must not be empty.
  [[nodiscard]] KeyConnected connect(const std::string& url,
                                     const std::optional<std::string>& title = std::nullopt,
                                     const std::optional<std::string>& registryName =
                                         std::nullopt) const;

  // Searches for servers of the Model Context Protocol (velto_find_mcp) by a name of 1 to
  // 100 characters once trimmed ("a service's name, of up to 100 characters"), sent
  // trimmed; `part` narrows the search. Every server must have an address, and the
  // registry's part lists no official server.
  [[nodiscard]] FoundServers findServers(const std::string& search,
                                         std::optional<FindPart> part = std::nullopt) const;
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_KEYS_API_H_
