// ServiceWayDetail: one way to connect a service, in full: what it connects through, how the
// person signs in, the guide to getting a credential (WayGuide), what the connection can
// look up and change (WayCan), the form the person fills in (WayForm) and how the way is
// started (WayStart).
//
// Not the service's page around the ways (service_detail.h) nor what the person enters
// (service_entry.h). WayStart::Call is only described here: the library never runs it.
#ifndef VELTO_CLIENT_KEYS_SERVICE_WAY_H_
#define VELTO_CLIENT_KEYS_SERVICE_WAY_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/core/json_value.h"
#include "client/core/stored_form.h"
#include "client/keys/key_record.h"
#include "client/keys/service_summary.h"

namespace velto {

// How to get and enter the credential a way needs. A value; equality field by field.
struct WayGuide {
  // A labelled link.
  struct Link {
    std::string label;
    std::string url;
    friend bool operator==(const Link&, const Link&) = default;
  };
  // What a credential looks like.
  struct Format {
    std::string pattern;
    std::string words;
    friend bool operator==(const Format&, const Format&) = default;
  };
  // A common error and what it means; identified by `error`.
  struct CommonError {
    std::string error;
    std::string means;
    friend bool operator==(const CommonError&, const CommonError&) = default;
  };

  std::string what;
  std::vector<std::string> steps;
  // The address of the page that issues a token, as sent (see tokenURL).
  std::optional<std::string> tokenUrl;
  std::optional<std::string> tokenUrlLabel;
  std::optional<Link> alsoUrl;
  std::vector<std::string> permissions;
  std::optional<std::string> expiry;
  std::optional<Format> format;
  std::vector<CommonError> commonErrors;
  // The address of the service's documentation, as sent (see docsURL).
  std::string docs;

  // `tokenUrl`, the url of `alsoUrl` and `docs` as links the host may open: https (exactly,
  // as written) with a host (webLink); none otherwise, also for "http" and relative ones.
  [[nodiscard]] std::optional<std::string> tokenURL() const;
  [[nodiscard]] std::optional<std::string> alsoURL() const;
  [[nodiscard]] std::optional<std::string> docsURL() const;

  friend bool operator==(const WayGuide&, const WayGuide&) = default;
};

// What a connection through a way allows.
struct WayCan {
  // One thing it can look up or change.
  struct Ability {
    std::string title;
    std::optional<std::string> about;
    friend bool operator==(const Ability&, const Ability&) = default;
  };

  std::string source;
  std::vector<Ability> lookups;
  std::vector<Ability> changes;
  std::optional<std::string> summary;

  friend bool operator==(const WayCan&, const WayCan&) = default;
};

// The form the person fills in for a way.
struct WayForm {
  // How the form's fields are labelled.
  struct Labels {
    std::string token;
    std::optional<std::string> username;
    std::optional<std::string> help;
    friend bool operator==(const Labels&, const Labels&) = default;
  };
  // One named part of the host of the service's address, which the person types in; sent
  // as "site_" followed by `name`. Identified by `name`.
  struct SiteField {
    std::string name;
    std::string label;
    std::optional<std::string> help;
    friend bool operator==(const SiteField&, const SiteField&) = default;
  };

  // The redirect address for the person's own sign-in app.
  std::optional<std::string> redirectUri;
  std::vector<std::string> scopes;
  // Whether the person brings their own sign-in app.
  bool ownApp = false;
  std::optional<Labels> labels;
  // In ascending order of name.
  std::vector<SiteField> site;

  // Whether `text` follows the site name rule "^[a-z][a-z0-9_]{0,30}$" (ASCII,
  // case-sensitive, 1 to 31 characters).
  [[nodiscard]] static bool isSiteName(std::string_view text);

  friend bool operator==(const WayForm&, const WayForm&) = default;
};

// How a way is started: a page, and for some ways a tool call for the host app to make.
struct WayStart {
  // A tool call the host makes to start the way; described only, never run here.
  struct Call {
    std::string name;
    // Any JSON value, null included, as sent.
    JSONValue input;
    friend bool operator==(const Call&, const Call&) = default;
  };

  std::string page;
  std::optional<Call> tool;

  // The name of the official server of the Model Context Protocol the start's tool call
  // would add (for KeysAPI::addOfficial): the tool is exactly "velto_key_add" and its input
  // an object whose "service" is the string "official_mcp" and whose "server" is a string
  // of 1 to 200 characters (returned unchanged). None otherwise.
  [[nodiscard]] std::optional<std::string> officialServer() const;

  friend bool operator==(const WayStart&, const WayStart&) = default;
};

// One way to connect a service, in full; identified by `id`. A value.
struct ServiceWayDetail {
  // The way's id, sent back when connecting.
  std::string id;
  ServiceWayKind kind = ServiceWayKind::other;
  // What the way refers to; for an account way, the raw value of a KeyService.
  std::string ref;
  std::string title;
  ServiceSignIn signIn = ServiceSignIn::other;
  bool recommended = false;
  std::string difference;
  std::optional<WayGuide> guide;
  WayCan can;
  std::optional<WayForm> form;
  WayStart start;

  // The account service of an account way: `ref` read as one of google, microsoft,
  // dropbox, evernote or telegram; none for any other way or ref.
  [[nodiscard]] std::optional<KeyService> account() const;

  friend bool operator==(const ServiceWayDetail&, const ServiceWayDetail&) = default;
};

VELTO_STORED_FIELDS(WayGuide::Link, label, url)
VELTO_STORED_FIELDS(WayGuide::Format, pattern, words)
VELTO_STORED_FIELDS(WayGuide::CommonError, error, means)
VELTO_STORED_FIELDS(WayCan::Ability, title, about)
VELTO_STORED_FIELDS(WayForm::Labels, token, username, help)
VELTO_STORED_FIELDS(WayStart::Call, name, input)
VELTO_STORED_FIELDS(WayStart, page, tool)

// Answer forms with lists (each read up to 1,000 elements) or rules of their own. A form's
// "scopes" is empty and "ownApp" false when missing or null; its "site" is an object of
// site fields by name, each {"label", "help"}: a member name that breaks the site name rule
// fails the reading (dataCorrupted on "site", "a part of a host is named as a connector's
// site field"), and the fields come out in ascending order of name.
template <>
struct StoredCoding<WayGuide> {
  static WayGuide decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WayCan> {
  static WayCan decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<WayForm> {
  static WayForm decode(const JSONValue& value, StoredPath& path);
};
template <>
struct StoredCoding<ServiceWayDetail> {
  static ServiceWayDetail decode(const JSONValue& value, StoredPath& path);
};

}  // namespace velto

#endif  // VELTO_CLIENT_KEYS_SERVICE_WAY_H_
