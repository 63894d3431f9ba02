/*
 * Reads the full description of a connection way from JSON and derives from it the links, the
 * official server name and the account service. The decoders keep addresses, refs and tool input
 * as sent, and the accessors judge them later, so an unusable link or ref gives none from its
 * accessor and does not fail the reading. Site names are the exception: WayForm's decoder applies
 * isSiteName at once and rejects the answer.
 */
#include "client/keys/service_way.h"

#include <algorithm>

#include "client/core/answer_reader.h"
#include "client/core/answer_reading.h"
#include "client/core/text.h"
#include "client/keys/internal/list_bound.h"
#include "client/core/web_link.h"
#include "contract/check.h"

namespace velto {

namespace {

using keys_internal::kListBound;

constexpr std::size_t kOfficialServerName = 200;

// One site field as the answer writes it, under its name.
struct SiteEntry {
  std::string label;
  std::optional<std::string> help;
};
VELTO_STORED_FIELDS(SiteEntry, label, help)

}  // namespace

std::optional<std::string> WayGuide::tokenURL() const { return webLink(tokenUrl); }

std::optional<std::string> WayGuide::alsoURL() const {
  if (!alsoUrl) return std::nullopt;
  return webLink(alsoUrl->url);
}

std::optional<std::string> WayGuide::docsURL() const { return webLink(docs); }

bool WayForm::isSiteName(std::string_view text) {
  // The empty test must come before front(). The first character has to be a letter, so "zone_1"
  // passes while "1zone" and "_zone" do not.
  if (text.empty() || text.size() > 31 || !(text.front() >= 'a' && text.front() <= 'z')) {
    return false;
  }
  return std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
  });
}

std::optional<std::string> WayStart::officialServer() const {
  if (!tool || tool->name != "velto_key_add") return std::nullopt;
  const auto* input = tool->input.object();
  if (input == nullptr || input->size() == 0) return std::nullopt;
  // Comparing optionals refuses a "service" that is not a string together with one that holds
  // another word, since an empty optional never equals a filled one.
  if (tool->input["service"].string() != std::optional<std::string_view>("official_mcp")) {
    return std::nullopt;
  }
  const auto server = tool->input["server"].string();
  // The limit applies to text::characterCount, not to size(), so it is not a limit in bytes.
  if (!server || server->empty() || text::characterCount(*server) > kOfficialServerName) {
    return std::nullopt;
  }
  return std::string(*server);
}

std::optional<KeyService> ServiceWayDetail::account() const {
  // `ref` is read as a KeyService only for an account way; another kind may carry the same word
  // and still gives none.
  if (kind != ServiceWayKind::account) return std::nullopt;
  const auto service = fromRawValue<KeyService>(ref);
  if (!service) return std::nullopt;
  switch (*service) {
    case KeyService::google:
    case KeyService::microsoft:
    case KeyService::dropbox:
    case KeyService::evernote:
    case KeyService::telegram:
      return service;
    // Any other KeyService ends here, so a newly added service gives none until it is listed
    // above.
    default:
      return std::nullopt;
  }
}

WayGuide StoredCoding<WayGuide>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  WayGuide guide;
  guide.what = in.required<std::string>("what");
  guide.steps = in.list<std::string>("steps", kListBound);
  guide.tokenUrl = in.optional<std::string>("tokenUrl");
  guide.tokenUrlLabel = in.optional<std::string>("tokenUrlLabel");
  guide.alsoUrl = in.optional<WayGuide::Link>("alsoUrl");
  guide.permissions = in.list<std::string>("permissions", kListBound);
  guide.expiry = in.optional<std::string>("expiry");
  guide.format = in.optional<WayGuide::Format>("format");
  guide.commonErrors = in.list<WayGuide::CommonError>("commonErrors", kListBound);
  guide.docs = in.required<std::string>("docs");
  return guide;
}

WayCan StoredCoding<WayCan>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  WayCan can;
  can.source = in.required<std::string>("source");
  can.lookups = in.list<WayCan::Ability>("lookups", kListBound);
  can.changes = in.list<WayCan::Ability>("changes", kListBound);
  can.summary = in.optional<std::string>("summary");
  return can;
}

WayForm StoredCoding<WayForm>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  WayForm form;
  form.redirectUri = in.optional<std::string>("redirectUri");
  form.scopes = in.optionalList<std::string>("scopes", kListBound).value_or(std::vector<std::string>{});
  form.ownApp = in.optional<bool>("ownApp").value_or(false);
  form.labels = in.optional<WayForm::Labels>("labels");
  const JSONValueRef site = in.member("site");
  if (site && !site.isNull()) {
    // A "site" of another kind is read as a map only for the type failure this raises; the result
    // is dropped. The steps below dereference site.object(), so they rely on the reading having
    // ended here.
    if (site.object() == nullptr) (void)in.optional<std::map<std::string, JSONValue>>("site");
    const auto members = reading::members(site);
    std::vector<std::string> names;
    names.reserve(members.size());
    for (const auto& member : members) {
      const std::string_view name = member.key();
      // Every name is checked before any field is decoded, so a bad name is reported even when
      // another field is malformed too.
      if (!WayForm::isSiteName(name)) {
        in.corrupted("site", "a part of a host is named as a connector's site field");
      }
      names.emplace_back(name);
    }
    // Sorting fixes the order of form.site and also which broken field is met first, whatever
    // order the answer used: "zone" then "account" is decoded as "account", "zone".
    std::sort(names.begin(), names.end());
    // Together with the step inside the loop, this places a failure in a field under "site" and
    // that field's name.
    StoredPathStep step(path, "site");
    for (const std::string& name : names) {
      StoredPathStep field(path, std::string_view(name));
      // find() can be dereferenced because each name was taken from the members of this same
      // object.
      auto read = decodeStored<SiteEntry>(*site.object()->find(name), path);
      form.site.push_back(WayForm::SiteField{name, std::move(read.label), std::move(read.help)});
    }
  }
  return form;
}

ServiceWayDetail StoredCoding<ServiceWayDetail>::decode(const JSONValue& value, StoredPath& path) {
  const AnswerReader in(value, path);
  ServiceWayDetail way;
  way.id = in.required<std::string>("id");
  way.kind = in.required<ServiceWayKind>("kind");
  way.ref = in.required<std::string>("ref");
  way.title = in.required<std::string>("title");
  way.signIn = in.required<ServiceSignIn>("signIn");
  way.recommended = in.required<bool>("recommended");
  way.difference = in.required<std::string>("difference");
  way.guide = in.optional<WayGuide>("guide");
  way.can = in.required<WayCan>("can");
  way.form = in.optional<WayForm>("form");
  way.start = in.required<WayStart>("start");
  return way;
}

}  // namespace velto
